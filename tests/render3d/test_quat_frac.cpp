// The quaternion object: defaults, setters and their errors, numeric types, volume scans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "engine/kernels/JobPool.h"
#include "numerics/Globals.h"
#include "platform/MemoryPaintBox.h"
#include "platform/Messages.h"
#include "render3d/QuatFrac.h"
#include "tests/render3d/test_quat_reference.h"

namespace qv32 {
namespace {

using test::RefQuat;

class QuatFracTest : public ::testing::Test {
 protected:
  // Captures the messages the object shows, so tests can check their count and text.
  platform::ScopedMessageRecorder recorder;
};

// Reads a stored number using the object's current numeric type.
long double Slot(const TQuatFrac& q, const TQuatNumber& n) { return q.NumberToFloat(n); }

TEST_F(QuatFracTest, ConstructionGivesTheDefaults) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.Usable());
  EXPECT_EQ(q.GetError(), 0);
  const TQuatArea a = q.GetAreaRaw();
  EXPECT_EQ(Slot(q, a.XL), -2);
  EXPECT_EQ(Slot(q, a.XR), 2);
  EXPECT_EQ(Slot(q, a.YT), 2);
  EXPECT_EQ(Slot(q, a.YB), -2);
  EXPECT_EQ(Slot(q, a.ZF), -2);
  EXPECT_EQ(Slot(q, a.ZB), 2);
  EXPECT_EQ(Slot(q, a.W), 0);
  // Each default step is the width 4 over 64 voxels.
  for (const TQuatNumber& s : q.GetStepsRaw()) EXPECT_EQ(Slot(q, s), 0.0625L);
  // The square of the default limit 2.
  EXPECT_EQ(Slot(q, q.GetBailoutSquareRaw()), 4);
  EXPECT_EQ(q.GetLimit(), 2);
  EXPECT_EQ(q.GetResX(), 64);
  EXPECT_EQ(q.GetResY(), 64);
  EXPECT_EQ(q.GetResZ(), 64);
  EXPECT_EQ(q.GetVolume().GetDims(), MemDims(64, 64, 64));
  EXPECT_EQ(q.GetIterations(), 64);
  EXPECT_EQ(q.GetColorCount(), 128);
  EXPECT_EQ(q.GetJulia(), 0);
  EXPECT_EQ(q.GetModes(), (std::array<std::uint8_t, 4>{0, 1, 0, 0}));
  EXPECT_EQ(q.GetFractalType(), 1);
  EXPECT_EQ(q.GetNumericType(), 0);
  EXPECT_EQ(q.GetState(), 1);
  EXPECT_EQ(q.GetAccuracy(), 2);
  EXPECT_EQ(q.GetMagnification(), 4);
  EXPECT_FALSE(q.BigVolumeDone());
  EXPECT_EQ(recorder->count(), 0u);
}

TEST_F(QuatFracTest, InvalidationPaintsTheOwnerWithItsBackground) {
  platform::MemoryPaintBox box(100, 100, 0x00123456);
  TQuatFrac q(&box);
  box.fillRect({0, 0, 100, 100}, 0x00FFFFFF);
  // State 2 shows that the next setter call resets it.
  q.SetState(2);
  q.SetIterations(10);
  EXPECT_EQ(q.GetState(), 1);
  EXPECT_EQ(box.pixel(0, 0), 0x00123456u);
  EXPECT_EQ(box.pixel(63, 63), 0x00123456u);
  // Only the resolution's 64 × 64 rectangle is repainted with the background; pixels beyond it
  // keep the white fill.
  EXPECT_EQ(box.pixel(64, 10), 0x00FFFFFFu);  // only the resolution's rectangle
}

TEST_F(QuatFracTest, ResolutionRoundsUpToMultiplesOfFour) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.SetResolution(MemDims(65, 64, 1)));
  EXPECT_EQ(q.GetResX(), 68);
  EXPECT_EQ(q.GetResY(), 64);
  EXPECT_EQ(q.GetResZ(), 4);
  EXPECT_EQ(q.GetVolume().GetDims(), MemDims(68, 64, 4));
  // The step is 4 / 68, rounded to float because the numeric type is Single.
  EXPECT_EQ(Slot(q, q.GetStepsRaw()[0]), static_cast<float>(4.0L / 68));
  // Z was rounded from 1 up to 4, so its step is 4 / 4.
  EXPECT_EQ(Slot(q, q.GetStepsRaw()[2]), 1.0L);
  // The same request differs from the stored, rounded values: a fresh volume again.
  q.GetVolume().SetValue3D(0, 0, 0, 64);
  ASSERT_TRUE(q.SetResolution(MemDims(65, 64, 1)));
  EXPECT_EQ(q.GetVolume().GetValue3D(0, 0, 0), 0u);
}

