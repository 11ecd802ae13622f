// Zooming into pixel rectangles: the numeric type steps at the zoom's own thresholds, the window
// spans the rectangle, and rectangles the fractal cannot take leave it untouched.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "engine/ZoomPan.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

// A plain decimal text ("-0.00012", "3") as an exact rational.
mpq_class Exact(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
  const auto point = text.find('.');
  std::string digits(text.substr(0, point));
  std::size_t fraction = 0;
  if (point != std::string_view::npos) {
    digits += text.substr(point + 1);
    fraction = text.size() - point - 1;
  }
  mpz_class den = 1;
  for (std::size_t i = 0; i < fraction; ++i) den *= 10;
  if (digits.find_first_not_of("0123456789") != std::string::npos) ADD_FAILURE() << "not a plain decimal: " << text;
  mpq_class q(mpz_class(digits.empty() ? "0" : digits, 10), den);
  q.canonicalize();
  return negative ? mpq_class(-q) : q;
}

struct View {
  mpq_class xl, xr, yt, yb, stepX, stepY;
  TNumericType type;
  [[nodiscard]] mpq_class centreX() const { return (xl + xr) / 2; }
  [[nodiscard]] mpq_class centreY() const { return (yt + yb) / 2; }
};

// A fixed-point cell's two's-complement words over 2^fractionBits, exactly.
template <std::size_t N>
mpq_class FixedValue(const std::array<std::uint32_t, N>& words, unsigned fractionBits) {
  mpz_class v = 0;
  for (const std::uint32_t w : words) v = (v << 32) + w;
  if (words[0] & 0x80000000u) v -= mpz_class(1) << (32 * N);
  mpq_class q(v, mpz_class(1) << fractionBits);
  q.canonicalize();
  return q;
}

View ViewOf(const TFractal& f) {
  std::string t;
  View v;
  // Fixed-point cells are read from their words; the decimal text of a floating cell is close
  // enough for the tolerances used with floating types.
  const auto exact = [&](const TFracNumber& cell) {
    if (f.NumericType == ntInt128) return FixedValue(cell.getInt128(), 112);
    if (f.NumericType == ntInt256) return FixedValue(cell.getInt256(), 240);
    f.NumberToStr(cell, t);
    return Exact(t);
  };
  v.xl = exact(f.XL);
  v.xr = exact(f.XR);
  v.yt = exact(f.YT);
  v.yb = exact(f.YB);
  v.stepX = exact(f.StepX);
  v.stepY = exact(f.StepY);
  v.type = f.NumericType;
  return v;
}

mpq_class Pow10(int exponent) {
  mpz_class p = 1;
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) p *= 10;
  return exponent < 0 ? mpq_class(1, p) : mpq_class(p);
}

// The zoom's rule, one type at most per zoom, strict comparisons.
TNumericType ExpectedType(TNumericType current, const mpq_class& candidate, bool zoomIn) {
  const mpq_class e5 = Pow10(-5), e13 = Pow10(-13), e17 = Pow10(-17), e30 = Pow10(-30);
  switch (current) {
    case ntSingle: return zoomIn && candidate < e5 ? ntDouble : ntSingle;
    case ntDouble: return zoomIn ? (candidate < e13 ? ntExtended : ntDouble) : (candidate > e5 ? ntSingle : ntDouble);
    case ntExtended: return zoomIn ? (candidate < e17 ? ntInt128 : ntExtended) : (candidate > e13 ? ntDouble : ntExtended);
    case ntInt128: return zoomIn ? (candidate < e30 ? ntInt256 : ntInt128) : (candidate > e17 ? ntExtended : ntInt128);
    default: return zoomIn ? ntInt256 : (candidate > e30 ? ntInt128 : ntInt256);
  }
}

mpq_class Abs(const mpq_class& q) { return q < 0 ? mpq_class(-q) : q; }

class ZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.SetSize(200, 200));
    // Centred on a point of the boundary of the set, 4 wide: a pixel step of 0.02.
    ASSERT_TRUE(f.SetAreaStr("-2.743643887037151", "1.256356112962849", "2.13182590420533", ""));
    ASSERT_EQ(f.NumericType, ntSingle);
  }
  void ExpectUnchanged(const View& before, TFractalState state) {
    const View after = ViewOf(f);
    EXPECT_EQ(after.type, before.type);
    EXPECT_EQ(after.xl, before.xl);
    EXPECT_EQ(after.xr, before.xr);
    EXPECT_EQ(after.yt, before.yt);
    EXPECT_EQ(after.yb, before.yb);
    EXPECT_EQ(after.stepX, before.stepX);
    EXPECT_EQ(after.stepY, before.stepY);
    EXPECT_EQ(f.GetState(), state);
  }

  platform::ScopedMessageRecorder messages;
  TFractal f{TFractalKind::OffScreen};
};

