#pragma once
// The fast frame of type 1 (z^2 + c): two pixels iterate side by side in the pair loop
// (Z2PairLoop.h), and pixels start before the periodicity check is known to be on for them. It
// computes exactly what KernelFrame<1, W, Julia> computes, pixel for pixel and count for count;
// InterleavedFrame.md explains how.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "engine/kernels/KernelFrame.h"
#include "engine/kernels/Z2PairLoop.h"

namespace qv32::kernels {
namespace z2 {

// A pixel in flight. Unless its check is known to be off, the loop follows the check (it only
// watches the iteration, never changes it); a pixel the check ends is parked until the pixel
// before it is settled, which says whether the check was on.
template <typename W, typename C>
struct Lane {
  Point<C> point{0, 0, nullptr, -1};  // pixel -1: idle
  long double x = 0;
  long double y = 0;
  std::int32_t n = 0;
  bool checkOff = false;
  // The check's state, as the loop left it (Watch) with its saved modulus and the limit that
  // marks a countdown's confirming iteration.
  std::int32_t watch = kWatchOff;
  std::int32_t limit = 0;
  W saved = 0;
  [[nodiscard]] bool Active() const { return point.pixel >= 0; }
};

// C: the width of the points and the Julia constant in the loop (see PairState).
template <typename W, bool Julia, typename C>
class Frame {
 public:
  Frame(const KernelInput& in, KernelOutput& out)
      : in_(in),
        out_(out),
        total_(static_cast<std::int64_t>(in.Width) * in.Height),
        stepX_(static_cast<W>(in.StepX)),
        stepY_(static_cast<W>(in.StepY)),
        insideValue_(InsideValue(in.ColorMode)),
        pointX_(static_cast<W>(in.XL)),
        pointY_(static_cast<W>(in.YT)),
        position_(in.Buffer),
        periodEnabled_(in.PeriodEnabledAtStart) {
    state_.limitSqr = static_cast<W>(in.LimitSqr);
    state_.limitSqrDouble = static_cast<double>(state_.limitSqr);
    state_.bound = QuarterBound(state_.limitSqr);
    limitAsDouble_ = std::is_same_v<W, long double> && static_cast<W>(state_.limitSqrDouble) == state_.limitSqr;
    state_.tolerance = static_cast<W>(in.OptimTolerance);
    state_.juliaRe = static_cast<C>(static_cast<W>(in.JuliaRe));
    state_.juliaIm = static_cast<C>(static_cast<W>(in.JuliaIm));
    state_.keepIterate = in.ColorMode < 0 ? 0 : 1;
    static_assert(static_cast<int>(Outcome::Escaped) == 1, "the pair loop marks escapes with 1");
    state_.outcomes = reinterpret_cast<std::uint8_t*>(outcome_);
    state_.slotMask = kPending - 1;
    state_.maxIter = in.MaxIter;
    state_.maxIter64 = in.MaxIter;
    state_.optimStart = in.OptimStart;
    // A pixel started in the loop follows the check when the check may be on for it (its
    // predecessor is in this call): from OptimStart on.
    const bool check = in.OptimEnabled != 0 && in.OptimStart < in.MaxIter;
    state_.freshLimit = check && in.OptimStart > 0 ? in.OptimStart : in.MaxIter;
    state_.freshStartCheck = check && in.OptimStart > 0 ? 1 : 0;
    state_.freshWatch = check && in.OptimStart <= 0 ? kWatchReference : kWatchOff;
  }

  void Run() {
    while (written_ < total_) {
      Refill(a_);
      Refill(b_);
      if (a_.Active() || b_.Active()) IterateLanes();
      Drain();
    }
    out_.OptimCount = optimCount_;
    out_.PeriodEnabledAtEnd = periodEnabled_;
  }

 private:
  static constexpr std::int64_t kPending = 256;  // pixels started ahead of the check chain (a power of 2)
  static constexpr std::int32_t kFeed = 128;     // pixels queued for the loop

  enum class Outcome : std::uint8_t { Open, Escaped, Inside, Parked };

