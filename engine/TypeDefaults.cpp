/*
 * Builds the engine's read-only tables lazily in function-local statics. These are the per-type
 * defaults made by MakeDefaults, plus the numeric-type extents and fixed-point limits parsed from
 * decimal text. Each accessor builds its table on its first call. FractalEngineInitialize calls
 * Calc256SelectProductPath and then touches every accessor to force the builds.
 */
#include "engine/TypeDefaults.h"

#include <string>

#include "numerics/Calc256.h"
#include "numerics/Conv256.h"

namespace qv32 {
namespace {

TFracNumber SingleCell(float value) {
  TFracNumber cell;
  cell.set(value);
  return cell;
}

// Gives a square window centred on the origin, from -halfSpan to +halfSpan. Only the span and the
// optim percentage differ between types; for example, type 5 spans -4..4 with 50 percent.
TFracTypeDefaults MakeDefaults(float halfSpan, std::int32_t optimPercentage) {
  TFracTypeDefaults d;
  d.XL = SingleCell(-halfSpan);
  d.XR = SingleCell(halfSpan);
  d.YT = SingleCell(halfSpan);
  d.YB = SingleCell(-halfSpan);
  d.Limit = SingleCell(2.0f);
  d.Optim = SingleCell(0.5f);
  d.Iterations = 128;
  d.IterAddition = 128;
  d.OptimPercentage = optimPercentage;
  d.OptimMode = 0;
  d.IterMode = 0;
  d.PrecisionMode = 0;
  d.ColorSetMode = 0;
  d.NumericType = ntSingle;
  d.Width = 256;
  d.Height = 256;
  d.BlockSize = 4;
  d.PaletteNumber = 0;
  d.HasJulia = 1;
  d.HasZooming = 1;
  d.HasLargeInteger = 1;
  d.HasQuaternion = 1;
  return d;
}

std::array<TFracTypeDefaults, kFractalTypes> BuildTypeDefaults() {
  // Position matters: element i is the record of fractal type i+1.
  return {MakeDefaults(2.0f, 50), MakeDefaults(2.0f, 33), MakeDefaults(2.0f, 33), MakeDefaults(2.0f, 33),
          MakeDefaults(4.0f, 50), MakeDefaults(3.0f, 33), MakeDefaults(3.0f, 33), MakeDefaults(3.0f, 33)};
}

// "0." followed by zeros and a 1: the value 10^-exponent as plain text.
std::string PowerOfTenText(int exponent) { return "0." + std::string(static_cast<std::size_t>(exponent - 1), '0') + "1"; }

std::array<TInt256, 5> BuildMinExtents() {
  std::array<TInt256, 5> extents{};
  // Entry i holds 10^-exponents[i] parsed from text; for example, exponent 5 gives "0.00001".
  const int exponents[5] = {5, 13, 17, 30, 67};
  for (std::size_t i = 0; i < extents.size(); ++i) StrToInt256(PowerOfTenText(exponents[i]), extents[i]);
  return extents;
}

TFixedPointLimits BuildFixedPointLimits() {
  TFixedPointLimits limits;
  StrToInt128(PowerOfTenText(17), limits.ZoomLimit128Low);
  StrToInt128(PowerOfTenText(30), limits.ZoomLimit128High);
  StrToInt256(PowerOfTenText(65), limits.ZoomLimit256);
  StrToInt128("0.001", limits.MinModulus128);
  StrToInt256("0.001", limits.MinModulus256);
  return limits;
}

}  // namespace

const TFracTypeDefaults& FracTypeDefaults(std::int32_t fractalType) {
  static const std::array<TFracTypeDefaults, kFractalTypes> table = BuildTypeDefaults();
  const bool valid = fractalType >= 1 && fractalType <= kFractalTypes;
  // An out-of-range type falls back to index 0, so the caller always receives a valid record.
  return table[valid ? static_cast<std::size_t>(fractalType - 1) : 0];
}

const std::array<TInt256, 5>& NumericTypeMinExtent() {
  static const std::array<TInt256, 5> extents = BuildMinExtents();
  return extents;
}

const TFixedPointLimits& FixedPointLimits() {
  static const TFixedPointLimits limits = BuildFixedPointLimits();
  return limits;
}

void FractalEngineInitialize() {
  Calc256SelectProductPath();
  (void)NumericTypeMinExtent();
  (void)FracTypeDefaults(1);
  (void)FixedPointLimits();
}

}  // namespace qv32
