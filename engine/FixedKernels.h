#pragma once
// The fixed-point kernels of the fractal object: one per formula type and fixed-point width,
// each serving the Mandelbrot and the Julia image (it reads Julia when it starts).
#include <cstdint>

#include "engine/KernelTable.h"

namespace qv32 {

// fractalType 1..8, numericType 3 (Int128) or 4 (Int256); nullptr for anything else.
KernelFn FixedKernelFor(std::int32_t fractalType, std::int32_t numericType);

}  // namespace qv32
