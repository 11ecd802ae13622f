// Light models, generated palettes, voxel marking, normals and their codes, volume resampling and
// the shading pass on a small slab, in every voxel storage and display mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/kernels/JobPool.h"
#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

using testing::Pix;
using testing::PictureOf;
using testing::RecordingLabel;
using testing::ScreenModeScope;
using Rows = std::vector<std::string>;

// 128 colours, ambient 20, lightness 10, intensity 100, light along +Z.
void LevelsOf128(TTransform& t) {
  t.SetColorCount(128);
  t.SetAmbient(16);    // 20.48 -> 20
  t.SetLightness(8);   // 10.24 -> 10
  t.SetIntensity(78);  // 99.84 -> 100
  ASSERT_EQ(t.GetAmbientLevel(), 20);
  ASSERT_EQ(t.GetLightnessLevel(), 10);
  ASSERT_EQ(t.GetIntensityLevel(), 100);
  t.SetLightPos(Vector4W(0, 0, 1, 0));
}

TEST(TransformLight, ModelsGiveTheLevelOfTheAngle) {
  const float r = std::sqrt(0.5f);
  struct Case {
    const char* name;
    TShadingKind kind;
    bool symmetric;
    float focus, material;
    TVector4 normal;
    std::int32_t level;
  };
  const std::vector<Case> cases = {
      {"simple lit", 1, false, 2, 1, Vector4(0, 0, 5), 127},       // 130 clamped to count - 1
      {"simple back", 1, false, 2, 1, Vector4(0, 0, -1), 20},      // -70 raised to the ambient
      {"simple side", 1, false, 2, 1, Vector4(1, 0, 0), 30},
      {"simple no normal", 1, false, 2, 1, Vector4(0, 0, 0), 80},  // half the light
      {"normal lit", 2, false, 2, 1, Vector4(0, 0, 1), 127},
      {"normal back", 2, false, 2, 1, Vector4(0, 0, -1), 30},      // no light from behind
      {"normal 45", 2, false, 2, 1, Vector4(r, 0, r), 80},         // cos^2 = 1/2
      {"normal half", 2, false, 2, 1, Vector4(0, 0, 0), 55},       // 0.5^2
      {"normal material", 2, false, 2, 0.5f, Vector4(0, 0, 1), 80},
      {"normal fractional focus", 2, false, 2.5f, 1, Vector4(0, 0, 0), 48},  // 30 + 100 x 0.5^2.5
      {"normal focus 0", 2, false, 0, 1, Vector4(1, 0, 0), 127},   // cos^0 = 1
      {"symmetric back", 2, true, 2, 1, Vector4(0, 0, -1), 20},
      {"symmetric 135", 2, true, 2, 1, Vector4(-r, 0, -r), 20},    // 30 - 50, raised to 20
      {"symmetric 45", 2, true, 2, 1, Vector4(r, 0, r), 80},
      {"symmetric low focus", 2, true, 1, 0.1f, Vector4(0, 0, -1), 20},
      {"symmetric above ambient", 2, true, 1, 0.05f, Vector4(0, 0, -1), 25},  // 30 - 5
  };
  for (const Case& c : cases) {
    TTransform t;
    LevelsOf128(t);
    t.SetSymmetric(c.symmetric);
    t.SetShading(c.kind);
    t.LightFocus = c.focus;
    t.Material = c.material;
    EXPECT_EQ(t.LightLevel(c.normal), c.level) << c.name;
  }
}

// A buffer file may hold any levels, and the setters saturate huge percentages to the ends of
// the range: every model adds them without overflowing, and the level stays a colour index.
TEST(TransformLight, LevelsAtTheEndsOfTheRangeStayColourIndexes) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::int32_t ambient, lightness, intensity;  // percentages of the 128 colours
    std::int32_t level;
  };
  const std::vector<Case> cases = {
      {"all highest", kMost, kMost, kMost, 255},
      {"all lowest", kLeast, kLeast, kLeast, 0},
      {"lowest ambient and lightness", kLeast, kLeast, 0, 0},
      {"highest ambient and lightness", kMost, kMost, 0, 255},
  };
  for (const Case& c : cases) {
    for (const auto& [kind, symmetric] : {std::pair<TShadingKind, bool>{1, false}, {2, false}, {2, true}}) {
      TTransform t;
      LevelsOf128(t);
      t.SetSymmetric(symmetric);
      t.SetShading(kind);
      t.SetAmbient(c.ambient);
      t.SetLightness(c.lightness);
      t.SetIntensity(c.intensity);
      EXPECT_EQ(t.LightLevel(Vector4(0, 0, 1)), c.level) << c.name << ", model " << int{kind} << symmetric;
    }
  }
}

