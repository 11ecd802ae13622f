#include "mainwin/MainHistory.h"

namespace qv32 {

void MainHistory::setCapacityIndex(std::int32_t index) {
  if (index < 0 || index > 3) return;
  capacity_ = std::size_t{32} << index;
  while (entries_.size() > capacity_) entries_.pop_front();
}

bool MainHistory::add(const TFractal& fractal, std::int32_t paletteListIndex) {
  if (fractal.GetState() != fsDisplayed || capacity_ == 0) return false;
  if (entries_.size() >= capacity_) entries_.pop_front();
  FractalSnapshot entry = takeSnapshot(fractal, false);
  // The stored palette's version word carries the palette list index + 1 (0: not in the list).
  entry.palette.version = static_cast<std::uint16_t>(paletteListIndex + 1);
  entries_.push_back(std::move(entry));
  return true;
}

void MainHistory::dropNewest() {
  if (!entries_.empty()) entries_.pop_back();
}

}  // namespace qv32
