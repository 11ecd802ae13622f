// Getters and setters of the parameters. A refused value never reaches Changed.
#include <cstdint>
#include <string>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"

namespace qv32 {

// The sign carries the mode: a positive count is fixed, a negative one automatic. MaxIter 500 with
// IterMode 0 reads as -500, which SetIterations takes back as automatic.
std::int32_t TFractal::GetIterations() const { return IterMode == 1 ? MaxIter : -MaxIter; }

void TFractal::GetTypeAndIterations(TFractalType& type, std::int32_t& iterations) const {
  type = GetFractalType();
  iterations = GetIterations();
}

void TFractal::GetSize(TSize& size) const { MakeSize(Width, Height, size); }

// Packs one byte per field. ColorMode goes through uint8, so -1 fills the top byte with 0xFF.
// Julia 1, ColorSetMode 3, PrecisionMode 2 and ColorMode -1 give 0xFF020301.
std::uint32_t TFractal::GetFlags() const {
  return std::uint32_t{Julia} | (std::uint32_t{ColorSetMode} << 8) | (std::uint32_t{PrecisionMode} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(ColorMode)} << 24);
}

void TFractal::GetLimitAndOptim(TFracNumber& limit, TFracNumber& optim) const {
  GetLimit(limit);
  GetOptim(optim);
}

void TFractal::GetSteps(TFracNumber& stepX, TFracNumber& stepY) const {
  stepX = StepX;
  stepY = StepY;
}

void TFractal::GetJuliaConst(TFracNumber& re, TFracNumber& im) const {
  re = JuliaRe;
  im = JuliaIm;
}

void TFractal::GetArea(TFracArea& area) const { MakeArea(XL, XR, YT, YB, area); }

void TFractal::GetLimitStr(std::string& text) const { NumberToStr(Limit, text); }

void TFractal::GetOptimStr(std::string& text) const {
  TFracNumber shown = OptimTolerance;
  // Automatic mode is shown negated, which matches SetOptim, where a negative value picks
  // automatic.
  if (OptimMode == 0) NumNeg(shown);
  NumberToStr(shown, text);
}

void TFractal::GetJuliaStr(std::string& re, std::string& im) const {
  // GCC 12 at -O3 reports a bogus -Wrestrict overlap inside std::string's copy when it inlines
  // these assignments (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  re = "0";
  im = "0";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  // A non-Julia fractal, and any zero component, reports the text "0" rather than a formatted
  // zero.
  if (Julia == 0) return;
  TFracNumber zero;
  NumZero(zero);
  if (NumCompare(JuliaRe, zero) != 0) NumberToStr(JuliaRe, re);
  if (NumCompare(JuliaIm, zero) != 0) NumberToStr(JuliaIm, im);
}

// An out-of-range type sets error 14 and changes nothing. An invalid numeric type falls back to
// ntSingle before SelectKernel, because the type indexes the kernel table.
void TFractal::SetFractalType(TFractalType type) {
  if (type < 1 || type > kFractalTypes) {
    SetError(14);
    return;
  }
  FractalType = type;
  if (!IsValidNumericType(NumericType)) NumericType = ntSingle;
  SelectKernel();
  AutoIterations();
  AutoOptim();
  Changed();
}

// Above kMaxIterations: error 12, nothing changed. A positive count fixes MaxIter and recomputes
// OptimStart. A negative count switches to automatic. Zero recomputes only when the mode is
// already automatic, so a fixed count stays as it was.
void TFractal::SetIterations(std::int32_t iterations) {
  if (iterations > kMaxIterations) {
    SetError(12);
    return;
  }
  if (iterations > 0) {
    IterMode = 1;
    MaxIter = iterations;
    ComputeOptimStart();
  } else if (iterations < 0) {
    IterMode = 0;
    AutoIterations();
  } else if (IterMode == 0) {
    AutoIterations();
  }
  Changed();
}

void TFractal::SetTypeAndIterations(TFractalType type, std::int32_t iterations) {
  SetFractalType(type);
  SetIterations(iterations);
}

void TFractal::SetIterAddition(std::int32_t addition) { IterAddition = addition; }

void TFractal::SetColorCount(std::int32_t count) {
  if (count < 1 || count > kMaxColors) {
    SetError(7);
    return;
  }
  ColorCount = count;
}

