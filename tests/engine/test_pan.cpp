// Panning by whole pixels: the kept pixels move, only the uncovered strips are calculated (in
// Aux3), and the result equals a full calculation of the moved view.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/FixedKernels.h"
#include "engine/Fractal.h"
#include "engine/ZoomPan.h"
#include "numerics/PixelFormats.h"
#include "platform/Messages.h"
#include "tests/engine/EngineTestSupport.h"

namespace qv32 {
namespace {

// Pixels the auxiliary's kernel was asked for.
std::int64_t g_stripPixels = 0;

bool CountingFixedKernel(TFractal& f) {
  g_stripPixels += static_cast<std::int64_t>(f.Width) * f.Height;
  return FixedKernelFor(f.FractalType, f.NumericType)(f);
}

void InstallFixedKernels(TFractal& f, bool counting) {
  for (std::int32_t type = 1; type <= 8; ++type) {
    for (const std::int32_t numeric : {ntInt128, ntInt256}) {
      for (std::size_t kind = 0; kind < 2; ++kind) {
        f.KernelTable[static_cast<std::size_t>(type - 1)][static_cast<std::size_t>(numeric)][kind] =
            counting ? CountingFixedKernel : FixedKernelFor(type, numeric);
      }
    }
  }
  f.SelectKernel();
}

// n / 2^112 as an Int128 cell.
TFracNumber Int128Cell(const mpz_class& n) {
  mpz_class u = n;
  if (u < 0) u += mpz_class(1) << 128;
  TInt128 words{};
  for (std::size_t i = words.size(); i-- > 0;) {
    words[i] = static_cast<std::uint32_t>(mpz_class(u & 0xFFFFFFFFu).get_ui());
    u >>= 32;
  }
  TFracNumber cell;
  cell.setInt128(words);
  return cell;
}

constexpr std::int32_t kWidth = 30;  // rows padded in every colour mode but 4
constexpr std::int32_t kHeight = 22;

class PanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.SetPrecisionMode(1);
    f.SetColorMode(1);
    ASSERT_TRUE(f.SetSize(kWidth, kHeight));
    f.SetIterations(250);
    InstallFixedKernels(f, false);
    InstallFixedKernels(*f.Aux3, true);
    // A window across the boundary of the set with a step of 2^-9, every edge on the grid.
    step = mpz_class(1) << (112 - 9);
    left = mpz_class("-743643887037151", 10) * (mpz_class(1) << 112) / mpz_class("1000000000000000", 10);
    left -= left % step;
    top = mpz_class("131825904205330", 10) * (mpz_class(1) << 112) / mpz_class("1000000000000000", 10);
    top -= top % step;
    f.SetNumericType(ntInt128);
    SetWindow(left, top);
  }

  void SetWindow(const mpz_class& xl, const mpz_class& yt) {
    TFracArea area;
    area.XL = Int128Cell(xl);
    area.XR = Int128Cell(xl + kWidth * step);
    area.YT = Int128Cell(yt);
    area.YB = Int128Cell(yt - kHeight * step);
    f.SetArea(area);
    ASSERT_TRUE(f.Calculate());
  }

  [[nodiscard]] std::vector<std::uint8_t> Pixels() const {
    std::int32_t bytes = 0;
    const std::int32_t padding = RowPadding(f.ColorMode, f.Width, &bytes);
    std::vector<std::uint8_t> pixels;
    for (std::int32_t row = 0; row < f.Height; ++row) {
      const std::uint8_t* start = f.Buffer + static_cast<std::ptrdiff_t>(row) * (f.Width * bytes + padding);
      pixels.insert(pixels.end(), start, start + f.Width * bytes);
    }
    return pixels;
  }

  // Row padding carries nothing; filled with a marker it cannot pass for pixels moved or
  // copied from the wrong place.
  void PoisonPadding() {
    std::int32_t bytes = 0;
    const std::int32_t padding = RowPadding(f.ColorMode, f.Width, &bytes);
    const std::int32_t rowBytes = f.Width * bytes + padding;
    for (std::int32_t row = 0; row < f.Height; ++row) {
      std::fill_n(f.Buffer + static_cast<std::ptrdiff_t>(row) * rowBytes + f.Width * bytes, padding, std::uint8_t{0xA5});
    }
  }

