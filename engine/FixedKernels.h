#pragma once
// The fixed-point kernels of the fractal object: one per formula type and fixed-point width,
// each serving the Mandelbrot and the Julia image (it reads Julia when it starts).
#include <cstdint>

#include "engine/KernelTable.h"

namespace qv32 {

// fractalType 1..8, numericType 3 (Int128) or 4 (Int256); nullptr for anything else.
KernelFn FixedKernelFor(std::int32_t fractalType, std::int32_t numericType);

// A band of rows of what the fractal's fixed-point kernel computes in one call, so that the bands
// of an image can run at once. The kernel call carries one thing from pixel to pixel, whether the
// periodicity check runs; the band starts with the state given and reports the state it leaves.
struct FixedRowBand {
  std::int32_t FirstRow = 0;
  std::int32_t Rows = 0;
  bool PeriodEnabledAtStart = false;
  std::uint8_t* Buffer = nullptr;  // where the band's first row goes (rows of the fractal's layout)
};
struct FixedRowBandResult {
  bool Done = false;  // false: not a fixed-point fractal, or the band lies outside its image
  std::int32_t OptimCount = 0;
  bool PeriodEnabledAtEnd = false;
};
// Reads the fractal and its calculation record as its kernel would; writes only the band's rows.
FixedRowBandResult RunFixedRowBand(const TFractal& fractal, const FixedRowBand& band);

}  // namespace qv32
