#pragma once
// Fast block mode as a plain function: a coarse image with one sample per block, the border
// strips at full resolution, and every inner block either filled with its sample (when it
// equals its four neighbours) or computed. Each part is an independent kernel call starting
// from its own state, so the parts may run on several threads with a byte-identical result.
#include <cstdint>

#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

struct FastBlockInput {
  // The whole image: area left and top edge, steps, buffer, iteration and colour settings.
  KernelInput Image;
  long double XR = 0;  // right and bottom edge, in the width of Image.NumericType
  long double YB = 0;
  std::int32_t BlockSize = 4;
  std::int32_t OptimPercentage = 50;
  const bool* StopRequest = nullptr;  // tested before each row of blocks
};

// threads <= 1 computes everything in the calling thread. False when a stop request ended the
// work early or the numeric type has no floating-point kernel.
bool CalcFastBlockImage(const FastBlockInput& in, std::int32_t threads, KernelOutput& out);

// The start iteration of the periodicity check: the 32-bit product wraps as it always has, but
// explicitly instead of overflowing.
std::int32_t OptimStartFor(std::int32_t maxIter, std::int32_t percentage);

// One worker per core, within the limit of the calling thread.
std::int32_t DefaultFastBlockThreads();

// Limits the threads that fast block calculations started on the calling thread may use, for
// the scope's lifetime: a worker thread, which already runs beside the others, passes 1.
class FastBlockThreadLimit {
 public:
  explicit FastBlockThreadLimit(std::int32_t threads);
  ~FastBlockThreadLimit();
  FastBlockThreadLimit(const FastBlockThreadLimit&) = delete;
  FastBlockThreadLimit& operator=(const FastBlockThreadLimit&) = delete;

 private:
  std::int32_t previous_;
};

}  // namespace qv32::kernels
