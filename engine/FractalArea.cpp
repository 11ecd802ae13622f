// Area texts, pixel steps, image size, the pixel buffer and the automatic iteration and
// tolerance rules.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "numerics/Conv256.h"
#include "numerics/NumberText.h"

namespace qv32 {
namespace {

// An empty bottom text or "*" means the bottom edge is derived from the width and the pixel aspect
// ratio instead of being read; "*" also centres the derived height (see the YT shift below).
bool DerivesBottom(std::string_view yb) { return yb.empty() || yb == "*"; }

// The area read from texts in a floating type; false when a text is no number.
bool ReadFloatArea(TNumericType type, std::string_view xl, std::string_view xr, std::string_view yt,
                   std::string_view yb, std::int32_t width, std::int32_t height, TFracArea& area) {
  long double l = 0, r = 0, t = 0, b = 0;
  // All texts are parsed before any cell is stored, so a false return leaves the area untouched.
  if (!ParseFloatText(xl, type, l) || !ParseFloatText(xr, type, r) || !ParseFloatText(yt, type, t)) return false;
  if (!DerivesBottom(yb) && !ParseFloatText(yb, type, b)) return false;
  StoreFloatCell(area.XL, type, l);
  StoreFloatCell(area.XR, type, r);
  StoreFloatCell(area.YT, type, t);
  if (!DerivesBottom(yb)) {
    StoreFloatCell(area.YB, type, b);
    return true;
  }
  // The edges are read back from the stored cells, so the derived height is computed from values
  // already rounded to the type.
  const long double left = LoadFloatCell(area.XL, type);
  const long double right = LoadFloatCell(area.XR, type);
  TFracNumber h;
  // Area height = area width × Height / Width. For example, XL −2, XR 1 and 400×300 pixels give 3
  // × 0.75 = 2.25, stored and reloaded to round it to the type.
  StoreFloatCell(h, type, (right - left) * (static_cast<long double>(height) / static_cast<long double>(width)));
  const long double derivedHeight = LoadFloatCell(h, type);
  // With "*", the given YT is taken as the top of a square as wide as the area, and the derived
  // height is centred in it. For example, YT 1.5, width 3 and height 2.25 lower YT by 0.375 to
  // 1.125, so YB becomes −1.125.
  if (yb == "*") StoreFloatCell(area.YT, type, LoadFloatCell(area.YT, type) - ((right - left) - derivedHeight) / 2.0L);
  StoreFloatCell(area.YB, type, LoadFloatCell(area.YT, type) - derivedHeight);
  return true;
}

// Same derivation as the float reader, with the read, subtract, multiply and halve steps passed
// in, so one body serves both fixed-point widths; it has no failure path.
template <typename Int, typename Read, typename Sub, typename Mul, typename Sar>
void ReadFixedArea(std::string_view xl, std::string_view xr, std::string_view yt, std::string_view yb,
                   std::int32_t width, std::int32_t height, Int& l, Int& r, Int& t, Int& b, Read read, Sub sub,
                   Mul mul, Sar sar) {
  read(xl, l);
  read(xr, r);
  read(yt, t);
  if (!DerivesBottom(yb)) {
    read(yb, b);
    return;
  }
  Int w = r;
  sub(w, l);
  Int ratio{};
  // The pixel ratio reaches the fixed format only through a plain text; for example, 300/400 is
  // read from "0.75".
  read(FloatToPlainStr(static_cast<long double>(height) / static_cast<long double>(width)), ratio);
  Int h = w;
  mul(h, ratio);
  if (yb == "*") {
    Int excess = w;
    sub(excess, h);
    // Halves the excess, which is negative when the derived height exceeds the width, so YT then
    // moves up.
    sar(excess);
    sub(t, excess);
  }
  b = t;
  sub(b, h);
}

// Only ntInt128 takes the 128-bit path; every other type given here is read as TInt256.
void ReadFixedArea(TNumericType type, std::string_view xl, std::string_view xr, std::string_view yt,
                   std::string_view yb, std::int32_t width, std::int32_t height, TFracArea& area) {
  if (type == ntInt128) {
    TInt128 l{}, r{}, t{}, b{};
    ReadFixedArea(
        xl, xr, yt, yb, width, height, l, r, t, b, [](std::string_view s, TInt128& v) { StrToInt128(s, v); },
        [](TInt128& a, const TInt128& c) { Int128Sub(a, c); }, [](TInt128& a, const TInt128& c) { Int128Mul(a, c); },
        [](TInt128& a) { Int128Sar1(a); });
    area.XL.setInt128(l);
    area.XR.setInt128(r);
    area.YT.setInt128(t);
    area.YB.setInt128(b);
  } else {
    TInt256 l{}, r{}, t{}, b{};
    ReadFixedArea(
        xl, xr, yt, yb, width, height, l, r, t, b, [](std::string_view s, TInt256& v) { StrToInt256(s, v); },
        [](TInt256& a, const TInt256& c) { Int256Sub(a, c); }, [](TInt256& a, const TInt256& c) { Int256Mul(a, c); },
        [](TInt256& a) { Int256Sar1(a); });
    area.XL.setInt256(l);
    area.XR.setInt256(r);
    area.YT.setInt256(t);
    area.YB.setInt256(b);
  }
}

// Padded row length in bytes, in 64 bits so that absurd sizes cannot wrap.
std::int64_t RowBytes64(TColorMode mode, std::int64_t width) {
  const std::int64_t bytes = width * BytesPerPixel(mode);
  // Rounds up to a multiple of 4 bytes; for example, 101 pixels at 3 bytes give 303, padded to
  // 304.
  return (bytes + 3) & ~std::int64_t{3};
}

// Rounds up to a multiple of the block in 64 bits; the range tests follow.
std::int64_t RoundUp(std::int64_t value, std::int64_t block) {
  // For example, 101 with block 8 gives 13 × 8 = 104; −5 with block 4 gives 0, which the callers'
  // range tests reject.
  const std::int64_t q = (value + block - 1) / block;  // truncating, as for negative sizes
  return q * block;
}

std::int32_t Saturate32(std::int64_t value) {
  // A rounded size beyond 32 bits becomes the int32 limit, which the range tests refuse, instead
  // of wrapping to a plausible value.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool TFractal::SetAreaStr(std::string_view xl, std::string_view xr, std::string_view yt, std::string_view yb) {
  TInt256 extent{};
  ExtentFromStr(xl, xr, yt, yb, extent);
  const TNumericType type = NumericTypeForExtent(extent);
  // Failures set NumericType to ntNone, after which GetAreaStr reports error 17 and the automatic
  // rules do nothing until a valid area is set.
  if (type == ntNone) {
    NumericType = ntNone;
    SetError(25);
    return false;
  }
  TFracArea area;
  if (IsFloatType(type)) {
    if (!ReadFloatArea(type, xl, xr, yt, yb, Width, Height, area)) {
      NumericType = ntNone;
      SetError(11);
      return false;
    }
  } else {
    ReadFixedArea(type, xl, xr, yt, yb, Width, Height, area);
  }
  // A difference beyond the fixed-point range wraps in the extent, and a text the extent reads
  // as 0 may still be a number: refuse every area that is not the right way round.
  if (CompareCells(type, area.XR, area.XL) <= 0 || CompareCells(type, area.YT, area.YB) <= 0) {
    NumericType = ntNone;
    SetError(25);
    return false;
  }
  const TNumericType from = NumericType;
  bool converted = true;
  // The cell is converted before the && so that every cell is converted even after one fails;
  // LimitSqr is saturated only when all conversions succeeded.
  for (TFracNumber* cell : {&Limit, &LimitSqr, &OptimTolerance, &JuliaRe, &JuliaIm})
    converted = ConvertNumber(from, type, *cell) && converted;
  XL = area.XL;
  XR = area.XR;
  YT = area.YT;
  YB = area.YB;
  // Switches without converting: the area cells are already in the new type and the others were
  // converted above.
  SelectNumericType(type);
  if (converted) SaturateLimitSqr();
  // The steps must be current before AutoIterations and AutoOptim, which read them through
  // SmallerStep.
  UpdateSteps(false);
  Changed();
  AutoIterations();
  AutoOptim();
  return true;
}

void TFractal::GetAreaStr(std::string& xl, std::string& xr, std::string& yt, std::string& yb) {
  if (!IsValidNumericType(NumericType)) {
    xl = xr = yt = yb = "0.0";
    SetError(17);
    return;
  }
  NumberToStr(XL, xl);
  NumberToStr(XR, xr);
  NumberToStr(YT, yt);
  NumberToStr(YB, yb);
}

bool TFractal::UpdateSteps(bool reselect) {
  // Reselecting derives the type from the current area and converts every cell; an area with no
  // fitting type keeps the current type.
  if (reselect && IsValidNumericType(NumericType)) {
    TFracArea area;
    GetArea(area);
    TInt256 extent{};
    ExtentOfArea(area, extent);
    const TNumericType type = NumericTypeForExtent(extent);
    if (type != ntNone) SetNumericType(type);
  }
  // Step = extent / pixels; for example, XL −2, XR 1 and Width 400 give 0.0075. A type that is
  // neither float nor fixed leaves the steps as they were.
  if (IsFloatType(NumericType)) {
    StoreFloatCell(StepX, NumericType, (LoadFloatCell(XR, NumericType) - LoadFloatCell(XL, NumericType)) / Width);
    StoreFloatCell(StepY, NumericType, (LoadFloatCell(YT, NumericType) - LoadFloatCell(YB, NumericType)) / Height);
  } else if (IsFixedType(NumericType)) {
    TFracNumber pixels;
    StepX = XR;
    NumSub(StepX, XL);
    IntToNumber(Width, pixels);
    NumDiv(StepX, pixels);
    StepY = YT;
    NumSub(StepY, YB);
    IntToNumber(Height, pixels);
    NumDiv(StepY, pixels);
  }
  return true;
}

std::int32_t TFractal::BlockRounding() const {
  // A block size from a damaged record must not divide by zero.
  std::int32_t block = PrecisionMode == 0 ? std::max(BlockSize, 1) : 1;
  if (ThreadCount > 0) block *= 2;
  return block;
}

TSize TFractal::RoundedSize(std::int32_t width, std::int32_t height) const {
  const std::int64_t block = BlockRounding();
  return TSize{Saturate32(RoundUp(width, block)), Saturate32(RoundUp(height, block))};
}

bool TFractal::SetSize(std::int32_t width, std::int32_t height) {
  // The size is rounded before the range test; for example, 101×75 with block 8 becomes 104×80. An
  // unchanged size skips the buffer but still marks the fractal changed.
  const TSize size = RoundedSize(width, height);
  if (size.Width < 1 || size.Width > MaxResolutionX || size.Height < 1 || size.Height > MaxResolutionY) {
    SetError(6);
    return false;
  }
  if (size.Width != Width || size.Height != Height) {
    if (!ApplySize(size, true)) return false;
  }
  Changed();
  return true;
}

void TFractal::SetSizeNoCheck(const TSize& requested) {
  const TSize size = RoundedSize(requested.Width, requested.Height);
  // No upper limit here (view fractals, records), but an empty image has no buffer to hold.
  if (size.Width < 1 || size.Height < 1) {
    SetError(6);
    return;
  }
  // An unchanged size does nothing, and a failed allocation leaves error 2 from ReplaceBuffer
  // without a state change.
  if (size.Width == Width && size.Height == Height) return;
  if (ApplySize(size, false)) Changed();
}

void TFractal::SetSizeRaw(std::int32_t width, std::int32_t height) {
  // The strips of panning reuse the buffer: a size it cannot hold is refused.
  if (width < 1 || height < 1 || RowBytes64(ColorMode, width) * height > BufferSize) return;
  Width = width;
  Height = height;
  if (Bitmap) {
    Bitmap->setSize(width, height);
    if (PaletteHandle) Bitmap->colorTable() = *PaletteHandle;
  }
  UpdateSteps(false);
}

bool TFractal::ApplySize(const TSize& size, bool reselectType) {
  // The new buffer first: on failure the fractal keeps its size and its old buffer.
  if (!ReplaceBuffer(ColorMode, size.Width, size.Height)) return false;
  Width = size.Width;
  Height = size.Height;
  if (Bitmap) {
    Bitmap->setSize(size.Width, size.Height);
    if (PaletteHandle) Bitmap->colorTable() = *PaletteHandle;
  }
  Changed();
  // Comes after Width and Height are set because the steps divide by them.
  UpdateSteps(reselectType);
  return true;
}

bool TFractal::ReallocBuffer() {
  if (!ReplaceBuffer(ColorMode, Width, Height)) return false;
  Changed();
  return true;
}

bool TFractal::ReplaceBuffer(std::int32_t colorMode, std::int32_t width, std::int32_t height) {
  // Negative sizes count as 0, and 64-bit arithmetic keeps the product from wrapping.
  const std::int64_t size = RowBytes64(colorMode, std::max(width, 0)) * std::max(height, 0);
  // BufferSize and the 16 alignment bytes must both fit in int32.
  if (size > std::numeric_limits<std::int32_t>::max() - 16) {
    SetError(2);
    return false;
  }
  // The block is zero-filled; nothrow turns an allocation failure into a null block and error 2
  // while the old buffer stays.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 16]());
  if (!block) {
    SetError(2);
    return false;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(block.get());
  // Moves to the next 16-byte boundary, 0 to 15 bytes in; for example, an address 8 past a
  // boundary gets an offset of 8.
  Buffer = block.get() + ((16 - address % 16) % 16);
  // The old block is freed only here, after the new one exists.
  RawBuffer = std::move(block);
  BufferSize = static_cast<std::int32_t>(size);
  return true;
}

// On equal steps, StepY is taken.
void TFractal::SmallerStep(TFracNumber& step) const { step = NumCompare(StepX, StepY) < 0 ? StepX : StepY; }

void TFractal::AutoIterations() {
  if (IterMode == 1 || !IsValidNumericType(NumericType)) return;
  // Starting from the type's default, IterAddition is added once for each quarter of the 0.001
  // threshold the step is at or below. For example, a step of 0.0001 adds it twice (thresholds
  // 0.001 and 0.00025; 0.0000625 stops). This is capped at 75 passes and kMaxIterations. A
  // non-positive addition keeps MaxIter and only recomputes OptimStart.
  if (IterAddition > 0) {
    std::int64_t iterations = FracTypeDefaults(FractalType).Iterations;
    TFracNumber threshold;
    TFracNumber step;
    FloatToNumber(threshold, 0.001L);
    SmallerStep(step);
    if (NumCompare(step, threshold) < 0) {
      TFracNumber quarter;
      FloatToNumber(quarter, 0.25L);
      for (int pass = 0; pass < 75; ++pass) {
        if (NumCompare(threshold, step) < 0) break;
        iterations += IterAddition;
        NumMul(threshold, quarter);
      }
    }
    MaxIter = static_cast<std::int32_t>(std::min<std::int64_t>(iterations, kMaxIterations));
  }
  ComputeOptimStart();
}

void TFractal::AutoOptim() {
  if (OptimMode == 1 || !IsValidNumericType(NumericType)) return;
  const float defaultOptim = FracTypeDefaults(FractalType).Optim.get<float>();
  TFracNumber tolerance;
  TFracNumber tenth;
  TFracNumber ten;
  TFracNumber step;
  FloatToNumber(tolerance, defaultOptim);
  FloatToNumber(tenth, 0.1L);
  IntToNumber(10, ten);
  SmallerStep(step);
  // Compares tolerance/10^k with step×10^k and takes the first k where the tolerance is smaller.
  // For example, a default of 0.001 with a step of 0.00001 ends at 0.00001 on the third pass.
  // After 75 passes the default is kept.
  for (int pass = 0; pass < 75; ++pass) {
    if (NumCompare(tolerance, step) < 0) {
      OptimTolerance = tolerance;
      return;
    }
    NumMul(tolerance, tenth);
    NumMul(step, ten);
  }
  FloatToNumber(OptimTolerance, defaultOptim);
}

}  // namespace qv32
