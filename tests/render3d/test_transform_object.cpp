// The renderer object: defaults, the clamping setters, light levels as percentages, buffers and
// their sizes, and copying.
#include <gtest/gtest.h>

#include <functional>

#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

using testing::Scene;

// Checks what a TTransform reports before any setter or buffer call. The source element size
// starts at kElemSizeNotSet, which is distinct from the 0 that a plane source records once it is
// set.
TEST(TransformObject, DefaultsOfANewRenderer) {
  TTransform t;
  EXPECT_EQ(t.GetError(), 0);
  EXPECT_EQ(t.GetFocus(), 1.0f);
  EXPECT_EQ(t.Relief, 0.0f);
  EXPECT_EQ(t.GetBufferScale(), 1.0f);
  EXPECT_EQ(t.Material, 1.0f);
  EXPECT_EQ(t.GetOutsideColor(), 235);
  EXPECT_EQ(t.GetInsideColor(), 255);
  EXPECT_EQ(t.GetShadowing(), -1);
  EXPECT_TRUE(t.GetByteVoxels());
  EXPECT_EQ(t.GetViewStep(), Vector4W(1, 1, 1, 1));
  EXPECT_EQ(t.GetRatio(), Vector4W(1, 1, 1, 1));
  EXPECT_EQ(t.GetSourceDesc().ElemSize, kElemSizeNotSet);
  EXPECT_EQ(t.GetSourceDesc().Role, kRoleSource);
  EXPECT_EQ(t.GetDestDesc().Role, kRoleDest);
  EXPECT_EQ(t.GetVolumeDesc().Role, kRoleVolume);
  EXPECT_EQ(t.GetLogPalette().version, 0x300);
  EXPECT_EQ(t.GetLogPalette().count, 256);
  EXPECT_FALSE(t.IsVoxelMode());
}

// One table row: a setter applied to a fresh renderer, the getter that reads the result back, and
// the value it must return. The name labels a failing row in the test output.
struct ClampCase {
  const char* name;
  std::function<void(TTransform&)> set;
  std::function<std::int32_t(const TTransform&)> get;
  std::int32_t expected;
};

TEST(TransformObject, SettersClampInsteadOfFailing) {
  const std::vector<ClampCase> cases = {
      {"outside 300", [](TTransform& t) { t.SetOutsideColor(300); }, [](const TTransform& t) { return t.GetOutsideColor(); }, 255},
      {"outside -5", [](TTransform& t) { t.SetOutsideColor(-5); }, [](const TTransform& t) { return t.GetOutsideColor(); }, 0},
      {"outside 17", [](TTransform& t) { t.SetOutsideColor(17); }, [](const TTransform& t) { return t.GetOutsideColor(); }, 17},
      {"inside -5", [](TTransform& t) { t.SetInsideColor(-5); }, [](const TTransform& t) { return t.GetInsideColor(); }, -1},
      {"inside 300", [](TTransform& t) { t.SetInsideColor(300); }, [](const TTransform& t) { return t.GetInsideColor(); }, 255},
      {"inside 0", [](TTransform& t) { t.SetInsideColor(0); }, [](const TTransform& t) { return t.GetInsideColor(); }, 0},
      {"smoothing 9", [](TTransform& t) { t.SetSmoothing(9); }, [](const TTransform& t) { return t.GetSmoothing(); }, 7},
      // A negative radius would walk the volume passes outside their volume.
      {"smoothing -3", [](TTransform& t) { t.SetSmoothing(-3); }, [](const TTransform& t) { return t.GetSmoothing(); }, 0},
      {"accuracy 5 under smoothing 3",
       [](TTransform& t) { t.SetSmoothing(3); t.SetAccuracy(5); }, [](const TTransform& t) { return t.GetAccuracy(); }, 3},
      {"accuracy -2", [](TTransform& t) { t.SetSmoothing(3); t.SetAccuracy(-2); }, [](const TTransform& t) { return t.GetAccuracy(); }, 0},
      {"smoothing lowers accuracy",
       [](TTransform& t) { t.SetSmoothing(7); t.SetAccuracy(6); t.SetSmoothing(2); }, [](const TTransform& t) { return t.GetAccuracy(); }, 2},
      // The table and the palette end at 256 entries.
      {"colour count 1000", [](TTransform& t) { t.SetColorCount(1000); }, [](const TTransform& t) { return t.GetColorCount(); }, 256},
      {"colour count -4", [](TTransform& t) { t.SetColorCount(-4); }, [](const TTransform& t) { return t.GetColorCount(); }, 0},
      {"shadowing unchecked", [](TTransform& t) { t.SetShadowing(-30); }, [](const TTransform& t) { return t.GetShadowing(); }, -30},
  };
  // Each case gets its own TTransform, so one clamp never carries into the next case. Order
  // matters only inside a set lambda: SetSmoothing(7), SetAccuracy(6), SetSmoothing(2) leaves
  // accuracy at 2, because lowering smoothing pulls accuracy down with it. The inside colour's
  // floor is -1 while the outside colour's is 0, and shadowing is stored unchecked.
  for (const ClampCase& c : cases) {
    TTransform t;
    c.set(t);
    EXPECT_EQ(c.get(t), c.expected) << c.name;
  }
}

