#pragma once
// The search mode: flying over the fractal in the small search view. The cursor's place in the
// view's outer thirds steers, the left button zooms in, the right one zooms out; each move pans
// or zooms the view by a few pixels with partial recalculation. A periodic timer paces the
// moves and makes them faster while the direction is kept. Holding both buttons ends the mode.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "mainwin/ViewLoop.h"
#include "platform/Input.h"
#include "platform/PeriodicTimer.h"

namespace qv32 {

class TFractal;

// The view is 256 pixels square; its thirds end at 85 and 170.
inline constexpr std::int32_t kSearchZoneLow = 85;
inline constexpr std::int32_t kSearchZoneHigh = 170;
inline constexpr std::int32_t kSearchSlowest = 0;  // track bar positions
inline constexpr std::int32_t kSearchFastest = 9;
inline constexpr std::int32_t kSearchSizeCount = 5;    // size combo items, 256 down to 64
inline constexpr std::int32_t kSearchFactorCount = 5;  // factor combo items

// Positions outside 0..9 count as the nearest end.
[[nodiscard]] std::int32_t SearchPeriodMs(std::int32_t speedPosition);   // 50 down to 5
[[nodiscard]] std::int32_t SearchThreshold(std::int32_t accelPosition);  // 90 down to 0
// Pixels per step for a size item (0 = 256 ... 4 = 64): 3, 2, 2, 1, 1.
[[nodiscard]] std::int32_t SearchBaseStep(std::int32_t sizeIndex);
// The scroll directions for a cursor at (x, y) in the view's client coordinates.
[[nodiscard]] std::uint32_t SearchDirections(std::int32_t x, std::int32_t y, bool leftHeld, bool rightHeld);

// The acceleration state, shared by the search loop and the timer thread without a lock: the
// timer only reads the two direction sets and advances the counters; a lost or doubled update
// only shifts the moment of the next move.
class SearchPace {
 public:
  // A fresh start, as on every start of the timer: the first move is due at once.
  void restart();
  // One timer period: a kept direction raises the accumulator by a growing increment, a changed
  // one starts the acceleration over.
  void tick();

  void publish(std::uint32_t directions) { direction_.store(directions); }
  void settle(std::uint32_t directions) { previous_.store(directions); }
  [[nodiscard]] bool moveAllowed(std::int32_t threshold) const {
    return due_.load() || accumulator_.load() > threshold;
  }
  // Takes the multiplier for the move being made and prepares the next one.
  std::int32_t takeMove(std::int32_t highestMultiplier);

  [[nodiscard]] std::uint32_t direction() const { return direction_.load(); }
  [[nodiscard]] std::uint32_t previous() const { return previous_.load(); }
  [[nodiscard]] std::int32_t accumulator() const { return accumulator_.load(); }
  [[nodiscard]] std::int32_t increment() const { return increment_.load(); }
  [[nodiscard]] std::int32_t multiplier() const { return multiplier_.load(); }
  [[nodiscard]] bool due() const { return due_.load(); }

 private:
  std::atomic<std::uint32_t> direction_{0};
  std::atomic<std::uint32_t> previous_{0};
  std::atomic<std::int32_t> accumulator_{0};
  std::atomic<std::int32_t> increment_{1};
  std::atomic<std::int32_t> multiplier_{1};
  std::atomic<bool> due_{true};
};
static_assert(std::atomic<std::int32_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the timer thread must never wait on the loop");

struct SearchSettings {
  std::int32_t speedPosition = 5;
  std::int32_t accelPosition = 5;
  std::int32_t sizeIndex = 2;
  std::int32_t factorIndex = 2;
  platform::ScreenPoint boxOrigin{};  // screen position of the view's client origin
  std::int32_t boxWidth = 256;
  std::int32_t boxHeight = 256;
  bool manualTicks = false;           // no timer thread: the owner calls pace().tick()
};

// What the loop asks of the window around it.
struct SearchActions {
  // Shows a size item and sizes the search fractal to it.
  std::function<void(std::int32_t sizeIndex)> resize;
  std::function<void(std::int32_t factorIndex)> showFactor;
  std::function<void()> apply;    // takes the search view into the main picture
  std::function<void()> display;  // draws the search fractal into its paint box
};

class SearchLoop final : public ViewLoop {
 public:

  SearchLoop(platform::InputPump& pump, TFractal& fractal, SearchSettings settings, SearchActions actions);
  ~SearchLoop();  // end()

  // Starts the timer; centres the cursor on the view and, with the capture option, confines it.
  void begin();
  // One pass: at most one input event, the direction, a move when one is due, the picture.
  // Idle when nothing was taken, moved or drawn: the caller may wait for input or a tick.
  Pass step();
  // Stops the timer (joined) and frees the cursor; idempotent.
  void end();

  [[nodiscard]] SearchPace& pace() { return pace_; }
  [[nodiscard]] std::int32_t sizeIndex() const { return sizeIndex_; }
  [[nodiscard]] std::int32_t factorIndex() const { return factorIndex_; }
  [[nodiscard]] std::int32_t baseStep() const { return baseStep_; }
  [[nodiscard]] std::int32_t highestMultiplier() const { return factorIndex_ + 1; }
  [[nodiscard]] std::int32_t periodMs() const { return periodMs_; }
  [[nodiscard]] std::int32_t threshold() const { return threshold_; }
  [[nodiscard]] bool timerRunning() const { return timer_.has_value(); }

 private:
  void startTimer();
  void stopTimer();
  // True when the event changed the picture.
  bool handle(const platform::InputEvent& event);
  bool resizeBy(std::int32_t delta);
  void stepFactor(std::int32_t delta);
  [[nodiscard]] std::uint32_t currentDirections() const;

  TFractal& fractal_;
  const SearchSettings settings_;
  SearchActions actions_;
  SearchPace pace_;
  const std::int32_t periodMs_;
  const std::int32_t threshold_;
  std::int32_t sizeIndex_;
  std::int32_t factorIndex_;
  std::int32_t baseStep_;
  bool drawn_ = false;
  bool began_ = false;
  std::optional<platform::PeriodicTimer> timer_;  // last: its thread uses pace_
};

}  // namespace qv32
