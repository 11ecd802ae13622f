// Plateau and sphere passes on tiny sources, drawn directly into a small picture: the expected
// pictures are worked out by hand (plateaus) or by a plain loop over the sphere formulas with a
// depth buffer of the test's own (spheres).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/MemoryPaintBox.h"
#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

using testing::Pix;
using testing::RecordingLabel;
using testing::Scene;
using Rows = std::vector<std::string>;

const float kQuarter = static_cast<float>(std::numbers::pi / 2);

// 4 x 4 source, colour index = 4 x row + column, into 8 x 8 x 8: two destination pixels per
// source pixel, so the source pixel (c, r) lands on (2c, 2r).
std::vector<std::uint16_t> Counting() {
  std::vector<std::uint16_t> v(16);
  for (std::uint16_t i = 0; i < 16; ++i) v[i] = i;
  return v;
}

TEST(TransformPlateau, FlatPlateauSeenFromAbove) {
  Scene s(kKindPlane, 4, 4, Counting(), 8, 8, 8);
  s.t.SetColorCount(16);
  s.t.SetRotation(Vector4(0, 0, 0));
  ASSERT_TRUE(s.t.Calculate());
  EXPECT_EQ(s.Picture(), (Rows{"0.1.2.3.", "........", "4.5.6.7.", "........", "8.9.A.B.", "........", "C.D.E.F.",
                               "........"}));
}

TEST(TransformPlateau, TiltedOnItsEdgeTheNearestRowShows) {
  // Turned a quarter about X the rows stand one behind the other; flat, they all fall on the
  // middle row of the picture. Turned forward row 3 is nearest, turned back row 0 is, whatever
  // order the rows are drawn in.
  struct Case {
    float angle;
    std::string middle;
  };
  for (const Case& c : {Case{kQuarter, "C.D.E.F."}, Case{-kQuarter, "0.1.2.3."}}) {
    Scene s(kKindPlane, 4, 4, Counting(), 8, 8, 8);
    s.t.SetColorCount(16);
    s.t.SetRotation(Vector4(c.angle, 0, 0));
    ASSERT_TRUE(s.t.Calculate());
    const Rows picture = s.Picture();
    EXPECT_EQ(picture[4], c.middle) << c.angle;
    for (std::size_t y = 0; y < 8; ++y) {
      if (y != 4) {
        EXPECT_EQ(picture[y], "........") << y;
      }
    }
    // The angles are the caller's again afterwards.
    EXPECT_EQ(s.t.GetAngles(), Vector4(c.angle, 0, 0));
  }
}

// Heights seen from the side: 16 colours into a depth of 16, relief 1/4 of a source depth of 4
// times the ratio 4: a pixel of index v stands v above the base, at picture row 4 - v.
void SideView(Scene& s) {
  s.t.SetColorCount(16);
  s.t.Relief = 0.25f;
  s.t.SetRotation(Vector4(kQuarter, 0, 0));
}

TEST(TransformPlateau, HeightsFollowTheColourIndex) {
  // Column c holds heights; the nearest row (3) hides equal heights behind it.
  Scene s(kKindPlane, 4, 4,
          {0, 1, 2, 3,  //
           4, 1, 2, 0,  //
           0, 1, 0, 0,  //
           0, 3, 2, 1},
          8, 8, 16);
  SideView(s);
  ASSERT_TRUE(s.t.Calculate());
  EXPECT_EQ(s.Picture(), (Rows{"4.......", "..3...3.", "....2...", "..1...1.", "0...0.0.", "........", "........",
                               "........"}));
}

TEST(TransformPlateau, SetPointsRiseToFullHeightOrLeaveHoles) {
  struct Case {
    std::int32_t inside;
    Rows picture;
  };
  // A set point has the height of the colour count: at relief 1/16 it stands 4 above the base,
  // on row 0, in the inside colour; index 1 stands a quarter above the base, on its row.
  for (const Case& c : {Case{5, {"5.......", "........", "........", "........", "0.1.1.1.", "........", "........", "........"}},
                        Case{-1, {"........", "........", "........", "........", "0.1.1.1.", "........", "........", "........"}}}) {
    Scene s(kKindPlane, 4, 4,
            {0xFFFF, 1, 1, 1,  //
             0, 1, 1, 1,       //
             0, 1, 1, 1,       //
             0xFFFF, 1, 1, 1},
            8, 8, 16);
    s.t.SetColorCount(16);
    s.t.Relief = 0.0625f;
    s.t.SetInsideColor(c.inside);
    s.t.SetRotation(Vector4(kQuarter, 0, 0));
    ASSERT_TRUE(s.t.Calculate());
    EXPECT_EQ(s.Picture(), c.picture) << c.inside;
  }
}

