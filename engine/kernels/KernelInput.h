#pragma once
// The floating-point kernels as plain functions: everything a kernel reads is in KernelInput,
// what it reports besides the pixels is in KernelOutput. TFractal's kernel entries and the fast
// block driver fill these, so independent parts of one image can be computed concurrently.
#include <cstdint>

namespace qv32::kernels {

// Rounds an extended value to the width of the cells of a numeric type (0 Single, 1 Double,
// 2 Extended), as every walk over an image's coordinates does after each step.
inline long double InWidth(std::int32_t numericType, long double v) {
  switch (numericType) {
    case 0:
      return static_cast<float>(v);
    case 1:
      return static_cast<double>(v);
    default:
      return v;
  }
}

struct KernelInput {
  std::int32_t FractalType = 1;  // 1..8
  std::int32_t NumericType = 0;  // 0 Single, 1 Double, 2 Extended: the width of the cells below
  bool Julia = false;
  // Cell values, each exactly representable in the width of NumericType.
  long double StepX = 0;
  long double StepY = 0;
  long double LimitSqr = 4;
  long double OptimTolerance = 0;
  long double JuliaRe = 0;
  long double JuliaIm = 0;
  long double XL = 0;
  long double YT = 0;
  std::uint8_t* Buffer = nullptr;  // top row first; PixelBytes * Width + RowPadding bytes a row
  std::int32_t MaxIter = 1;
  std::int32_t OptimStart = 0;
  std::int32_t OptimEnabled = 0;  // nonzero: the periodicity check may act
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t ColorCount = 1;
  std::uint8_t ColorSetMode = 0;
  std::int8_t ColorMode = 1;
  const std::uint32_t* ColorTable = nullptr;  // 256 entries
  std::int32_t PixelBytes = 1;
  std::int32_t RowPadding = 0;
  double MinModulus = 0.001;
  double Epsilon = 0.00001;
  // Whether the first pixel may use the periodicity check. A kernel call starts without it; a
  // call that continues another one's walk (a band of rows) takes over that call's final state.
  bool PeriodEnabledAtStart = false;
};

struct KernelOutput {
  std::int32_t OptimCount = 0;      // pixels ended by the periodicity check
  bool PeriodEnabledAtEnd = false;  // what the pixel after the last one would start with
};

// Computes the image that the input describes. False only for a fractal or numeric type that
// has no floating-point kernel (nothing is written then).
bool RunKernel(const KernelInput& in, KernelOutput& out);

// Pixel values of points of the set, by colour mode.
inline constexpr std::uint32_t InsideValue(std::int8_t colorMode) {
  return colorMode <= 0 ? 0xFFFFu : (colorMode == 1 ? 235u : 0u);
}

// Bytes per pixel and bytes of padding after each row, as the kernels lay a buffer out.
inline constexpr std::int32_t KernelPixelBytes(std::int8_t colorMode) { return colorMode <= 0 ? 2 : colorMode; }
inline constexpr std::int32_t KernelRowPadding(std::int32_t pixelBytes, std::int32_t width) {
  const std::int64_t row = static_cast<std::int64_t>(pixelBytes) * width;
  return static_cast<std::int32_t>((4 - row % 4) % 4);
}

}  // namespace qv32::kernels