  // Pans, then checks the window, the strip pixels and the image against a full calculation.
  void PanAndCompare(std::uint32_t directions, std::int32_t n, const std::string& what) {
    SCOPED_TRACE(what);
    PoisonPadding();
    g_stripPixels = 0;
    ASSERT_TRUE(ScrollBy(f, directions, static_cast<std::uint16_t>(n)));
    const std::vector<std::uint8_t> panned = Pixels();

    const std::int32_t dx = (directions & kScrollLeft) ? -n : (directions & kScrollRight) ? n : 0;
    const std::int32_t dy = (directions & kScrollUp) ? n : (directions & kScrollDown) ? -n : 0;
    const mpz_class expectedLeft = left + dx * step, expectedTop = top + dy * step;
    EXPECT_EQ(f.XL, Int128Cell(expectedLeft));
    EXPECT_EQ(f.YT, Int128Cell(expectedTop));
    EXPECT_EQ(f.XR, Int128Cell(expectedLeft + kWidth * step));
    EXPECT_EQ(f.YB, Int128Cell(expectedTop - kHeight * step));

    std::int64_t expectedPixels = 0;
    if (dy != 0) expectedPixels += static_cast<std::int64_t>(kWidth) * n;
    if (dx != 0) expectedPixels += static_cast<std::int64_t>(n) * (dy != 0 ? kHeight - n : kHeight);
    EXPECT_EQ(g_stripPixels, expectedPixels);

    ASSERT_TRUE(f.Calculate());
    const std::vector<std::uint8_t> full = Pixels();
    ASSERT_EQ(panned.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
      ASSERT_EQ(panned[i], full[i]) << "byte " << i;
    }
    left = expectedLeft;
    top = expectedTop;
  }

  platform::ScopedMessageRecorder messages;
  TFractal f{TFractalKind::OffScreen};
  mpz_class step, left, top;
};

struct PanCase {
  const char* what;
  std::uint32_t directions;
};

const PanCase kDirections[] = {
    {"left", kScrollLeft},
    {"right", kScrollRight},
    {"up", kScrollUp},
    {"down", kScrollDown},
    {"left and up", kScrollLeft | kScrollUp},
    {"left and down", kScrollLeft | kScrollDown},
    {"right and up", kScrollRight | kScrollUp},
    {"right and down", kScrollRight | kScrollDown},
};

TEST_F(PanTest, EveryDirectionEqualsAFullCalculationOfTheMovedView) {
  // The view must vary from pixel to pixel, or a misplaced strip would go unseen.
  const std::vector<std::uint8_t> image = Pixels();
  ASSERT_GT(std::set<std::uint8_t>(image.begin(), image.end()).size(), 8u);
  for (const std::int32_t n : {1, 3}) {
    for (const PanCase& c : kDirections) PanAndCompare(c.directions, n, std::string(c.what) + " by " + std::to_string(n));
  }
}

TEST_F(PanTest, WiderPixelsPanToo) {
  // Two, three and four bytes a pixel; rows of 30 pixels are padded in all but the last.
  for (const std::int32_t colorMode : {-1, 2, 3, 4}) {
    f.SetColorMode(colorMode);
    ASSERT_EQ(f.Aux3->ColorMode, colorMode);
    ASSERT_TRUE(f.Calculate());
    for (const PanCase& c : kDirections) {
      PanAndCompare(c.directions, 2, std::string(c.what) + " in colour mode " + std::to_string(colorMode));
    }
  }
}

TEST_F(PanTest, StripWiderThanTheAuxiliarysBufferIsGivenRoom) {
  // A pan left leaves Aux3 one pixel wide; a colour-mode change then sizes its buffer for that
  // strip alone. The next pan needs a full-width strip of 16-bit pixels, far more than that.
  PanAndCompare(kScrollLeft, 1, "narrow strip");
  f.SetColorMode(-1);
  ASSERT_LT(f.Aux3->BufferSize, RowBytes(-1, kWidth) * 2);
  ASSERT_TRUE(f.Calculate());
  PanAndCompare(kScrollUp, 2, "wide strip after the auxiliary shrank");
  PanAndCompare(kScrollRight | kScrollDown, 5, "diagonal after the auxiliary shrank");
}

TEST_F(PanTest, WideImageStripsExceedTheDefaultAuxiliarySize) {
  // 600 x 3 and 3 x 597 strips of 16-bit pixels: more than the 256 x 256 the auxiliary starts with
  // in 8-bit pixels.
  f.SetColorMode(-1);
  ASSERT_TRUE(f.SetSize(600, 120));
  f.SetNumericType(ntInt128);
  f.SetIterations(30);
  step = mpz_class(1) << (112 - 7);
  const mpz_class xl = mpz_class(-19) * (mpz_class(1) << 112) / 10;
  TFracArea area;
  area.XL = Int128Cell(xl);
  area.XR = Int128Cell(xl + 600 * step);
  area.YT = Int128Cell(mpz_class(1) << 112);
  area.YB = Int128Cell((mpz_class(1) << 112) - 120 * step);
  f.SetArea(area);
  ASSERT_TRUE(f.Calculate());
  const std::vector<std::uint8_t> before = Pixels();
  g_stripPixels = 0;
  ASSERT_TRUE(ScrollBy(f, kScrollLeft | kScrollUp, 110));
  EXPECT_EQ(g_stripPixels, 600 * 110 + 110 * (120 - 110));
  const std::vector<std::uint8_t> panned = Pixels();
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(panned, Pixels());
  EXPECT_NE(before, panned);
}

