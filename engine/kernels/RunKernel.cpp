#include "engine/kernels/KernelInput.h"
#include "engine/kernels/KernelSet.h"
#include "platform/X87.h"

namespace qv32::kernels {

bool RunKernel(const KernelInput& in, KernelOutput& out) {
  out = KernelOutput{};
  if (in.FractalType < 1 || in.FractalType > 8 || in.NumericType < 0 || in.NumericType > 2) return false;
  // Extended precision, rounding to nearest, every exception masked, whatever the caller left.
  const platform::X87CalcScope calcState;
  switch ((in.FractalType - 1) % 4) {
    case 0:
      return RunKernelZ2(in, out);
    case 1:
      return RunKernelZ3(in, out);
    case 2:
      return RunKernelZ4(in, out);
    default:
      return RunKernelZ5(in, out);
  }
}

}  // namespace qv32::kernels