TEST(TransformLight, NoShadingKeepsTheModelAndZeroToANegativePowerIsTheBrightest) {
  TTransform t;
  LevelsOf128(t);
  t.SetShading(1);
  t.SetShading(0);
  EXPECT_FALSE(t.GetShadingOn());
  EXPECT_EQ(t.LightLevel(Vector4(0, 0, -1)), 20);  // still the simple model (normal would say 30)
  t.SetShading(2);
  t.LightFocus = -2;
  // 0^-2 is infinitely bright: the last colour, not an undefined conversion.
  EXPECT_EQ(t.LightLevel(Vector4(1, 0, 0)), 127);
}

TEST(TransformLight, PowerIsExactForSmallIntegralExponents) {
  const double b = 0.7071067811865476;
  EXPECT_EQ(relief::Power(b, 2), b * b);
  const double s = b * b, q = s * s;
  EXPECT_EQ(relief::Power(b, 8), q * q);
  EXPECT_EQ(relief::Power(b, 9), q * q * b);
  EXPECT_EQ(relief::Power(2.0, -3), 0.125);
  EXPECT_EQ(relief::Power(3.0, 12), 531441.0);
  EXPECT_EQ(relief::Power(b, 2.5), std::pow(b, 2.5));
}

struct Entry {
  int r, g, b, flags;
};

void ExpectEntries(const TTransform& t, std::int32_t first, const std::vector<Entry>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TPaletteEntry& e = t.GetLogPalette().entries[static_cast<std::size_t>(first) + i];
    const Entry& x = entries[i];
    EXPECT_EQ(e, (TPaletteEntry{std::uint8_t(x.r), std::uint8_t(x.g), std::uint8_t(x.b), std::uint8_t(x.flags)}))
        << "entry " << first + static_cast<std::int32_t>(i);
    EXPECT_EQ(t.GetColorTable()[static_cast<std::size_t>(first) + i],
              static_cast<std::uint32_t>(x.r << 16 | x.g << 8 | x.b));
  }
}

TEST(TransformPalette, DullRampsFromBlackThroughTheBaseToWhite) {
  ScreenModeScope mode(4);
  TTransform t;
  t.SetColorCount(11);
  t.SetSurface(1);
  t.SetBaseColor(MakeRGBA(100, 50, 200, 0));
  t.SetOwnPalette(true);
  ExpectEntries(t, 0,
                {{0, 0, 0, 1}, {20, 10, 40, 1}, {40, 20, 80, 1}, {60, 30, 120, 1}, {80, 40, 160, 1},
                 {100, 50, 200, 1}, {130, 90, 210, 1}, {160, 130, 220, 1}, {190, 170, 230, 1}, {220, 210, 240, 1},
                 {255, 255, 255, 1}, {0, 0, 0, 0}});
  ExpectEntries(t, 254, {{0, 0, 0, 0}, {255, 255, 255, 1}});
  EXPECT_EQ(t.GetColorCount(), 11);
}

