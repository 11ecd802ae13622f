// Voxel classification and the magnified volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "numerics/Globals.h"
#include "platform/Messages.h"
#include "render3d/QuatFrac.h"
#include "render3d/VoxelClass.h"
#include "tests/render3d/test_quat_reference.h"

namespace qv32 {
namespace {

using test::RefQuat;

// A cube volume of n voxels per axis whose voxels are given by a function of (y, x, z).
void FillVolume(TQuatFrac& q, std::int32_t n, const std::function<std::uint8_t(int, int, int)>& voxel) {
  // SetResolution must come before any SetCell. Because this helper returns void, a failed ASSERT
  // ends only the helper; gtest records the failure, but the calling test keeps running.
  ASSERT_TRUE(q.SetResolution(MemDims(n, n, n)));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      // Each (y, x) pair holds one cell of n bytes along z, built whole and then stored in a
      // single SetCell call.
      TByteString cell(static_cast<std::size_t>(n));
      for (int z = 0; z < n; ++z) cell[static_cast<std::size_t>(z)] = voxel(y, x, z);
      ASSERT_TRUE(q.GetVolume().SetCell(y, x, cell));
    }
  }
}

std::uint8_t Voxel(const TQuatFrac& q, int y, int x, int z) {
  return static_cast<std::uint8_t>(q.GetVolume().GetValue3D(y, x, z));
}

// Chebyshev distance is the largest per-axis offset, so all 26 neighbours of a voxel are at
// distance 1. For example, (4, 5, 3) is at distance 1 from (3, 4, 2).
int Chebyshev(int y, int x, int z, int cy, int cx, int cz) {
  return std::max({std::abs(y - cy), std::abs(x - cx), std::abs(z - cz)});
}

// One classification case: the cube side, the radius passed to Classify, the bytes to fill, and
// the bytes expected afterwards.
struct ClassifyCase {
  std::string name;
  std::int32_t size;
  std::int32_t radius;
  std::function<std::uint8_t(int, int, int)> before;
  std::function<std::uint8_t(int, int, int)> after;
};

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

TEST(VoxelClassify, Cases) {
  // single puts 64 at (3, 4, 2) only. cube7 fills 2..8 inclusive on each axis, which is 7 voxels
  // per side.
  const auto single = [](int y, int x, int z) -> std::uint8_t { return y == 3 && x == 4 && z == 2 ? 64 : 0; };
  const auto cube7 = [](int y, int x, int z) -> std::uint8_t {
    return InRange(y, 2, 8) && InRange(x, 2, 8) && InRange(z, 2, 8) ? 64 : 0;
  };
  const ClassifyCase cases[] = {
      {"radius 0 changes nothing", 8, 0, single, single},
      {"negative radius changes nothing", 8, -2, cube7, cube7},
      {"a full solid keeps its outer layer", 8, 1, [](int, int, int) -> std::uint8_t { return 64; },
       [](int y, int x, int z) -> std::uint8_t {
         // In an 8-cube at radius 1, indexes 1..6 turn 128, while the outer layer at 0 and 7 keeps
         // its 64.
         return InRange(y, 1, 6) && InRange(x, 1, 6) && InRange(z, 1, 6) ? 128 : 64;
       }},
      {"a lone voxel gets a halo of 26", 8, 1, single,
       [](int y, int x, int z) -> std::uint8_t {
         // The lone voxel keeps 64 and its 26 neighbours turn 192. All of them lie inside the
         // 8-cube, because (3, 4, 2) is at least 2 from every face.
         const int r = Chebyshev(y, x, z, 3, 4, 2);
         return r == 0 ? 64 : r == 1 ? 192 : 0;
       }},
      {"a voxel on a face is never examined", 8, 1,
       [](int y, int x, int z) -> std::uint8_t { return y == 0 && x == 4 && z == 4 ? 64 : 0; },
       [](int y, int x, int z) -> std::uint8_t { return y == 0 && x == 4 && z == 4 ? 64 : 0; }},
      {"radius 2 around a 7-cube", 12, 2, cube7,
       [](int y, int x, int z) -> std::uint8_t {
         // At radius 2 the 7-cube keeps 128 only two voxels deep, at 2 + 2 .. 8 - 2 = 4..6. The
         // rest of 2..8 stays 64, a shell widened by 2 to 0..10 turns 192, and index 11 stays 0.
         if (InRange(y, 4, 6) && InRange(x, 4, 6) && InRange(z, 4, 6)) return 128;
         if (InRange(y, 2, 8) && InRange(x, 2, 8) && InRange(z, 2, 8)) return 64;
         if (InRange(y, 0, 10) && InRange(x, 0, 10) && InRange(z, 0, 10)) return 192;
         return 0;
       }},
  };
  for (const ClassifyCase& c : cases) {
    TQuatFrac q(nullptr);
    FillVolume(q, c.size, c.before);
    // The second pass is checked against the same expected bytes, so Classify must leave an
    // already classified volume unchanged.
    for (int pass = 0; pass < 2; ++pass) {  // a second pass finds nothing new
      q.Classify(c.radius);
      for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
          for (int z = 0; z < c.size; ++z) {
            // ASSERT inside the loops ends the test at the first mismatch, so a wrong case reports
            // one voxel rather than thousands.
            ASSERT_EQ(Voxel(q, y, x, z), c.after(y, x, z))
                << c.name << " pass " << pass << " at " << y << ',' << x << ',' << z;
          }
        }
      }
    }
  }
}

