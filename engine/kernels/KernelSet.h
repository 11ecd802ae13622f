#pragma once
// The kernels grouped by power, one unit each so they compile in parallel.
#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

bool RunKernelZ2(const KernelInput& in, KernelOutput& out);  // types 1 and 5
bool RunKernelZ3(const KernelInput& in, KernelOutput& out);  // types 2 and 6
bool RunKernelZ4(const KernelInput& in, KernelOutput& out);  // types 3 and 7
bool RunKernelZ5(const KernelInput& in, KernelOutput& out);  // types 4 and 8

}  // namespace qv32::kernels