// One zoom by `factor` about the image centre, checked against the exact candidate step.
void ZoomAboutCentre(TFractal& f, bool zoomIn, int step) {
  const View before = ViewOf(f);
  const platform::Rect rect = zoomIn ? platform::Rect{90, 90, 20, 20} : platform::Rect{-900, -900, 2000, 2000};
  const mpq_class factor = zoomIn ? mpq_class(1, 10) : mpq_class(10);
  const mpq_class candidate = factor * (before.stepX < before.stepY ? before.stepX : before.stepY);
  const TNumericType expected = ExpectedType(before.type, candidate, zoomIn);
  const bool result = ZoomToRect(f, rect);
  const View after = ViewOf(f);
  SCOPED_TRACE("zoom " + std::to_string(step) + (zoomIn ? " in" : " out"));
  EXPECT_EQ(after.type, expected);
  EXPECT_EQ(result, IsFixedType(expected));
  EXPECT_EQ(f.GetState(), fsChanged);
  // The centre stays within half an old pixel; the steps follow the factor.
  EXPECT_LE(Abs(after.centreX() - before.centreX()), before.stepX / 2);
  EXPECT_LE(Abs(after.centreY() - before.centreY()), before.stepY / 2);
  EXPECT_LE(Abs(after.stepX / (before.stepX * factor) - 1), mpq_class(1, 1000));
  EXPECT_LE(Abs(after.stepY / (before.stepY * factor) - 1), mpq_class(1, 1000));
}

TEST_F(ZoomTest, StepsTheTypeUpAndDownThroughEveryThreshold) {
  // 0.02 * 10^-k: Double from 2e-6, Extended from 2e-14, Int128 from 2e-18, Int256 from 2e-31.
  int k = 0;
  for (; k < 59; ++k) ZoomAboutCentre(f, true, k);
  EXPECT_EQ(f.NumericType, ntInt256);
  EXPECT_LT(ViewOf(f).stepX, Pow10(-59));
  for (; k > 0; --k) ZoomAboutCentre(f, false, k);
  EXPECT_EQ(f.NumericType, ntSingle);
}

TEST(ZoomFromTheDefaultWindow, KeepsAPointOfTheBoundaryInTheCentreDownTo1em60) {
  // The start window of type 1 (-2..2) on 200 x 200 pixels; each zoom takes the 20 x 20 pixel
  // rectangle centred on the pixel that holds the target, so the target stays within an old
  // pixel of the new centre while the numeric type climbs at the zoom's thresholds.
  platform::ScopedMessageRecorder messages;
  TFractal f(TFractalKind::OffScreen);
  f.SetPrecisionMode(1);
  ASSERT_TRUE(f.SetSize(200, 200));
  View v = ViewOf(f);
  ASSERT_EQ(v.xl, -2);
  ASSERT_EQ(v.yt, 2);
  ASSERT_EQ(v.type, ntSingle);
  const mpq_class tx = Exact("-0.743643887037151"), ty = Exact("0.131825904205330");
  for (int k = 0; v.stepX >= Pow10(-60); ++k) {
    SCOPED_TRACE("zoom " + std::to_string(k));
    ASSERT_LT(k, 70);
    mpz_class col, row;
    const mpq_class colQ = (tx - v.xl) / v.stepX, rowQ = (v.yt - ty) / v.stepY;
    mpz_fdiv_q(col.get_mpz_t(), colQ.get_num_mpz_t(), colQ.get_den_mpz_t());
    mpz_fdiv_q(row.get_mpz_t(), rowQ.get_num_mpz_t(), rowQ.get_den_mpz_t());
    const platform::Rect rect{static_cast<std::int32_t>(col.get_si()) - 10, static_cast<std::int32_t>(row.get_si()) - 10,
                              20, 20};
    const TNumericType expected = ExpectedType(v.type, (v.stepX < v.stepY ? v.stepX : v.stepY) / 10, true);
    EXPECT_EQ(ZoomToRect(f, rect), IsFixedType(expected));
    const View after = ViewOf(f);
    ASSERT_EQ(after.type, expected);
    // The rectangle's left and top edges become the window's, to within the rounding of the
    // type that now holds them and the decimal digits a change of type carries over (18
    // significant ones into Int128, 32 fraction digits into Int256): less than a new pixel.
    // The target lies in the old pixel at the new window's centre.
    EXPECT_LE(Abs(after.xl - (v.xl + rect.x * v.stepX)), after.stepX);
    EXPECT_LE(Abs(after.yt - (v.yt - rect.y * v.stepY)), after.stepY);
    EXPECT_LE(Abs(after.centreX() - tx), v.stepX);
    EXPECT_LE(Abs(after.centreY() - ty), v.stepY);
    v = after;
  }
  EXPECT_EQ(v.type, ntInt256);
}

