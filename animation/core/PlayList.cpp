/*
 * Reads and writes the composer's play list file and provides the list's index arithmetic. Saving
 * writes the product tag, the version tag, then WritePlayList's count and records.
 * ReadPlayListFile checks the two tags in turn and then calls ReadPlayList, which bounds the count
 * and collects records in a separate list, so that a failure leaves the caller's list unchanged.
 * PlayFileTypeOf and PlayFileHeaderFits decide from the extension and then from the header whether
 * a file may be added. InsertPlayItems places the items, and the remaining functions map
 * pause-list indices and control-panel clicks to values.
 */
#include "animation/core/PlayList.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <utility>

#include "animation/core/TextPage.h"
#include "engine/FracParams.h"
#include "platform/FileIO.h"

namespace qv32 {
namespace {

constexpr std::size_t kTagSize = 4;
// The smallest stored record: a text page with empty name, text and font.
constexpr std::size_t kMinRecordBytes = 2 + 3 * 4 + TAnimTxtPars::kFixedByteSize;

// The four-iterator std::equal fails on a span of another length instead of reading past it.
bool tagMatches(std::span<const std::uint8_t> bytes, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), bytes.begin(), bytes.end(),
                    [](char t, std::uint8_t b) { return static_cast<std::uint8_t>(t) == b; });
}

// Only the first byte is compared; an empty span never matches.
bool letterMatches(std::span<const std::uint8_t> version, char letter) {
  return !version.empty() && version[0] == static_cast<std::uint8_t>(letter);
}

// Upper-cased so that ".qva" and ".QVA" are treated alike.
std::string upperExtension(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext;
}

// Round(tenths / 10 + 0.5) with halves to even, computed exactly: the step the control panel's
// right button takes over `distance` items.
std::size_t tenthStep(std::size_t distance) {
  // Example: distance 10 gives 15, step 1, rest 5 with step odd, so 2. Distance 20 gives 25, which
  // stays 2. Distances 1 to 9 give 1, and 0 gives 0.
  const std::size_t scaled = distance + 5;  // ten times the value to round
  std::size_t step = scaled / 10;
  const std::size_t rest = scaled % 10;
  if (rest > 5 || (rest == 5 && step % 2 == 1)) ++step;
  return step;
}

// The player hands these records' parameters to the engine: animations of the plane and reliefs
// start from them, a picture without stored pixels is calculated from them. A record the engine
// would refuse is damaged, and better refused at load than at play.
bool playsFromParams(const TAnimObj& record) {
  return record.Kind == ak2D || record.Kind == ak3DRelief || (record.Kind == akPicture && record.Pars.Image.empty());
}

// Records of other kinds pass without a parameter check.
bool playable(const TAnimObj& record) { return !playsFromParams(record) || IsValidRecord(record.Pars.Params); }

}  // namespace

void WritePlayList(platform::ByteWriter& out, const TPlayList& list) {
  // The count comes first, matching the i32 that ReadPlayList reads.
  out.i32(static_cast<std::int32_t>(list.size()));
  for (const TAnimObj& record : list) record.WriteRecord(out);
}