  // A double no larger than a quarter of the limit: XX and YY below it make R = YY + XX at most
  // half the limit, however it rounds. 0 (never above XX) when the limit is not finite or its
  // quarter not exact.
  static double QuarterBound(long double limit) {
    const long double quarter = limit / 4;
    if (!std::isfinite(limit) || !(limit > 0) || quarter * 4 != limit) return 0;
    double bound = static_cast<double>(quarter);
    if (static_cast<long double>(bound) > quarter) bound = std::nextafter(bound, 0.0);
    return bound;
  }

  [[nodiscard]] static std::size_t Slot(std::int64_t pixel) {
    return static_cast<std::size_t>(pixel) & static_cast<std::size_t>(kPending - 1);
  }

  // The walk: pixel points as rounded running sums, queued in walk order. Every row repeats the
  // first row's real parts, so those are kept (a sum rounded through memory is slow to chain).
  void FillFeed() {
    W px = pointX_;
    W py = pointY_;
    std::uint8_t* position = position_;
    std::int32_t column = column_;
    feedHead_ = 0;
    feedTail_ = 0;
    while (feedTail_ < kFeed && walked_ < total_) {
      if (column < rowKnown_) {
        px = rowX_[column];
      } else if (column > 0) {
        px = RoundedSum(px, static_cast<long double>(stepX_));
      }
      if (column == rowKnown_ && column < kRowCache) rowX_[rowKnown_++] = px;
      Point<C>& p = feed_[feedTail_++];
      p.x = static_cast<C>(px);
      p.y = static_cast<C>(py);
      p.position = position;
      p.pixel = walked_++;
      position += in_.PixelBytes;
      if (++column == in_.Width) {
        column = 0;
        position += in_.RowPadding;
        px = static_cast<W>(in_.XL);
        py = RoundedSum(py, -static_cast<long double>(stepY_));
      }
    }
    pointX_ = px;
    pointY_ = py;
    position_ = position;
    column_ = column;
  }

  void StartLane(Lane<W, C>& lane, const Point<C>& point) {
    lane.point = point;
    lane.x = point.x;
    lane.y = point.y;
    lane.n = 0;
    lane.checkOff = point.pixel == written_ ? !periodEnabled_ : in_.OptimEnabled == 0;
    lane.watch = kWatchOff;
    lane.limit = 0;
    lane.saved = 0;
  }

  // Gives an idle lane the parked pixel that must go on, else the next pixel of the walk.
  void Refill(Lane<W, C>& lane) {
    if (lane.Active()) return;
    if (resume_ >= 0) {
      const Parked& p = parked_[Slot(resume_)];
      lane.point = p.point;
      lane.x = p.x;
      lane.y = p.y;
      lane.n = p.n;
      lane.checkOff = true;  // the pixel before is settled and left the check off
      lane.watch = kWatchOff;
      outcome_[Slot(resume_)] = Outcome::Open;
      resume_ = -1;
      return;
    }
    if (next_ >= total_ || next_ - written_ >= kPending) return;
    if (feedHead_ == feedTail_) FillFeed();
    StartLane(lane, feed_[feedHead_++]);
    ++next_;
  }

  // How the loop takes the lane on: its limit, whether it starts the check there, and the check.
  void Enter(const Lane<W, C>& lane, std::int32_t& limit, std::int32_t& startCheck, std::int32_t& watch) const {
    startCheck = 0;
    watch = lane.watch;
    limit = in_.MaxIter;
    if (lane.checkOff) {
      watch = kWatchOff;
    } else if (lane.n < in_.OptimStart) {
      watch = kWatchOff;
      if (in_.OptimStart < in_.MaxIter) {
        limit = in_.OptimStart;
        startCheck = 1;
      }
    } else if (lane.watch == kWatchOff) {
      watch = kWatchReference;  // the check's first iteration
    } else if (lane.watch == kWatchCountdown) {
      limit = lane.limit;
    }
  }