TEST_F(QuatFracTest, ImpossibleResolutionsAreRefused) {
  TQuatFrac q(nullptr);
  // A zero size, a negative size, one above the maximum, and a product too large for memory.
  for (const TMemDims dims : {MemDims(0, 4, 4), MemDims(4, -8, 4), MemDims(4, 4, kQuatMaxResolution + 1),
                              MemDims(4096, 4096, 4096)}) {
    EXPECT_FALSE(q.SetResolution(dims));
    EXPECT_EQ(q.GetResX(), 64);
    EXPECT_EQ(q.GetVolume().GetDims(), MemDims(64, 64, 64));
  }
}

struct AreaCase {
  long double width;
  std::int32_t expectedType;
};

TEST_F(QuatFracTest, SetAreaChoosesTheNumericTypeFromTheStep) {
  // Steps of width / 64: 0.0625 Single, 1.5625e-6 Double, ~1.6e-14 Extended; back up to Single.
  const AreaCase cases[] = {{4.0L, 0}, {0.0001L, 1}, {1e-12L, 2}, {64e-5L, 1}, {4.0L, 0}};
  TQuatFrac q(nullptr);
  for (const AreaCase& c : cases) {
    // Arguments run XL, XR, YT, YB, ZF, ZB, W, so every axis has the same width.
    q.SetArea(1.0L, 1.0L + c.width, 0.5L + c.width, 0.5L, -c.width / 2, c.width / 2, 0.25L);
    EXPECT_EQ(q.GetNumericType(), c.expectedType) << static_cast<double>(c.width);
  }
}

TEST_F(QuatFracTest, RawAreaKeepsTheNumericType) {
  TQuatFrac q(nullptr);
  TQuatArea tiny = q.GetAreaRaw();
  // With this X range, SetArea would choose Double (the step is about 1.56e-6), but the raw setter
  // leaves the type alone.
  tiny.XR = QuatFloatToNumber(-1.9999L, 0);
  q.SetState(2);
  q.SetAreaRaw(tiny);
  EXPECT_EQ(q.GetNumericType(), 0);
  EXPECT_EQ(q.GetState(), 1);
  // The step is recomputed from the float value actually stored, -1.9999f, not from the long
  // double literal.
  EXPECT_EQ(Slot(q, q.GetStepsRaw()[0]),
            static_cast<float>((static_cast<long double>(-1.9999f) + 2) / 64));
  // The range setters touch their two slots only.
  const auto steps = q.GetStepsRaw();
  q.SetState(2);
  // Neither the steps nor the state change, unlike with SetAreaRaw.
  q.SetXRange(0.5L, 0.75L);
  EXPECT_EQ(Slot(q, q.GetAreaRaw().XL), 0.5L);
  EXPECT_EQ(Slot(q, q.GetAreaRaw().XR), 0.75L);
  EXPECT_EQ(q.GetStepsRaw(), steps);
  EXPECT_EQ(q.GetState(), 2);
}

TEST_F(QuatFracTest, PaletteIsRealisedOnTheOwner) {
  platform::MemoryPaintBox box(64, 64);
  TQuatFrac q(&box);
  TPalette256 palette;
  palette.entries[0] = {0x11, 0x22, 0x33, 0};
  const int before = box.paletteRealisations();
  ASSERT_TRUE(q.SetPalette(200, &palette));
  // Exactly one realisation per SetPalette call.
  EXPECT_EQ(box.paletteRealisations(), before + 1);
  // An entry {r, g, b, 0} becomes 0x00RRGGBB.
  EXPECT_EQ(box.palette()[0], 0x00112233u);
  EXPECT_EQ(q.GetPalette().count, 200);
  EXPECT_EQ(*q.GetPalette().palette, palette);
}

