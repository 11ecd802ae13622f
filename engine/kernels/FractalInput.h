#pragma once
// Reads a fractal's fields into a kernel input: cells in the width of its numeric type, the
// buffer layout and constants from its work record.
#include "engine/Fractal.h"
#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

// Reads the cells in the width of numericType (0..2), which the caller chooses: a kernel entry
// reads them in its own width.
KernelInput KernelInputOf(const TFractal& fractal, TNumericType numericType);

// A cell's value in the width of a floating numeric type, widened exactly.
long double CellValue(const TFracNumber& cell, TNumericType type);
// Stores a value rounded to the width of a floating numeric type.
void SetCellValue(TFracNumber& cell, TNumericType type, long double value);

}  // namespace qv32::kernels