  // Runs the lanes through the pair loop. With one lane active, the other loop lane runs a
  // stand-in copy of it (written nowhere) until the queue gives it a pixel.
  void IterateLanes() {
    Lane<W, C> stand;
    Lane<W, C>* home1 = a_.Active() ? &a_ : &b_;
    Lane<W, C>* home2 = a_.Active() ? &b_ : &a_;
    Lane<W, C>* used2 = home2;
    if (!home2->Active()) {
      stand = *home1;
      stand.point.pixel = -1;
      used2 = &stand;
    }
    PairState<W, C>& st = state_;
    st.x1 = home1->x;
    st.y1 = home1->y;
    st.n1 = home1->n;
    st.saved1 = home1->saved;
    st.point1 = &home1->point;
    Enter(*home1, st.limit1, st.startCheck1, st.watch1);
    st.x2 = used2->x;
    st.y2 = used2->y;
    st.n2 = used2->n;
    st.saved2 = used2->saved;
    st.point2 = &used2->point;
    Enter(*used2, st.limit2, st.startCheck2, st.watch2);
    if (next_ < total_ && feedHead_ == feedTail_) FillFeed();
    const std::int64_t room = std::min<std::int64_t>(feedTail_ - feedHead_, written_ + kPending - next_);
    st.next = feed_ + feedHead_;
    st.end = st.next + std::max<std::int64_t>(room, 0);
    st.escapes = ended_;
    if (limitAsDouble_) {
      RunPair<W, C, Julia, true>(st);
    } else {
      RunPair<W, C, Julia, false>(st);
    }

    for (const Escape<C>* e = ended_; e < st.escapes; ++e) {
      const std::int64_t pixel = e->point->pixel;
      if (pixel < 0) continue;  // the stand-in
      if (e->fired != 0) {
        Parked& p = parked_[Slot(pixel)];
        p.point = *e->point;
        p.x = e->x;
        p.y = e->y;
        p.n = e->n;
        outcome_[Slot(pixel)] = Outcome::Parked;
      } else {
        const long double x = e->x;
        const long double y = e->y;
        StoreLittleEndian(e->point->position, EscapedValue(in_, EscapeState{e->n, x, y, x * x, y * y}), in_.PixelBytes);
        outcome_[Slot(pixel)] = Outcome::Escaped;
      }
    }
    const auto started = static_cast<std::int32_t>(st.next - (feed_ + feedHead_));
    feedHead_ += started;
    next_ += started;
    Update(*home1, *home1, st.point1, st.x1, st.y1, st.n1, st.watch1, st.limit1, st.saved1, st.stopped == kLimit1,
           st.stopped == kIdle1);
    Update(*home2, *used2, st.point2, st.x2, st.y2, st.n2, st.watch2, st.limit2, st.saved2, st.stopped == kLimit2,
           st.stopped == kIdle2);
  }

  // Takes a loop lane back; `used` is what entered the loop for `home`.
  void Update(Lane<W, C>& home, const Lane<W, C>& used, const Point<C>* point, long double x, long double y,
              std::int32_t n, std::int32_t watch, std::int32_t limit, W saved, bool reached, bool idle) {
    if (idle) {
      home.point.pixel = -1;  // its last pixel ended and is recorded
      return;
    }
    if (point != &used.point) {
      StartLane(home, *point);  // a pixel the loop started
    } else if (&used != &home) {
      return;  // the stand-in, still on its copy
    }
    home.x = x;
    home.y = y;
    home.n = n;
    home.watch = watch;
    home.limit = limit;
    home.saved = saved;
    if (reached && n >= in_.MaxIter) {
      StoreLittleEndian(home.point.position, insideValue_, in_.PixelBytes);
      outcome_[Slot(home.point.pixel)] = Outcome::Inside;
      home.point.pixel = -1;
    }
  }

