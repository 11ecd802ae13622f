/*
 * Maps a fractal type, a numeric type and a Julia flag to the function that computes the image.
 * The floating widths 0..2 come from a compile-time 8×3×2 table of FloatKernel instantiations. The
 * 128- and 256-bit fixed types are handed to FixedKernelFor. Every rejected or absent combination
 * gets MissingKernel, so callers always receive a callable pointer, never null.
 */
#include "engine/KernelTable.h"

#include <array>

#include "engine/CalcContext.h"
#include "engine/FixedKernels.h"
#include "engine/Fractal.h"
#include "engine/kernels/FractalInput.h"

namespace qv32 {
namespace {

constexpr std::int32_t kErrorCalculating = 15;

// The entry carries its type, width and kind; the cells are read in that width.
template <std::int32_t Type, std::int32_t Numeric, std::int32_t Julia>
bool FloatKernel(TFractal& fractal) {
  // The cells are read in width Numeric. Type and kind are then overwritten from the template
  // arguments, so the entry's own values win over whatever the fractal holds.
  kernels::KernelInput in = kernels::KernelInputOf(fractal, Numeric);
  in.FractalType = Type;
  in.Julia = Julia != 0;
  kernels::KernelOutput out;
  const bool done = kernels::RunKernel(in, out);
  fractal.OptimCount = out.OptimCount;
  if (fractal.CalcContext != nullptr) fractal.CalcContext->OptimCount = out.OptimCount;
  return done;
}

// An entry without a kernel says so instead of leaving the image silently stale.
bool MissingKernel(TFractal& fractal) {
  fractal.SetError(kErrorCalculating);
  return false;
}

template <std::int32_t Type, std::int32_t Numeric>
constexpr std::array<KernelFn, 2> kKinds{FloatKernel<Type, Numeric, 0>, FloatKernel<Type, Numeric, 1>};

template <std::int32_t Type>
constexpr std::array<std::array<KernelFn, 2>, 3> kWidths{kKinds<Type, 0>, kKinds<Type, 1>, kKinds<Type, 2>};

// Indexed as [type-1][numeric][julia]. For example, KernelFor(3, 1, 1) reads
// kFloatKernels[2][1][1], which is FloatKernel<3, 1, 1>.
constexpr std::array<std::array<std::array<KernelFn, 2>, 3>, 8> kFloatKernels{
    kWidths<1>, kWidths<2>, kWidths<3>, kWidths<4>, kWidths<5>, kWidths<6>, kWidths<7>, kWidths<8>};

}  // namespace

KernelFn KernelFor(std::int32_t fractalType, std::int32_t numericType, std::int32_t julia) {
  const bool valid = fractalType >= 1 && fractalType <= 8 && (julia == 0 || julia == 1);
  if (!valid) return MissingKernel;
  // Fixed types are dispatched before the 0..2 range check. A null from FixedKernelFor becomes
  // MissingKernel.
  if (numericType == ntInt128 || numericType == ntInt256) {
    const KernelFn fixed = FixedKernelFor(fractalType, numericType);
    return fixed != nullptr ? fixed : MissingKernel;
  }
  if (numericType < 0 || numericType > 2) return MissingKernel;
  return kFloatKernels[static_cast<std::size_t>(fractalType - 1)][static_cast<std::size_t>(numericType)]
                      [static_cast<std::size_t>(julia)];
}

}  // namespace qv32
