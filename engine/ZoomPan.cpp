#include "engine/ZoomPan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "numerics/Globals.h"
#include "numerics/PixelFormats.h"

namespace qv32 {
namespace {

// The largest magnitude a fixed-point cell holds, with a margin for the truncations on the way.
constexpr long double kFixedRangeLimit = 32767.0L;

// ---------------------------------------------------------------------------------------------
// Zoom
// ---------------------------------------------------------------------------------------------

// Computes cells in another numeric type than the fractal's for as long as it lives; only the
// number layer reads the field meanwhile.
class NumericTypeOverride {
 public:
  NumericTypeOverride(TFractal& fractal, TNumericType type) : fractal_(fractal), saved_(fractal.NumericType) {
    fractal_.NumericType = type;
  }
  ~NumericTypeOverride() { fractal_.NumericType = saved_; }
  NumericTypeOverride(const NumericTypeOverride&) = delete;
  NumericTypeOverride& operator=(const NumericTypeOverride&) = delete;

 private:
  TFractal& fractal_;
  TNumericType saved_;
};

TFracNumber Cell128(const TInt128& value) {
  TFracNumber cell;
  cell.setInt128(value);
  return cell;
}

TFracNumber Cell256(const TInt256& value) {
  TFracNumber cell;
  cell.setInt256(value);
  return cell;
}

// 1e-30 as a TInt256: the TInt128 words on top, the low words zero.
TInt256 Widened(const TInt128& value) {
  TInt256 wide{};
  std::copy(value.begin(), value.end(), wide.begin());
  return wide;
}

// The candidate step F * m of a floating type, rounded to the type's width.
long double FloatCandidate(TNumericType type, long double factor, const TFracNumber& m) {
  switch (type) {
    case ntSingle:
      return static_cast<float>(factor * m.get<float>());
    case ntDouble:
      return static_cast<double>(factor * m.get<double>());
    default:
      return factor * m.get<long double>();
  }
}

struct ZoomTypeChoice {
  TNumericType type = ntNone;
  bool refused = false;
};

// At most one step per zoom; equality never switches. These thresholds are the zoom's own: the
// choice from a typed area (NumericTypeForExtent) uses others on purpose.
ZoomTypeChoice ChooseZoomType(const TFractal& f, long double factor) {
  const TNumericType current = f.NumericType;
  const bool zoomIn = factor < 1.0L;
  TFracNumber m;
  m = f.NumCompare(f.StepX, f.StepY) < 0 ? f.StepX : f.StepY;
  ZoomTypeChoice choice{current, false};
  if (IsFloatType(current)) {
    const long double s = FloatCandidate(current, factor, m);
    const auto& t = ExtendedThresholds;  // 1e-5, 1e-13, 1e-17
    if (current == ntSingle) {
      if (zoomIn && s < t[0]) choice.type = ntDouble;
    } else if (current == ntDouble) {
      if (zoomIn && s < t[1]) choice.type = ntExtended;
      if (!zoomIn && s > t[0]) choice.type = ntSingle;
    } else {
      if (zoomIn && s < t[2]) choice.type = ntInt128;
      if (!zoomIn && s > t[1]) choice.type = ntDouble;
    }
    return choice;
  }
  if (!IsFixedType(current)) return choice;
  TFracNumber s = m;
  TFracNumber factorCell;
  f.FloatToNumber(factorCell, factor);
  f.NumMul(s, factorCell);
  const TFixedPointLimits& limits = FixedPointLimits();
  if (current == ntInt128) {
    if (zoomIn && f.NumCompare(s, Cell128(limits.ZoomLimit128High)) < 0) choice.type = ntInt256;
    if (!zoomIn && f.NumCompare(s, Cell128(limits.ZoomLimit128Low)) > 0) choice.type = ntExtended;
  } else {
    if (zoomIn && f.NumCompare(s, Cell256(limits.ZoomLimit256)) < 0) choice.refused = true;
    if (!zoomIn && f.NumCompare(s, Cell256(Widened(limits.ZoomLimit128High))) > 0) choice.type = ntInt128;
  }
  return choice;
}

struct Window {
  TFracNumber XL, XR, YT, YB, StepX, StepY;
};

// Edge := origin + pixel * step (or origin - pixel * step), in the fractal's current type.
TFracNumber Edge(const TFractal& f, const TFracNumber& origin, std::int32_t pixel, const TFracNumber& step,
                 bool subtract) {
  TFracNumber offset;
  f.IntToNumber(pixel, offset);
  f.NumMul(offset, step);
  TFracNumber edge = origin;
  if (subtract) {
    f.NumSub(edge, offset);
  } else {
    f.NumAdd(edge, offset);
  }
  return edge;
}

TFracNumber StepOf(const TFractal& f, const TFracNumber& high, const TFracNumber& low, std::int32_t pixels) {
  TFracNumber step = high;
  f.NumSub(step, low);
  TFracNumber count;
  f.IntToNumber(pixels, count);
  f.NumDiv(step, count);
  return step;
}

struct PixelRect {
  std::int32_t left, top, right, bottom;
};

// The window the rectangle spans, in the fractal's current type, from the steps and corner it
// is given.
Window RectWindow(const TFractal& f, const PixelRect& r, const TFracNumber& xl, const TFracNumber& yt,
                  const TFracNumber& stepX, const TFracNumber& stepY) {
  Window w;
  w.XL = Edge(f, xl, r.left, stepX, false);
  w.XR = Edge(f, xl, r.right, stepX, false);
  w.YT = Edge(f, yt, r.top, stepY, true);
  w.YB = Edge(f, yt, r.bottom, stepY, true);
  w.StepX = StepOf(f, w.XR, w.XL, f.Width);
  w.StepY = StepOf(f, w.YT, w.YB, f.Height);
  return w;
}

// A fixed-point window must stay inside the range, or its edges wrap to the other side.
bool FitsFixedRange(const TFractal& f, const PixelRect& r, const TFracNumber& xl, const TFracNumber& yt,
                    const TFracNumber& stepX, const TFracNumber& stepY) {
  const auto reach = [](std::int32_t a, std::int32_t b) {
    return std::max(std::abs(static_cast<long double>(a)), std::abs(static_cast<long double>(b)));
  };
  if (reach(r.left, r.right) > kFixedRangeLimit || reach(r.top, r.bottom) > kFixedRangeLimit) return false;
  const long double x = std::abs(f.NumberToFloat(xl)) + reach(r.left, r.right) * std::abs(f.NumberToFloat(stepX));
  const long double y = std::abs(f.NumberToFloat(yt)) + reach(r.top, r.bottom) * std::abs(f.NumberToFloat(stepY));
  return x < kFixedRangeLimit && y < kFixedRangeLimit;
}

// Steps above zero and finite edges: anything else would leave a corrupt area behind.
bool IsProperWindow(const TFractal& f, const Window& w) {
  TFracNumber zero;
  f.NumZero(zero);
  if (f.NumCompare(w.StepX, zero) <= 0 || f.NumCompare(w.StepY, zero) <= 0) return false;
  if (f.NumCompare(w.XR, w.XL) <= 0 || f.NumCompare(w.YT, w.YB) <= 0) return false;
  for (const TFracNumber* cell : {&w.XL, &w.XR, &w.YT, &w.YB, &w.StepX, &w.StepY}) {
    if (!std::isfinite(f.NumberToFloat(*cell))) return false;
  }
  return true;
}

std::optional<PixelRect> PixelRectOf(const platform::Rect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
  const std::int64_t right = static_cast<std::int64_t>(rect.x) + rect.width;
  const std::int64_t bottom = static_cast<std::int64_t>(rect.y) + rect.height;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  if (right > kMax || bottom > kMax) return std::nullopt;
  return PixelRect{rect.x, rect.y, static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

}  // namespace

bool ZoomToRect(TFractal& f, const platform::Rect& rect) {
  const std::optional<PixelRect> r = PixelRectOf(rect);
  if (!r || !IsValidNumericType(f.NumericType) || f.Width < 1 || f.Height < 1) return false;
  const long double factor = static_cast<long double>(r->right - r->left) / static_cast<long double>(f.Width);
  const ZoomTypeChoice choice = ChooseZoomType(f, factor);
  if (choice.refused) return false;

  // The new window is worked out in full before anything changes, so a refusal leaves the
  // fractal as it was.
  const TNumericType oldType = f.NumericType;
  Window w;
  {
    TFracNumber xl = f.XL, yt = f.YT, stepX = f.StepX, stepY = f.StepY;
    for (TFracNumber* cell : {&xl, &yt, &stepX, &stepY}) ConvertNumber(oldType, choice.type, *cell);
    const NumericTypeOverride inNewType(f, choice.type);
    if (IsFixedType(choice.type) && !FitsFixedRange(f, *r, xl, yt, stepX, stepY)) return false;
    w = RectWindow(f, *r, xl, yt, stepX, stepY);
    if (!IsProperWindow(f, w)) return false;
  }

  if (choice.type != oldType) f.SetNumericType(choice.type);
  f.XL = w.XL;
  f.XR = w.XR;
  f.YT = w.YT;
  f.YB = w.YB;
  f.StepX = w.StepX;
  f.StepY = w.StepY;
  f.AutoIterations();
  f.AutoOptim();
  f.Changed();
  return IsFixedType(f.NumericType);
}

// ---------------------------------------------------------------------------------------------
// Pan
// ---------------------------------------------------------------------------------------------
namespace {

class Scroller {
 public:
  Scroller(TFractal& f, std::int32_t n) : f_(f), n_(n) {}

  bool Run(std::uint32_t directions);

 private:
  void PrepareAux();
  bool PanWindow(std::uint32_t directions);
  bool AdjustTypeForZoom(bool zoomOut);
  void ZoomWindow(bool zoomOut);
  void Recalculate();
  // When a strip cannot be had, the moved view is calculated whole instead.
  void FullRecalculation() { f_.Calculate(); }
  void ShiftBuffer();
  bool CalcStrip(const TFracArea& area, std::int32_t width, std::int32_t height);
  bool CalcSideStrip(std::int32_t rows);
  void MoveRow(std::uint8_t* target, const std::uint8_t* source) const;
  void CopyStripRows(const std::uint8_t* strip, std::int32_t firstRow, std::int32_t rows) const;
  [[nodiscard]] std::int32_t SideOffset() const { return hDir_ < 0 ? 0 : rowBytes_ - sideBytes_ - rowPadding_; }
  [[nodiscard]] TFracNumber DefaultEdge(const TFracNumber& singleCell) const;

  TFractal& f_;
  std::int32_t n_;
  std::int32_t hDir_ = 0;
  std::int32_t vDir_ = 0;
  TFracNumber tx_;
  TFracNumber ty_;
  std::int32_t rowBytes_ = 0;
  std::int32_t rowPadding_ = 0;
  std::int32_t sideBytes_ = 0;
  std::int32_t stripPadding_ = 0;
};

TFracNumber Scroller::DefaultEdge(const TFracNumber& singleCell) const {
  TFracNumber cell;
  f_.FloatToNumber(cell, singleCell.get<float>());
  return cell;
}

void Scroller::PrepareAux() {
  TFractal& aux = *f_.Aux3;
  aux.SetNumericType(f_.NumericType);
  aux.SetJuliaConst(f_.JuliaRe, f_.JuliaIm);
  aux.SetFlags(f_.Julia, f_.ColorSetMode, 1, 127);
  aux.SetColorCount(f_.ColorCount);
  aux.SetTypeAndIterations(f_.FractalType, f_.MaxIter);
  aux.SetLimitAndOptim(f_.Limit, f_.OptimTolerance);
  aux.SetOptimPercentage(f_.OptimPercentage);
  // The strips are copied byte for byte, so they must be laid out like the fractal's rows.
  if (aux.ColorMode != f_.ColorMode) aux.SetColorMode(f_.ColorMode);
}

bool Scroller::PanWindow(std::uint32_t directions) {
  const TFracTypeDefaults& d = FracTypeDefaults(f_.FractalType);
  const bool left = (directions & kScrollLeft) != 0, right = (directions & kScrollRight) != 0;
  const bool up = (directions & kScrollUp) != 0, down = (directions & kScrollDown) != 0;
  // Opposite directions together make no pan: the buffer could not be moved both ways.
  if (left != right) {
    if (left && f_.NumCompare(f_.XL, DefaultEdge(d.XL)) > 0) {
      f_.NumSub(f_.XL, tx_);
      f_.NumSub(f_.XR, tx_);
      hDir_ = -1;
    }
    if (right && f_.NumCompare(f_.XR, DefaultEdge(d.XR)) < 0) {
      f_.NumAdd(f_.XL, tx_);
      f_.NumAdd(f_.XR, tx_);
      hDir_ = 1;
    }
  }
  if (up != down) {
    if (up && f_.NumCompare(f_.YT, DefaultEdge(d.YT)) < 0) {
      f_.NumAdd(f_.YT, ty_);
      f_.NumAdd(f_.YB, ty_);
      vDir_ = -1;
    }
    if (down && f_.NumCompare(f_.YB, DefaultEdge(d.YB)) > 0) {
      f_.NumSub(f_.YT, ty_);
      f_.NumSub(f_.YB, ty_);
      vDir_ = 1;
    }
  }
  return hDir_ != 0 || vDir_ != 0;
}

bool Scroller::AdjustTypeForZoom(bool zoomOut) {
  const TNumericType current = f_.NumericType;
  if (!IsFloatType(current)) return false;
  const bool byX = f_.NumCompare(f_.StepX, f_.StepY) < 0;
  const TFracNumber& m = byX ? f_.StepX : f_.StepY;
  const std::int32_t length = byX ? f_.Width : f_.Height;
  // The zoom-in factor also for zooming out: the type follows the step a zoom in would give.
  const long double factor = (static_cast<long double>(length) - 2.0L * n_) / static_cast<long double>(length);
  const long double c = FloatCandidate(current, factor, m);
  const auto& t = ExtendedThresholds;
  TNumericType next = current;
  bool proceed = true;
  if (current == ntSingle) {
    if (c < t[0]) next = ntDouble;
  } else if (current == ntDouble) {
    if (c < t[1]) {
      next = ntExtended;
    } else if (c > t[0]) {
      next = ntSingle;
    }
  } else {
    if (c > t[1]) next = ntDouble;
    proceed = zoomOut || c > t[2];
  }
  if (next != current) {
    f_.SetNumericType(next);
    ConvertNumber(current, next, tx_);
    ConvertNumber(current, next, ty_);
  }
  return proceed;
}

void Scroller::ZoomWindow(bool zoomOut) {
  if (!zoomOut) {
    f_.NumAdd(f_.XL, tx_);
    f_.NumSub(f_.XR, tx_);
    f_.NumSub(f_.YT, ty_);
    f_.NumAdd(f_.YB, ty_);
  } else {
    f_.NumSub(f_.XL, tx_);
    f_.NumAdd(f_.XR, tx_);
    f_.NumAdd(f_.YT, ty_);
    f_.NumSub(f_.YB, ty_);
  }
  Recalculate();
}

void Scroller::Recalculate() {
  f_.UpdateSteps(false);
  f_.AutoIterations();
  f_.AutoOptim();
  f_.Calculate();
}

// Calculates `width` x `height` pixels of `area` in Aux3, first giving its buffer room for them:
// the auxiliary keeps the buffer of its last full size, which a wide strip can exceed.
bool Scroller::CalcStrip(const TFracArea& area, std::int32_t width, std::int32_t height) {
  TFractal& aux = *f_.Aux3;
  aux.SetAreaRaw(area);
  const std::int64_t needed = static_cast<std::int64_t>(RowBytes(aux.ColorMode, width)) * height;
  if (needed > aux.BufferSize) {
    aux.SetSizeNoCheck(TSize{width, height});
    if (needed > aux.BufferSize && !aux.ReallocBuffer()) return false;
  }
  aux.SetSizeRaw(width, height);
  if (aux.Width != width || aux.Height != height || needed > aux.BufferSize) return false;
  return aux.Calculate();
}

bool Scroller::CalcSideStrip(std::int32_t rows) {
  TFracArea area;
  f_.GetArea(area);
  if (hDir_ < 0) {
    area.XR = area.XL;
    f_.NumAdd(area.XR, tx_);
  } else {
    area.XL = area.XR;
    f_.NumSub(area.XL, tx_);
  }
  if (vDir_ < 0) {
    f_.NumSub(area.YT, ty_);
  } else if (vDir_ > 0) {
    f_.NumAdd(area.YB, ty_);
  }
  return CalcStrip(area, n_, rows);
}

void Scroller::MoveRow(std::uint8_t* target, const std::uint8_t* source) const {
  if (hDir_ < 0) {
    std::memmove(target + sideBytes_, source, static_cast<std::size_t>(rowBytes_ - sideBytes_));
  } else if (hDir_ > 0) {
    std::memmove(target, source + sideBytes_, static_cast<std::size_t>(rowBytes_ - sideBytes_));
  } else if (target != source) {
    std::memmove(target, source, static_cast<std::size_t>(rowBytes_));
  }
}

// The side strip's rows, one after the other, into the side columns of `rows` image rows.
void Scroller::CopyStripRows(const std::uint8_t* strip, std::int32_t firstRow, std::int32_t rows) const {
  const std::int32_t stripRow = sideBytes_ + stripPadding_;
  for (std::int32_t i = 0; i < rows; ++i) {
    std::uint8_t* row = f_.Buffer + static_cast<std::ptrdiff_t>(firstRow + i) * rowBytes_;
    std::memcpy(row + SideOffset(), strip + static_cast<std::ptrdiff_t>(i) * stripRow,
                static_cast<std::size_t>(sideBytes_));
  }
}

void Scroller::ShiftBuffer() {
  const std::int32_t w = f_.Width, h = f_.Height;
  std::int32_t pixelBytes = 0;
  rowPadding_ = RowPadding(f_.ColorMode, w, &pixelBytes);
  rowBytes_ = w * pixelBytes + rowPadding_;
  sideBytes_ = n_ * pixelBytes;
  stripPadding_ = RowPadding(f_.ColorMode, n_);
  // Strips are copied byte for byte: the auxiliary must lay its rows out the same way, and the
  // rows moved must lie inside the buffer.
  if (f_.Aux3->ColorMode != f_.ColorMode) return FullRecalculation();
  if (static_cast<std::int64_t>(rowBytes_) * h > f_.BufferSize) return FullRecalculation();
  std::uint8_t* buffer = f_.Buffer;
  const auto rowAt = [&](std::int32_t row) { return buffer + static_cast<std::ptrdiff_t>(row) * rowBytes_; };

  if (vDir_ != 0) {
    // Kept rows move away from the new strip; the order keeps sources intact until moved.
    if (vDir_ < 0) {
      for (std::int32_t row = h - 1; row >= n_; --row) MoveRow(rowAt(row), rowAt(row - n_));
    } else {
      for (std::int32_t row = 0; row < h - n_; ++row) MoveRow(rowAt(row), rowAt(row + n_));
    }
    TFracArea area;
    f_.GetArea(area);
    if (vDir_ < 0) {
      area.YB = area.YT;
      f_.NumSub(area.YB, ty_);
    } else {
      area.YT = area.YB;
      f_.NumAdd(area.YT, ty_);
    }
    const std::int32_t stripTop = vDir_ < 0 ? 0 : h - n_;
    if (!CalcStrip(area, w, n_)) return FullRecalculation();
    std::memcpy(rowAt(stripTop), f_.Aux3->Buffer, static_cast<std::size_t>(rowBytes_) * static_cast<std::size_t>(n_));
    if (hDir_ != 0) {
      if (!CalcSideStrip(h - n_)) return FullRecalculation();
      CopyStripRows(f_.Aux3->Buffer, vDir_ < 0 ? n_ : 0, h - n_);
    }
    return;
  }
  if (!CalcSideStrip(h)) return FullRecalculation();
  for (std::int32_t row = 0; row < h; ++row) MoveRow(rowAt(row), rowAt(row));
  CopyStripRows(f_.Aux3->Buffer, 0, h);
}

bool Scroller::Run(std::uint32_t directions) {
  const std::uint32_t d = directions & 0xFFu;
  if (!IsValidNumericType(f_.NumericType) || f_.Buffer == nullptr) return true;
  // Every call, so the auxiliary never keeps the settings of an earlier state of the fractal.
  if (f_.Aux3) PrepareAux();
  f_.IntToNumber(n_, tx_);
  ty_ = tx_;
  f_.NumMul(tx_, f_.StepX);
  f_.NumMul(ty_, f_.StepY);

  const std::uint32_t panBits = kScrollLeft | kScrollRight | kScrollUp | kScrollDown;
  const bool panFits = n_ >= 1 && n_ < f_.Width && n_ < f_.Height;
  if ((d & panBits) != 0 && panFits && PanWindow(d)) {
    // Without an auxiliary to calculate the strips in, the whole moved view is calculated.
    if (f_.Aux3) {
      ShiftBuffer();
    } else {
      f_.Calculate();
    }
  }
  const bool zoomIn = (d & kScrollZoomIn) != 0, zoomOut = (d & kScrollZoomOut) != 0;
  if (zoomIn != zoomOut) {
    // Shrinking by half the image or more would turn the window inside out.
    const bool fits = zoomOut ? n_ >= 1 : (2 * n_ < f_.Width && 2 * n_ < f_.Height && n_ >= 1);
    if (fits && AdjustTypeForZoom(zoomOut)) ZoomWindow(zoomOut);
  }
  if (d == 0) Recalculate();
  return true;
}

}  // namespace

bool ScrollBy(TFractal& fractal, std::uint32_t directions, std::uint16_t pixels) {
  Scroller scroller(fractal, pixels);
  return scroller.Run(directions);
}

bool TFractal::ZoomToRect(const platform::Rect& rect) { return qv32::ZoomToRect(*this, rect); }

bool TFractal::ScrollBy(std::uint32_t directions, std::uint16_t pixels) {
  return qv32::ScrollBy(*this, directions, pixels);
}

}  // namespace qv32