  // Settles the check chain in walk order: a parked pixel is a point of the set if the check was
  // on for it, else it goes on in a lane with the check off. Then tells a lane whose pixel is
  // next in the chain whether its check is off.
  void Drain() {
    while (written_ < next_ && resume_ < 0) {
      const std::size_t slot = Slot(written_);
      const Outcome o = outcome_[slot];
      if (o == Outcome::Open) break;
      if (o == Outcome::Parked) {
        if (!periodEnabled_) {
          resume_ = written_;
          break;
        }
        StoreLittleEndian(parked_[slot].point.position, insideValue_, in_.PixelBytes);
        ++optimCount_;
      }
      periodEnabled_ = o != Outcome::Escaped && in_.OptimEnabled != 0;
      outcome_[slot] = Outcome::Open;
      ++written_;
    }
    for (Lane<W, C>* lane : {&a_, &b_}) {
      if (lane->point.pixel == written_ && !periodEnabled_) lane->checkOff = true;
    }
  }

  const KernelInput& in_;
  KernelOutput& out_;
  const std::int64_t total_;
  const W stepX_, stepY_;
  const std::uint32_t insideValue_;
  PairState<W, C> state_;
  bool limitAsDouble_ = false;  // the extended loop may read the limit as a double
  // The walk: the point and buffer position of pixel `walked_`.
  W pointX_, pointY_;
  std::uint8_t* position_;
  std::int32_t column_ = 0;
  std::int64_t walked_ = 0;
  static constexpr std::int32_t kRowCache = 1024;
  W rowX_[kRowCache];
  std::int32_t rowKnown_ = 0;  // rowX_[column] is the real part of the points of that column
  Point<C> feed_[kFeed];
  std::int32_t feedHead_ = 0;
  std::int32_t feedTail_ = 0;
  Escape<C> ended_[kFeed + 2];
  Lane<W, C> a_, b_;
  Outcome outcome_[kPending] = {};
  // A fired pixel's point and iterate, kept until the check chain reaches it.
  struct Parked {
    Point<C> point;
    long double x;
    long double y;
    std::int32_t n;
  };
  Parked parked_[kPending];
  std::int64_t next_ = 0;     // the next pixel to start
  std::int64_t written_ = 0;  // the next pixel of the check chain
  std::int64_t resume_ = -1;  // a parked pixel that must go on, or -1
  bool periodEnabled_;        // whether pixel `written_` runs the check
  std::int32_t optimCount_ = 0;
};

// Whether an extended image's pixel points (the walk's rounded running sums) and Julia constant
// are all doubles; the loop then reads them as doubles. Walks a row and a column, which is what
// the points are made of.
template <bool Julia>
bool PointsAreDoubles(const KernelInput& in) {
  using Ext = long double;
  const auto isDouble = [](Ext v) { return static_cast<Ext>(static_cast<double>(v)) == v; };
  if (Julia && !(isDouble(in.JuliaRe) && isDouble(in.JuliaIm))) return false;
  Ext x = in.XL;
  for (std::int32_t column = 0; column < in.Width; ++column) {
    if (!isDouble(x)) return false;
    x = RoundedSum(x, in.StepX);
  }
  Ext y = in.YT;
  for (std::int32_t row = 0; row < in.Height; ++row) {
    if (!isDouble(y)) return false;
    y = RoundedSum(y, -in.StepY);
  }
  return true;
}

}  // namespace z2

// The type 1 kernel of one width and kind on the interleaved frame; the plain frame takes the
// calls where the stand-in lane could stop at once (a squared limit not above 0 lets no point in).
template <typename W, bool Julia>
bool InterleavedZ2Frame(const KernelInput& in, KernelOutput& out) {
  if (in.Width <= 0 || in.Height <= 0 || in.MaxIter <= 0 || !(static_cast<W>(in.LimitSqr) > 0)) {
    return KernelFrame<1, W, Julia>(in, out);
  }
  if constexpr (std::is_same_v<W, long double>) {
    if (z2::PointsAreDoubles<Julia>(in)) {
      z2::Frame<W, Julia, double> frame(in, out);
      frame.Run();
      return true;
    }
  }
  z2::Frame<W, Julia, W> frame(in, out);
  frame.Run();
  return true;
}

}  // namespace qv32::kernels
