#include "engine/kernels/FractalInput.h"

#include "engine/CalcContext.h"
#include "numerics/PixelFormats.h"

namespace qv32::kernels {

long double CellValue(const TFracNumber& cell, TNumericType type) {
  switch (type) {
    case ntSingle:
      return cell.get<float>();
    case ntDouble:
      return cell.get<double>();
    case ntExtended:
      return cell.get<long double>();
    default:
      return 0;
  }
}

void SetCellValue(TFracNumber& cell, TNumericType type, long double value) {
  switch (type) {
    case ntSingle:
      cell.set(static_cast<float>(value));
      break;
    case ntDouble:
      cell.set(static_cast<double>(value));
      break;
    case ntExtended:
      cell.set(value);
      break;
    default:
      break;
  }
}

KernelInput KernelInputOf(const TFractal& f, TNumericType type) {
  KernelInput in;
  in.FractalType = f.FractalType;
  in.NumericType = type;
  in.Julia = f.Julia != 0;
  in.StepX = CellValue(f.StepX, type);
  in.StepY = CellValue(f.StepY, type);
  in.LimitSqr = CellValue(f.LimitSqr, type);
  in.OptimTolerance = CellValue(f.OptimTolerance, type);
  in.JuliaRe = CellValue(f.JuliaRe, type);
  in.JuliaIm = CellValue(f.JuliaIm, type);
  in.XL = CellValue(f.XL, type);
  in.YT = CellValue(f.YT, type);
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
