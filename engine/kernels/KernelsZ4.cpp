// Kernels of the z^4 + c formulas (types 3 and 7) in every width and kind.
#include "engine/kernels/KernelSet.h"
#include "engine/kernels/KernelsByPower.h"

namespace qv32::kernels {

bool RunKernelZ4(const KernelInput& in, KernelOutput& out) { return KernelOfPower<3>(in, out); }

}  // namespace qv32::kernels
