/*
 * Creates fractal objects from the defaults of fractal type 1, reports errors by code through a
 * message table, marks the fractal as needing recalculation, and fills and selects calculation
 * kernels. Construct runs the setup in a fixed order: the bitmap (only with a paint box), three
 * auxiliary fractals (only when asked), the calculation context, palette, fields and size, then
 * the kernel table. InitKernelTable stores one kernel per fractal type, numeric type and Julia
 * flag. SelectKernel then picks the entry for the current FractalType, NumericType and Julia, so
 * the kernel in use matches those fields as they were when it last ran.
 */
#include "engine/Fractal.h"

#include <cstdint>
#include <string>

#include "engine/CalcContext.h"
#include "engine/TypeDefaults.h"
#include "platform/Messages.h"

namespace qv32 {

// Indexed by error code from 0 to 29. Entries 27 to 29 hold empty text.
const std::array<std::string_view, 30> FractalErrorMessages{
    "No error.",
    "Can`t create new fractal-object.",
    "Not enough memory to proceed.",
    "A paintbox is not yet specified.",
    "Can\u00B4t calculate fractal.",
    "Error in palette definition.",
    "Wrong fractal extension: X/Y-resolution too small or large.",
    "Too few or too much colors defined (min. 1, max. 235).",
    "Error while loading fractal.",
    "Fractal-unit requires 256-color palette mode.",
    "Palette index too low or high.",
    "Can\u00B4t create number from string.",
    "Wrong iteration value: 1 <= Iter <= 1000000 (self-defined) or -1 (automatic).",
    "Fractal must be displayed before saving: maybe you have to recalculate it first.",
    "Fractal type out of range.",
    "Error while calculating fractal.",
    "The fractal is not initialized. Maybe its creation has failed!",
    "Numeric type out of range.",
    "Error while saving fractal.",
    "Fractal must be calculated before saving.",
    "No QV32/QV16 file.",
    "No fractal definition file or inappropriate quaternion fractal file.",
    "Fractal was not saved in palette mode (256 colors).",
    "`*\u00B4 expected as first significant character (followed by a multiplication factor).",
    "Too many or few columns: use `*m a+x b+y c+z\u00B4 (`+\u00B4 may also be `-\u00B4) or `x y z\u00B4.",
    "Either the width XL-XR or the height YT-YB is too small or too large.",
    "Sorry, but old QV16 images are not supported anymore.",
    "",
    "",
    "",
};

void MakeSize(std::int32_t width, std::int32_t height, TSize& size) {
  size.Width = width;
  size.Height = height;
}

// Without a paint box, the error (index 3) is set and Construct never runs. This leaves the object
// without a calculation context or kernel table.
TFractal::TFractal(platform::PaintBox* paintBox, bool showProgress, bool /*flag*/) {
  if (paintBox == nullptr) {
    SetError(3);
    return;
  }
  Construct(paintBox, true, showProgress);
}

// Only OffScreen gets auxiliaries. The auxiliaries are built as Auxiliary and so create none of
// their own, which ends the recursion.
TFractal::TFractal(TFractalKind kind, bool showProgress, bool /*flag*/) {
  Construct(nullptr, kind == TFractalKind::OffScreen, showProgress);
}

TFractal::~TFractal() {
  // Workers first: they may still reference this fractal's palette.
  for (auto& thread : Threads) thread.reset();
}

void TFractal::Construct(platform::PaintBox* paintBox, bool withAuxiliaries, bool showProgress) {
  const TFracTypeDefaults& d = FracTypeDefaults(1);

  PaintBox = paintBox;
  if (paintBox != nullptr) {
    Bitmap.emplace();
    BackgroundColor = paintBox->backgroundColor();
    SetBitmapColorMode(&*Bitmap, ScreenColorMode);
  }
  if (withAuxiliaries) {
    Aux1 = std::make_unique<TFractal>(TFractalKind::Auxiliary);
    Aux2 = std::make_unique<TFractal>(TFractalKind::Auxiliary);
    Aux3 = std::make_unique<TFractal>(TFractalKind::Auxiliary);
  }

  // RawCalcContext owns the context, and CalcContext is a plain pointer to the same object that is
  // used elsewhere.
  RawCalcContext = std::make_unique<TCalcContext>();
  CalcContext = RawCalcContext.get();
  CalcContext->ColorTable = ColorTable.data();

  LogPalette = TPalette256{};
  PaletteHandle = CreatePalette(LogPalette);
  // GCC 12 at -O3 reports a bogus -Wrestrict overlap inside std::string's copy when it inlines
  // this assignment (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  // Builds the palette definition text from the default palette number. For example, 3 gives "#3".
  SetPaletteDef("#" + std::to_string(d.PaletteNumber));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  FractalType = 1;
  BlockSize = d.BlockSize;
  OptimPercentage = d.OptimPercentage;
  OptimMode = d.OptimMode;
  IterMode = d.IterMode;
  IterAddition = d.IterAddition;
  NumericType = d.NumericType;
  State = fsChanged;
  CalcTime = 0;
  BufferSize = 0;
  ShowProgress = showProgress ? 1 : 0;
  PrecisionMode = 0;
  ColorMode = static_cast<std::int8_t>(ScreenColorMode);
  XL = d.XL;
  XR = d.XR;
  YT = d.YT;
  YB = d.YB;
  Width = 0;
  Height = 0;
  Buffer = nullptr;

  // Width, Height and Buffer are zeroed first so that SetSize starts from an empty state.
  SetSize(d.Width, d.Height);

  // The default limit is read as a float and squared in float, so a limit of 2 stores 4.
  const float limit = d.Limit.get<float>();
  LimitSqr.set(limit * limit);
  OptimTolerance = d.Optim;
  JuliaRe = TFracNumber{};
  JuliaIm = TFracNumber{};
  MaxIter = d.Iterations;
  // Called after MaxIter and OptimPercentage already hold their defaults.
  ComputeOptimStart();

  SetColorSetMode(d.ColorSetMode);
  SetPrecisionMode(d.PrecisionMode);
  SetJulia(0);
  Limit = d.Limit;

  // Clears any worker threads and resets the thread count after the kernel table is filled.
  for (auto& thread : Threads) thread.reset();
  InitKernelTable();
  ThreadCount = 0;
}

// The code is stored even when it is 0 or negative, but only a positive code shows a message.
// Codes 30 and above show "Unknown error.".
void TFractal::SetError(std::int32_t code) {
  ErrorCode = code;
  if (code <= 0) return;
  const auto index = static_cast<std::size_t>(code);
  platform::ShowErrorMessage(index < FractalErrorMessages.size() ? FractalErrorMessages[index]
                                                                 : std::string_view{"Unknown error."});
}

// Resets state, calculation time and error code. The paint box is cleared to the background only
// when progress display is on and a paint box exists.
void TFractal::Changed() {
  State = fsChanged;
  CalcTime = 0;
  ErrorCode = 0;
  if (ShowProgress != 0 && PaintBox != nullptr) PaintBox->fillRect(platform::Rect{0, 0, Width, Height}, BackgroundColor);
}

// Fills kFractalTypes x 5 x 2 entries. Fractal type t goes in row t - 1, and the Julia flag 0 or 1
// selects the last index.
void TFractal::InitKernelTable() {
  for (std::int32_t t = 1; t <= kFractalTypes; ++t)
    for (TNumericType n = ntSingle; n <= ntInt256; ++n)
      for (std::int32_t j = 0; j <= 1; ++j)
        KernelTable[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(n)][static_cast<std::size_t>(j)] =
            KernelFor(t, n, j);
  SelectKernel();
}

void TFractal::SelectKernel() {
  // A damaged file or a refused area text can leave a field out of range: keep the old kernel
  // rather than index past the table.
  if (FractalType < 1 || FractalType > kFractalTypes || !IsValidNumericType(NumericType) || Julia > 1) return;
  // Julia is used directly as the last index, which the check above limits to 0 or 1.
  Kernel = KernelTable[static_cast<std::size_t>(FractalType - 1)][static_cast<std::size_t>(NumericType)][Julia];
}

}  // namespace qv32
