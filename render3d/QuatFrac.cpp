/*
 * Keeps the parameters of a quaternion fractal section as numbers in a selectable numeric type,
 * together with a voxel volume and the scan and kernel routines that fill it. Most parameter
 * setters end with Invalidate, which sets the state to 1 and, when there is an owner, repaints the
 * resolution's rectangle in the background colour; changes of numeric type, formula or Julia byte
 * also reselect the routines. A change of numeric type converts every stored number, and a change
 * of resolution rebuilds the volume and recomputes the steps. Calculate copies the parameters into
 * a scan input, runs the scan over the volume, optionally classifies it and sets the state to 2.
 */
#include "render3d/QuatFrac.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "numerics/Globals.h"
#include "platform/Messages.h"

namespace qv32 {

// Indexed by error code, 0 through 14.
const std::array<std::string_view, 15> QuatErrorMessages{
    "No error occurred.",
    "Not enough memory to proceed (quaternion fractals need much memory).\nIt is strongly recommended to exit QV32, "
    "close all applications, and restart QV32.",
    "Cannot display fractal.",
    "A paintbox is not yet specified.",
    "Maximum number of iterations exceeded.",
    "Too many or too few colors for quaternion fractal.",
    "Not enough memory to initialize new quaternion fractal.\nIt is strongly recommended to exit QV32, close all "
    "applications, and restart QV32.",
    "Internal palette index to low (>= 1) or to high (<= 7).",
    "Not enough memory to process big quaternion main fractal.",
    "Formula index out of range.",
    "Error while saving quaternion definition to disk.",
    "Error while loading quaternion definition from disk.",
    "No quaternion fractal definition file.",
    "No QV32 file.",
    "Not enough memory to load color data for big quaternion main fractal.",
};

std::int32_t NumericTypeForStep(long double step) {
  // The magnitude is used, so an axis whose span runs downward counts by its size; ComputeSteps
  // takes the largest of the three results.
  const long double magnitude = std::fabs(step);
  if (magnitude > ExtendedThresholds[0]) return kQuatSingle;
  if (magnitude > ExtendedThresholds[1]) return kQuatDouble;
  return kQuatExtended;
}

TQuatFrac::TQuatFrac(platform::PaintBox* owner) : owner_(owner) {
  // Any exception while setting up, including a failed first allocation turned into bad_alloc,
  // leaves usable_ false, which Calculate checks first.
  try {
    background_ = owner != nullptr ? owner->backgroundColor() : kQuatButtonFace;
    volume_ = std::make_unique<T3DMem>();
    // Default area: -2 to 2 on every axis and w 0, in the default numeric type; it is set before
    // the resolution so the steps of the first allocation use it.
    area_ = {FloatToNumber(-2), FloatToNumber(2), FloatToNumber(2), FloatToNumber(-2),
             FloatToNumber(-2), FloatToNumber(2), FloatToNumber(0)};
    SetJuliaConst(0, 0, 0, 0);
    bailoutSquare_ = FloatToNumber(4);
    if (!SetResolution(MemDims(64, 64, 64))) throw std::bad_alloc();
    SetModes(0, 1, 0, 0);
  } catch (const std::exception&) {
    SetError(kQuatErrCreate);
    return;
  }
  usable_ = true;
  SelectRoutines();
}

void TQuatFrac::SetError(std::int32_t code) {
  error_ = code;
  if (code > 0) {
    const auto index = static_cast<std::size_t>(code);
    // A code outside the table shows an empty text.
    platform::ShowErrorMessage(index < QuatErrorMessages.size() ? QuatErrorMessages[index] : std::string_view{});
  }
}

void TQuatFrac::SelectRoutines() {
  scan_ = QuatScan(numericType_, formula_);
  // The kernel depends on the Julia byte, so it must be chosen again whenever that byte, the
  // numeric type or the formula changes.
  kernel_ = QuatKernel(numericType_, formula_, juliaByte_ != 0 ? 1 : 0);
}

void TQuatFrac::Invalidate() {
  state_ = 1;
  if (owner_ != nullptr) owner_->fillRect({0, 0, resX_, resY_}, background_);
}

void TQuatFrac::SetArea(long double xl, long double xr, long double yt, long double yb, long double zf,
                        long double zb, long double w) {
  area_ = {FloatToNumber(xl), FloatToNumber(xr), FloatToNumber(yt), FloatToNumber(yb),
           FloatToNumber(zf), FloatToNumber(zb), FloatToNumber(w)};
  // The area is stored in the old type first; choosing a new type converts it along with every
  // other number, and then the fresh steps replace the converted ones.
  ComputeSteps(true);
  Invalidate();
}

void TQuatFrac::SetAreaRaw(const TQuatArea& area) {
  area_ = area;
  // No type is chosen: the slots must already be in the current numeric type.
  ComputeSteps(false);
  Invalidate();
}

void TQuatFrac::SetXRange(long double xl, long double xr) {
  area_.XL = FloatToNumber(xl);
  area_.XR = FloatToNumber(xr);
}

void TQuatFrac::SetYRange(long double yt, long double yb) {
  area_.YT = FloatToNumber(yt);
  area_.YB = FloatToNumber(yb);
}

void TQuatFrac::SetZRange(long double zf, long double zb) {
  area_.ZF = FloatToNumber(zf);
  area_.ZB = FloatToNumber(zb);
}

void TQuatFrac::SetJuliaConst(long double jx, long double jy, long double jz, long double jw) {
  julia_ = {FloatToNumber(jx), FloatToNumber(jy), FloatToNumber(jz), FloatToNumber(jw)};
  // All four zero selects Julia byte 0, anything else 1.
  const bool origin = jx == 0.0L && jy == 0.0L && jz == 0.0L && jw == 0.0L;
  SetJulia(origin ? 0 : 1);
  if (!origin) Invalidate();
}

void TQuatFrac::SetJuliaConstRaw(const std::array<TQuatNumber, 4>& slots) {
  SetJuliaConst(NumberToFloat(slots[0]), NumberToFloat(slots[1]), NumberToFloat(slots[2]), NumberToFloat(slots[3]));
}

std::array<long double, 4> TQuatFrac::GetJuliaConst() const {
  return {NumberToFloat(julia_[0]), NumberToFloat(julia_[1]), NumberToFloat(julia_[2]), NumberToFloat(julia_[3])};
}

void TQuatFrac::ConvertNumbers(std::int32_t from, std::int32_t to) {
  if (!IsQuatNumericType(from) || !IsQuatNumericType(to)) return;
  // One type step at a time, so an overflow on the way down lands on each narrower maximum.
  const auto convert = [from, to](TQuatNumber& slot) {
    long double value = QuatNumberToFloat(slot, from);
    const std::int32_t direction = to > from ? 1 : -1;
    // Example from type 2 to 0: the value is encoded in type 1 and read back, then encoded in type
    // 0. Equal types just re-encode the slot.
    for (std::int32_t t = from; t != to;) {
      t += direction;
      value = QuatNumberToFloat(QuatFloatToNumber(value, t), t);
    }
    slot = QuatFloatToNumber(value, to);
  };
  for (TQuatNumber* slot : {&area_.XL, &area_.XR, &area_.YT, &area_.YB, &area_.ZF, &area_.ZB, &area_.W}) {
    convert(*slot);
  }
  for (TQuatNumber& slot : julia_) convert(slot);
  for (TQuatNumber& slot : steps_) convert(slot);
  convert(bailoutSquare_);
}

bool TQuatFrac::SetNumericType(std::int32_t t) {
  if (!IsQuatNumericType(t)) return false;
  // The same type changes nothing and does not invalidate; the numbers are converted before
  // numericType_ moves on, so the routines are chosen for the new type.
  if (t == numericType_) return true;
  ConvertNumbers(numericType_, t);
  numericType_ = t;
  SelectRoutines();
  Invalidate();
  return true;
}

bool TQuatFrac::SetFractalType(std::int32_t f) {
  if (f < 1 || f > 8) {
    SetError(kQuatErrFormula);
    return false;
  }
  formula_ = f;
  SelectRoutines();
  Invalidate();
  return true;
}

void TQuatFrac::SetLimit(long double r) {
  // Stored squared: a radius of 2 gives 4, and GetLimit takes the root back.
  bailoutSquare_ = FloatToNumber(r * r);
  Invalidate();
}

long double TQuatFrac::GetLimit() const { return std::sqrt(NumberToFloat(bailoutSquare_)); }

bool TQuatFrac::SetIterations(std::int32_t n) {
  // Counts at or above the limit are refused with error 4 and leave the old count.
  if (n >= kQuatIterationLimit) {
    SetError(kQuatErrIterations);
    return false;
  }
  maxIterations_ = n;
  Invalidate();
  return true;
}

void TQuatFrac::SetJulia(std::uint8_t b) {
  juliaByte_ = b;
  Invalidate();
  SelectRoutines();
}

void TQuatFrac::SetModes(std::uint8_t julia, std::uint8_t second, std::uint8_t, std::uint8_t) {
  SetJulia(julia);
  secondMode_ = second;
}

void TQuatFrac::SetModesPacked(std::uint32_t word) {
  // The low byte is the Julia byte, the next the second mode, the rest ignored: 0x0201 gives Julia
  // 1 and second mode 2.
  SetModes(static_cast<std::uint8_t>(word & 0xFFu), static_cast<std::uint8_t>((word >> 8) & 0xFFu), 0, 0);
}

void TQuatFrac::ComputeSteps(bool choose) {
  const long double xl = NumberToFloat(area_.XL), xr = NumberToFloat(area_.XR);
  const long double yt = NumberToFloat(area_.YT), yb = NumberToFloat(area_.YB);
  const long double zf = NumberToFloat(area_.ZF), zb = NumberToFloat(area_.ZB);
  // With the default area and resolution 64, each step is 4 / 64 = 0.0625. The y and z spans run
  // top minus bottom and back minus front.
  const long double stepX = (xr - xl) / resX_;
  const long double stepY = (yt - yb) / resY_;
  const long double stepZ = (zb - zf) / resZ_;
  if (choose) {
    const std::int32_t t = std::max({std::int32_t{-1}, NumericTypeForStep(stepX), NumericTypeForStep(stepY),
                                     NumericTypeForStep(stepZ)});
    SetNumericType(t);
  }
  steps_ = {FloatToNumber(stepX), FloatToNumber(stepY), FloatToNumber(stepZ)};
}

bool TQuatFrac::SetResolution(TMemDims dims) {
  // Compared with the stored, already rounded values: asking for 63 when 64 is stored goes on and
  // builds the 64 volume anew.
  if (dims.X == resX_ && dims.Y == resY_ && dims.Z == resZ_) return true;
  const auto fits = [](std::int32_t v) { return v >= 1 && v <= kQuatMaxResolution; };
  if (!fits(dims.X) || !fits(dims.Y) || !fits(dims.Z)) return false;
  if (!QuatVolumeFits(dims)) return false;
  const TMemDims rounded = RoundedQuatResolution(dims);
  // The resolution and steps are updated even when the allocation fails; the result is then false.
  const bool allocated = AllocateVolume(rounded);
  resX_ = rounded.X;
  resY_ = rounded.Y;
  resZ_ = rounded.Z;
  ComputeSteps(false);
  Invalidate();
  return allocated;
}

bool TQuatFrac::AllocateVolume(TMemDims dims) {
  try {
    auto volume = std::make_unique<T3DMem>();
    // A coded volume only when some axis exceeds 16 and MemoryMode is 2.
    const bool coded = (dims.X > 16 || dims.Y > 16 || dims.Z > 16) && MemoryMode == 2;
    if (!volume->Setup({}, coded ? kMemCoded : kMemSeparate, 1, 6, dims)) throw std::bad_alloc();
    // The old volume is replaced only after the new one is set up.
    volume_ = std::move(volume);
    return true;
  } catch (const std::exception&) {
    // The old volume no longer matches the resolution: an empty one makes every scan a no-op.
    volume_ = std::make_unique<T3DMem>();
    SetError(kQuatErrNoMemory);
    return false;
  }
}

bool TQuatFrac::SetPalette(std::int32_t count, const TPalette256* palette) {
  // A null palette is refused without an error code; a count outside 0..235 sets error 5.
  if (palette == nullptr) return false;
  if (count < 0 || count > 235) {
    SetError(kQuatErrColors);
    return false;
  }
  colorCount_ = count;
  palette_ = *palette;
  // The object keeps its own copy, and the handle is replaced from that copy.
  ReplacePalette(owner_, paletteHandle_, &palette_);
  return true;
}

TQuatScanInput TQuatFrac::ScanInput() const {
  // A copy of the current values, with the numbers still in the object's numeric type.
  TQuatScanInput in;
  in.area = area_;
  in.JX = julia_[0];
  in.JY = julia_[1];
  in.JZ = julia_[2];
  in.JW = julia_[3];
  in.StepX = steps_[0];
  in.StepY = steps_[1];
  in.StepZ = steps_[2];
  in.BailoutSquare = bailoutSquare_;
  in.ResX = resX_;
  in.ResY = resY_;
  in.ResZ = resZ_;
  in.MaxIterations = maxIterations_;
  in.Julia = juliaByte_;
  in.Kernel = kernel_;
  return in;
}

bool TQuatFrac::Calculate(bool classify) {
  if (!usable_ || scan_ == nullptr || kernel_ == nullptr || !volume_->HasData()) return false;
  scan_(ScanInput(), *volume_);
  if (classify) Classify(accuracy_);
  state_ = 2;
  // A fresh calculation makes any magnified volume stale, so the next CalcBigVolume computes again
  // and SaveToFile leaves out the picture until then.
  bigVolumeDone_ = false;
  return true;
}

}  // namespace qv32
