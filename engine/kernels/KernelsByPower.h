#pragma once
// The instantiations of one power's kernels: each KernelsZ<n>.cpp compiles one power, so the four
// compile in parallel.
#include "engine/kernels/KernelFrame.h"

namespace qv32::kernels {

// The kernel of one fractal type in the width and kind the input names.
template <int Type>
bool KernelByWidthAndKind(const KernelInput& in, KernelOutput& out) {
  switch (in.NumericType) {
    case 0:
      return in.Julia ? KernelFrame<Type, float, true>(in, out) : KernelFrame<Type, float, false>(in, out);
    case 1:
      return in.Julia ? KernelFrame<Type, double, true>(in, out) : KernelFrame<Type, double, false>(in, out);
    case 2:
      return in.Julia ? KernelFrame<Type, long double, true>(in, out) : KernelFrame<Type, long double, false>(in, out);
    default:
      return false;
  }
}

// Types Plain (z^n + c) and Plain + 4 (the inverted form) share a power.
template <int Plain>
bool KernelOfPower(const KernelInput& in, KernelOutput& out) {
  return in.FractalType >= 5 ? KernelByWidthAndKind<Plain + 4>(in, out) : KernelByWidthAndKind<Plain>(in, out);
}

}  // namespace qv32::kernels