TEST_F(QuatFracTest, StepThresholds) {
  EXPECT_EQ(NumericTypeForStep(0.0625L), 0);
  // The sign is ignored; only the step's size counts.
  EXPECT_EQ(NumericTypeForStep(-0.0625L), 0);
  EXPECT_EQ(NumericTypeForStep(1e-5L), 1);
  // 1e-5 itself selects Double; anything larger stays Single.
  EXPECT_EQ(NumericTypeForStep(1.0000001e-5L), 0);
  EXPECT_EQ(NumericTypeForStep(1e-13L), 2);
  // A zero step falls to the widest type.
  EXPECT_EQ(NumericTypeForStep(0.0L), 2);
}

TEST_F(QuatFracTest, SwitchingToDoubleConvertsEverySlotExactly) {
  TQuatFrac q(nullptr);
  q.SetJuliaConst(0.1L, 0.2L, 0.3L, 0.4L);  // held as floats
  q.SetArea(0.0L, 0.0001L, 0.0001L, 0.0L, 0.0L, 0.0001L, 0.3L);
  // A step of 0.0001 / 64 forces Double.
  ASSERT_EQ(q.GetNumericType(), 1);
  // Values were rounded to Single first, then widened: the stored doubles are floats.
  const auto jc = q.GetJuliaConst();
  EXPECT_EQ(jc[0], static_cast<long double>(0.1f));
  EXPECT_EQ(jc[3], static_cast<long double>(0.4f));
  EXPECT_EQ(Slot(q, q.GetAreaRaw().XR), static_cast<long double>(0.0001f));
  EXPECT_EQ(Slot(q, q.GetAreaRaw().W), static_cast<long double>(0.3f));
  EXPECT_EQ(Slot(q, q.GetBailoutSquareRaw()), 4.0L);
  // The steps are computed after the switch, in double.
  EXPECT_EQ(Slot(q, q.GetStepsRaw()[0]), static_cast<double>(static_cast<long double>(0.0001f) / 64));
}

// Narrowing takes values that do not fit in the new type, negative ones included, to the stored
// maximum shown here.
TEST_F(QuatFracTest, NarrowingOverflowStoresThePositiveMaximum) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.SetNumericType(2));
  // 1e400 fits only in long double.
  q.SetJuliaConst(1e40L, -1e40L, 1e400L, 0.5L);
  q.SetLimit(1e300L);  // bailout square 1e600
  ASSERT_TRUE(q.SetNumericType(0));
  const auto jc = q.GetJuliaConst();
  EXPECT_EQ(jc[0], static_cast<long double>(1e38f));
  EXPECT_EQ(jc[1], static_cast<long double>(1e38f));
  EXPECT_EQ(jc[2], static_cast<long double>(1e38f));
  EXPECT_EQ(jc[3], 0.5L);
  EXPECT_EQ(Slot(q, q.GetBailoutSquareRaw()), static_cast<long double>(1e38f));
  // The largest float itself still fits; only values that round past it overflow.
  EXPECT_EQ(QuatNumberToFloat(QuatFloatToNumber(FLT_MAX, 0), 0), static_cast<long double>(FLT_MAX));
  EXPECT_EQ(QuatNumberToFloat(QuatFloatToNumber(-1e39L, 0), 0), static_cast<long double>(1e38f));
  // With type 1, the same happens at 1e308.
  EXPECT_EQ(QuatNumberToFloat(QuatFloatToNumber(1e309L, 1), 1), static_cast<long double>(1e308));
  EXPECT_FALSE(q.SetNumericType(3));
  EXPECT_EQ(q.GetNumericType(), 0);
}

TEST_F(QuatFracTest, JuliaModeFollowsTheConstant) {
  TQuatFrac q(nullptr);
  q.SetJuliaConst(0, 0, 0.25L, 0);
  EXPECT_EQ(q.GetJulia(), 1);
  q.SetJuliaConst(0, 0, 0, 0);
  EXPECT_EQ(q.GetJulia(), 0);
  q.SetJulia(1);
  EXPECT_EQ(q.GetJulia(), 1);
  // The third and fourth mode bytes are forced to zero.
  q.SetModes(0, 7, 9, 9);
  EXPECT_EQ(q.GetModes(), (std::array<std::uint8_t, 4>{0, 7, 0, 0}));
  // The lowest byte gives the first mode and the next byte the second; the top two bytes are
  // ignored.
  q.SetModesPacked(0xAABB0301u);
  EXPECT_EQ(q.GetModes(), (std::array<std::uint8_t, 4>{1, 3, 0, 0}));
}