bool ReadPlayList(platform::ByteReader& in, TPlayList& list) {
  const std::int32_t count = in.i32();
  if (!in.ok() || count < 0 || count > kMaxPlayItems) return false;
  // Bounds the count by the bytes left before any record is read. Example: 100 bytes left allow at
  // most 100 / kMinRecordBytes records.
  if (count > 0 && static_cast<std::size_t>(count) > in.remaining() / kMinRecordBytes) return false;
  TPlayList read;
  for (std::int32_t i = 0; i < count; ++i) {
    TAnimObj record;
    if (!record.ReadRecord(in) || !playable(record)) return false;
    read.push_back(std::move(record));
  }
  // Appended only after every record has been read and checked.
  list.insert(list.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return true;
}

std::vector<std::uint8_t> PlayListFileBytes(const TPlayList& list) {
  platform::ByteWriter out;
  out.fixedText(kAnimProductTag, kTagSize);
  out.fixedText(kPlayVersionTag, kTagSize);
  WritePlayList(out, list);
  return out.take();
}

std::optional<AnimFileMessage> ReadPlayListFile(std::span<const std::uint8_t> bytes, TPlayList& list) {
  platform::ByteReader in(bytes);
  const std::span<const std::uint8_t> product = in.view(kTagSize);
  if (!in.ok() || !tagMatches(product, kAnimProductTag)) return kPlayNoProductFile;
  const std::span<const std::uint8_t> version = in.view(kTagSize);
  // Checks go from coarse to fine: a foreign product tag, then a first letter other than 'Y', then
  // a full tag mismatch such as "Y000", which gives kPlayWrongVersion.
  if (!in.ok() || !letterMatches(version, kPlayVersionTag[0])) return kPlayNoPlayFile;
  if (!tagMatches(version, kPlayVersionTag)) return kPlayWrongVersion;
  TPlayList read;
  if (!ReadPlayList(in, read)) return kPlayLoadFailed;
  // The list is replaced, not appended to, because ReadPlayList filled an empty list.
  list = std::move(read);
  return std::nullopt;
}

std::optional<AnimFileMessage> LoadPlayList(const std::filesystem::path& path, TPlayList& list) {
  const auto bytes = platform::readWholeFile(path);
  // An unreadable file is reported as a load failure.
  if (!bytes) return kPlayLoadFailed;
  return ReadPlayListFile(*bytes, list);
}

std::optional<AnimFileMessage> SavePlayList(const std::filesystem::path& path, const TPlayList& list) {
  // The check runs before any file is touched.
  if (list.empty()) return kPlayNothingToSave;
  if (!platform::writeFileAtomically(path, PlayListFileBytes(list))) return kPlaySaveFailed;
  return std::nullopt;
}

TPlayFileType PlayFileTypeOf(const std::filesystem::path& path) {
  const std::string ext = upperExtension(path);
  if (ext == ".QVA") return TPlayFileType::Animation;
  if (ext == ".QVR" || ext == ".QVF") return TPlayFileType::FractalPicture;
  if (ext == ".QVO") return TPlayFileType::QuatPicture;
  if (ext == ".QVP") return TPlayFileType::PlayList;
  if (ext == ".QVT") return TPlayFileType::TextPage;
  return TPlayFileType::None;
}

bool PlayFileHeaderFits(TPlayFileType type, std::span<const std::uint8_t> header) {
  // Fewer than eight bytes, or a wrong product tag, fails for every type.
  if (header.size() < 2 * kTagSize || !tagMatches(header.first(kTagSize), kAnimProductTag)) return false;
  const std::span<const std::uint8_t> version = header.subspan(kTagSize, kTagSize);
  switch (type) {
    case TPlayFileType::Animation: return tagMatches(version, kAnimVersionTag);
    case TPlayFileType::FractalPicture: return letterMatches(version, 'F');
    case TPlayFileType::QuatPicture: return letterMatches(version, 'Q');
    case TPlayFileType::PlayList: return tagMatches(version, kPlayVersionTag);
    case TPlayFileType::TextPage: return tagMatches(version, kTextPageVersionTag);
    case TPlayFileType::None: return false;
  }
  return false;
}

void InsertPlayItems(TPlayList& list, std::optional<std::size_t> selected, TPlayList&& items) {
  // A selection at or beyond the end appends.
  const auto at = selected && *selected < list.size()
                      ? list.begin() + static_cast<std::ptrdiff_t>(*selected)
                      : list.end();
  list.insert(at, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  // Clearing leaves the caller's vector empty rather than holding moved-from records.
  items.clear();
}

std::int32_t PlayPauseSeconds(std::int32_t index) {
  // Index 21 and above mean Escape; 20 gives (20 - 11) * 5 + 15 = 60.
  if (index >= kPlayPauseItemCount - 1) return -1;
  // Negative indices give 0.
  if (index <= 10) return std::max(index, 0);
  return (index - 11) * 5 + 15;
}

std::size_t CtrlPrevItem(std::size_t current, bool rightButton) {
  if (!rightButton) return current > 0 ? current - 1 : 0;
  // std::min keeps the index from wrapping below 0. Example: current 25, step 3, result 22.
  return current - std::min(current, tenthStep(current));
}

std::size_t CtrlNextItem(std::size_t current, std::size_t last, bool rightButton) {
  // An index at or past `last` is pulled back to `last`.
  if (current >= last) return last;
  if (!rightButton) return current + 1;
  // Example: current 0, last 45: distance 45 gives step 5.
  return current + std::min(last - current, tenthStep(last - current));
}

}  // namespace qv32
