// Kernels of the z^2 + c formulas (types 1 and 5) in every width and kind.
#include "engine/kernels/KernelSet.h"
#include "engine/kernels/KernelsByPower.h"

namespace qv32::kernels {

bool RunKernelZ2(const KernelInput& in, KernelOutput& out) { return KernelOfPower<1>(in, out); }

}  // namespace qv32::kernels