TEST_F(ZoomTest, SingleStepsOnlyToDoubleEvenForATinyRectangle) {
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{100, 100, 1, 1}));  // candidate 1e-4
  EXPECT_EQ(f.NumericType, ntSingle);
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{100, 100, 1, 1}));  // 5e-7: Double only
  EXPECT_EQ(f.NumericType, ntDouble);
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{100, 100, 1, 1}));  // 2.5e-9
  EXPECT_EQ(f.NumericType, ntDouble);
}

TEST_F(ZoomTest, FullWidthRectangleCountsAsZoomingOut) {
  f.SetNumericType(ntDouble);
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{10, 0, 200, 200}));
  EXPECT_EQ(f.NumericType, ntSingle);
  const View v = ViewOf(f);
  EXPECT_LE(Abs(v.stepX - mpq_class(2, 100)), mpq_class(1, 1000000));
}

TEST_F(ZoomTest, RectangleBeyondTheImageMovesTheWindowThere) {
  const View before = ViewOf(f);
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{400, -200, 200, 200}));
  const View after = ViewOf(f);
  EXPECT_LE(Abs(after.xl - (before.xl + 400 * before.stepX)), mpq_class(1, 100000));
  EXPECT_LE(Abs(after.yt - (before.yt + 200 * before.stepY)), mpq_class(1, 100000));
  EXPECT_LE(Abs(after.stepX - before.stepX), mpq_class(1, 1000000));
}

TEST_F(ZoomTest, RefusedRectanglesChangeNothing) {
  // Bring the fractal to Int256 at a step of 2e-64 first.
  for (int k = 0; k < 62; ++k) ZoomToRect(f, platform::Rect{90, 90, 20, 20});
  ASSERT_EQ(f.NumericType, ntInt256);
  struct Case {
    const char* what;
    platform::Rect rect;
  };
  const Case cases[] = {
      {"empty", {50, 50, 0, 20}},
      {"no height", {50, 50, 20, 0}},
      {"inverted", {120, 120, -40, -40}},
      {"right edge past the integer range", {2147483600, 0, 100, 100}},
      {"below the finest step", {100, 100, 1, 1}},  // 1e-66
      {"edges outside the fixed-point range", {-40000, -40000, 80200, 80200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.SetState(fsCalculated);
    const View before = ViewOf(f);
    EXPECT_FALSE(ZoomToRect(f, c.rect));
    ExpectUnchanged(before, fsCalculated);
  }
  // 2e-64 / 10 is still above 1e-65: allowed.
  EXPECT_TRUE(ZoomToRect(f, platform::Rect{90, 90, 20, 20}));
}

TEST_F(ZoomTest, EmptyRectangleInAFloatingTypeIsRefusedToo) {
  f.SetState(fsCalculated);
  const View before = ViewOf(f);
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{10, 10, 0, 0}));
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{10, 10, -5, 5}));
  ExpectUnchanged(before, fsCalculated);
}

TEST_F(ZoomTest, OnePixelRectangleBelowTheCoordinatesResolutionIsRefused) {
  // Around 1e6 a Single resolves 1/16; a one-pixel zoom from a step of 0.01 stays Single
  // (candidate 5e-5) but its edges round to the same value: a step of zero.
  TFracArea area;
  area.XL.set(1000000.0f);
  area.XR.set(1000002.0f);
  area.YT.set(1.0f);
  area.YB.set(-1.0f);
  f.SetArea(area);
  ASSERT_EQ(f.NumericType, ntSingle);
  f.SetState(fsCalculated);
  const View before = ViewOf(f);
  EXPECT_FALSE(ZoomToRect(f, platform::Rect{100, 100, 1, 1}));
  ExpectUnchanged(before, fsCalculated);
}

