#pragma once
// The instantiations of one power's kernels: each KernelsZ<n>.cpp compiles one power, so the four
// compile in parallel.
#include "engine/kernels/InterleavedZ2Frame.h"
#include "engine/kernels/KernelFrame.h"

namespace qv32::kernels {

// Below this many pixels the interleaved frame's set-up costs more than its pairing gains: the
// fast block mode calls the kernel for every 4 x 4 block that is not uniform.
inline constexpr std::int64_t kInterleavedMinPixels = 256;
// A line (one row or one column, as the zoom's frame step calculates them, whole or in
// segments) runs interleaved from this many pixels: bench/line_kernel_bench finds the
// interleaved frame faster on every line of the zoom flight from 16 pixels on, in every width,
// and about as fast at 8.
inline constexpr std::int64_t kInterleavedMinLinePixels = 16;

inline constexpr bool RunsInterleaved(std::int32_t width, std::int32_t height) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  return pixels >= kInterleavedMinPixels || ((width == 1 || height == 1) && pixels >= kInterleavedMinLinePixels);
}

// The frame a kernel runs on: z^2 + c has the interleaved frame, the other types the plain one.
// Both give the same bytes, so the choice is only one of speed.
template <int Type, typename W, bool Julia>
bool KernelOf(const KernelInput& in, KernelOutput& out) {
  if constexpr (Type == 1) {
    if (RunsInterleaved(in.Width, in.Height)) {
      return InterleavedZ2Frame<W, Julia>(in, out);
    }
  }
  return KernelFrame<Type, W, Julia>(in, out);
}

// The kernel of one fractal type in the width and kind the input names.
template <int Type>
bool KernelByWidthAndKind(const KernelInput& in, KernelOutput& out) {
  switch (in.NumericType) {
    case 0:
      return in.Julia ? KernelOf<Type, float, true>(in, out) : KernelOf<Type, float, false>(in, out);
    case 1:
      return in.Julia ? KernelOf<Type, double, true>(in, out) : KernelOf<Type, double, false>(in, out);
    case 2:
      return in.Julia ? KernelOf<Type, long double, true>(in, out) : KernelOf<Type, long double, false>(in, out);
    default:
      return false;
  }
}

// Types Plain (z^n + c) and Plain + 4 (the inverted form) share a power.
template <int Plain>
bool KernelOfPower(const KernelInput& in, KernelOutput& out) {
  return in.FractalType >= 5 ? KernelByWidthAndKind<Plain + 4>(in, out) : KernelByWidthAndKind<Plain>(in, out);
}

}  // namespace qv32::kernels
