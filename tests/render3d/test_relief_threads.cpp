// The relief renderer's passes and the magnified quaternion volume on the shared pool: every
// picture, buffer file and volume comes out byte for byte as on the calling thread alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/kernels/JobPool.h"
#include "platform/ByteIO.h"
#include "platform/Messages.h"
#include "render3d/QuatFrac.h"
#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

// Heights with ridges, slopes and a few points of the set, so that shadows fall across rows.
std::vector<std::uint16_t> Terrain(std::int32_t w, std::int32_t h) {
  // Row-major heights, one word per cell.
  std::vector<std::uint16_t> v(static_cast<std::size_t>(w * h));
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      // (7x + 3y) mod 23 is folded into a triangle wave from 0 up to 11 and back down to 1. For
      // example, x = 2, y = 1 gives 17, stored as 23 - 17 = 6.
      const std::int32_t ridge = (x * 7 + y * 3) % 23;
      // Cells closer than sqrt(12) to the centre (22,18 for 45×37) get 0xFFFF and form a small
      // blob of set points.
      const bool set = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < 12;
      v[static_cast<std::size_t>(y * w + x)] = set ? 0xFFFF : static_cast<std::uint16_t>(ridge < 12 ? ridge : 23 - ridge);
    }
  return v;
}

// kind goes to SetShading and symmetric goes to SetSymmetric.
struct LightModel {
  const char* name;
  TShadingKind kind;
  bool symmetric;
};
constexpr LightModel kLightModels[] = {{"simple", 1, false}, {"normal", 2, false}, {"symmetric", 2, true}};

// display becomes DisplayMode, lists becomes ListMode, and byteVoxels selects byte or word voxels.
struct Layout {
  const char* name;
  TReliefDisplayMode display;
  bool lists;
  bool byteVoxels;
};
// Lists (what a buffer file stores), a coded display volume of word voxels, a plain one of bytes,
// and the direct display with shadows (which goes through a display volume).
constexpr Layout kLayouts[] = {{"lists", kDisplayPlain, true, true},
                               {"coded volume", kDisplayCoded, false, false},
                               {"plain volume", kDisplayPlain, false, true},
                               {"direct", kDisplayDirect, false, true}};

struct Rendered {
  std::vector<std::uint8_t> picture;
  std::vector<std::uint8_t> stream;  // the buffer file's content, lists only
};

// Every render gets the same colour, lighting, voxel and shadow settings. The compared runs
// therefore differ only in their thread limit.
void ShadeWithShadows(TTransform& t, const LightModel& light, const Layout& layout) {
  t.SetColorTable(testing::MarkedTable());
  t.SetColorCount(16);
  t.SetIntensity(80);
  t.SetAmbient(10);
  t.SetShading(light.kind);
  t.SetSymmetric(light.symmetric);
  t.LightFocus = 2.0f;
  t.SetByteVoxels(layout.byteVoxels);
  t.Solid = true;
  t.Relief = 1.0f;
  t.SetSmoothing(1);
  t.SetAccuracy(1);
  t.VoxelStep = Vector4(1, 1, 1);
  t.VoxelCodec = 1;
  t.DisplayMode = layout.display;
  t.ListMode = layout.lists;
  t.ShadowDisplacement = 2;
  t.SetShadowing(40);
  t.SetRotation(Vector4(0.4f, -0.3f, 0.2f));
  t.SetLightPos(Vector4W(-300.0f, 200.0f, 500.0f, 0));
}

// Only the direct display draws during Calculate; the other modes fill a buffer that
// RedisplayBuffer turns into the picture. When lists are in use, the saved stream is captured as
// well.
Rendered Finish(TTransform& t) {
  Rendered r;
  EXPECT_TRUE(t.Calculate());
  if (t.DisplayMode != kDisplayDirect) t.RedisplayBuffer(true);
  const std::span<std::uint8_t> dest = t.GetDestData();
  r.picture.assign(dest.begin(), dest.end());
  if (t.UsesLists()) {
    platform::ByteWriter out;
    EXPECT_TRUE(t.SaveToStream(out));
    r.stream = out.take();
  }
  return r;
}

Rendered RenderRelief(TSourceKind kind, TSphereMode sphere, const LightModel& light, const Layout& layout,
                      bool sequential) {
  constexpr std::int32_t kW = 45, kH = 37;
  testing::Scene scene(kind, kW, kH, Terrain(kW, kH), 61, 47, 40);
  ShadeWithShadows(scene.t, light, layout);
  scene.t.SphereMode = sphere;
  // The limit is declared before Finish runs and lasts until the return, so the whole calculation
  // runs under it.
  const kernels::ThreadLimit limit(sequential ? 1 : kernels::AvailableThreads());
  return Finish(scene.t);
}

