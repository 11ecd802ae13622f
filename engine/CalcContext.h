#pragma once
// The kernels' work record. Every fractal owns one (16-byte aligned); Calculate writes the inputs
// before each calculation. The floating-point kernels keep their walk and periodicity state in
// registers and report through KernelOutput; the slots remain for the kernels that use them.
#include <atomic>
#include <cstdint>

#include "engine/FracNumber.h"

namespace qv32 {

struct alignas(16) TCalcContext {
  TFracNumber PointX;
  TFracNumber PointY;
  TFracNumber RecipX;
  TFracNumber RecipY;
  TFracNumber SavedModulus;
  std::int32_t PeriodCountdown = 0;
  std::int32_t PeriodEnabled = 0;
  std::int32_t PeriodPhase1 = 0;
  std::int32_t PeriodPhase2 = 0;
  std::int32_t PixelsLeft = 0;
  std::int32_t RowsLeft = 0;
  const std::uint32_t* ColorTable = nullptr;  // the fractal's 256 pixel values
  alignas(16) unsigned char Five[16] = {};
  alignas(16) unsigned char FpuScratch[16] = {};
  std::int32_t IntScratch = 0;
  double MinModulus = 0.0;  // 0.001
  double Epsilon = 0.0;     // 1e-5
  std::int32_t PixelBytes = 0;
  std::int32_t RowPadding = 0;
  // Set from another thread to end a fast block calculation early; polled between block rows.
  std::atomic<bool> StopRequest = false;
  // Pixels that the periodicity check ended in the last kernel call.
  std::int32_t OptimCount = 0;
};

}  // namespace qv32
