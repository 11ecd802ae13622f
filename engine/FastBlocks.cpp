#include "engine/kernels/FastBlocks.h"

#include "engine/CalcContext.h"
#include "engine/Fractal.h"
#include "engine/kernels/FastBlocksFixed.h"
#include "engine/kernels/FractalInput.h"

namespace qv32 {
namespace {

// Without worker threads the parts of the image run on the shared pool; the workers already
// share the cores among themselves.
std::int32_t FastBlockThreads(const TFractal& fractal) {
  return fractal.ThreadCount == 0 ? kernels::AvailableThreads() : 1;
}

}  // namespace

bool TFractal::CalcFastBlocks() {
  if (!IsFloatType(NumericType)) {
    // The fixed-point kernels run on fractals: the auxiliaries compute the parts one by one.
    // Without auxiliaries, or for an image too small for blocks, the kernel computes it whole.
    if (Aux1 != nullptr && Aux2 != nullptr && kernels::CalcFastBlocksWithAuxiliaries(*this, FastBlockThreads(*this))) {
      return true;
    }
    if (CalcContext != nullptr && CalcContext->StopRequest) return false;
    return CallKernel();
  }
  kernels::FastBlockInput in;
  in.Image = kernels::KernelInputOf(*this, NumericType);
  // The parts are computed as auxiliary fractals that are handed the bailout and square it in
  // the current width; after a change of numeric type that square can differ from LimitSqr,
  // which still carries the rounding of the type it was squared in.
  TFracNumber limitSqr = Limit;
  NumMul(limitSqr, Limit);
  in.Image.LimitSqr = LoadFloatCell(limitSqr, NumericType);
  in.XR = LoadFloatCell(XR, NumericType);
  in.YB = LoadFloatCell(YB, NumericType);
  in.BlockSize = BlockSize;
  in.OptimPercentage = OptimPercentage;
  in.StopRequest = CalcContext != nullptr ? &CalcContext->StopRequest : nullptr;
  kernels::KernelOutput out;
  const bool done = kernels::CalcFastBlockImage(in, FastBlockThreads(*this), out);
  OptimCount = out.OptimCount;
  if (CalcContext != nullptr) CalcContext->OptimCount = out.OptimCount;
  return done;
}

}  // namespace qv32