bool TFractal::SetSizeRec(const TSize& size) { return SetSize(size.Width, size.Height); }

void TFractal::SetColorSetMode(std::int32_t mode) {
  // The kernels dispatch on this value through a table of thirty entries.
  if (mode < 0 || mode >= kColorSetModes) return;
  ColorSetMode = static_cast<TColorSetMode>(mode);
  Changed();
}

void TFractal::SetPrecisionMode(std::uint8_t mode) {
  PrecisionMode = mode;
  Changed();
  // Precision mode 2 sets OptimEnabled to 0, and any other mode sets it to -1.
  OptimEnabled = mode == 2 ? 0 : -1;
}

void TFractal::SetJulia(std::int32_t julia) {
  // The flag indexes the kernel table.
  if (julia != 0 && julia != 1) return;
  Julia = static_cast<std::uint8_t>(julia);
  Changed();
  SelectKernel();
  AutoIterations();
  AutoOptim();
}

void TFractal::SetColorMode(std::int32_t mode) {
  if (mode < -1 || mode > 4 || mode == ColorMode) return;
  // The mode is stored only once the buffer has been replaced. A failed replacement keeps the old
  // mode and leaves the auxiliary fractals untouched.
  if (!ReplaceBuffer(mode, Width, Height)) return;
  ColorMode = static_cast<std::int8_t>(mode);
  Changed();
  // The recursion ends because each auxiliary fractal returns early once its mode already equals
  // mode.
  for (TFractal* aux : {Aux3.get(), Aux2.get(), Aux1.get()})
    if (aux != nullptr) aux->SetColorMode(mode);
}

void TFractal::SetFlags(std::int32_t julia, std::int32_t colorSetMode, std::uint8_t precisionMode,
                        std::int32_t colorMode) {
  // Each setter checks its own value, so an invalid part is skipped while the other parts still
  // apply.
  SetJulia(julia);
  SetColorSetMode(colorSetMode);
  SetPrecisionMode(precisionMode);
  if (colorMode >= -1 && colorMode <= 4) SetColorMode(colorMode);
}

void TFractal::SetFlagsPacked(std::uint32_t flags) {
  // The top byte goes through int8, so 0xFF comes back as -1, reversing GetFlags.
  SetFlags(static_cast<std::int32_t>(flags & 0xFFu), static_cast<std::int32_t>((flags >> 8) & 0xFFu),
           static_cast<std::uint8_t>((flags >> 16) & 0xFFu),
           static_cast<std::int8_t>(static_cast<std::uint8_t>(flags >> 24)));
}

void TFractal::SelectNumericType(TNumericType type) {
  // The type indexes the kernel table and every cell operation.
  if (!IsValidNumericType(type)) return;
  NumericType = type;
  Changed();
  SelectKernel();
}

void TFractal::SetNumericType(TNumericType type) {
  if (!IsValidNumericType(type) || type == NumericType) return;
  // The type is switched even when the conversion fails. LimitSqr is saturated only after a full
  // conversion.
  const bool converted = ConvertAllNumbers(NumericType, type);
  SelectNumericType(type);
  if (converted) SaturateLimitSqr();
}

void TFractal::SetLimit(const TFracNumber& limit) {
  LimitSqr = limit;
  Limit = limit;
  // LimitSqr is the limit squared, held at the largest value in fixed point when it would wrap.
  NumMul(LimitSqr, LimitSqr);
  SaturateLimitSqr();
  Changed();
}

bool TFractal::SetLimitStr(std::string_view text) {
  TFracNumber limit;
  if (text.empty()) {
    // An empty text takes the type's default limit. Text that does not parse returns false with
    // nothing changed.
    FloatToNumber(limit, FracTypeDefaults(FractalType).Limit.get<float>());
  } else if (!StrToNumber(text, limit)) {
    return false;
  }
  SetLimit(limit);
  return true;
}

void TFractal::SetOptim(const TFracNumber& optim) {
  TFracNumber zero;
  NumZero(zero);
  // A negative value switches to automatic with the type's default tolerance. Zero or more is
  // stored as a fixed tolerance.
  if (NumCompare(optim, zero) < 0) {
    FloatToNumber(OptimTolerance, FracTypeDefaults(FractalType).Optim.get<float>());
    OptimMode = 0;
    AutoOptim();
  } else {
    OptimMode = 1;
    OptimTolerance = optim;
  }
  Changed();
}