TEST(TransformPlateau, SolidColumnsInOneColourOrInTheColoursTheyPass) {
  const std::vector<std::uint16_t> values{0, 0, 0, 0,  //
                                          0, 0, 0, 0,  //
                                          0, 0, 0, 0,  //
                                          3, 0, 2, 0};
  struct Case {
    std::uint8_t style;
    Rows picture;
  };
  // One colour: column from the top (row 4 - v) down to the base (row 4). Coloured: the column
  // starts one below the top and counts down from v to 0 one row below the base, so a flat
  // pixel of index 0 lies one below the base.
  for (const Case& c : {Case{0, {"........", "3.......", "3...2...", "3...2...", "3.0.2.0.", "........", "........", "........"}},
                        Case{1, {"........", "........", "3.......", "2...2...", "1...1...", "0.0.0.0.", "........", "........"}}}) {
    Scene s(kKindPlane, 4, 4, values, 8, 8, 16);
    SideView(s);
    s.t.Solid = true;
    s.t.SolidStyle = c.style;
    ASSERT_TRUE(s.t.Calculate());
    EXPECT_EQ(s.Picture(), c.picture) << int{c.style};
  }
}

TEST(TransformPlateau, WithoutColoursThePlateauStaysFlat) {
  // No colour count: no height scale (not a division by zero).
  Scene s(kKindPlane, 4, 4, std::vector<std::uint16_t>(16, 9), 8, 8, 16);
  SideView(s);
  s.t.SetColorCount(0);
  ASSERT_TRUE(s.t.Calculate());
  EXPECT_EQ(s.Picture()[4], "9.9.9.9.");
}

TEST(TransformCalculate, PicturesNotOfColourIndexesAreRefused) {
  Scene s(kKindPlane, 4, 4, Counting(), 8, 8, 8);
  s.t.SetColorCount(16);
  s.t.SetRotation(Vector4(0, 0, 0));
  s.t.SetSourceElemSize(2);  // a high-colour picture, not colour indexes
  EXPECT_FALSE(s.t.Calculate());
  EXPECT_EQ(s.t.GetError(), kTransformErrNotIndexes);
  EXPECT_EQ(s.Picture(), Rows(8, "........"));  // cleared, nothing drawn
  s.t.SetError(0);
  s.t.SetSourceElemSize(0);
  EXPECT_TRUE(s.t.Calculate());
  EXPECT_EQ(s.Picture()[0], "0.1.2.3.");
}

TEST(TransformCalculate, DisplayModeNeverSetDrawsNothing) {
  Scene s(kKindPlane, 4, 4, Counting(), 8, 8, 8);
  s.t.SetColorCount(16);
  s.t.SetRotation(Vector4(0, 0, 0));
  s.t.DisplayMode = 0;
  EXPECT_TRUE(s.t.Calculate());
  EXPECT_EQ(s.Picture(), Rows(8, "........"));
}

TEST(TransformCalculate, ProgressPerSourceRow) {
  struct Case {
    std::int32_t rows;
    std::vector<std::string> texts;
  };
  // One row: done at once (not a division by zero).
  for (const Case& c : {Case{3, {"Calculating (0%)", "Calculating (50%)", "Calculating (100%)"}},
                        Case{1, {"Calculating (100%)"}}}) {
    Scene s(kKindPlane, 2, c.rows, std::vector<std::uint16_t>(static_cast<std::size_t>(2 * c.rows), 1), 4, 4, 4);
    RecordingLabel label;
    s.t.SetProgressLabel(&label);
    s.t.SetRotation(Vector4(0, 0, 0));
    ASSERT_TRUE(s.t.Calculate());
    EXPECT_EQ(label.texts, c.texts);
    EXPECT_EQ(label.color, 0x00FF0000u);
  }
}

TEST(TransformCalculate, ProgressOnAPaintBoxIsRedAtTheTopLeft) {
  platform::MemoryPaintBox box(64, 16);
  TPaintBoxProgress label(box);
  Scene s(kKindPlane, 2, 2, {1, 1, 1, 1}, 4, 4, 4);
  s.t.SetProgressLabel(&label);
  s.t.SetRotation(Vector4(0, 0, 0));
  ASSERT_TRUE(s.t.Calculate());
  ASSERT_EQ(box.texts().size(), 2u);
  EXPECT_EQ(box.texts()[1].text, "Calculating (100%)");
  EXPECT_EQ(box.texts()[1].x, 0);
  EXPECT_EQ(box.texts()[1].y, 0);
  EXPECT_EQ(box.texts()[1].color, 0x00FF0000u);
  EXPECT_EQ(box.flushes(), 2);
}

// ---- spheres ---------------------------------------------------------------------------------

// Draws points with a plain depth buffer: the nearest (then the first) wins.
struct Reference {
  std::int32_t w, h, hz;
  std::map<std::pair<int, int>, std::pair<long, int>> best;  // (x, y) -> (depth, colour)
  void Plot(double x, double y, double z, int colour) {
    const long sx = std::lrint(x + w / 2), sy = std::lrint(y + h / 2), d = std::lrint(z + hz);
    if (sx < 0 || sx >= w || sy < 0 || sy >= h) return;
    auto it = best.find({int(sx), int(sy)});
    if (it == best.end() || it->second.first > d) best[{int(sx), int(sy)}] = {d, colour};
  }
  [[nodiscard]] Rows Picture() const {
    Rows rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (const auto& [xy, dc] : best) rows[static_cast<std::size_t>(xy.second)][static_cast<std::size_t>(xy.first)] = "0123456789ABCDEF"[dc.second];
    return rows;
  }
};

