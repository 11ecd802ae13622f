// The 4D resolution table's lookup, the sizing of the slice views, the up-down arrows and the two
// polling loops over the slice views.
#include <algorithm>
#include <cmath>

#include "mainwin/FourD.h"
#include "numerics/Globals.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

// Returns a row of QuatResolutionTable by index. Any index outside the table, such as -1 from a
// combo box with no selection, falls back to the row at kQuatResolutionStart. The result is a
// reference into the table itself.
const QuatResolution& QuatResolutionRow(int item) {
  if (item < 0 || static_cast<std::size_t>(item) >= QuatResolutionTable.size()) item = kQuatResolutionStart;
  return QuatResolutionTable[static_cast<std::size_t>(item)];
}

namespace {

// Rounds half to even, as the processor does by default.
std::int32_t roundEven(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace

// Picks the slice view's size from the resolution's width-to-height ratio r. For 0.9 < r < 1.1 the
// slice fills the square box. For 0.7..0.9 it keeps the box height and narrows the width. For
// 1.1..1.4 it keeps the box width and lowers the height. Any other r keeps the picture's own size
// and sets hint to 1 when r < 0.7 and to 2 otherwise.
QuatSliceSizing QuatSliceSize(std::int32_t resWidth, std::int32_t resHeight, TSize picture) {
  QuatSliceSizing s;
  std::int32_t w = picture.Width;
  std::int32_t h = picture.Height;
  // A zero or negative height counts as ratio 1, so it takes the square-box branch.
  const double r = resHeight > 0 ? static_cast<double>(resWidth) / resHeight : 1.0;
  if (r > 0.9 && r < 1.1) {
    w = kQuatBoxSize;
    h = kQuatBoxSize;
  } else if (r >= 0.7 && r <= 0.9) {
    h = kQuatBoxSize;
    w = roundEven(kQuatBoxSize * r);
  } else if (r >= 1.1 && r <= 1.4) {
    w = kQuatBoxSize;
    h = roundEven(kQuatBoxSize / r);
  } else {
    s.hint = r < 0.7 ? 1 : 2;
  }
  // Rounds to the nearest multiple of 4, with ties going up: 101 gives 103/4*4 = 100, and 102
  // gives 104/4*4 = 104.
  s.width = (w + 2) / 4 * 4;
  s.height = (h + 2) / 4 * 4;
  // The rectangle is centred on the short side by half the gap. A width 8 short of the box starts
  // 4 pixels in. When neither side is short, the whole box is used.
  if (s.width < kQuatBoxSize)
    s.aspect = {(kQuatBoxSize - s.width) >> 1, 0, s.width, kQuatBoxSize};
  else if (s.height < kQuatBoxSize)
    s.aspect = {0, (kQuatBoxSize - s.height) >> 1, kQuatBoxSize, s.height};
  else
    s.aspect = {0, 0, kQuatBoxSize, kQuatBoxSize};
  return s;
}

// Grows a side by about 1.2 and rounds to a multiple of 4: 80 gives roundEven(24)*4 = 96, and 100
// gives 30*4 = 120. Anything above 100 jumps straight to the box size.
std::int32_t SliceEnlarged(std::int32_t v) { return v > 100 ? kQuatBoxSize : roundEven(v * 0.3) * 4; }

// Shrinks a side by about 0.8 to a multiple of 4: 100 gives roundEven(20)*4 = 80, and 32 gives 6*4
// = 24. Sides below 32 stay as they are.
std::int32_t SliceShrunk(std::int32_t v) { return v >= 32 ? roundEven(v * 0.2) * 4 : v; }

// ---- SliceViewLoop ----

SliceViewLoop::SliceViewLoop(platform::InputPump& pump, TFractal& slice, SliceViewSettings settings,
                             std::function<void()> display, std::function<void()> resetBox)
    : ViewLoop(pump), slice_(slice), settings_(settings), display_(std::move(display)), resetBox_(std::move(resetBox)) {}

// Stores height/width in the slice's own numeric type as the ratio that keepSliceAspect keeps. The
// width is clamped to 1 so an empty slice cannot divide by zero. Clearing drawn_ makes the first
// step calculate and show the slice.
void SliceViewLoop::begin() {
  const std::int32_t width = std::max(slice_.GetWidth(), 1);
  slice_.FloatToNumber(ratio_, static_cast<long double>(slice_.GetHeight()) / width);
  held_ = {};
  drawn_ = false;
}

void SliceViewLoop::end() {}

// The value is read as a long double before SetNumericType, so it survives the change of
// representation. Converting after the switch would read the old bits with the new type.
void SliceViewLoop::retypeRatio(TNumericType to) {
  // The ratio's value moves into the wider or narrower type as it is.
  const long double value = slice_.NumberToFloat(ratio_);
  slice_.SetNumericType(to);
  slice_.FloatToNumber(ratio_, value);
}

// Derives the bottom from the top: YB = YT - (XR - XL) * ratio. The x bounds and YT stay fixed, so
// after a zoom the area's height follows its width in the proportion taken in begin.
void SliceViewLoop::keepSliceAspect(TFracArea& area) const {
  TFracNumber span = area.XR;
  slice_.NumSub(span, area.XL);
  slice_.NumMul(span, ratio_);
  area.YB = area.YT;
  slice_.NumSub(area.YB, span);
}

// A left double-click enlarges and a right one shrinks, each side through SliceEnlarged or
// SliceShrunk. The size is set only when it changes, but resetBox_ runs in both cases.
void SliceViewLoop::resize(bool larger) {
  TSize size;
  slice_.GetSize(size);
  const TSize next = larger ? TSize{SliceEnlarged(size.Width), SliceEnlarged(size.Height)}
                            : TSize{SliceShrunk(size.Width), SliceShrunk(size.Height)};
  if (next != size) slice_.SetSizeNoCheck(next);
  if (resetBox_) resetBox_();
}

// Events that held_ tracks as button changes end here, and so does anything that is not a
// double-click. The buttons are compared with ==, so a double-click with both buttons down does
// not resize. True means the slice changed size.
bool SliceViewLoop::handle(const platform::InputEvent& e) {
  if (held_.follow(e) || e.kind != platform::InputKind::DoubleClick) return false;  // keys are dropped
  const bool left = e.buttons == platform::kMouseLeft;
  const bool right = e.buttons == platform::kMouseRight;
  if (left || right) resize(left);
  return left || right;
}

// Makes one pass. It takes at most one event and finishes once both buttons are held. It then pans
// by the cursor's zone and zooms while one button is held. It recalculates and displays only when
// something changed.
SliceViewLoop::Pass SliceViewLoop::step() {
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  const bool resized = event && handle(*event);
  if (held_.both()) return Pass::Finished;

  TFracArea area;
  slice_.GetArea(area);
  TFracNumber dX, dY;
  slice_.GetSteps(dX, dY);

  const auto [x, y] = cursorIn(settings_.boxOrigin);
  // The box is split into thirds. A cursor in an outer third pans that way on every pass, even
  // without new events.
  const std::int32_t x3 = settings_.zoneWidth / 3;
  const std::int32_t y3 = settings_.zoneHeight / 3;
  const QuatRect& a = settings_.aspect;
  bool moved = false;
  // One step, or two on the named edge pixel of the aspect rectangle.
  const auto pan = [&](TFracNumber& first, TFracNumber& second, const TFracNumber& step, bool edge, bool add) {
    TFracNumber d = step;
    if (edge) slice_.NumAdd(d, step);
    if (add) {
      slice_.NumAdd(first, d);
      slice_.NumAdd(second, d);
    } else {
      slice_.NumSub(first, d);
      slice_.NumSub(second, d);
    }
    moved = true;
  };
  // The left third moves the area toward smaller x. The top third adds to y because YT is the
  // upper, larger bound. The bottom third subtracts.
  if (x < x3) pan(area.XL, area.XR, dX, x == a.x, false);
  if (x > 2 * x3) pan(area.XL, area.XR, dX, x == a.x + a.width - 1, true);
  if (y < y3) pan(area.YT, area.YB, dY, y == a.y, true);
  if (y > 2 * y3) pan(area.YT, area.YB, dY, y == a.y + a.height - 1, false);

  const auto smallerStep = [this] {
    TFracNumber sx, sy;
    slice_.GetSteps(sx, sy);
    return std::min(std::fabs(slice_.NumberToFloat(sx)), std::fabs(slice_.NumberToFloat(sy)));
  };
  // Holding left zooms in by one step on the left, right and top edges, then rebuilds YB from the
  // ratio. When the smaller step falls below the threshold for the current type, the ratio moves
  // to the wider type. At Extended, the area from before the zoom is restored.
  if (held_.left) {
    const TFracArea remembered = area;
    slice_.NumAdd(area.XL, dX);
    slice_.NumSub(area.XR, dX);
    slice_.NumSub(area.YT, dY);
    keepSliceAspect(area);
    slice_.SetArea(area);
    const long double v = smallerStep();
    const TNumericType type = slice_.GetNumericType();
    if (type == ntSingle && v < ExtendedThresholds[0])
      retypeRatio(ntDouble);
    else if (type == ntDouble && v < ExtendedThresholds[1])
      retypeRatio(ntExtended);
    else if (type == ntExtended && v < ExtendedThresholds[2])
      slice_.SetArea(remembered);  // no deeper than Extended can show
    // The area is already set, so the pan must not set it again below.
    moved = false;
  } else if (held_.right) {
    slice_.NumSub(area.XL, dX);
    slice_.NumAdd(area.XR, dX);
    slice_.NumAdd(area.YT, dY);
    keepSliceAspect(area);
    slice_.SetArea(area);
    const long double v = smallerStep();
    const TNumericType type = slice_.GetNumericType();
    if (type == ntDouble && v > ExtendedThresholds[0])
      retypeRatio(ntSingle);
    else if (type == ntExtended && v > ExtendedThresholds[1])
      retypeRatio(ntDouble);
    moved = false;
  }
  if (moved) slice_.SetArea(area);

  // An unchanged slice is not calculated again: the caller then waits for input.
  const bool changed = moved || held_.left || held_.right || resized || !drawn_;
  if (changed) {
    slice_.Calculate();
    if (display_) display_();
    drawn_ = true;
  }
  // Busy when anything was drawn or any event arrived. Idle lets the caller wait for input.
  return changed || event ? Pass::Busy : Pass::Idle;
}

// ---- JuliaPickLoop ----

JuliaPickLoop::JuliaPickLoop(platform::InputPump& pump, TFractal& mandSlice, TFractal& juliaSlice,
                             platform::ScreenPoint mandOrigin, std::function<void()> display)
    : ViewLoop(pump), julia_(juliaSlice), origin_(mandOrigin), display_(std::move(display)) {
  // Takes the Mandelbrot slice's left and top bounds and step sizes once, as long doubles. Later
  // changes to that slice are not followed by this loop.
  TFracArea area;
  mandSlice.GetArea(area);
  TFracNumber dX, dY;
  mandSlice.GetSteps(dX, dY);
  xl_ = mandSlice.NumberToFloat(area.XL);
  yt_ = mandSlice.NumberToFloat(area.YT);
  // The size of one box pixel: the slice is stretched over the whole box.
  sx_ = mandSlice.NumberToFloat(dX) * mandSlice.GetWidth() / kQuatBoxSize;
  sy_ = mandSlice.NumberToFloat(dY) * mandSlice.GetHeight() / kQuatBoxSize;
}

// Clearing shown_ makes the first step calculate, wherever the cursor is.
void JuliaPickLoop::begin() {
  held_ = {};
  shown_.reset();
}

// The cursor's box pixel p maps to the Julia constant (xl + p.x*sx, yt - p.y*sy). y is subtracted
// because screen rows grow downward while YT is the top. The Julia slice is recalculated only when
// p differs from the last point shown.
JuliaPickLoop::Pass JuliaPickLoop::step() {
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  if (event) held_.follow(*event);
  if (held_.both()) return Pass::Finished;

  const platform::ScreenPoint p = cursorIn(origin_);
  if (shown_ == p) return event ? Pass::Busy : Pass::Idle;
  TFracNumber jx, jy;
  julia_.FloatToNumber(jx, xl_ + p.x * sx_);
  julia_.FloatToNumber(jy, yt_ - p.y * sy_);
  julia_.SetJuliaConst(jx, jy);
  julia_.Calculate();
  if (display_) display_();
  shown_ = p;
  return Pass::Busy;
}

}  // namespace qv32