struct RejectCase {
  std::string name;
  std::function<bool(TQuatFrac&)> call;
  std::int32_t error;
};

TEST_F(QuatFracTest, RejectedValuesKeepTheOldOneAndShowTheText) {
  // Each case runs on a fresh object, so the other values stay at their defaults.
  const RejectCase cases[] = {
      {"iterations 1000000", [](TQuatFrac& q) { return q.SetIterations(1000000); }, 4},
      {"formula 0", [](TQuatFrac& q) { return q.SetFractalType(0); }, 9},
      {"formula 9", [](TQuatFrac& q) { return q.SetFractalType(9); }, 9},
      {"236 colours", [](TQuatFrac& q) { TPalette256 p; return q.SetPalette(236, &p); }, 5},
      {"-1 colours", [](TQuatFrac& q) { TPalette256 p; return q.SetPalette(-1, &p); }, 5},
  };
  for (const RejectCase& c : cases) {
    TQuatFrac q(nullptr);
    recorder->clear();
    EXPECT_FALSE(c.call(q)) << c.name;
    EXPECT_EQ(q.GetError(), c.error) << c.name;
    ASSERT_EQ(recorder->count(), 1u) << c.name;
    EXPECT_EQ(recorder->lastText(), QuatErrorMessages[static_cast<std::size_t>(c.error)]) << c.name;
    EXPECT_EQ(q.GetIterations(), 64);
    EXPECT_EQ(q.GetFractalType(), 1);
    EXPECT_EQ(q.GetColorCount(), 128);
  }
  EXPECT_EQ(QuatErrorMessages[4], "Maximum number of iterations exceeded.");
  EXPECT_EQ(QuatErrorMessages[5], "Too many or too few colors for quaternion fractal.");
  EXPECT_EQ(QuatErrorMessages[9], "Formula index out of range.");
}

TEST_F(QuatFracTest, AcceptedBoundaryValues) {
  TQuatFrac q(nullptr);
  EXPECT_TRUE(q.SetIterations(999999));
  EXPECT_EQ(q.GetIterations(), 999999);
  // There is no lower bound on iterations.
  EXPECT_TRUE(q.SetIterations(-3));
  EXPECT_EQ(q.GetIterations(), -3);
  TPalette256 palette;
  palette.entries[7] = {1, 2, 3, 0};
  EXPECT_TRUE(q.SetPalette(0, &palette));
  EXPECT_EQ(q.GetColorCount(), 0);
  EXPECT_EQ(q.GetLogPalette(), palette);
  ASSERT_TRUE(q.GetPaletteHandle().has_value());
  // Entry {1, 2, 3, 0} shows up in the handle as 0x00010203.
  EXPECT_EQ((*q.GetPaletteHandle())[7], 0x00010203u);
  // A null palette is refused without changing the colour count.
  EXPECT_FALSE(q.SetPalette(12, nullptr));
  EXPECT_EQ(q.GetColorCount(), 0);
  q.SetError(0);
  EXPECT_EQ(recorder->count(), 0u);
}

// ---- Scans ----

// Expected voxel (j, i, k) of a box whose grid points are exact in every width.
template <typename T>
std::uint8_t ExpectedVoxel(int formula, bool julia, const RefQuat& p, const RefQuat& c, std::int32_t m) {
  // Formulas 5 and above iterate from the reciprocal of the grid point; a Mandelbrot scan uses the
  // start point as its constant.
  const RefQuat start = formula >= 5 ? test::RefReciprocal<T>(p) : p;
  // A bailout square of 4 matches the default limit of 2; the result is scaled by 64 to give the
  // voxel byte.
  return static_cast<std::uint8_t>(64 * test::RefIterate<T>(formula, start, julia ? c : start, 4.0L, m));
}