TEST(TransformPalette, BrightAndShinyRampLengths) {
  ScreenModeScope mode(4);
  {
    // Shiny, 8 colours: m = 7 = 5 x 1 + 2: ramps of 1, 2, 2, 1, 1.
    TTransform t;
    t.SetColorCount(8);
    t.SetBaseColor(MakeRGBA(100, 0, 40, 0));
    t.SetSurface(3);
    t.SetOwnPalette(true);
    ExpectEntries(t, 0,
                  {{0, 0, 0, 1}, {50, 0, 20, 1}, {75, 0, 30, 1}, {100, 0, 40, 1}, {125, 0, 50, 1}, {150, 0, 60, 1},
                   {175, 0, 70, 1}, {255, 255, 255, 1}});
  }
  {
    // Bright, 5 colours: m = 4 = 3 x 1 + 1: ramps of 1, 2, 1; the last ends short of white.
    TTransform t;
    t.SetColorCount(5);
    t.SetBaseColor(MakeRGBA(100, 20, 0, 0));
    t.SetSurface(2);
    t.SetOwnPalette(true);
    ExpectEntries(t, 0, {{0, 0, 0, 1}, {50, 10, 0, 1}, {100, 20, 0, 1}, {150, 30, 0, 1}, {255, 255, 255, 1}});
  }
}

TEST(TransformPalette, HighColourTableAndNoPaletteForSurfaceZero) {
  ScreenModeScope mode(2);
  TTransform t;
  t.SetColorTable(testing::MarkedTable());
  t.SetColorCount(11);
  t.SetBaseColor(MakeRGBA(100, 50, 200, 0));
  t.SetOwnPalette(true);  // surface 0: nothing is built
  EXPECT_EQ(t.GetColorTable()[3], Pix(3));
  t.SetSurface(1);
  EXPECT_EQ(t.GetColorTable()[3], static_cast<std::uint32_t>((60 >> 3) << 11 | (30 >> 3) << 6 | (120 >> 3)));
  EXPECT_EQ(t.GetColorTable()[255], 0xFFDFu);
  // A count past the 256 entries builds no further than entry 255.
  t.BuildPalette(1000, TPaletteEntry{10, 10, 10, 0}, 1);
  EXPECT_EQ(t.GetLogPalette().entries[255], (TPaletteEntry{255, 255, 255, 1}));
}

// ---- voxels ----------------------------------------------------------------------------------

std::unique_ptr<T3DMem> Volume(TMemMode mode, std::int32_t elemSize, std::int32_t n,
                               const std::function<std::uint32_t(int, int, int)>& value) {
  auto v = std::make_unique<T3DMem>();
  const std::uint8_t bits = mode == kMemCoded ? (elemSize == 1 ? 6 : 2) : 0;
  EXPECT_TRUE(v->Setup({}, mode, elemSize, bits, Dim3(n, n, n)));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      for (int z = 0; z < n; ++z)
        if (const std::uint32_t w = value(y, x, z); w != 0) v->SetValue3D(y, x, z, w);
  return v;
}

TEST(TransformVoxels, MarkingFindsTheInteriorButNeverOnTheOuterLayer) {
  for (const TMemMode mode : {kMemSeparate, kMemCoded, kMemSparse}) {
    // A 5-cube, solid throughout: only the inner 3-cube can be interior.
    auto v = Volume(mode, 1, 5, [](int, int, int) { return 0x40u; });
    TTransform t;
    t.Marking(*v, false);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 5; ++z) {
          const bool inner = y >= 1 && y <= 3 && x >= 1 && x <= 3 && z >= 1 && z <= 3;
          EXPECT_EQ(v->GetValue3D(y, x, z), inner ? 0x80u : 0x40u) << int{mode} << y << x << z;
        }
  }
}

TEST(TransformVoxels, HaloSurroundsTheSurfaceWithinTheRadius) {
  auto v = Volume(kMemCoded, 1, 5, [](int y, int x, int z) { return y == 2 && x == 2 && z == 2 ? 0x40u : 0u; });
  TTransform t;
  t.SetSmoothing(1);
  t.Marking(*v, true);
  int halo = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      for (int z = 0; z < 5; ++z) {
        const std::uint32_t w = v->GetValue3D(y, x, z);
        const bool near = std::abs(y - 2) <= 1 && std::abs(x - 2) <= 1 && std::abs(z - 2) <= 1;
        if (y == 2 && x == 2 && z == 2) {
          EXPECT_EQ(w, 0x40u);  // a lone voxel stays surface
        } else {
          EXPECT_EQ(w, near ? 0xC0u : 0u);
          halo += w == 0xC0u ? 1 : 0;
        }
      }
  EXPECT_EQ(halo, 26);
}

