/*
 * Keeps a GIF colour table as red, green, blue byte triples in a vector of capacity times three
 * bytes, with Count entries in use. Entries are added, looked up, deleted or imported from a
 * platform colour table. Optimize asks the subclass for per-colour pixel counts, sorts them, has
 * the subclass rewrite the pixels through an old-to-new index table, then reorders the entries and
 * cuts off the unused ones. The global map counts and rewrites each frame of its picture whose
 * local map is empty; a local map works on its own frame.
 */
#include "gif/GifColorMap.h"

#include <algorithm>
#include <utility>

#include "gif/GifError.h"
#include "gif/GifPicture.h"
#include "gif/GifStream.h"

namespace qv32::gif {

namespace {

// Pairs a colour's pixel count with its old index, so that after SortByUse position p holds the
// old index of the p-th most used colour.
struct UsageCount {
  std::uint32_t count;
  int index;
};

// Largest count first. The partition order decides where equal counts land, and with it the
// colour indexes of a saved file, so it stays this exact scheme rather than std::sort.
void SortByUse(std::vector<UsageCount>& pairs, int low, int high) {
  // Quicksort with Hoare partitioning: each pass splits [low, high] around the middle element's
  // count, recurses into the left part and loops on the right part by moving low, so only one side
  // uses the call stack.
  int i = 0;
  do {
    i = low;
    int j = high;
    const std::uint32_t pivot = pairs[static_cast<std::size_t>((low + high) / 2)].count;
    do {
      while (pairs[static_cast<std::size_t>(i)].count > pivot) ++i;
      while (pairs[static_cast<std::size_t>(j)].count < pivot) --j;
      if (i <= j) {
        std::swap(pairs[static_cast<std::size_t>(i)], pairs[static_cast<std::size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) SortByUse(pairs, low, j);
    low = i;
  } while (i < high);
}

}  // namespace

void TGifColorMap::Clear() {
  colors_.clear();
  count_ = 0;
  capacity_ = 0;
  optimized_ = false;
}

// Storage only grows. A new capacity is 16 for up to 16 entries, else needed rounded up to a
// multiple of 32 and capped at 256: 17 gives 32, 33 gives 64, 250 gives 256. resize keeps the
// existing triples.
void TGifColorMap::Grow(int needed) {
  if (needed < capacity_) return;
  capacity_ = needed <= 16 ? 16 : std::min(MaxColors, (needed + 31) / 32 * 32);
  colors_.resize(static_cast<std::size_t>(capacity_) * 3);
}

int TGifColorMap::Add(TColor color) {
  if (count_ >= MaxColors) throw EGifError("Color table overflow");
  Grow(count_ + 1);
  std::uint8_t* entry = colors_.data() + static_cast<std::size_t>(count_) * 3;
  // The colour's low byte becomes red, the next green and the third blue; any higher byte is
  // dropped.
  entry[0] = static_cast<std::uint8_t>(color);
  entry[1] = static_cast<std::uint8_t>(color >> 8);
  entry[2] = static_cast<std::uint8_t>(color >> 16);
  optimized_ = false;
  Changed();
  return count_++;
}

int TGifColorMap::IndexOf(TColor color) const {
  const auto matches = [&](int i) {
    const std::uint8_t* entry = colors_.data() + static_cast<std::size_t>(i) * 3;
    // The argument's top byte is masked off, so only its low 24 bits take part in the comparison.
    return MakeColor(entry[0], entry[1], entry[2]) == (color & 0xFFFFFF);
  };
  // An optimised map has its most used colours first; otherwise the newest colours are likelier.
  if (optimized_) {
    for (int i = 0; i < count_; ++i)
      if (matches(i)) return i;
  } else {
    // Searching from the end means that, among duplicate entries, the highest index is found.
    for (int i = count_ - 1; i >= 0; --i)
      if (matches(i)) return i;
  }
  return -1;
}

int TGifColorMap::AddUnique(TColor color) {
  const int index = IndexOf(color);
  return index >= 0 ? index : Add(color);
}

void TGifColorMap::Delete(int index) {
  if (index < 0 || index >= count_) throw EGifError("Invalid color index");
  const auto first = colors_.begin() + static_cast<std::ptrdiff_t>(index) * 3;
  // Moves every later triple down one place, so indexes above the deleted one drop by one;
  // capacity and the vector's size stay as they were.
  std::copy(first + 3, colors_.begin() + static_cast<std::ptrdiff_t>(count_) * 3, first);
  --count_;
  optimized_ = false;
  Changed();
}

TColor TGifColorMap::GetColor(int index) {
  if (index < 0 || index >= count_) {
    // The warning comes first; only an empty map then raises, and any other bad index reads entry
    // 0.
    Warning(1, "Invalid color index");
    if (count_ == 0) throw EGifError("Color table is empty");
    index = 0;
  }
  const std::uint8_t* entry = colors_.data() + static_cast<std::size_t>(index) * 3;
  return MakeColor(entry[0], entry[1], entry[2]);
}

void TGifColorMap::ImportColorTable(const platform::ColorTable& table, int n) {
  Clear();
  // A negative n leaves the map empty and anything above 256 is cut to 256; Clear has already
  // removed the old entries and the optimised flag.
  n = std::clamp(n, 0, MaxColors);
  if (n == 0) return;
  Grow(n);
  for (int i = 0; i < n; ++i) {
    const std::uint32_t rgb = table[static_cast<std::size_t>(i)];
    std::uint8_t* entry = colors_.data() + static_cast<std::size_t>(i) * 3;
    // Table values are 0x00RRGGBB, so red comes from bits 16 to 23.
    entry[0] = static_cast<std::uint8_t>(rgb >> 16);
    entry[1] = static_cast<std::uint8_t>(rgb >> 8);
    entry[2] = static_cast<std::uint8_t>(rgb);
  }
  count_ = n;
  Changed();
}

void TGifColorMap::Assign(const TGifColorMap& source) {
  if (&source == this) return;
  colors_ = source.colors_;
  capacity_ = source.capacity_;
  count_ = source.count_;
  optimized_ = source.optimized_;
  Changed();
}

int TGifColorMap::BitsPerPixel() const {
  if (count_ == 0) return 0;
  // Starts at 1 bit and widens until 2^bits holds Count: 2 colours give 1, 5 give 3, 256 give 8.
  int bits = 1;
  while ((1 << bits) < count_) ++bits;
  return bits;
}

bool TGifColorMap::Optimize() {
  // Fewer than two colours leave nothing to reorder, and the flag is not set.
  if (count_ < 2) return false;
  optimized_ = true;
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(count_), 0);
  BuildHistogram(counts);
  std::vector<UsageCount> pairs;
  pairs.reserve(counts.size());
  for (int i = 0; i < count_; ++i) pairs.push_back({counts[static_cast<std::size_t>(i)], i});
  SortByUse(pairs, 0, count_ - 1);

  bool identity = true;
  for (int i = 0; i < count_; ++i) identity = identity && pairs[static_cast<std::size_t>(i)].index == i;
  // The sort left every entry in place: no pixel or entry is touched, and unused colours are kept.
  if (identity) return true;

  // map[old index] = new position, with 256 slots so any byte pixel can be looked up. With counts
  // {5, 9, 0} the sort gives old indexes 1, 0, 2, so map[1]=0, map[0]=1, map[2]=2.
  std::vector<std::uint8_t> map(MaxColors, 0);
  for (int position = 0; position < count_; ++position)
    map[static_cast<std::size_t>(pairs[static_cast<std::size_t>(position)].index)] =
        static_cast<std::uint8_t>(position);
  MapImages(map);

  // The old triples are copied because the loop writes entries in place while reading from
  // arbitrary old positions.
  const std::vector<std::uint8_t> old = colors_;
  int used = count_;
  for (int position = 0; position < count_; ++position) {
    const UsageCount& pair = pairs[static_cast<std::size_t>(position)];
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(pair.index) * 3, 3,
                colors_.begin() + static_cast<std::ptrdiff_t>(position) * 3);
    // Counts are descending, so the first zero marks where all unused colours start; in the
    // example above used becomes 2 and Count drops from 3 to 2, with capacity unchanged.
    if (pair.count == 0 && used == count_) used = position;
  }
  count_ = used;
  Changed();
  return true;
}

void TGifColorMap::SaveToStream(TGifOutput& stream) const {
  if (count_ == 0) return;
  WriteBytes(stream, {colors_.data(), static_cast<std::size_t>(count_) * 3});
  // Pads to 2^BitsPerPixel entries: 5 colours give 8 entries, so 3 black entries (9 zero bytes)
  // follow.
  const std::size_t padding = (std::size_t{1} << BitsPerPixel()) - static_cast<std::size_t>(count_);
  const std::vector<std::uint8_t> black(padding * 3, 0);
  WriteBytes(stream, black);
}

void SaveColorMap(TGifOutput& stream, const TGifColorMap& map) { map.SaveToStream(stream); }

// A frame is coloured by the global map when its own map holds no colour.
namespace {
bool UsesGlobalMap(const TGifFrame& frame) { return frame.ColorMap().Count() == 0; }
}  // namespace

bool TGifGlobalColorMap::Optimize() {
  const TGifPicture* image = owner_.Image();
  if (image == nullptr || image->Images().Count() == 0) return false;
  return TGifColorMap::Optimize();
}

void TGifGlobalColorMap::Warning(int severity, std::string_view message) {
  if (TGifPicture* image = owner_.Image()) image->Warning(this, severity, message);
}

void TGifGlobalColorMap::BuildHistogram(std::vector<std::uint32_t>& counts) {
  TGifPicture* image = owner_.Image();
  if (image == nullptr) return;
  for (int i = 0; i < image->Images().Count(); ++i) {
    const TGifFrame& frame = image->Images()[i];
    // Frames with a colour map of their own are neither counted nor remapped by the global map.
    if (!UsesGlobalMap(frame)) continue;
    for (const std::uint8_t pixel : frame.Data())
      if (pixel < counts.size()) ++counts[pixel];
  }
}

void TGifGlobalColorMap::MapImages(const std::vector<std::uint8_t>& map) {
  TGifPicture* image = owner_.Image();
  if (image == nullptr) return;
  for (int i = 0; i < image->Images().Count(); ++i) {
    TGifFrame& frame = image->Images()[i];
    if (UsesGlobalMap(frame)) frame.MapPixels(map);
  }
}

void TGifLocalColorMap::Warning(int severity, std::string_view message) {
  if (TGifPicture* image = owner_.Image()) image->Warning(this, severity, message);
}

void TGifLocalColorMap::BuildHistogram(std::vector<std::uint32_t>& counts) {
  for (const std::uint8_t pixel : owner_.Data())
    if (pixel < counts.size()) ++counts[pixel];
}

void TGifLocalColorMap::MapImages(const std::vector<std::uint8_t>& map) { owner_.MapPixels(map); }

}  // namespace qv32::gif
