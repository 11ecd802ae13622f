#pragma once
// The images the user has seen, newest last: each Calculate records the picture on display
// before it changes the main fractal. The history sheet that browses and recalculates entries
// builds on this store.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "mainwin/FractalSnapshot.h"

namespace qv32 {

class MainHistory {
 public:
  // 32, 64, 128 or 256 entries for the indexes 0 to 3; other indexes change nothing. Shrinking
  // drops the oldest entries.
  void setCapacityIndex(std::int32_t index);
  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  [[nodiscard]] std::size_t count() const { return entries_.size(); }
  [[nodiscard]] const FractalSnapshot& entry(std::size_t i) const { return entries_.at(i); }

  // Records the fractal when it shows a calculated image (state displayed); true when an entry
  // was appended. A full history drops its oldest entry first.
  bool add(const TFractal& fractal, std::int32_t paletteListIndex);
  // Takes back the newest entry, for a change that did not happen after all.
  void dropNewest();
  void clear() { entries_.clear(); }

 private:
  std::size_t capacity_ = 0;
  std::deque<FractalSnapshot> entries_;
};

}  // namespace qv32