bool TFractal::SetOptimStr(std::string_view text) {
  if (text.empty()) {
    FloatToNumber(OptimTolerance, FracTypeDefaults(FractalType).Optim.get<float>());
    OptimMode = 0;
    AutoOptim();
  } else {
    TFracNumber optim;
    if (!StrToNumber(text, optim)) return false;
    // Negative text is made positive here and stays fixed, unlike in SetOptim, where a negative
    // value means automatic.
    NumAbs(optim);
    OptimTolerance = optim;
    OptimMode = 1;
  }
  Changed();
  return true;
}

void TFractal::SetOptimPercentage(std::int32_t percentage) {
  OptimPercentage = percentage;
  ComputeOptimStart();
}

void TFractal::SetLimitAndOptim(const TFracNumber& limit, const TFracNumber& optim) {
  SetLimit(limit);
  SetOptim(optim);
}

bool TFractal::SetJuliaStr(std::string_view re, std::string_view im) {
  const auto read = [this](std::string_view text, TFracNumber& cell) {
    if (text.empty()) {
      NumZero(cell);
      return true;
    }
    return StrToNumber(text, cell);
  };
  // JuliaRe may already hold the new real part when the imaginary text fails, so both cells are
  // cleared before error 11 is set.
  if (!read(re, JuliaRe) || !read(im, JuliaIm)) {
    NumZero(JuliaRe);
    NumZero(JuliaIm);
    SetError(11);
    return false;
  }
  TFracNumber zero;
  NumZero(zero);
  // The Julia flag is 1 exactly when either component is nonzero.
  SetJulia(NumCompare(JuliaRe, zero) != 0 || NumCompare(JuliaIm, zero) != 0 ? 1 : 0);
  return true;
}

void TFractal::SetJuliaConst(const TFracNumber& re, const TFracNumber& im) {
  JuliaRe = re;
  JuliaIm = im;
  TFracNumber zero;
  NumZero(zero);
  SetJulia(NumCompare(JuliaRe, zero) != 0 || NumCompare(JuliaIm, zero) != 0 ? 1 : 0);
}

// Unlike SetArea, this keeps the steps, the iteration count and the tolerance as they were.
void TFractal::SetAreaRaw(const TFracArea& area) {
  XL = area.XL;
  XR = area.XR;
  YT = area.YT;
  YB = area.YB;
  Changed();
}

void TFractal::SetArea(const TFracArea& area) {
  XL = area.XL;
  XR = area.XR;
  YT = area.YT;
  YB = area.YB;
  UpdateSteps(false);
  AutoIterations();
  AutoOptim();
  Changed();
}

void TFractal::ComputeOptimStart() {
  // The product is defined to wrap in 32 bits; do it in unsigned arithmetic.
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(MaxIter) *
                                                 static_cast<std::uint32_t>(OptimPercentage));
  // With MaxIter 1000 and OptimPercentage 75, OptimStart is 75000/100 = 750. Integer division
  // truncates toward zero.
  OptimStart = product / 100;
}

void TFractal::SaturateLimitSqr() {
  // In fixed point a square of 32768 or more wraps (a limit of 200 would give -25536 and every
  // pixel would escape at once): hold the largest representable value instead.
  if (!IsFixedType(NumericType)) return;
  const long double limit = NumberToFloat(Limit);
  TFracNumber zero;
  NumZero(zero);
  // Both tests are needed: a limit whose square reaches 32768, or a LimitSqr that has already come
  // out negative, is saturated. A limit of 200 gives 40000 and is saturated.
  if (limit * limit < 32768.0L && NumCompare(LimitSqr, zero) >= 0) return;
  if (NumericType == ntInt128) {
    LimitSqr.setInt128(TInt128{0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  } else {
    TInt256 largest;
    largest.fill(0xFFFFFFFFu);
    // Word 0 holds the top bits, so 0x7FFFFFFF there followed by all ones is the largest positive
    // value.
    largest[0] = 0x7FFFFFFFu;
    LimitSqr.setInt256(largest);
  }
}

}  // namespace qv32
