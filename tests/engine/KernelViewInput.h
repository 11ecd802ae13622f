#pragma once
// A kernel call for a reference view: the kernel tests and the fast block tests set their calls
// up from the same views the reference iteration computes.
#include <cstdint>

#include "engine/kernels/KernelInput.h"
#include "tests/engine/test_kernel_reference.h"

namespace qv32::testref {

// The whole view in one call, 235 colours, the pixels in `colorMode`; no buffer yet.
inline kernels::KernelInput KernelInputOf(const View& v, std::int8_t colorMode) {
  kernels::KernelInput in;
  in.FractalType = v.type;
  in.NumericType = static_cast<std::int32_t>(v.width);
  in.Julia = v.julia;
  in.StepX = v.stepX;
  in.StepY = v.stepY;
  in.LimitSqr = v.limitSqr;
  in.OptimTolerance = v.tolerance;
  in.JuliaRe = v.juliaRe;
  in.JuliaIm = v.juliaIm;
  in.XL = v.xl;
  in.YT = v.yt;
  in.MaxIter = v.maxIter;
  in.OptimStart = v.optimStart;
  in.OptimEnabled = v.optim ? -1 : 0;
  in.Width = v.w;
  in.Height = v.h;
  in.ColorCount = 235;
  in.ColorMode = colorMode;
  in.PixelBytes = kernels::KernelPixelBytes(colorMode);
  in.RowPadding = kernels::KernelRowPadding(in.PixelBytes, v.w);
  return in;
}

}  // namespace qv32::testref
