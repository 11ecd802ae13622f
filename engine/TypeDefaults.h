#pragma once
// The engine's start-up tables: the default record of each fractal type, the pixel extents
// from which each numeric type is used, and the fixed-point constants of zooming and of the
// reciprocal kernels. Built once, on first use or by FractalEngineInitialize(), and read-only
// afterwards; never built by the order of global constructors.
#include <array>
#include <cstdint>

#include "engine/FracNumber.h"
#include "numerics/Calc256.h"

namespace qv32 {

struct TFracTypeDefaults {
  TFracNumber XL;  // each cell holds a Single, the rest zero
  TFracNumber XR;
  TFracNumber YT;
  TFracNumber YB;
  TFracNumber Limit;
  TFracNumber Optim;
  std::int32_t Iterations = 0;  // also the base of the automatic iteration rule
  std::int32_t IterAddition = 0;
  std::int32_t OptimPercentage = 0;
  std::uint8_t OptimMode = 0;
  std::uint8_t IterMode = 0;
  std::uint8_t PrecisionMode = 0;
  std::uint8_t ColorSetMode = 0;
  TNumericType NumericType = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t BlockSize = 0;
  std::int32_t PaletteNumber = 0;  // applied as the palette text "#n"
  std::uint8_t HasJulia = 0;
  std::uint8_t HasZooming = 0;
  std::uint8_t HasLargeInteger = 0;
  std::uint8_t HasQuaternion = 0;
};

inline constexpr std::int32_t kFractalTypes = 8;

// The default record of fractal type 1..8; a type outside that range gives type 1's record.
const TFracTypeDefaults& FracTypeDefaults(std::int32_t fractalType);

// Per numeric type 0..4: the pixel extent (as TInt256) above which that type serves.
const std::array<TInt256, 5>& NumericTypeMinExtent();

struct TFixedPointLimits {
  TInt128 ZoomLimit128Low{};   // 1e-17
  TInt128 ZoomLimit128High{};  // 1e-30
  TInt256 ZoomLimit256{};      // 1e-65, the finest zoom
  TInt128 MinModulus128{};     // 0.001: smallest squared modulus of the reciprocal kernels
  TInt256 MinModulus256{};     // 0.001
};
const TFixedPointLimits& FixedPointLimits();

// Builds every table now (idempotent). Call once at start, after QV32GlobInitialize.
void FractalEngineInitialize();

}  // namespace qv32
