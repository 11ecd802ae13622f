// The 48 point kernels against a plain reference iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "render3d/QuatKernels.h"
#include "tests/render3d/test_quat_reference.h"

namespace qv32 {
namespace {

using test::RefQuat;

// Plain quaternion product p*q, with a as the real part and b, c, d as the vector part, worked in
// long double. It is used only to build powers by repeated multiplication so they can be checked
// against the closed forms in RefStep.
RefQuat Hamilton(const RefQuat& p, const RefQuat& q) {
  return {p.a * q.a - p.b * q.b - p.c * q.c - p.d * q.d, p.a * q.b + p.b * q.a + p.c * q.d - p.d * q.c,
          p.a * q.c - p.b * q.d + p.c * q.a + p.d * q.b, p.a * q.d + p.b * q.c - p.c * q.b + p.d * q.a};
}

// The reference's closed forms must be the quaternion powers, or every comparison below would
// only confirm a shared mistake.
TEST(QuatReference, PowersEqualRepeatedHamiltonProducts) {
  // The fixed seed gives the same 200 samples on every run. Components up to 1.7 in size allow |q|
  // up to 3.4, so the higher powers also test large values.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> component(-1.7, 1.7);
  for (int sample = 0; sample < 200; ++sample) {
    const RefQuat q{component(random), component(random), component(random), component(random)};
    RefQuat power = q;
    // power enters each pass as q^(n-1), so one more product makes it q^n. For example, on the
    // first pass q times q gives q^2 for n = 2.
    for (int n = 2; n <= 5; ++n) {
      power = Hamilton(power, q);
      // Passing a zero constant makes RefStep return q^n + 0, which is the bare closed-form power.
      const RefQuat closed = test::RefStep(q, n, {});
      // The tolerance grows with |q|^n (|q|^2 raised to n/2), plus 1 so small values keep an
      // absolute floor. For example, |q|^2 = 4 and n = 4 give scale 1 + 16 = 17, so the allowed
      // error is 1.7e-13.
      const long double scale = 1 + std::pow(q.a * q.a + q.b * q.b + q.c * q.c + q.d * q.d, n / 2.0L);
      EXPECT_NEAR(static_cast<double>(closed.a), static_cast<double>(power.a), 1e-14 * scale) << n;
      EXPECT_NEAR(static_cast<double>(closed.b), static_cast<double>(power.b), 1e-14 * scale) << n;
      EXPECT_NEAR(static_cast<double>(closed.c), static_cast<double>(power.c), 1e-14 * scale) << n;
      EXPECT_NEAR(static_cast<double>(closed.d), static_cast<double>(power.d), 1e-14 * scale) << n;
    }
  }
}

// Rounds v to T before storing, so the kernel sees exactly the rounded inputs the reference
// iterates from.
template <typename T>
void Put(TQuatNumber& slot, long double v) {
  QuatStore<T>(slot, static_cast<T>(v));
}

// Fills the kernel input with the point, its reciprocal, the Julia constant, the squared bailout
// and the step limit, each rounded to T.
template <typename T>
TQuatWork MakeWork(const RefQuat& p, const RefQuat& julia, long double bailoutSquare, std::int32_t maxIterations) {
  TQuatWork work;
  Put<T>(work.X, p.a);
  Put<T>(work.Y, p.b);
  Put<T>(work.Z, p.c);
  Put<T>(work.W, p.d);
  // The reciprocal comes from the point already rounded to T, as in Reference. Formulas 5-8 then
  // start from identical values on both sides.
  const RefQuat r = test::RefReciprocal<T>(test::RoundTo<T>(p));
  Put<T>(work.RX, r.a);
  Put<T>(work.RY, r.b);
  Put<T>(work.RZ, r.c);
  Put<T>(work.RW, r.d);
  Put<T>(work.JX, julia.a);
  Put<T>(work.JY, julia.b);
  Put<T>(work.JZ, julia.c);
  Put<T>(work.JW, julia.d);
  Put<T>(work.BailoutSquare, bailoutSquare);
  work.MaxIterations = maxIterations;
  return work;
}

// Formulas 5-8 iterate from the reciprocal point, the others from the point itself. Without Julia,
// the start value doubles as the constant.
template <typename T>
int Reference(int formula, bool julia, const RefQuat& p, const RefQuat& c, long double bailout, std::int32_t m) {
  const RefQuat start = formula >= 5 ? test::RefReciprocal<T>(test::RoundTo<T>(p)) : test::RoundTo<T>(p);
  return test::RefIterate<T>(formula, start, julia ? c : start, bailout, m);
}

template <typename T>
void CheckAllKernelsOfType(std::int32_t numericType) {
  // One fixed Julia constant serves every set-1 kernel.
  const RefQuat julia{0.2L, -0.4L, 0.1L, 0.05L};
  for (int formula = 1; formula <= 8; ++formula) {
    for (int set = 0; set <= 1; ++set) {
      // 8 formulas × 2 sets per numeric type; the three tests below cover all three types.
      const TQuatKernel kernel = QuatKernel(numericType, formula, set);
      ASSERT_NE(kernel, nullptr);
      int ones = 0, total = 0;
      for (int i = 0; i <= 12; ++i) {
        for (int j = 0; j <= 12; ++j) {
          for (int k = 0; k <= 6; ++k) {
            // A 13×13×7 grid of 1183 points. x runs from -1.55 to 1.57, y from -1.45 to 1.43, z
            // from -1.2 to 1.26, and w stays at 0.3.
            const RefQuat p{-1.55L + i * 0.26L, -1.45L + j * 0.24L, -1.2L + k * 0.41L, 0.3L};
            // Bailout square 4 (radius 2) and 14 steps keep the run short while still separating
            // inside from outside.
            const TQuatWork work = MakeWork<T>(p, julia, 4.0L, 14);
            const int expected = Reference<T>(formula, set == 1, p, julia, 4.0L, 14);
            ASSERT_EQ(kernel(work), expected) << "type " << numericType << " formula " << formula << " set " << set
                                              << " point " << i << ',' << j << ',' << k;
            // expected is 0 or 1, so ones counts the points answered 1.
            ones += expected;
            ++total;
          }
        }
      }
      // The grid must cut through the solid's surface for the comparison to mean anything.
      EXPECT_GT(ones, 0) << formula << ' ' << set;
      EXPECT_LT(ones, total) << formula << ' ' << set;
    }
  }
}

// Numeric type 0 selects single precision, 1 double and 2 extended.
TEST(QuatKernels, SingleKernelsFollowTheReference) { CheckAllKernelsOfType<float>(0); }
TEST(QuatKernels, DoubleKernelsFollowTheReference) { CheckAllKernelsOfType<double>(1); }
TEST(QuatKernels, ExtendedKernelsFollowTheReference) { CheckAllKernelsOfType<long double>(2); }

TEST(QuatKernels, SingleRoundingChangesSomeOrbits) {
  // Somewhere near the surface, rounding each step to single precision must change the answer;
  // a Single kernel that iterated in a wider type would agree with the Double one everywhere.
  int differences = 0;
  // Formula 1, set 0 in single precision (type 0) and in double precision (type 1).
  const TQuatKernel single = QuatKernel(0, 1, 0);
  const TQuatKernel dbl = QuatKernel(1, 1, 0);
  for (int i = 0; i < 250; ++i) {
    for (int j = 0; j < 250; ++j) {
      // A 250×250 patch with spacing 1e-4 in the c = d = 0 plane. 200 steps give rounding
      // differences time to grow into a different answer.
      const RefQuat p{-0.76L + i * 1e-4L, 0.05L + j * 1e-4L, 0.0L, 0.0L};
      const int s = single(MakeWork<float>(p, {}, 4.0L, 200));
      const int d = dbl(MakeWork<double>(p, {}, 4.0L, 200));
      // Each kernel must still match the reference in its own precision, so any disagreement
      // between them comes from rounding alone.
      ASSERT_EQ(s, Reference<float>(1, false, p, {}, 4.0L, 200));
      ASSERT_EQ(d, Reference<double>(1, false, p, {}, 4.0L, 200));
      differences += s != d;
    }
  }
  EXPECT_GT(differences, 0);
}

// One hand-worked input and the kernel's expected 0/1 answer.
struct EdgeCase {
  std::string name;
  int formula;
  int set;
  RefQuat point;
  RefQuat julia;
  std::int32_t maxIterations;
  int expected;
};

TEST(QuatKernels, EdgeCases) {
  // Worked case: p = (1,1,1,0) has |p|^2 = 3 < 4, so one step passes. The second step computes p^2
  // + p = (-1,2,2,0) + (1,1,1,0) = (0,3,3,0), with |q|^2 = 18, which escapes. A reciprocal of the
  // origin stays at the origin and never escapes, so formula 5 answers 0. The reciprocal of 0.5 is
  // 2, and |2|^2 = 4 is not below 4, so formula 6 escapes at once and answers 1. Zero or negative
  // limits skip the loop, which leaves formulas 1-4 bounded and 5-8 not escaped.
  const EdgeCase cases[] = {
      {"origin stays in the square set", 1, 0, {}, {}, 64, 1},
      {"origin of a reciprocal set is empty", 5, 0, {}, {}, 64, 0},
      {"one step tests only the start (|p|^2 = 3)", 1, 0, {1, 1, 1, 0}, {}, 1, 1},
      {"the same point escapes with two steps", 1, 0, {1, 1, 1, 0}, {}, 2, 0},
      {"a start on the bailout circle has escaped", 2, 0, {2, 0, 0, 0}, {}, 5, 0},
      {"reciprocal of a point on the circle escapes at once", 6, 1, {0.5L, 0, 0, 0}, {}, 1, 1},
      {"no steps: bounded", 4, 0, {3, 3, 3, 3}, {}, 0, 1},
      {"no steps: reciprocal never escapes", 8, 0, {0.01L, 0, 0, 0}, {}, 0, 0},
      {"negative limit behaves as none", 3, 1, {3, 0, 0, 0}, {}, -5, 1},
      {"Julia constant drives the orbit", 1, 1, {0, 0, 0, 0}, {1.5L, 0, 0, 0}, 10, 0},
      {"Julia with c = 0 keeps the origin", 3, 1, {0, 0, 0, 0}, {}, 10, 1},
  };
  for (const EdgeCase& c : cases) {
    // The switch picks the T matching each type index, so the inputs are rounded as that kernel
    // expects.
    for (std::int32_t type = 0; type <= 2; ++type) {
      TQuatWork work;
      switch (type) {
        case 0: work = MakeWork<float>(c.point, c.julia, 4.0L, c.maxIterations); break;
        case 1: work = MakeWork<double>(c.point, c.julia, 4.0L, c.maxIterations); break;
        default: work = MakeWork<long double>(c.point, c.julia, 4.0L, c.maxIterations); break;
      }
      EXPECT_EQ(QuatKernel(type, c.formula, c.set)(work), c.expected) << c.name << " type " << type;
    }
  }
}

// QuatKernel accepts type 0..2, formula 1..8 and set 0..1. QuatScan accepts type 0..2 and formula
// 1..8.
TEST(QuatKernels, TablesRefuseIndexesOutsideTheirRanges) {
  EXPECT_EQ(QuatKernel(3, 1, 0), nullptr);
  EXPECT_EQ(QuatKernel(-1, 1, 0), nullptr);
  EXPECT_EQ(QuatKernel(0, 0, 0), nullptr);
  EXPECT_EQ(QuatKernel(0, 9, 0), nullptr);
  EXPECT_EQ(QuatKernel(0, 1, 2), nullptr);
  EXPECT_EQ(QuatScan(3, 1), nullptr);
  EXPECT_EQ(QuatScan(0, 0), nullptr);
  EXPECT_EQ(QuatScan(0, 9), nullptr);
  for (std::int32_t type = 0; type <= 2; ++type) {
    // One scan is shared by formulas 1-4 and another by 5-8, in line with the split between direct
    // and reciprocal starting points.
    EXPECT_EQ(QuatScan(type, 1), QuatScan(type, 4));
    EXPECT_EQ(QuatScan(type, 5), QuatScan(type, 8));
    EXPECT_NE(QuatScan(type, 1), QuatScan(type, 5));
  }
}

}  // namespace
}  // namespace qv32