TEST(TransformVoxels, NormalsPointFromTheSolidToTheEmptySide) {
  TTransform t;
  t.SetSmoothing(1);
  auto lone = Volume(kMemSeparate, 1, 5, [](int y, int x, int z) { return y == 2 && x == 2 && z == 2 ? 0x40u : 0u; });
  EXPECT_EQ(t.SurfaceNormal(*lone, 2, 2, 2), Vector4(0, 0, 0));
  // Solid from z = 3 on: the top face looks towards -Z.
  auto slab = Volume(kMemSparse, 1, 7, [](int, int, int z) { return z >= 3 ? 0x40u : 0u; });
  EXPECT_EQ(t.SurfaceNormal(*slab, 3, 3, 3), Vector4(0, 0, -9));
  // An edge: empty towards -X and -Z; of the 15 empty offsets 9 have dx = -1 and 3 dx = +1.
  auto edge = Volume(kMemSparse, 1, 7, [](int, int x, int z) { return x >= 3 && z >= 3 ? 0x40u : 0u; });
  EXPECT_EQ(t.SurfaceNormal(*edge, 3, 3, 3), Vector4(-6, 0, -6));
  t.SetSmoothing(2);
  EXPECT_EQ(t.SurfaceNormal(*slab, 3, 3, 3), Vector4(0, 0, -75));  // 25 voxels at -1 and 25 at -2
}

TEST(TransformVoxels, DirectionCodes) {
  EXPECT_EQ(TTransform::DirectionCode(Vector4(20, 0, -3)), (12u << 12) | (7u << 8) | (6u << 4));
  EXPECT_EQ(TTransform::DirectionCode(Vector4(0, 0, 0)), (7u << 12) | (7u << 8) | (7u << 4));
  EXPECT_EQ(TTransform::DirectionCode(Vector4(-7, 7, 1)), (0u << 12) | (14u << 8) | (8u << 4));
  EXPECT_EQ(TTransform::ListDirectionCode(0, 0, -9), (15 << 11) | (15 << 6) | (6 * 2));
  EXPECT_EQ(TTransform::ListDirectionCode(40, 0, 0), (25 << 11) | (15 << 6) | (15 * 2));
  // No direction to shrink: the zero code, not an endless halving.
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(TTransform::ListDirectionCode(inf, 0, 0), (15 << 11) | (15 << 6) | (15 * 2));
}

TEST(TransformVoxels, WordVoxelsCarryTheirNormalAsACode) {
  auto v = Volume(kMemCoded, 2, 7, [](int, int, int z) { return z >= 3 ? 4u : 0u; });
  TTransform t;
  t.SetSmoothing(1);
  t.SetByteVoxels(false);
  t.Marking(*v, false);
  // The top face gets the code of (0, 0, -9) halved to (0, 0, -4.5) -> -4: class surface.
  EXPECT_EQ(v->GetValue3D(3, 3, 3), ((7u << 12) | (7u << 8) | (3u << 4)) | 4u);
  // Inside: interior with the code of no direction.
  EXPECT_EQ(v->GetValue3D(3, 3, 5), ((7u << 12) | (7u << 8) | (7u << 4)) | 8u);
  // The smoothed normal sums the codes of the solid voxels around: 9 on the face (each -4 in Z),
  // 18 below it (0).
  EXPECT_EQ(t.SurfaceNormal(*v, 3, 3, 3), Vector4(0, 0, -36));
}

