// ".QVB" buffer files and streams: the parameter block at its documented offsets, the surface
// lists, round trips into a fresh renderer, colour depths, and a table of broken files.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/ByteIO.h"
#include "platform/FileIO.h"
#include "render3d/Transformation.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::PictureOf;
using testing::ScreenModeScope;

// Each instance makes its own directory under the system temp path, named from the process id, the
// running test's name and a counter, and removes it recursively when it goes out of scope.
class TempDir {
 public:
  TempDir() {
    // The counter keeps two directories in one test apart, as when ValidFile makes one inside a
    // test that already has its own.
    static int count = 0;
    path_ = fs::temp_directory_path() / ("qv32_qvb_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                         std::to_string(++count));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload of remove_all reports failure here instead of throwing, so the
    // destructor never throws.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  [[nodiscard]] fs::path File(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A missing or unreadable file comes back as an empty vector, so size checks fail cleanly instead
// of the test stopping.
Bytes ReadAll(const fs::path& p) { return platform::readWholeFile(p).value_or(Bytes{}); }

// A fatal assertion in a void helper returns only from the helper; the calling test goes on but is
// marked failed.
void WriteAll(const fs::path& p, const Bytes& b) { ASSERT_TRUE(platform::writeFileAtomically(p, b)); }

// A byte image written by offset, as the layout table gives them.
struct Layout {
  Bytes b;
  // Starts zero-filled, so every byte the layout does not set, such as the padding at 13 to 19, is
  // expected to be zero.
  explicit Layout(std::size_t n) : b(n, 0) {}
  void u8(std::size_t at, std::uint8_t v) { b[at] = v; }
  // Writes the low four bytes least significant first; taking int64 lets both negative values and
  // full 32-bit patterns through, e.g. -1 gives FF FF FF FF and 0x01000300 gives 00 03 00 01.
  void i32(std::size_t at, std::int64_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
  }
  // Stores the exact IEEE bits, so -0.0f (0x80000000) differs from 0.0f in the comparison.
  void f32(std::size_t at, float v) { i32(at, std::bit_cast<std::uint32_t>(v)); }
  void vec(std::size_t at, float x, float y, float z, float w) {
    f32(at, x);
    f32(at + 4, y);
    f32(at + 8, z);
    f32(at + 12, w);
  }
  // Copies the characters without a terminator, e.g. exactly four bytes for "QV32".
  void text(std::size_t at, const char* s) { std::memcpy(b.data() + at, s, std::strlen(s)); }
};

// Every entry differs from its neighbours and the flags alternate 0 and 1, so a misplaced or
// swapped channel shows; i * 3 wraps through the uint8_t conversion.
TPalette256 TestPalette() {
  TPalette256 p;
  for (int i = 0; i < 256; ++i)
    p.entries[static_cast<std::size_t>(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), std::uint8_t(i & 1)};
  return p;
}

// A renderer whose every stored field has a known value.
struct Known {
  Bytes source = Bytes(16 * 4, 0);
  TTransform t;
  Known() {
    t.SphereMode = kSphereWrap;
    t.SetSource(kKindSphere, {source, nullptr}, kMemBlock, 0, 0, Dim3(8, 4, 6));
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(20, 10, -100));  // depth 15
    t.SetError(3);
    t.SetFocus(2.0f);
    t.Relief = 0.5f;
    t.SetBufferScale(1.25f);
    t.SetSmoothing(5);
    t.SetAccuracy(3);
    t.Perspective = true;
    t.Solid = true;
    t.SetSymmetric(true);
    t.SetShading(2);
    t.SolidStyle = 1;
    t.VoxelCodec = 2;
    t.DisplayMode = kDisplayLists;
    t.Offset = Vector4(1, 2, 3);
    t.SetRotation(Vector4(0, 0, 0));
    t.SetLightPos(Vector4(1, 2, 3));
    t.SetViewStep(Vector4(0.5f, 0.5f, 0.5f));
    t.VoxelStep = Vector4(0.75f, 0.75f, 0.75f);
    t.SetColorCount(100);
    t.SetOutsideColor(7);
    // -1 is kept as is and written as FF FF FF FF at offset 340.
    t.SetInsideColor(-1);
    t.SetBaseColor(MakeRGBA(10, 20, 30, 0));
    t.SetColorTable(testing::MarkedTable());
    t.SetLogPalette(TestPalette());
    t.SetAmbient(10);
    t.SetLightness(20);
    t.SetIntensity(30);
    t.SetShadowing(40);
    t.ShadowDisplacement = 3;
    t.LightFocus = 2.5f;
    t.Material = 0.75f;
    t.SetSurface(2);
    t.ReservedFlag = 1;
  }
};

// The 2488-byte file SaveToFile is expected to write for Known, built field by field so the first
// wrong offset can be located.
Layout KnownLayout() {
  Layout l(2488);
  l.text(0, "QV32");
  l.text(4, "Q004");
  // The stored error code, 3 from SetError(3).
  l.i32(8, 3);
  // Source descriptor at 12: sphere, 8 x 4 x 6, colour indexes, the caller's data, role 1.
  l.u8(12, 3);
  // The values at 32 to 40 are the dimensions halved and truncated: 8/2 = 4, 4/2 = 2, 6/2 = 3; the
  // element size at 44 is the 0 given to SetSource.
  l.i32(20, 8), l.i32(24, 4), l.i32(28, 6), l.i32(32, 4), l.i32(36, 2), l.i32(40, 3), l.i32(44, 0);
  l.u8(48, 2), l.u8(49, 1);
  // Destination at 52: plane, 20 x 10 x 15, 4 bytes, own data, role 2.
  l.u8(52, 1);
  // Halves again: 20/2 = 10, 10/2 = 5, and 15/2 = 7.5 truncated to 7; the element size at 84 is
  // the 4 given to SetDest.
  l.i32(60, 20), l.i32(64, 10), l.i32(68, 15), l.i32(72, 10), l.i32(76, 5), l.i32(80, 7), l.i32(84, 4);
  l.u8(88, 1), l.u8(89, 2);
  // Volume at 92: nothing yet but the unset element size.
  l.i32(124, 127);
  // Options at 132.
  l.f32(132, 2.0f), l.f32(136, 0.5f), l.f32(140, 1.25f), l.i32(144, 5), l.i32(148, 3);
  // Bytes 155 and 158 stay zero; 160 holds the display mode and 161 the sphere mode, the bytes the
  // broken-file table damages under those names.
  l.u8(152, 1), l.u8(153, 1), l.u8(154, 1), l.u8(156, 1), l.u8(157, 1), l.u8(159, 2), l.u8(160, 3), l.u8(161, 2);
  // Vectors at 164: offset, angles, light direction (wrap: z, -x, y), light, view step, eye
  // offset, eye (centre, -2 x 15 / 2), voxel step, ratio 20/8, 10/4, 15/6, reserved.
  l.vec(164, 1, 2, 3, 0);
  // The angles at 180 stay zero; the light (1, 2, 3) under the wrap mapping becomes (z, -x, y) =
  // (3, -1, 2).
  l.vec(196, 3, -1, 2, 0);
  l.vec(212, 1, 2, 3, 0);
  l.vec(228, 0.5f, 0.5f, 0.5f, 0);
  // Eye offset z: -2 x 15 / 2 = -15.
  l.vec(244, 0, 0, -15, 0);
  // Eye x and y are the destination centre 20/2 and 10/2.
  l.vec(260, 10, 5, -15, 0);
  l.vec(276, 0.75f, 0.75f, 0.75f, 0);
  // Each ratio is destination over source size: 20/8 = 10/4 = 15/6 = 2.5; w is 1.
  l.vec(292, 2.5f, 2.5f, 2.5f, 1);
  // Colours at 324.
  l.i32(324, 100), l.i32(336, 7), l.i32(340, -1);
  l.u8(344, 10), l.u8(345, 20), l.u8(346, 30);
  // 256 table entries of four bytes fill 352 to 1375, ending where the next word begins.
  for (int i = 0; i < 256; ++i) l.i32(352 + 4 * static_cast<std::size_t>(i), testing::Pix(i));
  // A single word packed from two fields ahead of the 256 palette entries that start at 1380.
  l.i32(1376, 0x300 | (256 << 16));
  const TPalette256 p = TestPalette();
  for (std::size_t i = 0; i < 256; ++i) {
    const TPaletteEntry& e = p.entries[i];
    // One entry per four bytes in r, g, b, flags order; 1380 + 1024 = 2404, where the light
    // section begins.
    l.u8(1380 + 4 * i, e.r), l.u8(1381 + 4 * i, e.g), l.u8(1382 + 4 * i, e.b), l.u8(1383 + 4 * i, e.flags);
  }
  // Light at 2404.
  l.i32(2404, 10), l.i32(2408, 20), l.i32(2412, 30), l.i32(2416, 40), l.i32(2420, 3);
  l.f32(2424, 2.5f), l.f32(2428, 0.75f);
  l.u8(2432, 2), l.u8(2433, 2), l.u8(2434, 1), l.u8(2435, 1);
  // Matrix at 2436: identity rows of four; row 0 ends in -sin 0, a negative zero.
  l.f32(2436, 1), l.f32(2444, -0.0f), l.f32(2456, 1), l.f32(2476, 1);
  // 2484 holds the display shift, its last word; 2488 is where the block ends.
  l.i32(2484, 0);
  return l;
}

// Returns the shorter length when the common prefix matches, so a test that compares the result
// with the size must also check that the sizes are equal.
std::size_t FirstDifference(const Bytes& a, const Bytes& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return i;
  return std::min(a.size(), b.size());
}

TEST(TransformFile, ParameterBlockLiesAtItsOffsets) {
  TempDir dir;
  Known k;
  // Outside list mode the block is written whole, but there is nothing to redisplay: false.
  EXPECT_FALSE(k.t.SaveToFile(dir.File("known")));
  const Bytes written = ReadAll(dir.File("known.QVB"));
  const Bytes expected = KnownLayout().b;
  ASSERT_EQ(written.size(), 2488u);
  EXPECT_EQ(FirstDifference(written, expected), written.size()) << "first differing byte";
  EXPECT_EQ(k.t.GetError(), 3);  // unchanged
  // The stream is the same block without the tags.
  platform::ByteWriter out;
  EXPECT_FALSE(k.t.SaveToStream(out));
  // SaveToStream writes the block without the eight tag bytes "QV32" and "Q004".
  EXPECT_EQ(out.bytes(), Bytes(expected.begin() + 8, expected.end()));
}

TEST(TransformFile, ListModeWithoutListsIsError2) {
  TempDir dir;
  Known k;
  k.t.ListMode = true;
  EXPECT_FALSE(k.t.SaveToFile(dir.File("empty.QVB")));
  EXPECT_EQ(k.t.GetError(), kTransformErrNoBuffer);
  // The block is still written in full even though the call fails.
  EXPECT_EQ(ReadAll(dir.File("empty.QVB")).size(), 2488u);
}

// A rendered step in list mode, as the shadow tests use it, at 6 x 6 x 6.
struct Rendered {
  T3DMem volume;
  TTransform t;
  Rendered() {
    // Sparse 6 x 6 x 6 volume: filled where z >= 3, plus a step at z = 2 for x <= 1.
    volume.Setup({}, kMemSparse, 1, 0, Dim3(6, 6, 6));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z)
          if (z >= 3 || (x <= 1 && z >= 2)) volume.SetValue3D(y, x, z, 0x40);
    testing::SetUpLitVolume(t, volume, 6, kMemSparse, 0);
    // The palette the marked table stands for in true colour, which a reader rebuilds it from.
    TPalette256 p;
    // Red fixed at 0x10, green zero, blue equal to the index.
    for (std::size_t i = 0; i < 256; ++i) p.entries[i] = {0x10, 0, std::uint8_t(i), 0};
    t.SetLogPalette(p);
    t.DisplayMode = kDisplayLists;
    t.ListMode = true;
    t.SetLightPos(Vector4W(0, 0, 1, 0));
    // Calculate must succeed before RedisplayBuffer can draw from its results.
    EXPECT_TRUE(t.Calculate());
    t.RedisplayBuffer(true);
  }
};

TEST(TransformFile, ListsFollowTheBlockAndComeBack) {
  TempDir dir;
  ScreenModeScope mode(4);
  Rendered r;
  ASSERT_TRUE(r.t.SaveToFile(dir.File("step.qvb")));
  const Bytes written = ReadAll(dir.File("step.qvb"));
  // Every pixel of the 6 x 6 volume: the highest index, then the entries.
  Bytes lists;
  platform::ByteWriter w;
  std::size_t entries = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const TBufIntArr& list = r.t.GetLists().At(y, x);
      // Each pixel, row by row, stores its entry count minus one and then the entries: an empty
      // list gives -1, three entries give 2.
      w.i32(static_cast<std::int32_t>(list.size()) - 1);
      for (const std::int32_t e : list) w.i32(e);
      entries += list.size();
    }
  EXPECT_GT(entries, 0u);
  // The file is exactly the block followed by the lists, with nothing after them.
  ASSERT_EQ(written.size(), 2488u + w.size());
  EXPECT_EQ(Bytes(written.begin() + 2488, written.end()), w.bytes());
  // An empty list is stored as -1 alone.
  EXPECT_EQ(Bytes(written.begin() + 2488, written.begin() + 2492), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));

  TTransform back;
  ASSERT_TRUE(back.LoadFromFile(dir.File("step.qvb")));
  // The caller's source data is not stored in the file, so a loaded renderer has none.
  EXPECT_EQ(back.GetSourceDesc().Buffer, nullptr);
  EXPECT_FALSE(back.Calculate());  // no source: only redisplayed
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(back.GetLists().At(y, x), r.t.GetLists().At(y, x));
  // A destination matching the original 6 x 6 plane is set before redisplay, with the rotation set
  // from the angles that were read.
  back.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(6, 6, -100));
  back.SetRotation(back.GetAngles());
  back.RedisplayBuffer(true);
  EXPECT_EQ(PictureOf(back), PictureOf(r.t));
  // And the stream, the same way.
  platform::ByteWriter out;
  ASSERT_TRUE(r.t.SaveToStream(out));
  EXPECT_EQ(out.bytes(), Bytes(written.begin() + 8, written.end()));
  TTransform fromStream;
  platform::ByteReader in(out.bytes());
  ASSERT_TRUE(fromStream.LoadFromStream(in));
  // Loading must consume the stream exactly, with nothing left unread.
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(fromStream.GetLists().Rows, 6);
}

