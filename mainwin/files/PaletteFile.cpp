/*
 * Reads and writes palette definition files. Decoding goes by the first four bytes: the product
 * tag leads to the current layout with i32 counts and lengths, and the old edition's tag leads to
 * a u16 count with u8 lengths. Both layouts go through readLineRecords, which hands back lines
 * only when every record was read whole. Writing always produces the current layout.
 * SavePaletteFile checks the line count and the folder before EncodePaletteFile builds the bytes.
 */
#include "mainwin/files/PaletteFile.h"

#include <algorithm>
#include <optional>

#include "numerics/QV32Glob.h"
#include "platform/ByteIO.h"
#include "platform/FileIO.h"
#include "platform/StoredText.h"

namespace qv32 {

namespace {

constexpr std::string_view kOldEditionTag = "QVC:";
// A generous bound: real palette files hold a few kilobytes.
constexpr std::uintmax_t kMaxPaletteFileBytes = std::uintmax_t{16} << 20;

// A tag whose size differs from the bytes' size never matches; otherwise each character is
// compared as an unsigned byte.
bool tagEquals(std::span<const std::uint8_t> bytes, std::string_view tag) {
  return bytes.size() == tag.size() && std::equal(tag.begin(), tag.end(), bytes.begin(), [](char t, std::uint8_t b) {
           return static_cast<std::uint8_t>(t) == b;
         });
}

// SkipEmptyLines drops only lines of zero length; a line holding just spaces is kept.
bool isStored(const std::string& line, PaletteLineFilter filter) {
  return filter == PaletteLineFilter::AllLines || !line.empty();
}

PaletteLoadResult failed(PaletteLoadStatus status) { return PaletteLoadResult{status, {}}; }

// Reads `count` records of a length (by readLength) and that many bytes.
template <typename ReadLength>
PaletteLoadResult readLineRecords(platform::ByteReader& in, std::int64_t count, ReadLength readLength) {
  // The count is checked before any record is read, so a negative i32 such as -1, or 70000, fails
  // at once. A u16 count of the old edition always passes.
  if (count < 0 || count > kMaxPaletteFileLines) return failed(PaletteLoadStatus::Damaged);
  PaletteLoadResult result{PaletteLoadStatus::Ok, {}};
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t length = readLength(in);
    // The length is checked against the bytes left before taking the view. For example, a length
    // of 10 with 6 bytes left gives Damaged, and the lines read before it are dropped too.
    if (!in.ok() || length < 0 || static_cast<std::uint64_t>(length) > in.remaining())
      return failed(PaletteLoadStatus::Damaged);
    result.lines.push_back(DecodeStoredText(in.view(static_cast<std::size_t>(length))));
  }
  return result;
}

}  // namespace

PaletteFileMessage MessageFor(PaletteLoadStatus status) {
  switch (status) {
    case PaletteLoadStatus::Ok:
      return {};
    case PaletteLoadStatus::NoQV32File:
      return {11, "No QV32 file at all."};
    case PaletteLoadStatus::NoPaletteFile:
      return {12, "No palette definition file."};
    case PaletteLoadStatus::Damaged:
      return {0, "The palette definition file is damaged or incomplete. Nothing was loaded."};
    case PaletteLoadStatus::CannotOpen:
      return {0, "The palette definition file cannot be opened. Nothing was loaded."};
  }
  return {};
}

PaletteLoadResult DecodePaletteFile(std::span<const std::uint8_t> bytes) {
  platform::ByteReader in(bytes);
  const std::span<const std::uint8_t> tag = in.view(4);
  // A file shorter than four bytes counts as Damaged, not as a file of another program.
  if (!in.ok()) return failed(PaletteLoadStatus::Damaged);

  if (tagEquals(tag, ProductTag)) {
    const std::span<const std::uint8_t> version = in.view(4);
    if (!in.ok()) return failed(PaletteLoadStatus::Damaged);
    // Only the letter tells the kind of file; any palette version is read the same way.
    if (version[0] != static_cast<std::uint8_t>(PaletteFileTag[0])) return failed(PaletteLoadStatus::NoPaletteFile);
    const std::int32_t count = in.i32();
    if (!in.ok()) return failed(PaletteLoadStatus::Damaged);
    // Lengths are widened to 64 bits so that a negative i32 fails the length < 0 check.
    return readLineRecords(in, count, [](platform::ByteReader& r) { return std::int64_t{r.i32()}; });
  }
  if (tagEquals(tag, kOldEditionTag)) {
    const std::uint16_t count = in.u16();
    if (!in.ok()) return failed(PaletteLoadStatus::Damaged);
    // With u8 lengths, each line of the old edition holds at most 255 bytes.
    return readLineRecords(in, count, [](platform::ByteReader& r) { return std::int64_t{r.u8()}; });
  }
  return failed(PaletteLoadStatus::NoQV32File);
}

PaletteLoadResult LoadPaletteFile(const std::filesystem::path& path) {
  // Any failure of readWholeFile, including a file above the 16 MiB bound, becomes CannotOpen.
  const std::optional<std::vector<std::uint8_t>> bytes = platform::readWholeFile(path, kMaxPaletteFileBytes);
  if (!bytes) return failed(PaletteLoadStatus::CannotOpen);
  return DecodePaletteFile(*bytes);
}

std::vector<std::uint8_t> EncodePaletteFile(const std::vector<std::string>& lines, PaletteLineFilter filter) {
  std::vector<std::vector<std::uint8_t>> stored;
  stored.reserve(lines.size());
  // Lines are encoded first, so the lengths written count stored bytes, not UTF-8 characters.
  for (const std::string& line : lines)
    if (isStored(line, filter)) stored.push_back(EncodeStoredText(line));

  platform::ByteWriter out;
  out.fixedText(ProductTag, 4);
  out.fixedText(PaletteFileTag, 4);
  out.i32(static_cast<std::int32_t>(stored.size()));
  for (const std::vector<std::uint8_t>& line : stored) {
    out.i32(static_cast<std::int32_t>(line.size()));
    out.raw(line);
  }
  return out.take();
}

PaletteSaveStatus SavePaletteFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                  PaletteLineFilter filter) {
  // This is the same filter that EncodePaletteFile applies, so the count checked here equals the
  // count written.
  const auto stored = static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [filter](const std::string& line) { return isStored(line, filter); }));
  // For example, 65536 kept lines give TooManyLines and nothing is written.
  if (stored > static_cast<std::size_t>(kMaxPaletteFileLines)) return PaletteSaveStatus::TooManyLines;
  std::error_code ec;
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(directory, ec)) return PaletteSaveStatus::DirectoryMissing;
  const std::vector<std::uint8_t> bytes = EncodePaletteFile(lines, filter);
  // The folder check comes first, so a missing folder is reported as DirectoryMissing rather than
  // WriteFailed.
  return platform::writeFileAtomically(path, bytes) ? PaletteSaveStatus::Ok : PaletteSaveStatus::WriteFailed;
}

std::string_view MessageFor(PaletteSaveStatus status) {
  // TooManyLines, DirectoryMissing and WriteFailed all share one text.
  return status == PaletteSaveStatus::Ok ? std::string_view{} : std::string_view{"Error while saving palette definition."};
}

}  // namespace qv32
