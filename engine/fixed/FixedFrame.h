#pragma once
// The escape-time frame of the fixed-point kernels, written once over the number width and the
// formula type (1..8). It sees its inputs as a plain record, so it runs without a TFractal; the
// kernels of the fractal object fill the record from their fractal (FixedKernels.cpp).
//
// Everything lives in the call: the iterate, its squares and every intermediate are locals of
// the number type and every step is one in-place Calc256 operation, so nothing is allocated
// while an image is computed.
#include <cstdint>

#include "engine/fixed/FixedFrameParts.h"

namespace qv32::fixed {

// The plain frame: one pixel after the other. It is the definition the interleaved frame below
// must match byte for byte; returns the number of pixels the periodicity check ended.
template <class Num, int Type>
std::int32_t RunFixedFrameReference(const FixedFrameInput<Num>& in) {
  static_assert(Type >= 1 && Type <= 8);
  constexpr int power = detail::PowerOf(Type);
  Num five{};
  if constexpr (power == 5) FromText("5", five);
  detail::PixelWriter<Num> writer(in);
  detail::PointCursor<Num> cursor(in);
  std::int32_t optimCount = 0;
  const std::int64_t total = static_cast<std::int64_t>(in.Width) * in.Height;
  for (std::int64_t pixel = 0; pixel < total; ++pixel, cursor.Advance()) {
    Num x{}, y{}, cx{}, cy{};
    detail::StartPixel<Type>(in, cursor.X(), cursor.Y(), x, y, cx, cy);
    const bool checked = writer.PeriodEnabled();
    detail::PeriodState<Num> period;
    detail::PixelOutcome o;
    for (std::int32_t n = 0; n < in.MaxIter; ++n) {
      Num xx = x;
      Sqr(xx);
      Num yy = y;
      Sqr(yy);
      Num r = xx;
      Add(r, yy);
      if (checked && n >= in.OptimStart && period.Check(r, n, in)) {
        ++optimCount;
        break;
      }
      if (Compare(r, in.LimitSqr) >= 0) {
        o = {true, n, detail::EscapeOf(n, x, y, xx, yy, r)};
        break;
      }
      detail::Step<power>(x, y, xx, yy, cx, cy, five);
    }
    writer.Write(pixel, o);
  }
  return optimCount;
}

namespace detail {

// One pixel in flight in the interleaved frame. Its periodicity check may not be known to be on
// when it starts (that depends on how the pixel before it ends); then the check is followed as if
// on, and the iteration at which it would end the pixel is noted and decided on later.
template <class Num>
struct Lane {
  enum class Check : std::int8_t { Off, On, Unknown };

  std::int64_t pixel = -1;  // -1: idle
  Num x{}, y{}, cx{}, cy{};
  std::int32_t n = 0;
  Check check = Check::Off;
  std::int32_t fireAt = -1;
  PeriodState<Num> period;
};

// A finished pixel waiting to be written in order.
struct PendingPixel {
  bool done = false;
  bool checkKnown = true;  // false: the outcome still depends on the pixel before
  std::int32_t fireAt = -1;
  PixelOutcome outcome;
};

template <class Num, int Type>
class InterleavedFrame {
 public:
  explicit InterleavedFrame(const FixedFrameInput<Num>& in)
      : in_(in), writer_(in), cursor_(in), total_(static_cast<std::int64_t>(in.Width) * in.Height) {
    if constexpr (PowerOf(Type) == 5) FromText("5", five_);
  }

  std::int32_t Run() {
    while (written_ < total_) {
      Refill(a_);
      Refill(b_);
      Drain();
      const bool activeA = a_.pixel >= 0, activeB = b_.pixel >= 0;
      if (activeA && activeB) {
        // The two pixels' iterations are independent, so the processor overlaps them.
        bool stopA = false, stopB = false;
        do {
          stopA = Iterate(a_);
          stopB = Iterate(b_);
        } while (!stopA && !stopB);
        if (stopA) a_.pixel = -1;
        if (stopB) b_.pixel = -1;
      } else if (activeA || activeB) {
        Lane<Num>& lane = activeA ? a_ : b_;
        while (!Iterate(lane)) {
        }
        lane.pixel = -1;
      }
      Drain();
    }
    return optimCount_;
  }
  // Whether the pixel after the last one runs the check (after Run).
  [[nodiscard]] bool PeriodEnabledAtEnd() const { return writer_.PeriodEnabled(); }

 private:
  static constexpr std::int64_t kPending = 64;  // pixels a lane may run ahead of the writer

