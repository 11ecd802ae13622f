// Calculation driver and display of TFractal.
#include <exception>
#include <span>
#include <string>

#include "engine/CalcContext.h"
#include "engine/CalcThread.h"
#include "engine/Fractal.h"
#include "numerics/PixelFormats.h"
#include "platform/Clock.h"
#include "platform/X87.h"

namespace qv32 {
namespace {

constexpr std::uint32_t kProgressColor = 0x00FF0000;  // red
constexpr std::int32_t kErrorPaintBox = 3;
constexpr std::int32_t kErrorDrawing = 4;
constexpr std::int32_t kErrorCalculating = 15;
constexpr std::int32_t kErrorNotInitialized = 16;

std::string ProgressText(std::int32_t threadCount) {
  if (threadCount == 0) return "Calculating ...";
  return "Calculating ... " + std::to_string(threadCount) + " thread[s]";
}

}  // namespace

bool TFractal::Calculate() {
  if (State == fsNotInitialized) {
    SetError(kErrorNotInitialized);
    return false;
  }
  if (ShowProgress != 0 && PaintBox != nullptr) {
    PaintBox->drawText(0, 0, ProgressText(ThreadCount), kProgressColor);
    PaintBox->flush();
  }
  // Without colours, a default palette definition is applied first so the kernels have a colour
  // table.
  if (ColorCount == 0) SetPaletteDef("#0");

  // The context is reset before every run: the stop request is cleared, the colour table pointer
  // is refreshed, the row layout comes from the colour mode, and OptimCount is zeroed in both the
  // fractal and the context.
  TCalcContext& ctx = *CalcContext;
  ctx.StopRequest = false;
  const platform::MonotonicTime start = platform::monotonicNow();
  ctx.MinModulus = 0.001;
  ctx.Epsilon = 0.00001;
  ctx.ColorTable = ColorTable.data();
  std::int32_t pixelBytes = 0;
  ctx.RowPadding = RowPadding(ColorMode, Width, &pixelBytes);
  ctx.PixelBytes = pixelBytes;
  OptimCount = 0;
  ctx.OptimCount = 0;

  // Refused: nothing was computed and no one has said why yet. KernelFailed: the kernel has
  // reported its own error.
  enum class Outcome { Done, Refused, KernelFailed };
  Outcome outcome = Outcome::Done;
  {
    // The x87 state is set only around the computation and is reset afterwards whatever the
    // outcome.
    const platform::X87CalcScope calcState;
    // Workers take precedence over the precision mode. Mode 0 runs fast blocks, whose result is
    // not checked; modes 1 and 2 call the selected kernel.
    if (ThreadCount != 0) {
      if (!CalculateWithWorkers(*this)) outcome = Outcome::Refused;
    } else if (PrecisionMode == 0) {
      CalcFastBlocks();
    } else if (PrecisionMode > 2 || Kernel == nullptr) {
      outcome = Outcome::Refused;
    } else if (!Kernel(*this)) {
      outcome = Outcome::KernelFailed;
    }
  }
  platform::resetX87();
  // On any failure, CalcTime and State are left as they were.
  if (outcome != Outcome::Done) {
    // An unknown precision mode computes nothing; say so instead of passing a stale buffer off
    // as the new image.
    if (outcome == Outcome::Refused) SetError(kErrorCalculating);
    return false;
  }
  CalcTime = platform::elapsedMs(start);
  State = fsCalculated;
  return true;
}

// A missing kernel returns false without setting an error.
bool TFractal::CallKernel() { return Kernel != nullptr && Kernel(*this); }

bool TFractal::DisplayEx(bool direct, bool realizePalette, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h) {
  // Copies the whole buffer into the bitmap on every call, then draws it at the origin or
  // stretched into the rectangle. Drawing exceptions become error 4, and only success sets
  // fsDisplayed.
  if (PaintBox == nullptr) {
    SetError(kErrorPaintBox);
    return false;
  }
  try {
    platform::Bitmap* bitmap = GetBitmap();
    if (bitmap == nullptr) {
      SetError(kErrorDrawing);
      return false;
    }
    const std::size_t bytes = Buffer != nullptr && BufferSize > 0 ? static_cast<std::size_t>(BufferSize) : 0;
    CopyToBitmap(bitmap, std::span<const std::uint8_t>(Buffer, bytes), BufferSize, Height);
    if (realizePalette) SelectAndRealizePalette(PaintBox, PaletteHandle);
    if (direct) {
      PaintBox->drawBitmap(0, 0, *bitmap);
    } else {
      PaintBox->stretchBitmap(platform::Rect{x, y, w, h}, *bitmap);
    }
    PaintBox->flush();
  } catch (const std::exception&) {
    SetError(kErrorDrawing);
    return false;
  }
  State = fsDisplayed;
  return true;
}

// The rectangle is ignored because direct drawing uses the origin.
bool TFractal::Display() { return DisplayEx(true, true, -1, -1, -1, -1); }

bool TFractal::DisplayStretched(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return DisplayEx(false, true, x, y, w, h);
}

}  // namespace qv32
