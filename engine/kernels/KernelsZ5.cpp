// Kernels of the z^5 + c formulas (types 4 and 8) in every width and kind.
#include "engine/kernels/KernelSet.h"
#include "engine/kernels/KernelsByPower.h"

namespace qv32::kernels {

bool RunKernelZ5(const KernelInput& in, KernelOutput& out) { return KernelOfPower<4>(in, out); }

}  // namespace qv32::kernels
