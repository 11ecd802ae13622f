#pragma once
// Reads a fractal's fields into a kernel input: cells in the width of its numeric type, the
// buffer layout and constants from its work record.
#include "engine/Fractal.h"
#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

// Reads the cells in the width of numericType (0..2), which the caller chooses: a kernel entry
// reads them in its own width.
KernelInput KernelInputOf(const TFractal& fractal, TNumericType numericType);

}  // namespace qv32::kernels