TEST(TransformFile, KnownFieldsComeBack) {
  TempDir dir;
  Known k;
  k.t.ListMode = false;
  // The result is ignored: outside list mode the save writes the block but returns false.
  k.t.SaveToFile(dir.File("k.QVB"));
  TTransform b;
  ASSERT_TRUE(b.LoadFromFile(dir.File("k.QVB")));
  EXPECT_EQ(b.GetError(), 3);
  EXPECT_EQ(b.GetFocus(), 2.0f);
  EXPECT_EQ(b.Relief, 0.5f);
  EXPECT_EQ(b.GetBufferScale(), 1.25f);
  EXPECT_EQ(b.GetSmoothing(), 5);
  EXPECT_EQ(b.GetAccuracy(), 3);
  EXPECT_TRUE(b.Perspective);
  EXPECT_TRUE(b.IsVoxelMode());
  EXPECT_EQ(b.DisplayMode, kDisplayLists);
  EXPECT_EQ(b.SphereMode, kSphereWrap);
  EXPECT_EQ(b.GetLightDir(), Vector4(3, -1, 2));
  EXPECT_EQ(b.GetEye(), Vector4(10, 5, -15));
  EXPECT_EQ(b.GetSourceDesc().Kind, kKindSphere);
  EXPECT_EQ(b.GetDestDesc().Z, 15);
  EXPECT_EQ(b.GetInsideColor(), -1);
  EXPECT_EQ(b.GetAmbientLevel(), 10);
  EXPECT_EQ(b.GetShadowing(), 40);
  EXPECT_EQ(b.LightFocus, 2.5f);
  EXPECT_EQ(b.GetSurface(), 2);
  EXPECT_TRUE(b.GetSymmetric());
  EXPECT_EQ(b.ReservedFlag, 1);
  EXPECT_EQ(b.GetLogPalette(), TestPalette());
  EXPECT_EQ(b.GetBaseColor(), MakeRGBA(10, 20, 30, 0));
  // Every field read lands where it came from, the ones without a getter as well: saved again,
  // the block is the same bytes.
  b.SaveToFile(dir.File("again.QVB"));
  const Bytes first = ReadAll(dir.File("k.QVB"));
  const Bytes again = ReadAll(dir.File("again.QVB"));
  ASSERT_EQ(again.size(), first.size());
  EXPECT_EQ(FirstDifference(again, first), first.size()) << "first differing byte";
  // The symmetric model is bound again: a normal facing away lowers the level below A + L.
  b.SetLightPos(Vector4W(0, 0, 1, 0));
  EXPECT_EQ(b.LightLevel(Vector4(-1, 0, 0)), 10);  // 30 - 30 x 0.75, raised to the ambient
}

