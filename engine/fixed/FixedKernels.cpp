#include "engine/FixedKernels.h"

#include <array>
#include <type_traits>
#include <utility>

#include "engine/CalcContext.h"
#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "engine/fixed/FixedFrame.h"
#include "numerics/PixelFormats.h"

namespace qv32 {
namespace {

template <class Num>
Num CellValue(const TFracNumber& cell) {
  if constexpr (std::is_same_v<Num, TInt128>) {
    return cell.getInt128();
  } else {
    return cell.getInt256();
  }
}

template <class Num>
const Num& MinModulusOf() {
  if constexpr (std::is_same_v<Num, TInt128>) {
    return FixedPointLimits().MinModulus128;
  } else {
    return FixedPointLimits().MinModulus256;
  }
}

template <class Num>
fixed::FixedFrameInput<Num> FrameInputOf(const TFractal& f) {
  fixed::FixedFrameInput<Num> in;
  in.StepX = CellValue<Num>(f.StepX);
  in.StepY = CellValue<Num>(f.StepY);
  in.LimitSqr = CellValue<Num>(f.LimitSqr);
  in.OptimTolerance = CellValue<Num>(f.OptimTolerance);
  in.JuliaRe = CellValue<Num>(f.JuliaRe);
  in.JuliaIm = CellValue<Num>(f.JuliaIm);
  in.XL = CellValue<Num>(f.XL);
  in.YT = CellValue<Num>(f.YT);
  in.MinModulus = MinModulusOf<Num>();
  in.MaxIter = f.MaxIter;
  in.OptimStart = f.OptimStart;
  in.OptimEnabled = f.OptimEnabled;
  in.Width = f.Width;
  in.Height = f.Height;
  in.Julia = f.GetJulia() != 0;
  in.ColorSetMode = f.ColorSetMode;
  in.ColorMode = static_cast<std::int8_t>(EffectiveColorMode(f.ColorMode));
  // A colour count of 0 would divide by zero in every rule; the setters keep 1..235.
  in.Colors.ColorCount = f.ColorCount > 0 ? f.ColorCount : 1;
  in.Colors.MaxIter = f.MaxIter;
  const TCalcContext* ctx = f.CalcContext;
  if (ctx != nullptr && ctx->MinModulus != 0.0) {
    in.Colors.MinModulus = ctx->MinModulus;
    in.Colors.Epsilon = ctx->Epsilon;
  }
  in.ColorTable = (ctx != nullptr && ctx->ColorTable != nullptr) ? ctx->ColorTable : f.ColorTable.data();
  std::int32_t pixelBytes = 0;
  in.RowPadding = RowPadding(in.ColorMode, f.Width, &pixelBytes);
  in.PixelBytes = pixelBytes;
  in.Buffer = f.Buffer;
  return in;
}

// The image must fit the buffer the fractal says it has; a size set without a matching buffer
// is refused instead of written past its end.
bool FitsBuffer(const TFractal& f, std::int32_t pixelBytes, std::int32_t rowPadding) {
  if (f.Buffer == nullptr || f.Width < 0 || f.Height < 0 || rowPadding < 0) return false;
  const auto rowBytes = static_cast<std::int64_t>(f.Width) * pixelBytes + rowPadding;
  return rowBytes * f.Height <= static_cast<std::int64_t>(f.BufferSize);
}

constexpr std::int32_t kErrorCalculating = 15;

template <class Num, int Type>
bool FixedKernel(TFractal& f) {
  const fixed::FixedFrameInput<Num> in = FrameInputOf<Num>(f);
  if (!FitsBuffer(f, in.PixelBytes, in.RowPadding)) {
    f.SetError(kErrorCalculating);
    return false;
  }
  const std::int32_t optimCount = fixed::RunFixedFrame<Num, Type>(in);
  f.OptimCount = optimCount;
  if (f.CalcContext != nullptr) f.CalcContext->OptimCount = optimCount;
  return true;
}

template <class Num, std::size_t... I>
constexpr std::array<KernelFn, 8> KernelRow(std::index_sequence<I...>) {
  return {&FixedKernel<Num, static_cast<int>(I) + 1>...};
}

constexpr std::array<KernelFn, 8> kInt128Kernels = KernelRow<TInt128>(std::make_index_sequence<8>{});
constexpr std::array<KernelFn, 8> kInt256Kernels = KernelRow<TInt256>(std::make_index_sequence<8>{});

}  // namespace

KernelFn FixedKernelFor(std::int32_t fractalType, std::int32_t numericType) {
  if (fractalType < 1 || fractalType > 8) return nullptr;
  const auto index = static_cast<std::size_t>(fractalType - 1);
  if (numericType == ntInt128) return kInt128Kernels[index];
  if (numericType == ntInt256) return kInt256Kernels[index];
  return nullptr;
}

}  // namespace qv32
