#pragma once
// Internal helper of Calc256, exposed for the tests only: exact division of unsigned
// multi-limb integers (64-bit limbs, least significant first).
#include <cstdint>

namespace qv32::calc256_detail {

inline constexpr int kDivMaxLimbs = 8;

// q := floor(u / v) for u of m limbs and v of n limbs, 1 <= n <= m <= kDivMaxLimbs, v[n-1] != 0
// (Knuth's algorithm D). q receives m - n + 1 limbs.
void DivLimbs(const std::uint64_t* u, int m, const std::uint64_t* v, int n,
              std::uint64_t* q) noexcept;

}  // namespace qv32::calc256_detail
