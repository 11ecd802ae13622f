#pragma once
// Fast block mode for the fixed-point numeric types: their kernels work on a fractal, so the
// coarse image, the strips and the blocks are computed by auxiliary fractals: the fractal's own
// two, and for further threads helpers set up like the second.
#include <cstdint>

namespace qv32 {

class TFractal;

namespace kernels {

// Fills the image of a fractal with numeric type Int128 or Int256 on up to `threads` threads;
// false when a stop request ended it early or the fractal has no auxiliaries (the caller then
// computes it whole). Every part is its own kernel call, so the image, the coarse samples and the
// counts do not depend on the number of threads.
bool CalcFastBlocksWithAuxiliaries(TFractal& fractal, std::int32_t threads);

}  // namespace kernels
}  // namespace qv32