class ReliefThreads : public ::testing::Test {
 protected:
  // Held for the lifetime of each test, so every render in a test sees the same screen mode and
  // message recorder.
  testing::ScreenModeScope screen{4};
  platform::ScopedMessageRecorder messages;
};

TEST_F(ReliefThreads, ShadedReliefWithShadowsEqualsTheSequentialOne) {
  // With one thread, both runs would be sequential and the comparison would prove nothing.
  ASSERT_GT(kernels::AvailableThreads(), 1) << "the comparison needs a second core";
  struct Shape {
    const char* name;
    TSourceKind kind;
    TSphereMode sphere;
  };
  // 3 shapes × 3 lights × 4 layouts give 36 sequential/parallel pairs.
  const Shape shapes[] = {{"plateau", kKindPlane, kSphereNone}, {"wrapped sphere", kKindSphere, kSphereWrap},
                          {"hole sphere", kKindSphere, kSphereHole}};
  for (const Shape& shape : shapes) {
    for (const LightModel& light : kLightModels) {
      for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(std::string(shape.name) + ", " + light.name + " light, " + layout.name);
        const Rendered sequential = RenderRelief(shape.kind, shape.sphere, light, layout, true);
        const Rendered parallel = RenderRelief(shape.kind, shape.sphere, light, layout, false);
        // A blank picture would let passes that dropped their rows pass.
        EXPECT_GT(std::set<std::uint8_t>(sequential.picture.begin(), sequential.picture.end()).size(), 4u);
        EXPECT_TRUE(parallel.picture == sequential.picture);
        // Only the lists layout saves a stream.
        EXPECT_EQ(layout.lists, !sequential.stream.empty());
        EXPECT_TRUE(parallel.stream == sequential.stream);
      }
    }
  }
}

// A small quaternion volume, magnified three times, rendered shaded with shadows from its lists.
struct Magnified {
  std::vector<std::uint8_t> volume;
  Rendered render;
};

Magnified RenderMagnified(bool sequential) {
  // The limit covers the quaternion calculation, the magnification and the shaded render alike.
  const kernels::ThreadLimit limit(sequential ? 1 : kernels::AvailableThreads());
  TQuatFrac q(nullptr);
  EXPECT_TRUE(q.SetResolution(MemDims(12, 16, 12)));
  q.SetJulia(1);
  q.SetJuliaConst(-0.2L, 0.6L, 0.2L, 0);
  EXPECT_TRUE(q.Calculate(false));
  // The 12×16×12 volume is scaled three times to 36×48×36.
  constexpr std::int32_t m = 3;
  q.SetMagnification(m);
  T3DMem big;
  const TMemDims dims = MemDims(q.GetResX() * m, q.GetResY() * m, q.GetResZ() * m);
  EXPECT_TRUE(big.Setup({}, kMemCoded, 1, 6, dims));
  EXPECT_TRUE(q.CalcBigVolume(big, TQuatPictureSize{60, 70, 0}, true));
  Magnified out;
  // Cells are read y-major, then x, so the two volumes flatten to comparable byte strings.
  for (std::int32_t y = 0; y < dims.Y; ++y)
    for (std::int32_t x = 0; x < dims.X; ++x) {
      const TByteString cell = big.GetCell(y, x);
      out.volume.insert(out.volume.end(), cell.begin(), cell.end());
    }
  TTransform t;
  EXPECT_TRUE(t.SetSource(kKindVolume, {{}, &big}, kMemCoded, 1, 6, dims));
  EXPECT_TRUE(t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(60, 70, -100)));
  // Normal light with the lists layout, so a stream is produced and compared as well.
  ShadeWithShadows(t, kLightModels[1], kLayouts[0]);
  out.render = Finish(t);
  return out;
}

TEST_F(ReliefThreads, MagnifiedQuaternionRenderEqualsTheSequentialOne) {
  ASSERT_GT(kernels::AvailableThreads(), 1) << "the comparison needs a second core";
  const Magnified sequential = RenderMagnified(true);
  const Magnified parallel = RenderMagnified(false);
  // At least two distinct bytes rule out a uniform, empty volume.
  EXPECT_GT(std::set<std::uint8_t>(sequential.volume.begin(), sequential.volume.end()).size(), 1u);
  EXPECT_GT(std::set<std::uint8_t>(sequential.render.picture.begin(), sequential.render.picture.end()).size(), 4u);
  EXPECT_TRUE(parallel.volume == sequential.volume);
  EXPECT_TRUE(parallel.render.picture == sequential.render.picture);
  EXPECT_TRUE(parallel.render.stream == sequential.render.stream);
}

}  // namespace
}  // namespace qv32