template <typename T>
void CheckScan(std::int32_t type, int formula, bool julia) {
  TQuatFrac q(nullptr);
  // Box widths 4, 3 and 2 over 8, 12 and 4 voxels give power-of-two steps, so the grid points are
  // exact in float.
  ASSERT_TRUE(q.SetResolution(MemDims(8, 12, 4)));
  q.SetArea(-2, 2, 1.5L, -1.5L, -1, 1, 0.125L);  // steps 0.5, 0.25, 0.5
  // Set after SetArea, because SetArea picks a type from the step and would override it.
  ASSERT_TRUE(q.SetNumericType(type));
  ASSERT_TRUE(q.SetFractalType(formula));
  const RefQuat c{0.25L, -0.5L, 0.125L, 0};
  // A non-zero constant also switches the object to Julia mode.
  if (julia) q.SetJuliaConst(c.a, c.b, c.c, c.d);
  q.SetIterations(9);
  ASSERT_TRUE(q.Calculate(false));
  EXPECT_EQ(q.GetState(), 2);
  int solid = 0;
  for (int j = 0; j < 12; ++j) {
    for (int i = 0; i < 8; ++i) {
      // A cell is the Z column at row j, column i.
      const TByteString cell = q.GetVolume().GetCell(j, i);
      ASSERT_EQ(cell.size(), 4u);
      for (int k = 0; k < 4; ++k) {
        // Y runs up from YB = -1.5.
        const RefQuat p{-2 + i * 0.5L, -1.5L + j * 0.25L, -1 + k * 0.5L, 0.125L};
        const std::uint8_t expected = ExpectedVoxel<T>(formula, julia, p, c, 9);
        ASSERT_EQ(cell[static_cast<std::size_t>(k)], expected)
            << "type " << type << " formula " << formula << " julia " << julia << " voxel " << j << ',' << i << ','
            << k;
        solid += expected != 0;
      }
    }
  }
  // The box must hold both empty and solid voxels, so the comparison cannot pass on a uniform
  // volume.
  EXPECT_GT(solid, 0);
  EXPECT_LT(solid, 8 * 12 * 4);
}

TEST_F(QuatFracTest, ScansFillEveryVoxelInGridOrder) {
  for (int formula = 1; formula <= 8; ++formula) {
    for (const bool julia : {false, true}) {
      CheckScan<float>(0, formula, julia);
      CheckScan<double>(1, formula, julia);
      CheckScan<long double>(2, formula, julia);
    }
  }
}

TEST_F(QuatFracTest, ReciprocalScanAtTheOriginLeavesItEmpty) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.SetResolution(MemDims(4, 4, 4)));
  q.SetArea(-1, 1, 1, -1, -1, 1, 0);  // grid points -1, -0.5, 0, 0.5
  ASSERT_TRUE(q.SetFractalType(5));
  ASSERT_TRUE(q.Calculate(false));
  // Index 2 is coordinate 0 on each axis, so this is the origin, which has no reciprocal.
  EXPECT_EQ(q.GetVolume().GetValue3D(2, 2, 2), 0u);
  // (0.5, 0, 0, 0) has the reciprocal 2: it escapes at once and is solid.
  EXPECT_EQ(q.GetVolume().GetValue3D(2, 3, 2), 64u);
}

// Separate objects: a Julia scan on one must leave nothing that a later Mandelbrot scan on another
// would pick up.
TEST_F(QuatFracTest, MandelbrotScanAfterAJuliaScanTakesNothingFromIt) {
  TQuatFrac fresh(nullptr);
  ASSERT_TRUE(fresh.SetResolution(MemDims(8, 8, 8)));
  ASSERT_TRUE(fresh.Calculate(false));
  TQuatFrac julia(nullptr);
  ASSERT_TRUE(julia.SetResolution(MemDims(8, 8, 8)));
  julia.SetJulia(1);
  julia.SetJuliaConst(0.5L, 0.25L, 0, 0);
  ASSERT_TRUE(julia.Calculate(false));
  TQuatFrac mandel(nullptr);
  ASSERT_TRUE(mandel.SetResolution(MemDims(8, 8, 8)));
  ASSERT_TRUE(mandel.Calculate(false));
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) ASSERT_EQ(mandel.GetVolume().GetCell(j, i), fresh.GetVolume().GetCell(j, i));
}

TEST_F(QuatFracTest, DefaultObjectScansTheWholeVolume) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.Calculate(false));
  int solid = 0;
  for (int j = 0; j < 64; ++j) {
    for (int i = 0; i < 64; ++i) {
      const TByteString cell = q.GetVolume().GetCell(j, i);
      ASSERT_EQ(cell.size(), 64u);
      for (const std::uint8_t v : cell) {
        ASSERT_TRUE(v == 0 || v == 64);
        solid += v == 64;
      }
    }
  }
  // The origin lies in the set, the box's corner (-2, -2, -2) far outside it.
  EXPECT_EQ(q.GetVolume().GetValue3D(32, 32, 32), 64u);
  EXPECT_EQ(q.GetVolume().GetValue3D(0, 0, 0), 0u);
  EXPECT_GT(solid, 0);
}