// Ambient, lightness and intensity are stored as percentages, and each level is that percentage of
// the colour count. With 200 colours, 10, 25 and 100 give levels 20, 50 and 200.
TEST(TransformObject, LightLevelsFollowTheColourCountAsPercentages) {
  TTransform t;
  EXPECT_EQ(t.GetAmbient(), 0);  // no colours: 0, not a division by zero
  t.SetColorCount(200);
  t.SetAmbient(10);
  t.SetLightness(25);
  t.SetIntensity(100);
  EXPECT_EQ(t.GetAmbientLevel(), 20);
  EXPECT_EQ(t.GetLightnessLevel(), 50);
  EXPECT_EQ(t.GetIntensityLevel(), 200);
  // Halving the count to 100 halves every level while GetAmbient still returns 10, so the
  // percentages are what is kept.
  t.SetColorCount(100);
  EXPECT_EQ(t.GetAmbientLevel(), 10);
  EXPECT_EQ(t.GetLightnessLevel(), 25);
  EXPECT_EQ(t.GetIntensityLevel(), 100);
  EXPECT_EQ(t.GetAmbient(), 10);
  // 128 colours: 10 % is 12.8 -> 13, which reads back as Round(10.156) = 10 %.
  t.SetColorCount(128);
  EXPECT_EQ(t.GetAmbientLevel(), 13);
  EXPECT_EQ(t.GetAmbient(), 10);
}

// The step (4, 3, 0) has length exactly 5 and is accepted. The step (4, 3, 1) has length about
// 5.1, and the setter keeps the previous step rather than shortening the new one.
TEST(TransformObject, ViewStepLongerThanFiveIsRefused) {
  TTransform t;
  t.SetViewStep(Vector4(4, 3, 0));
  EXPECT_EQ(t.GetViewStep(), Vector4(4, 3, 0));
  t.SetViewStep(Vector4(4, 3, 1));
  EXPECT_EQ(t.GetViewStep(), Vector4(4, 3, 0));
}

// The destination is 200 x 100 x 50, so the eye sits over its centre (100, 50). With focus 1 the
// eye's z is -100, and focus 4 moves it to -25: the eye offset is divided by the focus.
TEST(TransformObject, FocusPlacesTheEyeAndZeroIsIgnored) {
  TTransform t;
  ASSERT_TRUE(t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(200, 100, 50)));
  EXPECT_EQ(t.GetEye(), Vector4(100, 50, -100));
  EXPECT_EQ(t.GetEyeOffset(), Vector4(0, 0, -100));
  // A focus of 0 is ignored, so there is no division by zero: the focus stays 1 and the eye does
  // not move.
  t.SetFocus(0.0f);
  EXPECT_EQ(t.GetFocus(), 1.0f);
  EXPECT_EQ(t.GetEye(), Vector4(100, 50, -100));
  t.SetFocus(4.0f);
  EXPECT_EQ(t.GetEye(), Vector4(100, 50, -25));
}

