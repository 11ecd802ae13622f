// Kernels of the z^4 + c formulas (types 3 and 7) in every width and kind.
#include "engine/kernels/KernelFrame.h"
#include "engine/kernels/KernelSet.h"

namespace qv32::kernels {
namespace {

template <int Type>
bool ByWidthAndKind(const KernelInput& in, KernelOutput& out) {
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

}  // namespace

bool RunKernelZ4(const KernelInput& in, KernelOutput& out) {
  return in.FractalType >= 5 ? ByWidthAndKind<7>(in, out) : ByWidthAndKind<3>(in, out);
}

}  // namespace qv32::kernels