TEST_F(QuatFracTest, JuliaByteAboveOneStillSelectsAJuliaKernel) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.SetResolution(MemDims(4, 4, 4)));
  q.SetArea(-1, 1, 1, -1, -1, 1, 0);
  // With the constant 3, the origin escapes; a Mandelbrot scan would have left it solid.
  q.SetJuliaConst(3, 0, 0, 0);  // every orbit escapes
  q.SetJulia(5);
  ASSERT_TRUE(q.Calculate(false));
  EXPECT_EQ(q.GetVolume().GetValue3D(2, 2, 2), 0u);
}

// Concatenates every cell in row order, giving one byte string per volume for comparison.
TByteString WholeVolume(const TQuatFrac& q) {
  TByteString all;
  for (int j = 0; j < q.GetResY(); ++j) {
    for (int i = 0; i < q.GetResX(); ++i) {
      const TByteString cell = q.GetVolume().GetCell(j, i);
      all.insert(all.end(), cell.begin(), cell.end());
    }
  }
  return all;
}

TEST_F(QuatFracTest, CalculationsOnTwoThreadsDoNotMixTheirWorkRecords) {
  // Each object alone gives its reference volume; run together, a record shared between the
  // scans would hand one scan the other's points, bailout or Julia constant.
  const auto configure = [](TQuatFrac& q, int formula, long double julia) {
    ASSERT_TRUE(q.SetResolution(MemDims(16, 16, 16)));
    ASSERT_TRUE(q.SetFractalType(formula));
    q.SetJuliaConst(julia, 0.1L, 0, 0);
    // The two objects differ in formula, constant and bailout, so any mixing would change one of
    // the volumes.
    q.SetLimit(formula == 1 ? 2 : 3);
  };
  TQuatFrac a(nullptr), b(nullptr);
  configure(a, 1, 0.3L);
  configure(b, 6, -0.7L);
  ASSERT_TRUE(a.Calculate(false));
  ASSERT_TRUE(b.Calculate(false));
  const TByteString expectedA = WholeVolume(a), expectedB = WholeVolume(b);
  ASSERT_NE(expectedA, expectedB);
  // Repeated runs, because overlapping scans do not collide on every run.
  for (int round = 0; round < 20; ++round) {
    std::thread other([&b] { b.Calculate(false); });
    a.Calculate(false);
    other.join();
    ASSERT_EQ(WholeVolume(a), expectedA) << round;
    ASSERT_EQ(WholeVolume(b), expectedB) << round;
  }
}

TEST_F(QuatFracTest, ScanInBandsOfRowsEqualsTheSequentialScan) {
  struct Case {
    std::int32_t type, formula;
    std::uint8_t julia;
  };
  const Case cases[] = {{kQuatSingle, 1, 0}, {kQuatDouble, 2, 1}, {kQuatExtended, 5, 0}, {kQuatSingle, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " formula " << c.formula << " Julia " << int{c.julia});
    const auto scan = [&c](bool sequential) {
      TQuatFrac q(nullptr);
      EXPECT_TRUE(q.SetResolution(MemDims(20, 28, 12)));
      EXPECT_TRUE(q.SetNumericType(c.type));
      EXPECT_TRUE(q.SetFractalType(c.formula));
      q.SetJulia(c.julia);
      q.SetJuliaConst(-0.2L, 0.6L, 0.1L, 0);
      // Limits the threads for as long as this scan runs: one thread for the reference scan, all
      // available threads for the banded one.
      const kernels::ThreadLimit limit(sequential ? 1 : kernels::AvailableThreads());
      EXPECT_TRUE(q.Calculate(true));
      return WholeVolume(q);
    };
    const TByteString sequential = scan(true);
    // The volume must be neither all empty nor all solid, so equality tests something.
    EXPECT_NE(std::count(sequential.begin(), sequential.end(), std::uint8_t{0}), 0);
    EXPECT_NE(std::count(sequential.begin(), sequential.end(), std::uint8_t{0}),
              static_cast<std::ptrdiff_t>(sequential.size()));
    EXPECT_EQ(scan(false), sequential);
  }
}

}  // namespace
}  // namespace qv32
