// Kernels of the z^3 + c formulas (types 2 and 6) in every width and kind.
#include "engine/kernels/KernelSet.h"
#include "engine/kernels/KernelsByPower.h"

namespace qv32::kernels {

bool RunKernelZ3(const KernelInput& in, KernelOutput& out) { return KernelOfPower<2>(in, out); }

}  // namespace qv32::kernels