  void Refill(Lane<Num>& lane) {
    if (lane.pixel >= 0 || next_ >= total_ || next_ - written_ >= kPending) return;
    lane.pixel = next_++;
    StartPixel<Type>(in_, cursor_.X(), cursor_.Y(), lane.x, lane.y, lane.cx, lane.cy);
    cursor_.Advance();
    lane.n = 0;
    lane.fireAt = -1;
    lane.period = PeriodState<Num>{};
    if (lane.pixel == written_) {
      lane.check = writer_.PeriodEnabled() ? Lane<Num>::Check::On : Lane<Num>::Check::Off;
    } else {
      lane.check = in_.OptimEnabled == -1 ? Lane<Num>::Check::Unknown : Lane<Num>::Check::Off;
    }
    if (in_.MaxIter <= 0) {
      Stop(lane, PixelOutcome{});
      lane.pixel = -1;
    }
  }

  // One iteration; true when the lane's pixel has ended (the outcome is then pending).
  bool Iterate(Lane<Num>& lane) {
    Num xx = lane.x;
    Sqr(xx);
    Num yy = lane.y;
    Sqr(yy);
    Num r = xx;
    Add(r, yy);
    if (lane.check != Lane<Num>::Check::Off && lane.fireAt < 0 && lane.n >= in_.OptimStart &&
        lane.period.Check(r, lane.n, in_)) {
      lane.fireAt = lane.n;
      if (lane.check == Lane<Num>::Check::On) {
        ++optimCount_;
        Stop(lane, PixelOutcome{});
        return true;
      }
    }
    if (Compare(r, in_.LimitSqr) >= 0) {
      Stop(lane, PixelOutcome{true, lane.n, EscapeOf(lane.n, lane.x, lane.y, xx, yy, r)});
      return true;
    }
    Step<PowerOf(Type)>(lane.x, lane.y, xx, yy, lane.cx, lane.cy, five_);
    if (++lane.n >= in_.MaxIter) {
      Stop(lane, PixelOutcome{});
      return true;
    }
    return false;
  }

  void Stop(Lane<Num>& lane, const PixelOutcome& outcome) {
    PendingPixel& p = pending_[static_cast<std::size_t>(lane.pixel % kPending)];
    p.done = true;
    p.checkKnown = lane.check != Lane<Num>::Check::Unknown;
    p.fireAt = lane.fireAt;
    p.outcome = outcome;
  }

  // Writes every pixel whose turn has come, deciding the pending checks on the way; then tells
  // a running lane whose predecessor is now written whether its check is on.
  void Drain() {
    for (;;) {
      PendingPixel& p = pending_[static_cast<std::size_t>(written_ % kPending)];
      if (!p.done) break;
      if (!p.checkKnown && writer_.PeriodEnabled() && p.fireAt >= 0) {
        ++optimCount_;
        p.outcome = PixelOutcome{};
      }
      writer_.Write(written_, p.outcome);
      p.done = false;
      ++written_;
    }
    for (Lane<Num>* lane : {&a_, &b_}) {
      if (lane->pixel != written_ || lane->check != Lane<Num>::Check::Unknown) continue;
      if (!writer_.PeriodEnabled()) {
        lane->check = Lane<Num>::Check::Off;
      } else if (lane->fireAt >= 0) {
        // Ended at fireAt after all; the write below counts it.
        Stop(*lane, PixelOutcome{});
        lane->pixel = -1;
        Drain();
        return;
      } else {
        lane->check = Lane<Num>::Check::On;
      }
    }
  }

  const FixedFrameInput<Num>& in_;
  PixelWriter<Num> writer_;
  PointCursor<Num> cursor_;
  const std::int64_t total_;
  Num five_{};
  Lane<Num> a_;
  Lane<Num> b_;
  PendingPixel pending_[kPending];
  std::int64_t next_ = 0;     // the next pixel to start
  std::int64_t written_ = 0;  // the next pixel to write
  std::int32_t optimCount_ = 0;
};

}  // namespace detail

// Computes the whole image into in.Buffer, two pixels at a time; returns the number of pixels
// the periodicity check ended. Needs the calculation control word for the colour rules.
template <class Num, int Type>
std::int32_t RunFixedFrame(const FixedFrameInput<Num>& in) {
  static_assert(Type >= 1 && Type <= 8);
  detail::InterleavedFrame<Num, Type> frame(in);
  return frame.Run();
}

// The same, also giving whether the pixel after the last one would run the check.
template <class Num, int Type>
std::int32_t RunFixedFrame(const FixedFrameInput<Num>& in, bool& periodEnabledAtEnd) {
  static_assert(Type >= 1 && Type <= 8);
  detail::InterleavedFrame<Num, Type> frame(in);
  const std::int32_t optimCount = frame.Run();
  periodEnabledAtEnd = frame.PeriodEnabledAtEnd();
  return optimCount;
}

}  // namespace qv32::fixed
