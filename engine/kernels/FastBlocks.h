#pragma once
// Fast block mode as a plain function: a coarse image with one sample per block, the border
// strips at full resolution, and every inner block either filled with its sample (when it
// equals its four neighbours) or computed. Each part is an independent kernel call starting
// from its own state, so the parts may run on several threads with a byte-identical result.
#include <atomic>
#include <cstdint>

#include "engine/kernels/JobPool.h"
#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

struct FastBlockInput {
  // The whole image: area left and top edge, steps, buffer, iteration and colour settings.
  KernelInput Image;
  long double XR = 0;  // right and bottom edge, in the width of Image.NumericType
  long double YB = 0;
  std::int32_t BlockSize = 4;
  std::int32_t OptimPercentage = 50;
  const std::atomic<bool>* StopRequest = nullptr;  // tested before each row of blocks
};

// threads <= 1 computes everything in the calling thread. False when a stop request ended the
// work early or the numeric type has no floating-point kernel.
bool CalcFastBlockImage(const FastBlockInput& in, std::int32_t threads, KernelOutput& out);

// The start iteration of the periodicity check: the 32-bit product wraps as it always has, but
// explicitly instead of overflowing.
std::int32_t OptimStartFor(std::int32_t maxIter, std::int32_t percentage);

// The block layout needs whole blocks and room for the border strips; anything smaller is
// computed pixel by pixel (the strips would get a negative height).
[[nodiscard]] constexpr bool FitsBlockLayout(std::int32_t width, std::int32_t height, std::int32_t block) {
  return block >= 1 && width >= 2 * block && height >= 2 * block && width % block == 0 && height % block == 0;
}

// The iteration limit of the coarse image: cut to a multiple of 4, but never to 0, which would
// make every sample a set point.
[[nodiscard]] constexpr std::int32_t CoarseIterations(std::int32_t maxIter) {
  return maxIter / 4 * 4 > 0 ? maxIter / 4 * 4 : maxIter;
}

}  // namespace qv32::kernels