TEST_F(ZoomTest, AStepEqualToAThresholdNeverSwitches) {
  // A full-width rectangle keeps the step (factor 1, a zoom out): exactly on the threshold the
  // type stays, one unit above it steps down.
  const platform::Rect fullWidth{0, 0, 200, 200};
  struct Case {
    const char* what;
    TNumericType type;
    TFracNumber step;
    TNumericType expected;
  };
  TInt128 limit = FixedPointLimits().ZoomLimit128Low;  // 1e-17
  TFracNumber atLimit128, aboveLimit128;
  atLimit128.setInt128(limit);
  limit[3] += 1;
  aboveLimit128.setInt128(limit);
  TFracNumber atLimitExtended, aboveLimitExtended;
  atLimitExtended.set(1e-13L);
  aboveLimitExtended.set(std::nextafter(1e-13L, 1.0L));
  const Case cases[] = {
      {"Int128 at 1e-17", ntInt128, atLimit128, ntInt128},
      {"Int128 above 1e-17", ntInt128, aboveLimit128, ntExtended},
      {"Extended at 1e-13", ntExtended, atLimitExtended, ntExtended},
      {"Extended above 1e-13", ntExtended, aboveLimitExtended, ntDouble},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(f.SetAreaStr("-0.5", "0.5", "0.5", ""));
    f.SetNumericType(c.type);
    f.StepX = c.step;
    f.StepY = c.step;
    EXPECT_EQ(ZoomToRect(f, fullWidth), IsFixedType(c.expected));
    EXPECT_EQ(f.NumericType, c.expected);
  }
}

// A positive fixed-point number as the integer count of its last unit, and back.
template <std::size_t N>
mpz_class Units(const std::array<std::uint32_t, N>& words) {
  mpz_class v = 0;
  for (const std::uint32_t w : words) v = (v << 32) + w;
  return v;
}

template <std::size_t N>
std::array<std::uint32_t, N> WordsOf(mpz_class units) {
  std::array<std::uint32_t, N> words{};
  for (std::size_t i = N; i-- > 0;) {
    words[i] = static_cast<std::uint32_t>(mpz_class(units & 0xFFFFFFFFu).get_ui());
    units >>= 32;
  }
  return words;
}

TEST_F(ZoomTest, ZoomingInSwitchesOnlyStrictlyBelowAThreshold) {
  // A rectangle half as wide as the image makes the candidate exactly half the step, so a step
  // of twice a threshold lands on it (no switch, no refusal) and one unit less falls below it.
  const platform::Rect half{50, 50, 100, 100};
  const TFixedPointLimits& limits = FixedPointLimits();
  const auto cell128 = [](const mpz_class& units) {
    TFracNumber c;
    c.setInt128(WordsOf<4>(units));
    return c;
  };
  const auto cell256 = [](const mpz_class& units) {
    TFracNumber c;
    c.setInt256(WordsOf<8>(units));
    return c;
  };
  const mpz_class twice30 = 2 * Units(limits.ZoomLimit128High);
  const mpz_class twice65 = 2 * Units(limits.ZoomLimit256);
  TFracNumber twiceE17, belowTwiceE17;
  twiceE17.set(2 * 1e-17L);  // the extended constant doubled exactly
  belowTwiceE17.set(std::nextafter(2 * 1e-17L, 0.0L));
  struct Case {
    const char* what;
    TNumericType type;
    TFracNumber step;
    TNumericType expected;
    bool refused;
  };
  const Case cases[] = {
      {"Extended onto 1e-17", ntExtended, twiceE17, ntExtended, false},
      {"Extended below 1e-17", ntExtended, belowTwiceE17, ntInt128, false},
      {"Int128 onto 1e-30", ntInt128, cell128(twice30), ntInt128, false},
      {"Int128 below 1e-30", ntInt128, cell128(twice30 - 1), ntInt256, false},
      {"Int256 onto 1e-65", ntInt256, cell256(twice65), ntInt256, false},
      {"Int256 below 1e-65", ntInt256, cell256(twice65 - 1), ntInt256, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(f.SetAreaStr("-0.5", "0.5", "0.5", ""));
    f.SetNumericType(c.type);
    f.StepX = c.step;
    f.StepY = c.step;
    f.SetState(fsCalculated);
    const View before = ViewOf(f);
    EXPECT_EQ(ZoomToRect(f, half), !c.refused && IsFixedType(c.expected));
    EXPECT_EQ(f.NumericType, c.expected);
    if (c.refused) {
      ExpectUnchanged(before, fsCalculated);
    } else {
      // The new step is half the old one, in whichever type it is now held.
      EXPECT_LE(Abs(ViewOf(f).stepX / (before.stepX / 2) - 1), mpq_class(1, 1000));
    }
  }
}

}  // namespace
}  // namespace qv32