TEST(VoxelClassify, CalculateClassifiesWithTheAccuracy) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.SetResolution(MemDims(16, 16, 16)));
  q.SetAccuracy(1);
  ASSERT_TRUE(q.Calculate(true));
  // The origin's neighbourhood lies deep inside the default set; the corners far outside it.
  EXPECT_EQ(Voxel(q, 8, 8, 8), kVoxelInterior);
  EXPECT_EQ(Voxel(q, 0, 0, 0), kVoxelEmpty);
  // The comparison adds 1 for each halo byte; at least one must exist.
  int halo = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      for (int z = 0; z < 16; ++z) halo += Voxel(q, y, x, z) == kVoxelHalo;
    }
  }
  EXPECT_GT(halo, 0);
}

TEST(VoxelClassify, CodedVolumeGivesTheSameClasses) {
  // With compression on, volumes above 16 per axis keep run-length coded cells; scanning and
  // classifying through them must give the bytes of the plain volume.
  const auto run = [](TMemoryMode mode) {
    // The global MemoryMode is restored right after SetResolution, so only the volume's setup sees
    // the chosen mode. The volume keeps that mode afterwards, as the next check shows.
    const TMemoryMode saved = MemoryMode;
    MemoryMode = mode;
    TQuatFrac q(nullptr);
    // The loops below read y up to 24 and x up to 20, matching the second and first extents given
    // here.
    EXPECT_TRUE(q.SetResolution(MemDims(20, 24, 28)));
    MemoryMode = saved;
    EXPECT_EQ(q.GetVolume().Mode(), mode == 2 ? kMemCoded : kMemSeparate);
    q.SetAccuracy(2);
    EXPECT_TRUE(q.Calculate(true));
    std::vector<TByteString> cells;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 20; ++x) cells.push_back(q.GetVolume().GetCell(y, x));
    return cells;
  };
  // The cells are compared in full. The interior count then rules out a match between two empty
  // volumes.
  const auto plain = run(1);
  const auto coded = run(2);
  EXPECT_EQ(plain, coded);
  int interior = 0;
  for (const TByteString& cell : plain) interior += static_cast<int>(std::count(cell.begin(), cell.end(), kVoxelInterior));
  EXPECT_GT(interior, 0);
}

// ---- Magnified volume ----

class BigVolumeTest : public ::testing::Test {
 protected:
  static constexpr int kN = 8;
  platform::ScopedMessageRecorder recorder;

  // Box -2..2 on every axis: steps 0.5, so every sub-voxel point below is exact in floats.
  void MakeVolume(TQuatFrac& q, const std::function<std::uint8_t(int, int, int)>& voxel) {
    FillVolume(q, kN, voxel);
    // Eight voxels across 4 units give steps of 0.5. The last argument, 0.25, is the fourth
    // component that Expected also puts in every reference point.
    q.SetArea(-2, 2, 2, -2, -2, 2, 0.25L);
    q.SetIterations(20);
  }

