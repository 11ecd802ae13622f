// Geometry of the renderer: the rotation matrix against rotations composed in the test, the
// parallel and central projections, the depth buffer, the light direction and colour mapping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

using testing::Pix;
using testing::Scene;
using M3 = std::array<std::array<double, 3>, 3>;

M3 Mul(const M3& a, const M3& b) {
  M3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// The three elementary turns of the object about X, Y and Z, applied Z first.
M3 Composed(double ax, double ay, double az) {
  const M3 rx{{{1, 0, 0}, {0, std::cos(ax), std::sin(ax)}, {0, -std::sin(ax), std::cos(ax)}}};
  const M3 ry{{{std::cos(ay), 0, -std::sin(ay)}, {0, 1, 0}, {std::sin(ay), 0, std::cos(ay)}}};
  const M3 rz{{{std::cos(az), std::sin(az), 0}, {-std::sin(az), std::cos(az), 0}, {0, 0, 1}}};
  return Mul(rx, Mul(ry, rz));
}

TEST(TransformGeometry, RotationMatrixIsTheComposedTurn) {
  const double pi = std::numbers::pi;
  for (const auto& a : std::vector<std::array<float, 3>>{
           {0, 0, 0}, {0.3f, 0, 0}, {0, 1.1f, 0}, {0, 0, -0.7f}, {0.4f, -1.3f, 2.2f}, {float(pi), 1.5f, -3.0f}}) {
    TTransform t;
    t.SetRotation(Vector4(a[0], a[1], a[2]));
    const M3 m = Composed(a[0], a[1], a[2]);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(t.GetMatrix()[i][j], m[i][j], 1e-6) << i << j;
      EXPECT_EQ(t.GetMatrix()[i][3], 0.0f);
    }
  }
  TTransform t;
  t.SetRotation(Vector4(0, 0, 0));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t.GetMatrix()[i][j], i == j ? 1.0f : 0.0f);
}

TEST(TransformGeometry, RotatingKnownPoints) {
  const float h = static_cast<float>(std::numbers::pi / 2);
  struct Case {
    TVector4 angles, in, out;
  };
  // A quarter turn about Z takes X to -Y, about X takes Y to -Z, about Y takes Z to -X.
  for (const Case& c : {Case{Vector4(0, 0, h), Vector4(1, 0, 0), Vector4(0, -1, 0)},
                        Case{Vector4(0, 0, h), Vector4(0, 2, 0), Vector4(2, 0, 0)},
                        Case{Vector4(h, 0, 0), Vector4(0, 1, 0), Vector4(0, 0, -1)},
                        Case{Vector4(0, h, 0), Vector4(0, 0, 3), Vector4(-3, 0, 0)},
                        Case{Vector4(0, 0, 0), Vector4(5, -6, 7), Vector4(5, -6, 7)}}) {
    TTransform t;
    t.SetRotation(c.angles);
    const TVector4 r = t.Rotate(c.in);
    EXPECT_NEAR(r.X, c.out.X, 1e-6);
    EXPECT_NEAR(r.Y, c.out.Y, 1e-6);
    EXPECT_NEAR(r.Z, c.out.Z, 1e-6);
  }
}

TEST(TransformGeometry, ParallelProjectionAddsOffsetAndCentre) {
  Scene s(kKindPlane, 2, 2, {0, 0, 0, 0}, 10, 10, 10);
  s.t.SetRotation(Vector4(0, 0, 0));
  s.t.Offset = Vector4(1, 0, 0);
  s.t.PlotDisplayPoint(Vector4(1.2f, -2.3f, 0.4f), 5);  // (1.2 + 1 + 5, -2.3 + 5) -> (7, 3)
  EXPECT_EQ(s.Pixel(7, 3), Pix(5));
  EXPECT_EQ(s.t.ZBufferCell(7, 3), 5);  // Round(0.4 + 5)
  // Outside the picture: dropped, nothing else touched.
  s.t.PlotDisplayPoint(Vector4(4.6f, 0, 0), 6);
  s.t.PlotDisplayPoint(Vector4(0, -5.6f, 0), 6);
  for (std::int32_t y = 0; y < 10; ++y)
    for (std::int32_t x = 0; x < 10; ++x)
      if (x != 7 || y != 3) {
        EXPECT_EQ(s.Pixel(x, y), 0u);
      }
}

