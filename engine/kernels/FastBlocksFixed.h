#pragma once
// Fast block mode for the fixed-point numeric types: their kernels work on a fractal, so the
// coarse image, the strips and the blocks are computed by the fractal's two auxiliary fractals.
namespace qv32 {

class TFractal;

namespace kernels {

// Fills the image of a fractal with numeric type Int128 or Int256; false when a stop request
// ended it early or the fractal has no auxiliaries (the caller then computes it whole).
bool CalcFastBlocksWithAuxiliaries(TFractal& fractal);

}  // namespace kernels
}  // namespace qv32