TEST_F(PanTest, PanBeyondTheDefaultWindowIsIgnored) {
  // The left edge exactly on the default window's left edge (-2): no pan left, no strip.
  f.SetIterations(20);
  SetWindow(mpz_class(-2) << 112, top);
  const std::vector<std::uint8_t> before = Pixels();
  const TFracNumber xl = f.XL;
  g_stripPixels = 0;
  EXPECT_TRUE(ScrollBy(f, kScrollLeft, 2));
  EXPECT_EQ(f.XL, xl);
  EXPECT_EQ(g_stripPixels, 0);
  EXPECT_EQ(Pixels(), before);
  // Panning right from there still works.
  left = mpz_class(-2) << 112;
  PanAndCompare(kScrollRight, 2, "right from the edge");
}

TEST_F(PanTest, CountsOutsideTheImageOrOppositeDirectionsAreIgnored) {
  const std::vector<std::uint8_t> before = Pixels();
  struct Case {
    const char* what;
    std::uint32_t directions;
    std::int32_t n;
  };
  const Case cases[] = {
      {"zero pixels", kScrollLeft, 0},
      {"as wide as the image", kScrollRight, kWidth},
      {"as high as the image", kScrollDown, kHeight},
      {"left and right together", kScrollLeft | kScrollRight, 2},
      {"up and down together", kScrollUp | kScrollDown, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TFracNumber xl = f.XL, yt = f.YT;
    g_stripPixels = 0;
    EXPECT_TRUE(ScrollBy(f, c.directions, static_cast<std::uint16_t>(c.n)));
    EXPECT_EQ(f.XL, xl);
    EXPECT_EQ(f.YT, yt);
    EXPECT_EQ(g_stripPixels, 0);
    EXPECT_EQ(Pixels(), before);
  }
}

TEST_F(PanTest, ZoomBitsDoNothingInFixedPointTypes) {
  for (const std::uint32_t bit : {kScrollZoomIn, kScrollZoomOut}) {
    f.SetState(fsDisplayed);
    const TFracNumber xl = f.XL, xr = f.XR, stepX = f.StepX;
    EXPECT_TRUE(ScrollBy(f, bit, 3));
    EXPECT_EQ(f.XL, xl);
    EXPECT_EQ(f.XR, xr);
    EXPECT_EQ(f.StepX, stepX);
    EXPECT_EQ(f.NumericType, ntInt128);
    EXPECT_EQ(f.GetState(), fsDisplayed);
  }
}

TEST_F(PanTest, NoDirectionRecalculatesTheWholeImage) {
  const std::vector<std::uint8_t> image = Pixels();
  std::fill(f.Buffer, f.Buffer + f.BufferSize, std::uint8_t{0x5A});
  f.SetState(fsChanged);
  EXPECT_TRUE(ScrollBy(f, 0, 1));
  EXPECT_EQ(f.GetState(), fsCalculated);
  EXPECT_EQ(Pixels(), image);
}

// ---- Zoom bits in the floating types -----------------------------------------------------------
class ScrollZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.SetPrecisionMode(1);
    ASSERT_TRUE(f.SetSize(40, 40));
  }
  platform::ScopedMessageRecorder messages;
  TFractal f{TFractalKind::OffScreen};
};

TEST_F(ScrollZoomTest, ZoomOutInDoubleStepsDownToSingleFirst) {
  // A step of 1e-4 in Double: the zoom-in factor gives 0.95e-4, above 1e-5.
  ASSERT_TRUE(f.SetAreaStr("-0.75", "-0.746", "0.1", ""));
  f.SetNumericType(ntDouble);
  const long double xl = f.NumberToFloat(f.XL), step = f.NumberToFloat(f.StepX);
  EXPECT_TRUE(ScrollBy(f, kScrollZoomOut, 1));
  EXPECT_EQ(f.NumericType, ntSingle);
  EXPECT_NEAR(static_cast<double>(f.NumberToFloat(f.XL)), static_cast<double>(xl - step), 1e-6);
  EXPECT_EQ(f.GetState(), fsCalculated);
}