TEST(TransformVoxels, ResamplingCopiesScalesAndLastWins) {
  TTransform t;
  auto source = Volume(kMemCoded, 1, 4, [](int y, int x, int z) { return std::uint32_t((y * 16 + x * 4 + z) % 3) * 0x40u; });
  {
    T3DMem target;
    target.Setup({}, kMemSparse, 1, 0, Dim3(4, 4, 4));
    t.ResampleVolume(*source, target, Vector4(1, 1, 1));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 4; ++z) EXPECT_EQ(target.GetValue3D(y, x, z), source->GetValue3D(y, x, z));
  }
  {
    T3DMem target;
    target.Setup({}, kMemSeparate, 1, 0, Dim3(2, 2, 2));
    t.ResampleVolume(*source, target, Vector4(0.5f, 0.5f, 0.5f));
    // Index i goes to Round(i / 2): 0 -> 0, 1 -> 0 (0.5 to even), 2 -> 1, 3 -> 2 clamped to 1.
    auto last = [](int i) { return i == 0 ? 1 : 3; };
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 2; ++z) EXPECT_EQ(target.GetValue3D(y, x, z), source->GetValue3D(last(y), last(x), last(z)));
  }
  {
    T3DMem target;
    target.Setup({}, kMemCoded, 1, 6, Dim3(8, 8, 8));
    t.ResampleVolume(*source, target, Vector4(2, 2, 2));
    EXPECT_EQ(target.GetValue3D(2, 4, 6), source->GetValue3D(1, 2, 3));
    EXPECT_EQ(target.GetValue3D(1, 4, 6), 0u);  // between the written voxels
  }
  {
    T3DBits bits;
    Create2DBitsArray(bits, 4, 4, 4);
    t.ResampleBits(*source, bits, Vector4(1, 1, 1));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (int z = 0; z < 4; ++z)
          EXPECT_EQ(bits[std::size_t(y)][std::size_t(x)][std::size_t(z)], source->GetValue3D(y, x, z) == 0x40u);
  }
}

// ---- the shading pass ------------------------------------------------------------------------

// An 8-cube volume source, solid from z = 4 on, rendered at the same size, lit along the view.
struct Slab {
  std::unique_ptr<T3DMem> volume = Volume(kMemCoded, 1, 8, [](int, int, int z) { return z >= 4 ? 0x40u : 0u; });
  TTransform t;
  explicit Slab(TReliefDisplayMode display, std::uint8_t codec = 2, bool lists = false) {
    t.SetSource(kKindVolume, {{}, volume.get()}, kMemCoded, 1, 6, Dim3(8, 8, 8));
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(8, 8, 8));
    t.SetColorTable(testing::MarkedTable());
    t.SetColorCount(16);
    t.SetIntensity(50);
    t.SetShading(1);
    t.Solid = true;
    t.SetSmoothing(1);
    t.SetAccuracy(1);
    t.VoxelStep = Vector4(1, 1, 1);
    t.VoxelCodec = codec;
    t.DisplayMode = display;
    t.ListMode = lists;
    t.SetRotation(Vector4(0, 0, 0));
    t.SetLightPos(Vector4W(0, 0, 1, 0));  // towards -Z in the volume: facing the top face
  }
};

// The face's 6 x 6 inner voxels (the smoothing radius keeps one voxel off each border) at
// level 8 (intensity 50 % of 16, cosine 1).
const Rows kLitFace{"........", ".888888.", ".888888.", ".888888.", ".888888.", ".888888.", ".888888.", "........"};

TEST(TransformShading, DirectShadingInEveryVoxelStorage) {
  for (const std::uint8_t codec : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    Slab s(kDisplayDirect, codec);
    ASSERT_TRUE(s.t.Calculate());
    EXPECT_EQ(PictureOf(s.t), kLitFace) << int{codec};
  }
}

TEST(TransformShading, BufferedResultsAreDrawnAgainWithoutRecalculating) {
  struct Case {
    TReliefDisplayMode mode;
    bool lists;
  };
  for (const Case c : {Case{kDisplayCoded, false}, Case{kDisplayLists, false}, Case{kDisplayLists, true},
                       Case{kDisplayPlain, false}}) {
    Slab s(c.mode, 2, c.lists);
    ASSERT_TRUE(s.t.Calculate());
    EXPECT_EQ(PictureOf(s.t), Rows(8, "........")) << int{c.mode};  // calculated, not drawn
    EXPECT_EQ(c.lists, !s.t.GetLists().Empty());
    EXPECT_EQ(c.lists, s.t.GetDisplayMem() == nullptr);
    s.t.RedisplayBuffer(true);
    EXPECT_EQ(PictureOf(s.t), kLitFace) << int{c.mode} << c.lists;
    // Light from the side: lists are lit again (level 0); a display volume keeps its levels.
    s.t.SetLightPos(Vector4W(1, 0, 0, 0));
    s.t.RedisplayBuffer(true);
    EXPECT_EQ(PictureOf(s.t)[3], c.lists ? ".000000." : ".888888.");
    // Released: nothing left to draw, and the picture is left as it is.
    s.t.RedisplayBuffer(false);
    EXPECT_TRUE(s.t.GetLists().Empty());
    EXPECT_EQ(s.t.GetDisplayMem(), nullptr);
    const Rows before = PictureOf(s.t);
    s.t.RedisplayBuffer(true);
    EXPECT_EQ(PictureOf(s.t), before);
  }
}