  // Sub-voxel (i, j, k) of voxel (y, x, z) is sampled at -2.25 + index * 0.5 + sub-index * 0.5 /
  // m, with x in the first component. For m = 4, x = 1 and j = 2, that is -2.25 + 0.5 + 0.25 =
  // -1.5. The reference iteration count is scaled by 64.
  static std::uint8_t Expected(int y, int x, int z, int i, int j, int k, int m) {
    const long double sub = 0.5L / m;
    const RefQuat p{-2.25L + x * 0.5L + j * sub, -2.25L + y * 0.5L + i * sub, -2.25L + z * 0.5L + k * sub, 0.25L};
    return static_cast<std::uint8_t>(64 * test::RefIterate<float>(1, p, p, 4.0L, 20));
  }

  // A voxel whose sub-voxels are partly in the set, so a copy of the wrong child cell shows.
  static std::array<int, 3> MixedVoxel(int m) {
    // The scan runs in y, x, z order and returns the first voxel whose nonzero sub-voxels number
    // strictly between m² and m³ - m². For m = 4 that means 17 to 47. It returns {-1, -1, -1} when
    // no voxel fits, which the callers assert against.
    for (int y = 0; y < kN; ++y) {
      for (int x = 0; x < kN; ++x) {
        for (int z = 0; z < kN; ++z) {
          int ones = 0;
          for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
              for (int k = 0; k < m; ++k) ones += Expected(y, x, z, i, j, k, m) != 0;
          if (ones > m * m && ones < m * m * m - m * m && (RowsDifferFromColumns(y, x, z, m))) return {y, x, z};
        }
      }
    }
    return {-1, -1, -1};
  }

  // Rows and columns must not be interchangeable, or swapped indexes would pass unnoticed.
  static bool RowsDifferFromColumns(int y, int x, int z, int m) {
    // This returns true as soon as some sub-voxel differs from its transpose with i and j swapped.
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j)
        for (int k = 0; k < m; ++k)
          if (Expected(y, x, z, i, j, k, m) != Expected(y, x, z, j, i, k, m)) return true;
    return false;
  }
};

TEST_F(BigVolumeTest, InteriorIsFilledAndSurfaceAndHaloAreRecomputed) {
  constexpr int m = 4;
  const auto mixed = MixedVoxel(m);
  ASSERT_GE(mixed[0], 0);
  // Interior and halo must differ from the mixed voxel, or one marker byte would overwrite
  // another.
  const std::array<int, 3> interior{1, 1, 1}, halo{6, 6, 6};
  ASSERT_NE(mixed, interior);
  ASSERT_NE(mixed, halo);
  // The caller's destination may hold plain or run-length coded cells.
  for (const TMemMode mode : {kMemSeparate, kMemCoded}) {
    TQuatFrac q(nullptr);
    MakeVolume(q, [&](int y, int x, int z) -> std::uint8_t {
      const std::array<int, 3> at{y, x, z};
      // The marker bytes are 64 for the mixed voxel, 128 for interior, 192 for halo and 0 for
      // everything else.
      return at == mixed ? 64 : at == interior ? 128 : at == halo ? 192 : 0;
    });
    T3DMem dest;
    ASSERT_TRUE(dest.Setup({}, mode, 1, 6, MemDims(kN * m, kN * m, kN * m)));
    // The picture size passed in is reported back with its third component as 0.
    ASSERT_TRUE(q.CalcBigVolume(dest, {100, 50, 7}, false));
    EXPECT_TRUE(q.BigVolumeDone());
    EXPECT_EQ(q.GetPictureSize(), (TQuatPictureSize{100, 50, 0}));
    for (int y = 0; y < kN * m; ++y) {
      for (int x = 0; x < kN * m; ++x) {
        const TByteString cell = dest.GetCell(y, x);
        ASSERT_EQ(cell.size(), static_cast<std::size_t>(kN * m));
        for (int z = 0; z < kN * m; ++z) {
          // Each destination index divided by m gives its voxel, and the remainder gives the
          // sub-voxel. For example, y = 13 with m = 4 is voxel row 3, sub-row 1. Interior voxels
          // expand to all 64s, mixed and halo voxels are recomputed, and the rest stay 0.
          const std::array<int, 3> voxel{y / m, x / m, z / m};
          std::uint8_t expected = 0;
          if (voxel == interior) {
            expected = 64;
          } else if (voxel == mixed || voxel == halo) {
            expected = Expected(voxel[0], voxel[1], voxel[2], y % m, x % m, z % m, m);
          }
          ASSERT_EQ(cell[static_cast<std::size_t>(z)], expected)
              << "mode " << int{mode} << " at " << y << ',' << x << ',' << z;
        }
      }
    }
  }
}

