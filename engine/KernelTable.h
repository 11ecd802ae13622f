#pragma once
// The kernel table's entries: one function per fractal type, numeric type and image kind that
// computes the whole image of a fractal into its buffer.
#include <cstdint>

namespace qv32 {

class TFractal;

using KernelFn = bool (*)(TFractal&);

// fractalType 1..8, numericType 0..4, julia 0/1. Entries that do not exist yet, or arguments out
// of range, give a kernel that reports error 15 through the fractal and computes nothing.
KernelFn KernelFor(std::int32_t fractalType, std::int32_t numericType, std::int32_t julia);

}  // namespace qv32