TEST(TransformFile, ColoursFollowTheDisplayTheFileIsReadOn) {
  TempDir dir;
  Rendered r;
  TPalette256 p;
  for (std::size_t i = 0; i < 255; ++i) p.entries[i] = {std::uint8_t(i), 8, 248, 0};
  p.entries[255] = {255, 255, 255, 1};
  r.t.SetLogPalette(p);
  {
    ScreenModeScope mode(2);
    r.t.SaveToFile(dir.File("hi.QVB"));
  }
  ScreenModeScope mode(4);
  TTransform b;
  ASSERT_TRUE(b.LoadFromFile(dir.File("hi.QVB")));
  // Entry 3 of the palette is {3, 8, 248}, rebuilt as 0x03 << 16 | 0x08 << 8 | 0xF8 = 0x000308F8;
  // the flags byte stays out of the pixel.
  EXPECT_EQ(b.GetColorTable()[3], 0x000308F8u);
  // White above the colour count changes depth too, not only the first ColorCount entries.
  EXPECT_EQ(b.GetColorTable()[255], 0x00FFFFFFu);
  EXPECT_EQ(b.GetColorTable()[235], 0x00EB08F8u);
}

// ---- broken files ----------------------------------------------------------------------------

Bytes ValidFile() {
  // The directory is removed on return, after the bytes have been read into the returned vector.
  TempDir dir;
  Rendered r;
  r.t.SaveToFile(dir.File("v.QVB"));
  return ReadAll(dir.File("v.QVB"));
}