TEST(TransformObject, NegativeDepthIsAPercentageOfTheMeanSide) {
  struct Case {
    TMemDims in;
    std::int32_t z;
  };
  // 50 % of (200 + 100) / 2 = 75; ties go to the even neighbour: 3.5 -> 4, 4.5 -> 4.
  for (const Case c : {Case{Dim3(200, 100, -50), 75}, Case{Dim3(3, 4, -100), 4}, Case{Dim3(5, 4, -100), 4},
                       Case{Dim3(5, 5, 12), 12},
                       Case{Dim3(160, 160, -100), 160}}) {
    TTransform t;
    // Each row takes X x 2 bytes rounded up to a multiple of 4, times Y rows. For X = 3 that is (6
    // + 3) & ~3 = 8 bytes per row, or 32 bytes in all.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(((c.in.X * 2 + 3) & ~3) * c.in.Y));
    ASSERT_TRUE(t.SetSource(kKindPlane, {bytes, nullptr}, kMemBlock, 0, 0, c.in));
    EXPECT_EQ(t.GetSourceDesc().Z, c.z);
    EXPECT_EQ(t.GetSourceDesc().HalfZ, c.z >> 1);
    // The halves are the sides shifted right by one, so odd sides round down: X = 5 gives HalfX 2.
    EXPECT_EQ(t.GetSourceDesc().HalfX, c.in.X >> 1);
  }
}

TEST(TransformObject, BuffersRecordOwnershipRatioAndSourceElementSize) {
  Scene s(kKindPlane, 4, 2, std::vector<std::uint16_t>(8, 1), 8, 6, 3, 10);
  EXPECT_EQ(s.t.GetSourceDesc().Ownership, kCallerData);
  EXPECT_EQ(s.t.GetDestDesc().Ownership, kOwnData);
  EXPECT_EQ(s.t.GetSourceDesc().ElemSize, 0);
  EXPECT_EQ(s.t.GetSourceDesc().Buffer->ElemSize(), 2);  // colour indexes are words
  // Each ratio here equals destination side over source side: 8 / 4 = 2, 6 / 2 = 3, and 3 / 10 =
  // 0.3 in depth.
  EXPECT_EQ(s.t.GetRatio().X, 2.0f);
  EXPECT_EQ(s.t.GetRatio().Y, 3.0f);
  EXPECT_EQ(s.t.GetRatio().Z, 0.3f);
  // The size is width times 4 bytes per pixel times rows: 8 x 4 x 6 = 192.
  EXPECT_EQ(s.t.GetDestDataSize(), 8 * 4 * 6);
  // A destination on a caller's pixels writes into them.
  std::vector<std::uint8_t> pixels(8 * 4 * 6, 0xAB);
  // After SetDestData the destination is marked kCallerData and reads back the caller's own
  // pointer, so later drawing lands in that vector.
  ASSERT_TRUE(s.t.SetDestData(pixels));
  EXPECT_EQ(s.t.GetDestDesc().Ownership, kCallerData);
  EXPECT_EQ(s.t.GetDestData().data(), pixels.data());
  // Pixels too few for the picture are refused rather than written past.
  std::vector<std::uint8_t> shortPixels(10);
  // Ten bytes is far below the 192 the picture needs.
  EXPECT_FALSE(s.t.SetDestData(shortPixels));
}

TEST(TransformObject, VolumeSourceSharesTheCallersCells) {
  T3DMem volume;
  ASSERT_TRUE(volume.Setup({}, kMemCoded, 1, 6, Dim3(4, 4, 4)));
  volume.SetValue3D(1, 2, 3, 0x40);
  {
    // The inner block destroys the renderer before the volume is read again. This shows that a
    // caller-owned source is not released along with the renderer.
    TTransform t;
    ASSERT_TRUE(t.SetSource(kKindVolume, {{}, &volume}, kMemCoded, 1, 6, Dim3(4, 4, 4)));
    EXPECT_EQ(t.GetSourceDesc().Ownership, kCallerData);
    // Reading through the renderer's buffer reaches the 0x40 written through the volume, so the
    // source refers to the caller's cells.
    EXPECT_EQ(t.GetSourceDesc().Buffer->GetValue3D(1, 2, 3), 0x40u);
  }
  // The renderer is gone; the volume is intact.
  EXPECT_EQ(volume.GetValue3D(1, 2, 3), 0x40u);
}