TEST(TransformGeometry, PerspectiveIsTheCentralProjectionFromTheEye) {
  Scene s(kKindPlane, 2, 2, {0, 0, 0, 0}, 20, 20, 20);
  s.t.SetRotation(Vector4(0, 0, 0));
  s.t.Perspective = true;
  for (const TVector4 p : {Vector4(3.3f, -2.2f, 5.0f), Vector4(-6.1f, 4.2f, 9.0f), Vector4(0.2f, 0.3f, -3.0f)}) {
    Scene c(kKindPlane, 2, 2, {0, 0, 0, 0}, 20, 20, 20);
    c.t.SetRotation(Vector4(0, 0, 0));
    c.t.Perspective = true;
    // The eye stands at (10, 10, -2 x 20); where the line from it to the point meets the front
    // plane z = 0 of the box is the pixel.
    const double ex = 10, ey = 10, ez = -40;
    const double px = p.X + 10.0, py = p.Y + 10.0, pz = p.Z + 10.0;
    const double t = -ez / (pz - ez);
    const auto sx = static_cast<std::int32_t>(std::lround(ex + t * (px - ex)));
    const auto sy = static_cast<std::int32_t>(std::lround(ey + t * (py - ey)));
    c.t.PlotDisplayPoint(p, 9);
    EXPECT_EQ(c.Pixel(sx, sy), Pix(9)) << p.X;
    EXPECT_EQ(c.t.ZBufferCell(sx, sy), static_cast<std::int32_t>(std::lround(pz)));
  }
  // A point on the eye's own plane: the factor 1e6 throws it far outside the picture.
  s.t.PlotDisplayPoint(Vector4(0.5f, 0.5f, -50.0f), 9);
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 20; ++x) EXPECT_EQ(s.Pixel(x, y), 0u);
}

TEST(TransformGeometry, DepthBufferKeepsTheNearestAndTheFirstOfEqualDepths) {
  struct Case {
    float z1, z2;
    std::int32_t wins;
  };
  for (const Case c : {Case{3, 5, 1}, Case{5, 3, 2}, Case{4, 4, 1}, Case{-2, -2.4f, 1}, Case{-2, -2.6f, 2}}) {
    Scene s(kKindPlane, 2, 2, {0, 0, 0, 0}, 6, 6, 6);
    s.t.SetRotation(Vector4(0, 0, 0));
    s.t.PlotDisplayPoint(Vector4(0, 0, c.z1), 1);
    s.t.PlotDisplayPoint(Vector4(0, 0, c.z2), 2);
    EXPECT_EQ(s.Pixel(3, 3), Pix(c.wins)) << c.z1 << " " << c.z2;
  }
}

TEST(TransformGeometry, LightDirectionByKindAndPosition) {
  struct Case {
    const char* name;
    TSourceKind kind;
    TSphereMode sphere;
    TVector4 light, dir;
  };
  const std::vector<Case> cases = {
      {"plane direction", kKindPlane, 0, Vector4W(0, 0, 1, 0), Vector4W(0, -1, -0.0f, 0)},
      {"plane mapping", kKindPlane, 0, Vector4W(1, 2, 3, 0), Vector4W(1, -3, -2, 0)},
      {"volume mapping", kKindVolume, 0, Vector4W(1, 2, 3, 0), Vector4W(1, 2, -3, 0)},
      {"wrap mapping", kKindSphere, kSphereWrap, Vector4W(1, 2, 3, 0), Vector4W(3, -1, 2, 0)},
      {"hole mapping", kKindSphere, kSphereHole, Vector4W(1, 2, 3, 0), Vector4W(2, 1, 3, 0)},
      // (0, -1, 0) scaled by the halves (100, 50, 25) is already outside: clamped to 49.
      {"plane position", kKindPlane, 0, Vector4W(0, 0, 1, 1), Vector4W(0, -49, 0, 1)},
      // The main window's far light: the border position times W.
      {"far position", kKindPlane, 0, Vector4W(0, 0, 1, 1000), Vector4W(0, -49000, 0, 1000)},
      // (1, 0, 0) x 100 leaves the box at once; (0, 0, -1) on the depth axis: 25 -> 24.
      {"volume position", kKindVolume, 0, Vector4W(1, 0, 0, 1), Vector4W(99, 0, 0, 1)},
      {"volume depth", kKindVolume, 0, Vector4W(0, 0, -1, 1), Vector4W(0, 0, 24, 1)},
  };
  for (const Case& c : cases) {
    TTransform t;
    T3DMem volume;
    volume.Setup({}, kMemSeparate, 1, 0, Dim3(2, 2, 2));
    std::vector<std::uint8_t> bytes(16);
    if (c.kind == kKindVolume) {
      t.SetSource(c.kind, {{}, &volume}, kMemSeparate, 1, 0, Dim3(2, 2, 2));
    } else {
      t.SetSource(c.kind, {bytes, nullptr}, kMemBlock, 0, 0, Dim3(2, 2, 2));
    }
    t.SphereMode = c.sphere;
    ASSERT_TRUE(t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(200, 100, 50)));
    t.SetLightPos(c.light);
    EXPECT_EQ(t.GetLightDir(), c.dir) << c.name;
    EXPECT_EQ(t.GetLight(), c.light) << c.name;
  }
  // A position of no direction keeps the light where it was.
  TTransform t;
  t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(200, 100, 50));
  t.SetLightPos(Vector4W(0, 0, 3, 0));
  t.SetLightPos(Vector4W(0, 0, 0, 1));
  EXPECT_EQ(t.GetLightDir(), Vector4W(0, 0, 3, 0));
}

