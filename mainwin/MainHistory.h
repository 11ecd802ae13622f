#pragma once
// The views the user has seen, oldest first: each change of the main picture records the view on
// display before it happens. An entry is a complete parameter record with its own palette copy,
// so it stays valid whatever the main fractal's palette does afterwards.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "engine/FracParams.h"
#include "engine/Fractal.h"

namespace qv32 {

struct HistoryEntry {
  // Palette is always null here: the palette lives in `palette` below.
  TFracParams params;
  // The version word holds the palette list index + 1 (0: no list entry was selected).
  TPalette256 palette{};

  [[nodiscard]] std::int32_t paletteListIndex() const { return static_cast<std::int32_t>(palette.version) - 1; }
};

class MainHistory {
 public:
  // 32, 64, 128 or 256 entries for the indexes 0 to 3; shrinking keeps the newest entries. A
  // negative index drops every entry (the window's end); larger indexes change nothing.
  void setCapacityIndex(std::int32_t index);
  [[nodiscard]] std::size_t capacity() const { return capacity_; }
  [[nodiscard]] std::size_t count() const { return entries_.size(); }
  [[nodiscard]] const HistoryEntry& entry(std::size_t i) const { return entries_.at(i); }

  // Records a parameter record whose palette pointer is valid now; a full history drops its
  // oldest entry first. False (nothing recorded) without a capacity or a palette.
  bool add(const TFracParams& params, std::int32_t paletteListIndex);
  // Records the fractal when it shows a calculated image (state displayed); true when an entry
  // was appended.
  bool add(TFractal& fractal, std::int32_t paletteListIndex);
  // Takes back the newest entry, for a change that did not happen after all.
  void dropNewest();
  // Forgets every entry quietly (the window's end).
  void clear() { entries_.clear(); }

  // Runs after each change the list of views must show: recording, taking back, resizing.
  std::function<void()> onChange;

 private:
  void changed() const {
    if (onChange) onChange();
  }

  std::size_t capacity_ = 0;
  std::deque<HistoryEntry> entries_;
};

// A record ready for TFractal::SetParams: `palette` receives the entry's palette with the
// version a palette record needs, and the record points at it.
TFracParams RecordForRecall(const HistoryEntry& entry, TPalette256& palette);

}  // namespace qv32