TEST(TransformObject, AssignCopiesParametersIntoBuffersOfItsOwn) {
  Scene s(kKindSphere, 4, 4, std::vector<std::uint16_t>(16, 3), 8, 8, 8);
  TTransform& a = s.t;
  a.SetColorCount(100);
  a.SetAmbient(10);
  a.SetIntensity(50);
  a.SetShading(2);
  a.SetSymmetric(true);
  a.SetShadowing(40);
  // -1 is the lowest inside colour the clamp allows; the test checks it survives the copy.
  a.SetInsideColor(-1);
  a.SetOutsideColor(7);
  a.SetSmoothing(3);
  a.SetAccuracy(2);
  a.SetRotation(Vector4(0.5f, 1.0f, -0.25f));
  a.SetLightPos(Vector4W(0, 1, -1, 0));
  a.SetFocus(2.0f);
  a.Relief = 0.5f;
  a.Solid = true;
  a.SphereMode = kSphereWrap;
  a.ReservedFlag = 1;
  a.Offset = Vector4(1, 2, 3);

  TTransform b;
  // b starts as a default renderer. After Assign its source is kOwnData even though a's source
  // uses the caller's values, and its destination data has a different address. So drawing through
  // b leaves a's picture and the caller's source untouched.
  b.Assign(a);
  EXPECT_EQ(b.GetColorCount(), 100);
  EXPECT_EQ(b.GetAmbientLevel(), 10);
  EXPECT_EQ(b.GetIntensityLevel(), 50);
  EXPECT_EQ(b.GetShadingKind(), 2);
  EXPECT_TRUE(b.GetShadingOn());
  EXPECT_TRUE(b.GetSymmetric());
  EXPECT_EQ(b.GetShadowing(), 40);
  EXPECT_EQ(b.GetInsideColor(), -1);
  EXPECT_EQ(b.GetOutsideColor(), 7);
  EXPECT_EQ(b.GetSmoothing(), 3);
  EXPECT_EQ(b.GetAccuracy(), 2);
  // Angles, matrix and light are compared with a's own values rather than with literals, because
  // they are derived from SetRotation and SetLightPos.
  EXPECT_EQ(b.GetAngles(), a.GetAngles());
  EXPECT_EQ(b.GetMatrix(), a.GetMatrix());
  EXPECT_EQ(b.GetLight(), a.GetLight());
  EXPECT_EQ(b.GetFocus(), 2.0f);
  EXPECT_EQ(b.Relief, 0.5f);
  EXPECT_TRUE(b.Solid);
  // No voxel-mode setter runs on b; the mode comes on from the copied parameters, while a new
  // renderer reports it off.
  EXPECT_TRUE(b.IsVoxelMode());
  EXPECT_EQ(b.SphereMode, kSphereWrap);
  EXPECT_EQ(b.ReservedFlag, 1);
  EXPECT_EQ(b.Offset, Vector4(1, 2, 3));
  EXPECT_EQ(b.GetColorTable(), a.GetColorTable());
  // Source width 4 and destination depth 8 show that the buffer descriptions are copied along with
  // the parameters.
  EXPECT_EQ(b.GetSourceDesc().X, 4);
  EXPECT_EQ(b.GetDestDesc().Z, 8);
  EXPECT_EQ(b.GetSourceDesc().Ownership, kOwnData);
  EXPECT_NE(b.GetDestData().data(), a.GetDestData().data());
  // The copy's source is its own: the caller's pixels stay the caller's.
  ASSERT_TRUE(b.GetSourceDesc().Buffer->HasData());
  EXPECT_NE(b.GetSourceDesc().Buffer->Data().data(), s.source.data());
}

}  // namespace
}  // namespace qv32
