// Shadows on a step: a floor (solid from z = 8) with a block (x <= 3, solid from z = 4) in a
// 12-cube, lit from far up on the block's side along (-1, 0, -1). Walking the diagonal from the
// floor's top voxels by hand, the block is met from x = 4 to x = 7; from x = 8 on the ray
// passes above the block's corner and leaves the box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

using testing::PictureOf;
using Rows = std::vector<std::string>;

// Which voxels of a column (x, depth) are solid; every row is alike.
using Shape = bool (*)(int x, int z);

bool StepShape(int x, int z) { return z >= 8 || (x <= 3 && z >= 4); }

struct Step {
  T3DMem volume;
  TTransform t;
  Step(TReliefDisplayMode display, bool lists, std::int32_t shadow, Shape solid = StepShape) {
    volume.Setup({}, kMemCoded, 1, 6, Dim3(12, 12, 12));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z)
          if (solid(x, z)) volume.SetValue3D(y, x, z, 0x40);
    testing::SetUpLitVolume(t, volume, 12, kMemCoded, 6);
    t.DisplayMode = display;
    t.ListMode = lists;
    t.ShadowDisplacement = 1;
    t.SetShadowing(shadow);
    t.SetLightPos(Vector4W(-1e6f, 0, 1e6f, 0));  // the volume's (-1e6, 0, -1e6)
  }
  Rows Render() {
    EXPECT_TRUE(t.Calculate());
    if (t.DisplayMode != kDisplayDirect) t.RedisplayBuffer(true);
    return PictureOf(t);
  }
};

// One picture row (all rows 1..10 are alike): levels in hex, '.' outside the shaded range.
std::string Row(const Rows& picture) { return picture[5]; }

// The unshadowed row with the levels of columns first..last scaled by the kept percentage.
std::string Shadowed(const std::string& lit, int first, int last, double kept) {
  std::string row = lit;
  for (int x = first; x <= last; ++x) {
    const int level = std::stoi(std::string(1, lit[static_cast<std::size_t>(x)]), nullptr, 16);
    row[static_cast<std::size_t>(x)] = "0123456789ABCDEF"[static_cast<int>(std::nearbyint(level * kept))];
  }
  return row;
}

// A display to shade a scene in, and the share of the light its shadow keeps.
struct ShadowCase {
  const char* name;
  TReliefDisplayMode display;
  bool lists;
  std::int32_t shadow;
  double kept;
};

// The step's shadow: the floor from x = 4 to 7.
std::string Shadowed(const std::string& lit, double kept) { return Shadowed(lit, 4, 7, kept); }

TEST(TransformShadows, TheBlockShadowsTheFloorBesideIt) {
  Step plain(kDisplayPlain, false, -1);
  const std::string lit = Row(plain.Render());
  // Block top lit at 45 degrees (11), its edge at x = 3 side-on (0), the floor at its foot
  // half-hidden (5), then the open floor (11); the border voxels are outside the smoothing margin.
  ASSERT_EQ(lit, ".BB05BBBBBB.");
  const ShadowCase cases[] = {
      {"plain 50", kDisplayPlain, false, 50, 0.5},
      {"coded 50", kDisplayCoded, false, 50, 0.5},
      {"sparse 0", kDisplayLists, false, 0, 0.0},
      {"lists 50", kDisplayLists, true, 50, 0.5},
      {"lists 0", kDisplayLists, true, 0, 0.0},
      {"direct 50", kDisplayDirect, false, 50, 0.5},
      {"plain 100", kDisplayPlain, false, 100, 1.0},
      {"plain 250 keeps at most all", kDisplayPlain, false, 250, 1.0},
  };
  for (const ShadowCase& c : cases) {
    Step s(c.display, c.lists, c.shadow);
    EXPECT_EQ(Row(s.Render()), Shadowed(lit, c.kept)) << c.name;
  }
}

// A tower (x <= 3, solid from z = 1) beside a floor that lies as deep as the shaded range goes
// (solid from z = 10; depth 11 is the border layer). Under the same light the ray from the floor
// top at column x, after its unit displacement, reaches column 3 after about (x - 3) * sqrt(2)
// steps, still below the tower's top at depth 1: every floor column up to the last inner one,
// 10, is in shadow, in every inner row from 1 to 10.
bool TowerShape(int x, int z) { return z >= 10 || (x <= 3 && z >= 1); }