TEST(TransformSphere, WrapIsALongitudeLatitudeMap) {
  // 8 x 8 source (depth 8, halves 4: radius 4) into 16 x 16 x 16 (ratio 2: radius 8 per axis).
  std::vector<std::uint16_t> values(64);
  for (std::size_t i = 0; i < 64; ++i) values[i] = static_cast<std::uint16_t>(i % 7 + (i / 8) % 3);
  Scene s(kKindSphere, 8, 8, values, 16, 16, 16);
  s.t.SetColorCount(16);
  s.t.SphereMode = kSphereWrap;
  s.t.SetRotation(Vector4(0, 0, 0));
  ASSERT_TRUE(s.t.Calculate());

  Reference ref{16, 16, 8, {}};
  const double pi = std::numbers::pi;
  for (int r = 0; r < 8; ++r) {
    const double lat = pi * (-0.5 + r / 8.0);
    for (int c = 0; c < 8; ++c) {
      const double lon = 2 * pi * (c / 8.0);
      const auto x = static_cast<float>(std::cos(lon) * 8 * std::cos(lat));
      const auto y = static_cast<float>(std::sin(lon) * 8 * std::cos(lat));
      const auto z = static_cast<float>(-8 * std::sin(lat));
      ref.Plot(x, y, z, values[static_cast<std::size_t>(r * 8 + c)]);
    }
  }
  EXPECT_EQ(s.Picture(), ref.Picture());
}

TEST(TransformSphere, NormScrollsWithAnglesOutsideTheTurn) {
  // An angle of -3pi/2 about Z starts the map three columns before the source: it wraps round
  // to the last columns instead of reading outside the picture.
  std::vector<std::uint16_t> values(64, 1);
  for (int r = 0; r < 8; ++r) values[static_cast<std::size_t>(r * 8 + 7)] = 9;
  Scene s(kKindSphere, 8, 8, values, 16, 16, 16);
  s.t.SetColorCount(16);
  s.t.SphereMode = kSphereNorm;
  s.t.SetRotation(Vector4(0, 0, static_cast<float>(-1.5 * std::numbers::pi)));
  ASSERT_TRUE(s.t.Calculate());
  std::string all;
  for (const std::string& row : s.Picture()) all += row;
  EXPECT_NE(all.find('9'), std::string::npos);
  EXPECT_EQ(all.find('0'), std::string::npos);
  // Samples only inside the disc u^2 + v^2 < 5: the corners stay empty.
  EXPECT_EQ(s.Picture()[0][0], '.');
  EXPECT_EQ(s.Picture()[15][15], '.');
}

TEST(TransformSphere, HoleFarSideReadsInsideTheSource) {
  // A 3 x 4 source has two samples in the disc, both on the middle row; the far side of the
  // left one points one column before the source, and is read from column 0.
  Scene s(kKindSphere, 3, 4,
          {1, 1, 1,  //
           1, 1, 1,  //
           7, 0xFFFF, 1,  //
           1, 1, 1},
          16, 16, 16);
  s.t.SetColorCount(16);
  s.t.SetInsideColor(-1);
  s.t.SphereMode = kSphereHole;
  s.t.SetRotation(Vector4(0, 0, 0));
  ASSERT_TRUE(s.t.Calculate());
  std::string all;
  for (const std::string& row : s.Picture()) all += row;
  EXPECT_EQ(std::count(all.begin(), all.end(), '7'), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), '1'), 1);
  EXPECT_EQ(all.find('0'), std::string::npos);
}

TEST(TransformSphere, ShadedSolidNormSphereIsDrawn) {
  // A shaded solid goes through the voxel volume; the Norm sphere must be shaded like the others.
  for (const TSphereMode mode : {kSphereNorm, kSphereWrap, kSphereHole}) {
    Scene s(kKindSphere, 8, 8, std::vector<std::uint16_t>(64, 3), 16, 16, 16);
    s.t.SetColorCount(16);
    s.t.SetIntensity(100);
    s.t.SetShading(1);
    s.t.Solid = true;
    s.t.SetSmoothing(1);
    s.t.VoxelCodec = 2;
    s.t.SetViewStep(Vector4(1, 1, 1));
    s.t.VoxelStep = Vector4(1, 1, 1);
    s.t.SphereMode = mode;
    s.t.SetLightPos(Vector4W(0, 0, -1, 0));
    s.t.SetRotation(Vector4(0, 0, 0));
    ASSERT_TRUE(s.t.Calculate());
    std::string all;
    for (const std::string& row : s.Picture()) all += row;
    EXPECT_LT(std::count(all.begin(), all.end(), '.'), 256) << int{mode};
  }
}

}  // namespace
}  // namespace qv32
