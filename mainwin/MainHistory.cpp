/*
 * Keeps a bounded deque of views, oldest at the front. setCapacityIndex sets the bound and trims,
 * each add drops the oldest when full before appending, and every change calls changed() so
 * onChange can refresh the shown list. RecordForRecall turns an entry back into a record pointing
 * at a palette the caller owns.
 */
#include "mainwin/MainHistory.h"

namespace qv32 {

namespace {
// The entries list offers 32, 64, 128 and 256 entries.
constexpr std::size_t kSmallestCapacity = 32;
constexpr std::int32_t kLargestCapacityIndex = 3;
}  // namespace

void MainHistory::setCapacityIndex(std::int32_t index) {
  if (index < 0) {
    entries_.clear();
    capacity_ = 0;
    changed();
    return;
  }
  if (index > kLargestCapacityIndex) return;
  // Index 2 gives 32 << 2 = 128 entries; trimming pops from the front, so the newest entries
  // survive.
  capacity_ = kSmallestCapacity << index;
  while (entries_.size() > capacity_) entries_.pop_front();
  changed();
}

bool MainHistory::add(const TFracParams& params, std::int32_t paletteListIndex) {
  if (capacity_ == 0 || params.Palette == nullptr) return false;
  if (entries_.size() >= capacity_) entries_.pop_front();
  HistoryEntry entry;
  entry.params = params;
  entry.palette = *params.Palette;
  // The caller's pointer leads into a palette that keeps changing; the entry holds its own copy.
  entry.params.Palette = nullptr;
  // List index 4 is stored as 5 and index -1 as 0; the value is narrowed to 16 bits.
  entry.palette.version = static_cast<std::uint16_t>(paletteListIndex + 1);
  entries_.push_back(entry);
  changed();
  return true;
}

bool MainHistory::add(TFractal& fractal, std::int32_t paletteListIndex) {
  if (fractal.GetState() != fsDisplayed) return false;
  TFracParams params;
  fractal.GetParams(params);
  return add(params, paletteListIndex);
}

void MainHistory::dropNewest() {
  if (entries_.empty()) return;
  entries_.pop_back();
  changed();
}

TFracParams RecordForRecall(const HistoryEntry& entry, TPalette256& palette) {
  palette = entry.palette;
  // Overwrites the stored list index, so read paletteListIndex() from the entry, not from this
  // copy.
  palette.version = TPalette256::kPlatformVersion;
  TFracParams record = entry.params;
  record.Palette = &palette;
  return record;
}

}  // namespace qv32