TEST_F(ScrollZoomTest, ZoomInExtendedAtTheFloorIsIgnored) {
  // Step 1e-17 in Extended: shrinking by one pixel a side gives 0.95e-17, which Extended may
  // not reach and ScrollBy never leaves the floating types for.
  TFracArea area;
  f.SetNumericType(ntExtended);
  area.XL.set(0.25L);
  area.XR.set(0.25L + 40 * 1e-17L);
  area.YT.set(0.5L);
  area.YB.set(0.5L - 40 * 1e-17L);
  f.SetArea(area);
  f.SetState(fsDisplayed);
  EXPECT_TRUE(ScrollBy(f, kScrollZoomIn, 1));
  EXPECT_EQ(f.NumericType, ntExtended);
  EXPECT_EQ(f.XL, area.XL);
  EXPECT_EQ(f.GetState(), fsDisplayed);
}

TEST_F(ScrollZoomTest, ZoomInExtendedNeedsAStepStrictlyAbove1em17) {
  // Shrinking a 40-pixel image by 10 pixels a side halves the step: from twice 1e-17 the
  // candidate lands exactly on 1e-17, which is refused; from one unit more it is allowed.
  struct Case {
    const char* what;
    long double step;
    bool zooms;
  };
  const Case cases[] = {
      {"onto 1e-17", 2 * 1e-17L, false},
      {"just above 1e-17", std::nextafter(2 * 1e-17L, 1.0L), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.SetNumericType(ntExtended);
    TFracArea area;
    area.XL.set(0.25L);
    area.XR.set(0.25L + 40 * c.step);
    area.YT.set(0.5L);
    area.YB.set(0.5L - 40 * c.step);
    f.SetArea(area);
    f.StepX.set(c.step);
    f.StepY.set(c.step);
    f.SetState(fsDisplayed);
    EXPECT_TRUE(ScrollBy(f, kScrollZoomIn, 10));
    EXPECT_EQ(f.NumericType, ntExtended);
    if (c.zooms) {
      EXPECT_EQ(f.NumberToFloat(f.XL), 0.25L + 10 * c.step);
      EXPECT_EQ(f.GetState(), fsCalculated);
    } else {
      EXPECT_EQ(f.XL, area.XL);
      EXPECT_EQ(f.GetState(), fsDisplayed);
    }
  }
}

TEST_F(ScrollZoomTest, ShrinkingByHalfTheImageIsIgnored) {
  ASSERT_TRUE(f.SetAreaStr("-2", "2", "2", "-2"));
  f.SetState(fsDisplayed);
  const TFracNumber xl = f.XL, xr = f.XR;
  EXPECT_TRUE(ScrollBy(f, kScrollZoomIn, 20));
  EXPECT_EQ(f.XL, xl);
  EXPECT_EQ(f.XR, xr);
  EXPECT_TRUE(ScrollBy(f, kScrollZoomIn, 2));
  EXPECT_LT(f.NumCompare(xl, f.XL), 0);
  EXPECT_EQ(f.GetState(), fsCalculated);
}


// ---- What the strips are calculated with -------------------------------------------------------
// ScrollBy hands its calculation settings to Aux3 on every call, whatever it then does: the
// auxiliary's strips must never be calculated with settings of an earlier fractal state.
class ScrollSettingsTest : public testing_support::EngineTest {};

TEST_F(ScrollSettingsTest, EveryCallGivesAux3TheFractalsSettings) {
  struct Case {
    const char* what;
    std::uint32_t directions;
  };
  const Case cases[] = {{"recalculation", 0}, {"zoom in", kScrollZoomIn}, {"zoom out", kScrollZoomOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFractal f(TFractalKind::OffScreen);
    f.SetPrecisionMode(2);
    f.SetColorMode(1);
    ASSERT_TRUE(f.SetSize(40, 32));
    f.SetFractalType(3);
    f.SetIterations(321);
    f.SetJuliaStr("0.25", "-0.5");
    f.SetColorSetMode(7);
    f.SetColorCount(99);
    f.SetOptimPercentage(45);
    ASSERT_NE(f.Aux3, nullptr);
    const TFractal& aux = *f.Aux3;
    ASSERT_NE(aux.FractalType, 3);

    ASSERT_TRUE(ScrollBy(f, c.directions, 2));
    EXPECT_EQ(aux.FractalType, 3);
    EXPECT_EQ(aux.MaxIter, 321);
    EXPECT_EQ(aux.IterMode, 1);
    EXPECT_EQ(aux.Julia, 1);
    EXPECT_EQ(aux.JuliaRe, f.JuliaRe);
    EXPECT_EQ(aux.JuliaIm, f.JuliaIm);
    EXPECT_EQ(aux.ColorSetMode, 7);
    EXPECT_EQ(aux.ColorCount, 99);
    EXPECT_EQ(aux.OptimPercentage, 45);
    EXPECT_EQ(aux.PrecisionMode, 1);  // strips are always calculated pixel by pixel
  }
}

}  // namespace
}  // namespace qv32
