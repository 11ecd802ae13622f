#pragma once
// The quaternion point kernels and volume scans. A scan writes every grid point into a work
// record of its own and asks the selected kernel whether the point is solid; a kernel reads
// nothing but the record, so scans of different objects, and the row bands of one scan, run at
// once.
#include <cstdint>

#include "render3d/Mem3D.h"
#include "render3d/QuatFracNumber.h"

namespace qv32 {

struct TQuatWork {
  TQuatNumber X, Y, Z, W;            // the grid point p
  TQuatNumber JX, JY, JZ, JW;        // c of a Julia set
  TQuatNumber RX, RY, RZ, RW;        // 1/p, written by the reciprocal scans only
  TQuatNumber BailoutSquare;
  std::int32_t MaxIterations = 0;
};

// 1 or 0: formulas 1-4 give 1 for a point that stayed bounded, 5-8 for one that escaped.
using TQuatKernel = std::int32_t (*)(const TQuatWork& work);

// The kernel of a numeric type (0..2), formula (1..8) and set (0 Mandelbrot, 1 Julia); none
// outside those ranges.
TQuatKernel QuatKernel(std::int32_t numericType, std::int32_t formula, std::int32_t julia);

// What a scan reads of the object; every slot holds its value in numericType.
struct TQuatScanInput {
  TQuatArea area;
  TQuatNumber JX, JY, JZ, JW;
  TQuatNumber StepX, StepY, StepZ;
  TQuatNumber BailoutSquare;
  std::int32_t ResX = 0, ResY = 0, ResZ = 0;
  std::int32_t MaxIterations = 0;
  std::uint8_t Julia = 0;
  TQuatKernel Kernel = nullptr;
};

// Fills the ResY x ResX cells of ResZ bytes of the volume with 64 (solid) or 0, in bands of rows
// on the shared job pool.
using TQuatScan = void (*)(const TQuatScanInput& input, T3DMem& volume);

// The direct scan for formulas 1-4, the reciprocal one for 5-8; none outside the ranges.
TQuatScan QuatScan(std::int32_t numericType, std::int32_t formula);

}  // namespace qv32
