#pragma once
// The building blocks of the fixed-point frame (FixedFrame.h): its input record, the formula
// steps, the start of a pixel, the periodicity check, the pixel writer and the walk over the
// pixel points.
#include <cstdint>

#include "engine/fixed/FixedColor.h"
#include "engine/fixed/FixedOps.h"

namespace qv32::fixed {

template <class Num>
struct FixedFrameInput {
  Num StepX{};
  Num StepY{};
  Num LimitSqr{};
  Num OptimTolerance{};
  Num JuliaRe{};
  Num JuliaIm{};
  Num XL{};
  Num YT{};
  Num MinModulus{};  // 0.001 in this width: the floor of the reciprocal prologue
  std::int32_t MaxIter = 0;
  std::int32_t OptimStart = 0;
  std::int32_t OptimEnabled = 0;  // -1 allows the periodicity check
  // Whether the first pixel runs the check: a call that continues an image where the pixel before
  // it left the check on (a band of rows) starts with it; a whole image never does.
  bool PeriodEnabledAtStart = false;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool Julia = false;
  std::uint8_t ColorSetMode = 0;
  std::int8_t ColorMode = 1;  // -1 raw counts, 0 16-bit indexes, 1 palette, 2..4 ColorTable values
  FixedColorParams Colors{};
  const std::uint32_t* ColorTable = nullptr;  // 256 entries; read in colour modes 2 to 4
  std::int32_t PixelBytes = 1;
  std::int32_t RowPadding = 0;
  std::uint8_t* Buffer = nullptr;  // Height rows of Width * PixelBytes + RowPadding bytes
};

namespace detail {

inline constexpr std::uint8_t kSetIndex8 = 235;  // palette index of points of the set

// Types 1..4 iterate z^2..z^5; types 5..8 the same after the reciprocal prologue.
constexpr int PowerOf(int type) { return (type - 1) % 4 + 2; }
constexpr bool IsReciprocal(int type) { return type > 4; }

// One step z := z^k + c from the squares of the escape test. The order of operations fixes the
// truncations, so it is the one the Mandelbrot/Julia formulas are defined with.
template <int Power, class Num>
inline void Step(Num& x, Num& y, const Num& xx, const Num& yy, const Num& cx, const Num& cy, const Num& five) {
  if constexpr (Power == 2) {
    Num u = x;
    Mul(u, y);
    Shl1(u);
    x = xx;
    Sub(x, yy);
    y = u;
  } else if constexpr (Power == 3) {
    Num d = xx;
    Sub(d, yy);
    Num xx2 = xx;
    Shl1(xx2);
    Num yy2 = yy;
    Shl1(yy2);
    Num t = d;
    Sub(t, yy2);
    Mul(t, x);
    Num u = d;
    Add(u, xx2);
    Mul(u, y);
    x = t;
    y = u;
  } else if constexpr (Power == 4) {
    Num d = xx;
    Sub(d, yy);
    Num w = x;
    Mul(w, y);
    ShlN(w, 2);
    Num u = d;
    Mul(u, w);
    Num f = xx;
    Mul(f, yy);
    ShlN(f, 2);
    Num t = d;
    Sqr(t);
    Sub(t, f);
    x = t;
    y = u;
  } else {
    static_assert(Power == 5);
    Num d = xx;
    Sub(d, yy);
    Num a = d;
    Mul(a, xx);
    Num b = d;
    Mul(b, yy);
    Num f = xx;
    Mul(f, yy);
    ShlN(f, 2);
    Num t = b;
    Mul(t, five);  // b * 5
    Num re = a;
    Sub(re, t);
    Sub(re, f);
    Mul(re, x);
    Num im = a;
    Mul(im, five);  // a * 5
    Sub(im, b);
    Sub(im, f);
    Mul(im, y);
    x = re;
    y = im;
  }
  Add(x, cx);
  Add(y, cy);
}

// 32-bit countdown arithmetic that wraps instead of overflowing.
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

inline void WriteLE(std::uint8_t* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes one pixel; inside is a point of the set, n and c the count and index of an escape.
inline void WritePixel(std::uint8_t* out, std::int8_t colorMode, const std::uint32_t* table, bool inside,
                       std::int32_t n, std::int32_t c) {
  const std::uint32_t index = static_cast<std::uint32_t>(c) & 0xFFu;
  switch (colorMode) {
    case -1:
      WriteLE(out, inside ? 0xFFFFu : static_cast<std::uint32_t>(n) & 0xFFFFu, 2);
      break;
    case 0:
      WriteLE(out, inside ? 0xFFFFu : index, 2);
      break;
    case 1:
      *out = inside ? kSetIndex8 : static_cast<std::uint8_t>(index);
      break;
    case 2:
    case 3:
    case 4:
      WriteLE(out, inside ? 0u : table[index], colorMode);
      break;
    default:
      break;
  }
}

// Where the iterate starts and which constant it adds: the pixel point itself, or in types 5 to 8
// its reciprocal (with |p|^2 raised to 0.001); the Julia constant in a Julia image.
template <int Type, class Num>
inline void StartPixel(const FixedFrameInput<Num>& in, const Num& px, const Num& py, Num& x, Num& y, Num& cx,
                       Num& cy) {
  x = px;
  y = py;
  if constexpr (IsReciprocal(Type)) {
    Num r = px;
    Sqr(r);
    Num y2 = py;
    Sqr(y2);
    Add(r, y2);
    if (Compare(r, in.MinModulus) < 0) r = in.MinModulus;
    Div(x, r);
    Neg(y);  // the sign first: with truncation toward zero this is -(Y / r)
    Div(y, r);
  }
  cx = in.Julia ? in.JuliaRe : x;
  cy = in.Julia ? in.JuliaIm : y;
}

// The periodicity check of one pixel: once the modulus comes back close to a saved one, the
// check waits as many iterations again and, finding it close once more, takes the pixel as a
// point of the set.
template <class Num>
struct PeriodState {
  bool phase1 = false;
  bool phase2 = false;
  std::int32_t countdown = 0;
  Num saved{};

  // One iteration's part; true when the check ends the pixel.
  bool Check(const Num& r, std::int32_t n, const FixedFrameInput<Num>& in) {
    if (phase2) {
      if (countdown != 0) {
        countdown = WrapSub(countdown, 1);
        return false;
      }
      Num diff = r;
      Sub(diff, saved);
      Abs(diff);
      if (Compare(diff, in.OptimTolerance) < 0) return true;
      phase1 = false;
      phase2 = false;
      return false;
    }
    if (phase1) {
      Num diff = r;
      Sub(diff, saved);
      Abs(diff);
      phase2 = Compare(diff, in.OptimTolerance) < 0;
      if (phase2) {
        countdown = WrapSub(WrapSub(n, in.OptimStart), 1);
        saved = r;
      }
      return false;
    }
    phase1 = true;
    saved = r;
    return false;
  }
};

// How a pixel ended, with what the colour rules need of an escape.
struct PixelOutcome {
  bool escaped = false;
  std::int32_t n = 0;
  FixedEscape escape{};
};

// Writes pixels in image order and carries what passes from one pixel to the next: the colour
// index (kept for escapes whose mode has no rule) and whether the next pixel runs the check.
template <class Num>
class PixelWriter {
 public:
  explicit PixelWriter(const FixedFrameInput<Num>& in)
      : in_(in), rowBytes_(in.Width * in.PixelBytes + in.RowPadding), periodEnabled_(in.PeriodEnabledAtStart) {}

  void Write(std::int64_t pixel, const PixelOutcome& o) {
    if (o.escaped) {
      periodEnabled_ = false;
      if (in_.ColorMode >= 0 && in_.ColorSetMode < kFixedColorModes) {
        colorIndex_ = FixedColorIndex(in_.ColorSetMode, o.escape, in_.Colors);
      }
    } else {
      periodEnabled_ = in_.OptimEnabled == -1;
    }
    const std::int64_t row = pixel / in_.Width;
    const std::int64_t col = pixel % in_.Width;
    WritePixel(in_.Buffer + row * rowBytes_ + col * in_.PixelBytes, in_.ColorMode, in_.ColorTable, !o.escaped, o.n,
               colorIndex_);
  }
  // Whether the pixel after the last one written runs the periodicity check.
  [[nodiscard]] bool PeriodEnabled() const { return periodEnabled_; }

 private:
  const FixedFrameInput<Num>& in_;
  std::int64_t rowBytes_;
  std::int32_t colorIndex_ = 0;
  bool periodEnabled_;
};

// The escape as the colour rules see it.
template <class Num>
inline FixedEscape EscapeOf(std::int32_t n, const Num& x, const Num& y, const Num& xx, const Num& yy, const Num& r) {
  return FixedEscape{n, ToExtended(x), ToExtended(y), ToExtended(xx), ToExtended(yy), ToExtended(r)};
}

// The pixel points in image order, accumulated by exact additions as the walk defines them.
template <class Num>
class PointCursor {
 public:
  explicit PointCursor(const FixedFrameInput<Num>& in) : in_(in), px_(in.XL), py_(in.YT) {}
  [[nodiscard]] const Num& X() const { return px_; }
  [[nodiscard]] const Num& Y() const { return py_; }
  void Advance() {
    Add(px_, in_.StepX);
    if (++col_ == in_.Width) {
      col_ = 0;
      px_ = in_.XL;
      Sub(py_, in_.StepY);
    }
  }

 private:
  const FixedFrameInput<Num>& in_;
  Num px_;
  Num py_;
  std::int32_t col_ = 0;
};

}  // namespace detail

}  // namespace qv32::fixed
