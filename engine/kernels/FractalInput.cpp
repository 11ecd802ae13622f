#include "engine/kernels/FractalInput.h"

#include "engine/CalcContext.h"
#include "numerics/PixelFormats.h"

namespace qv32::kernels {

KernelInput KernelInputOf(const TFractal& f, TNumericType type) {
  KernelInput in;
  in.FractalType = f.FractalType;
  in.NumericType = type;
  in.Julia = f.Julia != 0;
  in.StepX = LoadFloatCell(f.StepX, type);
  in.StepY = LoadFloatCell(f.StepY, type);
  in.LimitSqr = LoadFloatCell(f.LimitSqr, type);
  in.OptimTolerance = LoadFloatCell(f.OptimTolerance, type);
  in.JuliaRe = LoadFloatCell(f.JuliaRe, type);
  in.JuliaIm = LoadFloatCell(f.JuliaIm, type);
  in.XL = LoadFloatCell(f.XL, type);
  in.YT = LoadFloatCell(f.YT, type);
  in.Buffer = f.Buffer;
  in.MaxIter = f.MaxIter;
  in.OptimStart = f.OptimStart;
  in.OptimEnabled = f.OptimEnabled;
  in.Width = f.Width;
  in.Height = f.Height;
  in.ColorCount = f.ColorCount > 0 ? f.ColorCount : 1;
  in.ColorSetMode = f.ColorSetMode;
  in.ColorMode = f.ColorMode;
  in.ColorTable = f.ColorTable.data();
  // The layout follows the fractal's current colour mode and width, so a kernel called without
  // a fresh Calculate can never write rows longer than the buffer's.
  std::int32_t bytes = 0;
  in.RowPadding = RowPadding(f.ColorMode, f.Width, &bytes);
  in.PixelBytes = bytes;
  if (const TCalcContext* ctx = f.CalcContext; ctx != nullptr && ctx->MinModulus > 0) {
    in.MinModulus = ctx->MinModulus;
    in.Epsilon = ctx->Epsilon;
  }
  return in;
}

}  // namespace qv32::kernels