TEST(TransformFile, BrokenFilesAreRefusedWithTheirCode) {
  const Bytes valid = ValidFile();
  // At least the block plus one four-byte length word for each of the 6 x 6 pixels.
  ASSERT_GT(valid.size(), 2488u + 36 * 4);
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::int32_t error;
  };
  auto put = [](Bytes& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto putF = [](Bytes& b, std::size_t at, float v) { std::memcpy(b.data() + at, &v, 4); };
  // Bytes 0 to 3 are the product tag and 4 to 7 the version tag; each case damages one field or
  // the file's length.
  const std::vector<Case> cases = {
      {"empty", [](Bytes& b) { b.clear(); }, kTransformErrLoadFile},
      {"three bytes", [](Bytes& b) { b.resize(3); }, kTransformErrLoadFile},
      {"product only", [](Bytes& b) { b.resize(4); }, kTransformErrLoadFile},
      {"wrong product", [](Bytes& b) { b[3] = '3'; }, kTransformErrNotQV32},
      {"wrong product, right version", [](Bytes& b) { b[0] = 'X'; }, kTransformErrNotQV32},
      {"fractal file", [](Bytes& b) { b[4] = 'F'; }, kTransformErrNotBuffer},
      {"version tag only", [](Bytes& b) { b.resize(8); }, kTransformErrLoadFile},
      {"kind 9", [](Bytes& b) { b[12] = 9; }, kTransformErrLoadFile},
      {"negative width", [&](Bytes& b) { put(b, 60, -6); }, kTransformErrLoadFile},
      {"half not half", [&](Bytes& b) { put(b, 72, 1000); }, kTransformErrLoadFile},
      {"huge picture", [&](Bytes& b) { put(b, 60, 16384), put(b, 72, 8192), put(b, 64, 16384), put(b, 76, 8192); },
       kTransformErrLoadFile},
      {"absurd volume for lists",
       [&](Bytes& b) { put(b, 100, 16384), put(b, 112, 8192), put(b, 104, 4096), put(b, 116, 2048); },
       kTransformErrLoadFile},
      {"smoothing 99", [&](Bytes& b) { put(b, 144, 99); }, kTransformErrLoadFile},
      {"accuracy above smoothing", [&](Bytes& b) { put(b, 148, 2); }, kTransformErrLoadFile},
      {"accuracy negative", [&](Bytes& b) { put(b, 148, -1); }, kTransformErrLoadFile},
      {"focus zero", [&](Bytes& b) { putF(b, 132, 0.0f); }, kTransformErrLoadFile},
      {"buffer scale NaN", [&](Bytes& b) { putF(b, 140, std::numeric_limits<float>::quiet_NaN()); }, kTransformErrLoadFile},
      {"angle infinite", [&](Bytes& b) { putF(b, 180, std::numeric_limits<float>::infinity()); }, kTransformErrLoadFile},
      {"display mode 7", [](Bytes& b) { b[160] = 7; }, kTransformErrLoadFile},
      {"sphere mode 4", [](Bytes& b) { b[161] = 4; }, kTransformErrLoadFile},
      {"colour count 1000", [&](Bytes& b) { put(b, 324, 1000); }, kTransformErrLoadFile},
      {"outside colour 300", [&](Bytes& b) { put(b, 336, 300); }, kTransformErrLoadFile},
      {"inside colour -2", [&](Bytes& b) { put(b, 340, -2); }, kTransformErrLoadFile},
      {"surface 4", [](Bytes& b) { b[2432] = 4; }, kTransformErrLoadFile},
      {"shading kind 3", [](Bytes& b) { b[2433] = 3; }, kTransformErrLoadFile},
      {"display shift 3", [&](Bytes& b) { put(b, 2484, 3); }, kTransformErrLoadFile},
      {"list longer than the file", [&](Bytes& b) { put(b, 2488, 0x7FFFFFFF); }, kTransformErrLoadFile},
      {"lists cut short", [](Bytes& b) { b.resize(b.size() - 2); }, kTransformErrLoadFile},
      {"last list missing", [](Bytes& b) { b.resize(b.size() - 4); }, kTransformErrLoadFile},
  };
  TempDir dir;
  // Each case starts from a fresh renderer whose Relief is set to 0.25; if that value survives,
  // nothing was taken from the refused file.
  for (const Case& c : cases) {
    Bytes b = valid;
    c.damage(b);
    WriteAll(dir.File("broken.QVB"), b);
    TTransform t;
    t.Relief = 0.25f;
    EXPECT_FALSE(t.LoadFromFile(dir.File("broken.QVB"))) << c.name;
    EXPECT_EQ(t.GetError(), c.error) << c.name;
    EXPECT_EQ(t.Relief, 0.25f) << c.name;  // nothing taken from a refused file
  }
  TTransform t;
  // A file that does not exist gives the same code as one too short to read.
  EXPECT_FALSE(t.LoadFromFile(dir.File("missing.QVB")));
  EXPECT_EQ(t.GetError(), kTransformErrLoadFile);
}