TEST(TransformShadows, TheShadowReachesTheLastInnerColumnRowAndDepth) {
  Step plain(kDisplayPlain, false, -1, TowerShape);
  const Rows lit = plain.Render();
  // The tower's top lit at 45 degrees (11), its edge at x = 3 side-on (0), the floor at its foot
  // half-hidden (5), then the open floor (11).
  ASSERT_EQ(lit.size(), 12u);
  for (int y = 1; y <= 10; ++y) ASSERT_EQ(lit[static_cast<std::size_t>(y)], ".BB05BBBBBB.") << "row " << y;
  const auto shadowed = [&lit](double kept) {
    Rows picture = lit;
    for (std::size_t y = 1; y <= 10; ++y) picture[y] = Shadowed(lit[y], 4, 10, kept);
    return picture;
  };
  const ShadowCase cases[] = {
      {"plain 50", kDisplayPlain, false, 50, 0.5},
      {"coded 50", kDisplayCoded, false, 50, 0.5},
      {"direct 50", kDisplayDirect, false, 50, 0.5},
      {"lists 50", kDisplayLists, true, 50, 0.5},
  };
  for (const ShadowCase& c : cases) {
    Step s(c.display, c.lists, c.shadow, TowerShape);
    EXPECT_EQ(s.Render(), shadowed(c.kept)) << c.name;
  }
}

TEST(TransformShadows, ADisplacementBeyondTheBoxCastsNoShadow) {
  Step s(kDisplayPlain, false, 0);
  s.t.ShadowDisplacement = 1000000000;  // leaves the box long before: ends at once
  EXPECT_EQ(Row(s.Render()), ".BB05BBBBBB.");
}

TEST(TransformShadows, ListsAreRelitButKeepTheirShadows) {
  Step s(kDisplayLists, true, 50);
  EXPECT_EQ(Row(s.Render()), Shadowed(".BB05BBBBBB.", 0.5));
  // Straight down: the tops at full light (15), the block's edge at 45 degrees (11), the foot of
  // the block 14 and the shadowed floor 7.5 -> 8 (ties to even), halved as before.
  s.t.SetLightPos(Vector4W(0, 0, 1, 0));
  s.t.RedisplayBuffer(true);
  EXPECT_EQ(Row(PictureOf(s.t)), ".FFB7888FFF.");
  // Shadows switched off since: flagged entries are drawn as lit.
  s.t.SetShadowing(-1);
  s.t.RedisplayBuffer(true);
  EXPECT_EQ(Row(PictureOf(s.t)).substr(6, 5), "FFFFF");
}

TEST(TransformShadows, ALightAtThePointItselfCastsNoShadow) {
  Step s(kDisplayLists, true, 50);
  s.Render();
  // (x, y, depth) = (5, 5, 8) holds an entry: a ray of no direction is not in shadow; one from
  // the floor towards the block is.
  const TVector4 p = Vector4(-1, -1, 2);
  s.t.ShadowDisplacement = 0;
  EXPECT_FALSE(s.t.InShadowList(p, p));
  EXPECT_TRUE(s.t.InShadowList(p, Vector4(100, -1, -100)));  // undisplaced, it meets itself
  s.t.ShadowDisplacement = 1;
  EXPECT_FALSE(s.t.InShadowList(p, Vector4(100, -1, -100)));
  EXPECT_TRUE(s.t.InShadowList(p, Vector4(-100, -1, -100)));
}

TEST(TransformShadows, RaysFromTheBorderLayerWalkIntoTheBox) {
  // Light along +Y: each ray runs along its own column into the next row of the block, whose
  // voxels all lie at the same depths. Row 1 lies on the border layer (|y| = HalfY - 1), outside
  // the box the ray is tested in, but the displacement carries it to row 2 inside: rows 1 to 9
  // are in shadow; from row 10 the ray leaves the box. (Column 1 is on the border layer too; the
  // light above x = 0 draws its rays a little inwards, so they enter as well.)
  Step s(kDisplayLists, true, 0);
  s.t.SetLightPos(Vector4W(0, 1e6f, 0, 0));
  ASSERT_TRUE(s.t.Calculate());
  s.t.SetLightPos(Vector4W(0, 0, 1, 0));  // relit from straight above, as in the test above
  s.t.RedisplayBuffer(true);
  const Rows picture = PictureOf(s.t);
  EXPECT_EQ(picture[1], ".0000000000.");
  EXPECT_EQ(picture[9], ".0000000000.");
  EXPECT_EQ(picture[10], ".FFBEFFFFFF.");

  // Column 1 likewise: from the block's top at (1, 5, 4) towards +X the displaced ray meets the
  // block's top at column 2; without the displacement it never enters the box.
  const TVector4 p = Vector4(-5, -1, -2);
  const TVector4 east = Vector4(100, -1, -2);
  s.t.ShadowDisplacement = 1;
  EXPECT_TRUE(s.t.InShadowList(p, east));
  s.t.ShadowDisplacement = 0;
  EXPECT_FALSE(s.t.InShadowList(p, east));
  // Outside and moving away: never inside, however long the displacement.
  s.t.ShadowDisplacement = 1000000000;
  EXPECT_FALSE(s.t.InShadowList(p, Vector4(-100, -1, -2)));
}

}  // namespace
}  // namespace qv32