TEST(TransformGeometry, ColourIndexesBecomePixelValuesByDestinationSize) {
  struct Case {
    std::int32_t elemSize, colour, inside, height;
    std::uint32_t pixel;
  };
  const std::vector<Case> cases = {
      {4, 7, 255, 7, 0x00100007u},
      {4, 0xFFFF, 255, 100, 0x001000FFu},   // a set point is the inside colour at full height
      {4, 0xFFFF, -1, -1, 0},                // ... or nothing
      {2, 7, 255, 7, 0x0007u},               // high colour: the low word of the table
      {1, 7, 255, 7, 7u},                    // palette mode: the index itself
      {1, 0xFFFF, 12, 100, 12u},
      {4, 300, 255, 300, 0x001000FFu},       // beyond the table: its last entry, not past it
      {4, -4, 255, -4, 0x00100000u},
  };
  for (const Case& c : cases) {
    TTransform t;
    t.SetDest(kKindPlane, {}, kMemBlock, c.elemSize, 0, Dim3(2, 2, 2));
    t.SetColorTable(testing::MarkedTable());
    t.SetColorCount(100);
    t.SetInsideColor(c.inside);
    std::int32_t colour = c.colour;
    EXPECT_EQ(t.ColourToPixel(colour), c.height) << c.colour;
    if (c.height != -1) {
      EXPECT_EQ(static_cast<std::uint32_t>(colour), c.pixel) << c.colour;
    }
    std::int32_t h = c.colour;
    EXPECT_EQ(t.HeightOf(h), c.height);
  }
}

TEST(TransformGeometry, SetPointsWithoutInsideColourAreNotDrawnAndHideNothing) {
  Scene s(kKindPlane, 2, 2, {0, 0, 0, 0}, 6, 6, 6);
  s.t.SetRotation(Vector4(0, 0, 0));
  s.t.SetInsideColor(-1);
  s.t.PlotDisplayPoint(Vector4(0, 0, -2), 0xFFFF);
  s.t.PlotDisplayPoint(Vector4(0, 0, 1), 4);
  EXPECT_EQ(s.Pixel(3, 3), Pix(4));
}

TEST(TransformGeometry, BoxTestsRoundIntoTheBox) {
  TTransform t;
  t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(4, 4, 4));
  struct Case {
    TVector4 p;
    bool inside;
    TVector4 box;
  };
  // Halves 2: a coordinate c lands on Round(2 + c), ties to even.
  for (const Case& c : {Case{Vector4(-2, -2, -2), true, Vector4(0, 0, 0)},
                        Case{Vector4(1.4f, 1.49f, 0.5f), true, Vector4(3, 3, 2)},
                        Case{Vector4(-1.5f, 0.5f, -0.5f), true, Vector4(0, 2, 2)},
                        Case{Vector4(1.5f, 0, 0), false, Vector4(1.5f, 0, 0)},
                        Case{Vector4(0, -2.6f, 0), false, Vector4(0, -2.6f, 0)}}) {
    TVector4 p = c.p;
    EXPECT_EQ(t.InDestBox(p), c.inside) << c.p.X << " " << c.p.Y;
    EXPECT_EQ(p, c.box);
  }
}

}  // namespace
}  // namespace qv32
