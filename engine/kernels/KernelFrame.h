#pragma once
// The frame shared by all floating-point kernels: the walk over the image, the start of a pixel,
// the iteration loop with its periodicity check and escape test, and the pixel value. W is the
// width in which the running coordinates and cells are held; everything else is extended.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/kernels/ColorSet.h"
#include "engine/kernels/FormulaSteps.h"
#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

// Adds in extended precision and rounds once to the cell width, as the pixel walk does.
template <typename W>
inline W RoundedSum(W a, long double b) {
  return static_cast<W>(static_cast<long double>(a) + b);
}

inline void StoreLittleEndian(std::uint8_t* at, std::uint32_t value, std::int32_t bytes) {
  for (std::int32_t i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint32_t EscapedValue(const KernelInput& in, const EscapeState& e) {
  if (in.ColorMode < 0) return static_cast<std::uint32_t>(e.n) & 0xFFFFu;
  const ColorSetParams params{in.ColorCount, in.MaxIter, in.MinModulus, in.Epsilon};
  const auto index = static_cast<std::uint32_t>(ColorIndex(in.ColorSetMode, e, params)) & 0xFFu;
  if (in.ColorMode == 0 || in.ColorMode == 1 || in.ColorTable == nullptr) return index;
  return in.ColorTable[index];
}

template <int Type, typename W, bool Julia>
bool KernelFrame(const KernelInput& in, KernelOutput& out) {
  static_assert(Type >= 1 && Type <= 8);
  constexpr bool reciprocal = Type >= 5;

  const Ext stepX = static_cast<W>(in.StepX);
  const Ext stepY = static_cast<W>(in.StepY);
  const Ext limitSqr = static_cast<W>(in.LimitSqr);
  const Ext tolerance = static_cast<W>(in.OptimTolerance);
  const Ext juliaRe = static_cast<W>(in.JuliaRe);
  const Ext juliaIm = static_cast<W>(in.JuliaIm);
  const Ext five = static_cast<W>(5);
  const Ext minModulus = in.MinModulus;
  const std::int32_t maxIter = in.MaxIter;
  const std::int32_t optimStart = in.OptimStart;
  const std::int32_t pixelBytes = in.PixelBytes;
  const std::uint32_t insideValue = InsideValue(in.ColorMode);

  std::int32_t optimCount = 0;
  bool periodEnabled = in.PeriodEnabledAtStart;
  std::uint8_t* position = in.Buffer;
  auto pointY = static_cast<W>(in.YT);
  for (std::int32_t rowsLeft = in.Height; rowsLeft > 0; --rowsLeft) {
    auto pointX = static_cast<W>(in.XL);
    for (std::int32_t pixelsLeft = in.Width; pixelsLeft > 0; --pixelsLeft) {
      Ext x = pointX;
      Ext y = pointY;
      Ext cx = Julia ? juliaRe : x;
      Ext cy = Julia ? juliaIm : y;
      if constexpr (reciprocal) {
        const Ext X = pointX;
        const Ext Y = pointY;
        Ext r = X * X + Y * Y;
        if (!(r > minModulus)) r = minModulus;
        x = X / r;
        y = -(Y / r);
        if constexpr (!Julia) {
          cx = static_cast<W>(x);  // c is the reciprocal as stored in the cell width
          cy = static_cast<W>(y);
        }
      }

      bool escaped = false;
      EscapeState escape;
      std::int32_t n = 0;
      // Until the check may act the loop is the plain escape-time loop.
      const std::int32_t plainEnd = periodEnabled ? std::min(std::max(optimStart, std::int32_t{0}), maxIter) : maxIter;
      for (; n < plainEnd; ++n) {
        const Ext XX = x * x;
        const Ext YY = y * y;
        const Ext R = YY + XX;
        if (!(R < limitSqr)) {
          escaped = true;
          escape = EscapeState{n, x, y, XX, YY};
          break;
        }
        FormulaStep<Type>(x, y, XX, YY, cx, cy, five);
      }
      bool phase1 = false;
      bool phase2 = false;
      std::int32_t countdown = 0;
      Ext saved = 0;
      for (; !escaped && n < maxIter; ++n) {
        const Ext XX = x * x;
        const Ext YY = y * y;
        const Ext R = YY + XX;
        if (phase2) {
          if (countdown != 0) {
            --countdown;
          } else if (std::fabs(R - saved) < tolerance) {
            ++optimCount;
            break;
          } else {
            phase1 = false;
            phase2 = false;
            countdown = 0;
          }
        } else if (phase1) {
          if (std::fabs(R - saved) < tolerance) {
            saved = static_cast<W>(R);
            phase2 = true;
            // n > optimStart here; the difference is formed wide and wraps as 32 bits would.
            countdown =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(n) - optimStart - 1));
          }
        } else {
          saved = static_cast<W>(R);
          phase1 = true;
        }
        if (!(R < limitSqr)) {
          escaped = true;
          escape = EscapeState{n, x, y, XX, YY};
          break;
        }
        FormulaStep<Type>(x, y, XX, YY, cx, cy, five);
      }

      StoreLittleEndian(position, escaped ? EscapedValue(in, escape) : insideValue, pixelBytes);
      periodEnabled = !escaped && in.OptimEnabled != 0;
      position += pixelBytes;
      pointX = RoundedSum(pointX, stepX);
    }
    position += in.RowPadding;
    pointY = RoundedSum(pointY, -stepY);
  }
  out.OptimCount = optimCount;
  out.PeriodEnabledAtEnd = periodEnabled;
  return true;
}

}  // namespace qv32::kernels