TEST(TransformShading, ListsHoldOneEntryPerSurfaceVoxel) {
  Slab s(kDisplayLists, 2, true);
  ASSERT_TRUE(s.t.Calculate());
  const TBufferArr& lists = s.t.GetLists();
  ASSERT_EQ(lists.Rows, 8);
  ASSERT_EQ(lists.Cols, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inner = y >= 1 && y <= 6 && x >= 1 && x <= 6;
      if (!inner) {
        EXPECT_TRUE(lists.At(y, x).empty());
        continue;
      }
      EXPECT_EQ(lists.At(y, x), (TBufIntArr{(4 << 16) | TTransform::ListDirectionCode(0, 0, -9)})) << y << x;
    }
}

TEST(TransformShading, HalfBufferScaleIsDrawnAtTwiceTheStep) {
  Slab s(kDisplayPlain);
  s.t.SetBufferScale(0.5f);
  ASSERT_TRUE(s.t.Calculate());
  EXPECT_EQ(s.t.GetVolumeDesc().X, 4);
  EXPECT_EQ(s.t.GetVolumeDesc().Z, 4);
  s.t.SetBufferScale(2.0f);  // ignored while the display volume exists
  EXPECT_EQ(s.t.GetBufferScale(), 0.5f);
  s.t.RedisplayBuffer(true);
  // The 4-cube holds the face at z = 2 with its inner 2 x 2 voxels lit; drawn back at step 2
  // from the centre 2: voxels 1 and 2 land on pixels 2 and 4.
  EXPECT_EQ(PictureOf(s.t), (Rows{"........", "........", "..8.8...", "........", "..8.8...", "........", "........",
                                  "........"}));
  s.t.RedisplayBuffer(false);
  s.t.SetBufferScale(1.0f);
  EXPECT_EQ(s.t.GetBufferScale(), 1.0f);
}

TEST(TransformShading, ProgressOfMarkingAndShading) {
  const std::vector<std::string> everyRow = {
      std::string(80, ' '), std::string(64, ' '), "Marking I (0%)", "Marking I (17%)", "Marking I (33%)",
      "Marking I (50%)", "Marking I (67%)", "Marking I (83%)", "Shading (0%)", "Shading (17%)", "Shading (33%)",
      "Shading (50%)", "Shading (67%)", "Shading (83%)"};
  const auto progress = [](std::int32_t threads) {
    Slab s(kDisplayDirect);
    RecordingLabel label;
    s.t.SetProgressLabel(&label);
    const kernels::ThreadLimit limit(threads);
    EXPECT_TRUE(s.t.Calculate());
    return label.texts;
  };
  // On one thread every row reports, in order.
  EXPECT_EQ(progress(1), everyRow);
  // Bands on other threads leave the reports to the thread that started the pass: some of the
  // same texts, in the same order.
  const std::vector<std::string> banded = progress(kernels::AvailableThreads());
  auto at = everyRow.begin();
  for (const std::string& text : banded) {
    at = std::find(at, everyRow.end(), text);
    ASSERT_NE(at, everyRow.end()) << text;
  }
}

TEST(TransformShading, VolumeSourceOutsideVoxelModeDrawsNothing) {
  Slab s(kDisplayDirect);
  s.t.SetShading(0);
  ASSERT_TRUE(s.t.Calculate());
  EXPECT_EQ(PictureOf(s.t), Rows(8, "........"));
}

}  // namespace
}  // namespace qv32