TEST_F(BigVolumeTest, SecondCallLeavesTheDestinationAlone) {
  TQuatFrac q(nullptr);
  MakeVolume(q, [](int y, int, int) -> std::uint8_t { return y == 2 ? 128 : 0; });
  q.SetMagnification(2);
  T3DMem first, second;
  ASSERT_TRUE(first.Setup({}, kMemSeparate, 1, 6, MemDims(16, 16, 16)));
  ASSERT_TRUE(second.Setup({}, kMemSeparate, 1, 6, MemDims(16, 16, 16)));
  ASSERT_TRUE(q.CalcBigVolume(first, {10, 20, 0}, false));
  // At magnification 2 the 128-byte slab at voxel row 2 fills rows 4 and 5 with 64 across every x
  // and z, while row 6 stays 0.
  EXPECT_EQ(first.GetValue3D(4, 0, 0), 64u);
  EXPECT_EQ(first.GetValue3D(5, 15, 15), 64u);
  EXPECT_EQ(first.GetValue3D(6, 0, 0), 0u);
  // Once the magnified volume is done, a second call leaves the new destination at 0 and keeps the
  // first picture size.
  ASSERT_TRUE(q.CalcBigVolume(second, {30, 40, 0}, false));
  EXPECT_EQ(second.GetValue3D(4, 0, 0), 0u);
  EXPECT_EQ(q.GetPictureSize(), (TQuatPictureSize{10, 20, 0}));
  // A calculation makes the magnified volume stale again.
  ASSERT_TRUE(q.Calculate(false));
  EXPECT_FALSE(q.BigVolumeDone());
}

TEST_F(BigVolumeTest, MagnificationThreeSpansTheVoxel) {
  // The child's resolution is rounded up to 4, but its first 3 samples must still be spread
  // across the whole voxel, not over its first three quarters.
  TQuatFrac q(nullptr);
  const auto mixed = MixedVoxel(3);
  ASSERT_GE(mixed[0], 0);
  MakeVolume(q, [&](int y, int x, int z) -> std::uint8_t {
    return std::array<int, 3>{y, x, z} == mixed ? 64 : y == 0 && x == 0 && z == 0 ? 128 : 0;
  });
  q.SetMagnification(3);
  T3DMem dest;
  ASSERT_TRUE(dest.Setup({}, kMemSeparate, 1, 6, MemDims(24, 24, 24)));
  ASSERT_TRUE(q.CalcBigVolume(dest, {1, 1, 0}, false));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) {
        // Voxel (0, 0, 0) holds 128, so its 3×3×3 block is all 64. For the mixed block, a sub-step
        // of 0.5 / 3 puts k = 2 at 0.333 into the voxel, where a step of 0.5 / 4 would give 0.25.
        EXPECT_EQ(dest.GetValue3D(i, j, k), 64u);
        EXPECT_EQ(dest.GetValue3D(mixed[0] * 3 + i, mixed[1] * 3 + j, mixed[2] * 3 + k),
                  Expected(mixed[0], mixed[1], mixed[2], i, j, k, 3))
            << i << ',' << j << ',' << k;
      }
    }
  }
}

TEST_F(BigVolumeTest, DestinationOfTheWrongSizeIsRefused) {
  TQuatFrac q(nullptr);
  MakeVolume(q, [](int, int, int) -> std::uint8_t { return 128; });
  T3DMem small;
  // A refused call leaves the destination untouched and the volume not marked done. With
  // magnification 0, even a destination that was never set up is refused.
  ASSERT_TRUE(small.Setup({}, kMemSeparate, 1, 6, MemDims(16, 16, 16)));  // needs 32 per axis
  EXPECT_FALSE(q.CalcBigVolume(small, {1, 1, 0}, false));
  EXPECT_FALSE(q.BigVolumeDone());
  EXPECT_EQ(small.GetValue3D(0, 0, 0), 0u);
  q.SetMagnification(0);
  T3DMem none;
  EXPECT_FALSE(q.CalcBigVolume(none, {1, 1, 0}, false));
}

}  // namespace
}  // namespace qv32