TEST(TransformFile, AcceptedOddities) {
  TempDir dir;
  const Bytes valid = ValidFile();
  // Any later version of the letter; a negative list length other than -1 is an empty list.
  Bytes b = valid;
  // Changes the version digit after the letter.
  b[5] = '9';
  std::int32_t minus5 = -5;
  // The first list was stored as -1 with no entries, so writing -5 there leaves every later byte
  // where it was.
  std::memcpy(b.data() + 2488, &minus5, 4);
  WriteAll(dir.File("odd.QVB"), b);
  TTransform t;
  ASSERT_TRUE(t.LoadFromFile(dir.File("odd.QVB")));
  EXPECT_TRUE(t.GetLists().At(0, 0).empty());
}

TEST(TransformFile, StreamCutAtEveryByteIsRefusedWithError8) {
  const Bytes valid = ValidFile();
  const Bytes block(valid.begin() + 8, valid.end());
  // Every proper prefix, from zero bytes up to one short of the whole, must be refused with the
  // stream error; only the full block loads.
  for (std::size_t n = 0; n < block.size(); ++n) {
    TTransform t;
    t.Relief = 0.25f;
    platform::ByteReader in(std::span<const std::uint8_t>(block.data(), n));
    // ASSERT stops at the first failing length, which the message reports.
    ASSERT_FALSE(t.LoadFromStream(in)) << n;
    ASSERT_EQ(t.GetError(), kTransformErrReadStream) << n;
    ASSERT_EQ(t.Relief, 0.25f) << n;
  }
  TTransform t;
  platform::ByteReader in(block);
  EXPECT_TRUE(t.LoadFromStream(in));
}

}  // namespace
}  // namespace qv32
