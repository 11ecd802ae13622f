// Quaternion fractal files: the byte layout, round trips, older versions and hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "numerics/Globals.h"
#include "platform/ByteIO.h"
#include "platform/FileIO.h"
#include "platform/Messages.h"
#include "render3d/QuatFrac.h"

namespace qv32 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The file written out field by field at its documented offsets; numbers as Single (type 0) or
// Extended (type 2), padded to 16 bytes with zeros.
struct FileFields {
  // Four characters, of which BuildFile writes exactly four; it is compared as a string with
  // "Q002" and "Q004" to choose which blocks go between the accuracy and the picture flag.
  std::string version = "Q004";
  // Chooses the width of every number slot in Slot and is also written as an int32 at offset 284,
  // so the two always agree in a built file.
  std::int32_t numericType = 0;
  // Same order and values as the SetArea call in Configure; seven 16-byte slots take offsets 8 to
  // 120.
  std::array<long double, 7> area{-1.5L, 0.5L, 1.0L, -1.0L, -0.75L, 1.25L, 0.125L};
  std::array<long double, 4> julia{0.25L, -0.5L, 0, 0.0625L};
  // Written to the file, but a load recomputes the steps from the area and the resolution, so
  // these values are never read back.
  std::array<long double, 3> steps{0.25L, 0.125L, 0.0625L};
  // The square of the limit 3 that Configure sets.
  long double bailoutSquare = 9;
  // Multiples of four, so the rounding applied on load leaves them unchanged.
  std::int32_t resX = 8, resY = 16, resZ = 32;
  std::int32_t iterations = 33;
  std::int32_t colorCount = 100;
  // The first two mode bytes; Configure's SetModes(1, 5, 0, 0) produces them.
  std::uint8_t juliaByte = 1, second = 5;
  std::int32_t formula = 6;
  std::int32_t state = 1;
  std::int32_t accuracy = 3;
  // Zero means the file ends right after this byte; any other value makes BuildFile append a
  // header of four int32 values and the picture bytes.
  std::uint8_t pictureFlag = 0;
  std::int32_t width = 0, height = 0;
  Bytes picture;
};

// Every entry differs from its neighbours, so a palette that was skipped, shifted or left at its
// default is detected; i * 7 wraps modulo 256 in the cast.
TPalette256 TestPalette() {
  TPalette256 p;
  for (int i = 0; i < 256; ++i) {
    // Fourth byte zero, as in the entries the other tests build.
    p.entries[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                              static_cast<std::uint8_t>(i * 7), 0};
  }
  return p;
}

// Writes one 16-byte slot: a float's raw bits plus 12 zero bytes, a double plus 8, or the 80-bit
// extended form plus 6.
void Slot(platform::ByteWriter& w, long double v, std::int32_t type) {
  if (type == 0) {
    const float f = static_cast<float>(v);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    w.u32(bits);
    w.zeros(12);
  } else if (type == 1) {
    w.f64(static_cast<double>(v));
    w.zeros(8);
  } else {
    w.f80(v);
    w.zeros(6);
  }
}

// Builds the expected file independently of SaveToFile, so a test can compare bytes or damage
// chosen fields. The `at` checks make the calling test fail if any group of fields lands off its
// fixed offset.
Bytes BuildFile(const FileFields& s) {
  platform::ByteWriter w;
  const auto at = [&w](std::size_t offset) { EXPECT_EQ(w.size(), offset); };
  w.raw("QV32", 4);
  w.raw(s.version.data(), 4);
  at(8);
  for (const long double v : s.area) Slot(w, v, s.numericType);
  at(120);
  for (const long double v : s.julia) Slot(w, v, s.numericType);
  at(184);
  for (const long double v : s.steps) Slot(w, v, s.numericType);
  at(232);
  Slot(w, s.bailoutSquare, s.numericType);
  at(248);
  w.i32(s.resX);
  w.i32(s.resY);
  w.i32(s.resZ);
  w.i32(s.iterations);
  // Offsets 264 to 271 stay zero; the colour count starts at 272.
  w.zeros(8);
  at(272);
  w.i32(s.colorCount);
  w.u8(s.juliaByte);
  w.u8(s.second);
  // The two mode bytes sit at 276 and 277; 278 and 279 pad to the formula at 280.
  w.zeros(2);
  at(280);
  w.i32(s.formula);
  // The numeric type at 284 is followed by 16 zero bytes up to the state at 304.
  w.i32(s.numericType);
  w.zeros(16);
  at(304);
  w.i32(s.state);
  // 308 to 311 are zero; the accuracy at 312 ends the fixed part at 316.
  w.zeros(4);
  w.i32(s.accuracy);
  at(316);
  // Lexical comparison: "Q001" and "Q003" get the 45-byte gap, while "Q004" and "Q005" do not.
  if (s.version < "Q004") w.zeros(45);
  // Only "Q001" lacks the palette. For Q004 the palette takes 1028 bytes, which puts the flag at
  // offset 1344 and makes the plain file 1345 bytes long.
  if (s.version >= "Q002") TestPalette().write(w);
  w.u8(s.pictureFlag);
  if (s.pictureFlag != 0) {
    w.i32(s.width);
    w.i32(s.height);
    // The picture header is width at 1345, height at 1349, this zero at 1353 and the byte count at
    // 1357; the pixels start at 1361.
    w.i32(0);
    // Taken from the picture vector rather than from width and height, so the hostile cases can
    // make these values disagree.
    w.i32(static_cast<std::int32_t>(s.picture.size()));
    w.raw(s.picture);
  }
  return w.take();
}

// Everything a load may change, to show a refused file changed nothing.
struct Snapshot {
  // Listed in the same order as the getters in Take, since the braces initialise the members by
  // position.
  TQuatArea area;
  std::array<TQuatNumber, 4> julia;
  std::array<TQuatNumber, 3> steps;
  TQuatNumber bailout;
  std::int32_t resX, resY, resZ, iterations, colorCount, formula, type, accuracy, state;
  std::array<std::uint8_t, 4> modes;
  TPalette256 palette;
  // Compares every member, palette included, so one changed field fails the comparison.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TQuatFrac& q) {
  return {q.GetAreaRaw(),     q.GetJuliaConstRaw(), q.GetStepsRaw(),    q.GetBailoutSquareRaw(), q.GetResX(),
          q.GetResY(),        q.GetResZ(),          q.GetIterations(),  q.GetColorCount(),       q.GetFractalType(),
          q.GetNumericType(), q.GetAccuracy(),      q.GetState(),       q.GetModes(),            q.GetLogPalette()};
}

class QuatFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory, named from the test name and the run's seed.
    dir_ = fs::temp_directory_path() / ("qv32_quat_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run with the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // ScreenColorMode is a global that a load reads when converting a picture; it is set to 4 (the
    // true-colour case) and restored in TearDown, so later tests see the previous value.
    savedMode_ = ScreenColorMode;
    ScreenColorMode = 4;
  }
  void TearDown() override {
    ScreenColorMode = savedMode_;
    fs::remove_all(dir_);
  }

  fs::path Write(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // A missing file yields an empty vector, so the test's comparison fails instead of throwing.
  static Bytes Read(const fs::path& path) { return platform::readWholeFile(path).value_or(Bytes{}); }

  // An object holding the values of the default FileFields.
  static void Configure(TQuatFrac& q) {
    const TPalette256 palette = TestPalette();
    ASSERT_TRUE(q.SetResolution(MemDims(8, 16, 32)));
    q.SetArea(-1.5L, 0.5L, 1.0L, -1.0L, -0.75L, 1.25L, 0.125L);
    q.SetJuliaConst(0.25L, -0.5L, 0, 0.0625L);
    // Limit 3 gives the bailout square 9 that FileFields holds.
    q.SetLimit(3);
    ASSERT_TRUE(q.SetIterations(33));
    ASSERT_TRUE(q.SetFractalType(6));
    q.SetModes(1, 5, 0, 0);
    ASSERT_TRUE(q.SetPalette(100, &palette));
    q.SetAccuracy(3);
  }

  // Captures the messages the object shows, so tests can count them and check their text.
  platform::ScopedMessageRecorder recorder;
  fs::path dir_;
  std::int32_t savedMode_ = 0;
};

TEST_F(QuatFileTest, SavedParametersHaveTheExactLayout) {
  // One save per numeric type; each must match the build with 4-, 8- or 10-byte numbers in the
  // slots.
  for (const std::int32_t type : {0, 1, 2}) {
    TQuatFrac q(nullptr);
    Configure(q);
    ASSERT_TRUE(q.SetNumericType(type));
    // No extension was given, so the file appears as wide.QVQ.
    ASSERT_TRUE(q.SaveToFile(dir_ / "wide", {}, false));
    FileFields expected;
    expected.numericType = type;
    EXPECT_EQ(Read(dir_ / "wide.QVQ"), BuildFile(expected)) << "type " << type;
  }
  TQuatFrac q(nullptr);
  Configure(q);
  ASSERT_TRUE(q.SaveToFile(dir_ / "frac", {}, false));
  const Bytes written = Read(dir_ / "frac.QVQ");
  // 316 fixed bytes, 1028 palette bytes and the flag byte.
  ASSERT_EQ(written.size(), 1345u);
  EXPECT_EQ(written[1344], 0);
  EXPECT_EQ(written, BuildFile(FileFields{}));
  // An extension chosen by the caller is kept.
  ASSERT_TRUE(q.SaveToFile(dir_ / "frac.QVO", {}, true));
  EXPECT_EQ(Read(dir_ / "frac.QVO"), BuildFile(FileFields{}));  // no magnified volume yet: no picture
}

TEST_F(QuatFileTest, ParametersSurviveARoundTrip) {
  for (const std::int32_t type : {0, 1, 2}) {
    TQuatFrac q(nullptr);
    Configure(q);
    ASSERT_TRUE(q.SetNumericType(type));
    // A bailout square of 6.25 is exact in all three widths, so the round trip can compare the
    // values exactly.
    q.SetLimit(2.5L);
    ASSERT_TRUE(q.SaveToFile(dir_ / "trip.QVQ", {}, false));
    TQuatFrac loaded(nullptr);
    // Filled with junk values beforehand to show that a load without a picture empties the vector.
    Bytes picture{1, 2, 3};
    TQuatPictureSize size{9, 9, 9};
    // The return value is the number of picture bytes delivered: 0 here, and 24 or 16 for a loaded
    // picture.
    EXPECT_EQ(loaded.LoadFromFile(dir_ / "trip.QVQ", picture, size), 0);
    EXPECT_EQ(loaded.GetError(), 0);
    EXPECT_TRUE(picture.empty());
    Snapshot expected = Take(q), actual = Take(loaded);
    expected.state = 1;
    EXPECT_TRUE(expected == actual) << "type " << type;
    // The load also allocates the volume at the file's resolution.
    EXPECT_EQ(loaded.GetVolume().GetDims(), MemDims(8, 16, 32));
    EXPECT_EQ(recorder->count(), 0u);
  }
}

TEST_F(QuatFileTest, PictureIsWrittenOnlyAfterAMagnifiedVolume) {
  TQuatFrac q(nullptr);
  ASSERT_TRUE(q.SetResolution(MemDims(4, 4, 4)));
  q.SetMagnification(1);
  ASSERT_TRUE(q.Calculate(false));
  T3DMem dest;
  ASSERT_TRUE(dest.Setup({}, kMemSeparate, 1, 6, MemDims(4, 4, 4)));
  // The magnified volume of 3 by 2 is what allows a picture to be written.
  ASSERT_TRUE(q.CalcBigVolume(dest, {3, 2, 0}, false));
  // 3 x 2 true-colour pixels, rows of 12 bytes.
  const Bytes picture{0x00, 0x08, 0xF8, 0, 0xFF, 0xFF, 0xFF, 0, 0x10, 0x20, 0x30, 0,
                      0x08, 0x00, 0x00, 0, 0x00, 0x00, 0x00, 0, 0x80, 0x80, 0x80, 0};
  // One byte short of the 3 × 2 × 4 = 24 bytes needed: the save is refused, and no partial file is
  // left.
  EXPECT_FALSE(q.SaveToFile(dir_ / "short.QVO", std::span<const std::uint8_t>(picture).first(23), true));
  EXPECT_EQ(q.GetError(), kQuatErrSave);
  EXPECT_FALSE(fs::exists(dir_ / "short.QVO"));
  // Clears the error so that the next save's result is judged on its own.
  q.SetError(0);
  ASSERT_TRUE(q.SaveToFile(dir_ / "pic.QVO", picture, true));
  const Bytes written = Read(dir_ / "pic.QVO");
  ASSERT_EQ(written.size(), 1361u + 24u);
  platform::ByteReader tail(std::span<const std::uint8_t>(written).subspan(1344));
  // The flag byte is 4, followed by width 3, height 2, a zero and the byte count 24.
  EXPECT_EQ(tail.u8(), 4);
  EXPECT_EQ(tail.i32(), 3);
  EXPECT_EQ(tail.i32(), 2);
  EXPECT_EQ(tail.i32(), 0);
  EXPECT_EQ(tail.i32(), 24);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), written.begin() + 1361));

  // Read back on a true-colour display: the rows as stored.
  TQuatFrac same(nullptr);
  Bytes out;
  TQuatPictureSize size;
  EXPECT_EQ(same.LoadFromFile(dir_ / "pic.QVO", out, size), 24);
  EXPECT_EQ(out, picture);
  EXPECT_EQ(size, (TQuatPictureSize{3, 2, 0}));
  // Loading a picture does not mark the magnified volume as computed.
  EXPECT_FALSE(same.BigVolumeDone());

  // On a high-colour display: 16-bit pixels, rows padded from 6 to 8 bytes.
  ScreenColorMode = 2;
  TQuatFrac high(nullptr);
  EXPECT_EQ(high.LoadFromFile(dir_ / "pic.QVO", out, size), 16);
  // Packs 5 bits each of red at bit 11, green at bit 6 and blue at bit 0, stored low byte first.
  // For example, (0xF8, 0x08, 0x00) gives 0xF800 | 0x40 = 0xF840, which is stored as 0x40, 0xF8.
  const auto px = [](int r, int g, int b) {
    const int v = ((r >> 3) << 11) | ((g >> 3) << 6) | (b >> 3);
    return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
  };
  Bytes expected;
  // The stored bytes are in blue, green, red order, so the first stored pixel 00 08 F8 is red
  // 0xF8, green 0x08, blue 0.
  for (const auto& rgb : {std::array{0xF8, 0x08, 0x00}, std::array{0xFF, 0xFF, 0xFF}, std::array{0x30, 0x20, 0x10}}) {
    const auto v = px(rgb[0], rgb[1], rgb[2]);
    expected.insert(expected.end(), v.begin(), v.end());
  }
  // Three 2-byte pixels make 6 bytes, padded to 8; two such rows give the 16 returned above.
  expected.insert(expected.end(), {0, 0});
  for (const auto& rgb : {std::array{0, 0, 8}, std::array{0, 0, 0}, std::array{0x80, 0x80, 0x80}}) {
    const auto v = px(rgb[0], rgb[1], rgb[2]);
    expected.insert(expected.end(), v.begin(), v.end());
  }
  expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(out, expected);
}

TEST_F(QuatFileTest, OlderAndNewerVersions) {
  // Q003: 45 bytes after the accuracy, then the palette; Q005 is read like Q004.
  for (const std::string version : {"Q003", "Q005"}) {
    FileFields fields;
    fields.version = version;
    TQuatFrac q(nullptr);
    Bytes picture;
    TQuatPictureSize size;
    EXPECT_EQ(q.LoadFromFile(Write("v.QVQ", BuildFile(fields)), picture, size), 0);
    EXPECT_EQ(q.GetError(), 0) << version;
    EXPECT_EQ(q.GetLogPalette(), TestPalette()) << version;
    EXPECT_EQ(q.GetColorCount(), 100);
    EXPECT_EQ(q.GetAccuracy(), 3);
    EXPECT_EQ(q.GetResZ(), 32);
  }
  // Q001: no palette; a picture is announced but not read.
  FileFields old;
  old.version = "Q001";
  // Announces a 1 × 1 picture, which a Q001 load skips while still keeping the parameters.
  old.pictureFlag = 4;
  old.width = 1;
  old.height = 1;
  old.picture = {1, 2, 3, 4};
  TQuatFrac q(nullptr);
  const TPalette256 before = q.GetLogPalette();
  Bytes picture;
  TQuatPictureSize size;
  EXPECT_EQ(q.LoadFromFile(Write("old.QVO", BuildFile(old)), picture, size), 0);
  EXPECT_EQ(q.GetError(), 0);
  EXPECT_TRUE(picture.empty());
  // The file has no palette, so the object keeps the one it had.
  EXPECT_EQ(q.GetLogPalette(), before);
  EXPECT_EQ(q.GetFractalType(), 6);
  // The skipped picture is reported through exactly one information message.
  ASSERT_EQ(recorder->count(), 1u);
  EXPECT_EQ(recorder->entries()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(recorder->lastText(),
            "Older QVQ-files cannot be loaded with image information. Yet, all parameters are available for "
            "recalculation (click into the quaternion box).");
}

TEST_F(QuatFileTest, LoadingAppliesTheFileInItsOwnWay) {
  FileFields fields;
  // The Julia byte is 1, but the load decides Julia mode from the constant, which is zero here.
  fields.julia = {0, 0, 0, 0};  // Julia byte 1, constant zero: a Mandelbrot set
  fields.iterations = 999999;  // the most the setter takes
  fields.resX = 65;
  fields.numericType = 2;
  TQuatFrac q(nullptr);
  Bytes picture;
  TQuatPictureSize size;
  EXPECT_EQ(q.LoadFromFile(Write("j.QVQ", BuildFile(fields)), picture, size), 0);
  EXPECT_EQ(q.GetJulia(), 0);
  EXPECT_EQ(q.GetModes()[1], 5);
  EXPECT_EQ(q.GetIterations(), 999999);
  EXPECT_EQ(q.GetError(), 0);
  EXPECT_EQ(q.GetResX(), 68);
  EXPECT_EQ(q.GetNumericType(), 2);
  // Extended numbers are read at full width.
  EXPECT_EQ(q.NumberToFloat(q.GetAreaRaw().W), 0.125L);
  EXPECT_EQ(q.NumberToFloat(q.GetBailoutSquareRaw()), 9);
  // The steps come from the area and the resolution, not from the file.
  EXPECT_EQ(q.NumberToFloat(q.GetStepsRaw()[0]), 2.0L / 68);
  EXPECT_EQ(q.GetState(), 1);
}

struct HostileCase {
  std::string name;
  // Changes a copy of the good file in place; error is the code the load must then report.
  std::function<void(Bytes&)> damage;
  std::int32_t error;
};

// Stores v little-endian at offset, assuming offset + 4 lies within b.
void PutI32(Bytes& b, std::size_t offset, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

TEST_F(QuatFileTest, HostileFilesAreRejectedAndChangeNothing) {
  FileFields fields;
  fields.pictureFlag = 4;
  fields.width = 3;
  fields.height = 2;
  // A 3 × 2 picture at 4 bytes per pixel, so the good file is 1361 + 24 bytes long.
  fields.picture = Bytes(24, 0x5A);
  const Bytes good = BuildFile(fields);
  ASSERT_EQ(good.size(), 1361u + 24u);

  std::vector<HostileCase> cases;
  // Cuts at every field start, inside some fields, at each picture header word and one byte before
  // the end; every truncation must be refused as a load error.
  const std::size_t boundaries[] = {0,   2,   4,   6,   8,   24,  120, 184, 232, 248, 252, 256,  260,  264,
                                    272, 276, 278, 280, 284, 288, 304, 312, 316, 317, 800, 1343, 1344, 1345,
                                    1349, 1353, 1357, 1361, 1370, 1384};
  for (const std::size_t cut : boundaries) {
    cases.push_back({"cut at " + std::to_string(cut), [cut](Bytes& b) { b.resize(cut); }, kQuatErrLoad});
  }
  // Turns "QV32" into "QV33".
  cases.push_back({"wrong product tag", [](Bytes& b) { b[3] = '3'; }, kQuatErrNotQV32});
  cases.push_back({"fractal file tag", [](Bytes& b) { b[4] = 'F'; }, kQuatErrNotQuat});
  // The tag check is case-sensitive.
  cases.push_back({"lower-case letter", [](Bytes& b) { b[4] = 'q'; }, kQuatErrNotQuat});
  for (const std::int32_t v : {3, -1, 0x7FFFFFFF}) {
    // Valid numeric types are 0 to 2.
    cases.push_back({"numeric type " + std::to_string(v), [v](Bytes& b) { PutI32(b, 284, v); }, kQuatErrLoad});
  }
  for (const std::int32_t v : {0, 9, -8}) {
    // Valid formulas are 1 to 8, as the scan tests use.
    cases.push_back({"formula " + std::to_string(v), [v](Bytes& b) { PutI32(b, 280, v); }, kQuatErrLoad});
  }
  for (const std::size_t offset : {248u, 252u, 256u}) {
    for (const std::int32_t v : {0, -4, 5000, INT32_MIN}) {
      cases.push_back({"resolution " + std::to_string(offset) + " " + std::to_string(v),
                       [offset, v](Bytes& b) { PutI32(b, offset, v); }, kQuatErrLoad});
    }
  }
  cases.push_back({"too many voxels", [](Bytes& b) { PutI32(b, 248, 4096); PutI32(b, 252, 4096); PutI32(b, 256, 4096); },
                   kQuatErrLoad});
  // 645 cubed lies within the voxel bound, but the volume rounds each axis up to 648.
  cases.push_back({"too many voxels once rounded",
                   [](Bytes& b) { PutI32(b, 248, 645); PutI32(b, 252, 645); PutI32(b, 256, 645); }, kQuatErrLoad});
  for (const std::int32_t v : {236, -1}) {
    cases.push_back({"colour count " + std::to_string(v), [v](Bytes& b) { PutI32(b, 272, v); }, kQuatErrLoad});
  }
  // A count the setter refuses would keep the window computing for hours.
  for (const std::int32_t v : {1000000, 2000000000, INT32_MAX}) {
    cases.push_back({"iterations " + std::to_string(v), [v](Bytes& b) { PutI32(b, 260, v); }, kQuatErrLoad});
  }
  // Only the flag values the reader knows are accepted.
  cases.push_back({"picture flag 3", [](Bytes& b) { b[1344] = 3; }, kQuatErrLoad});
  cases.push_back({"picture width 0", [](Bytes& b) { PutI32(b, 1345, 0); }, kQuatErrLoad});
  cases.push_back({"picture width negative", [](Bytes& b) { PutI32(b, 1345, -3); }, kQuatErrLoad});
  cases.push_back({"picture huge", [](Bytes& b) { PutI32(b, 1345, 0x7FFFFFFF); PutI32(b, 1349, 0x7FFFFFFF); },
                   kQuatErrLoad});
  // Three rows of 12 bytes need 36 bytes, but only 24 follow.
  cases.push_back({"picture taller than the file", [](Bytes& b) { PutI32(b, 1349, 3); }, kQuatErrLoad});
  cases.push_back({"garbage after the tags", [](Bytes& b) { std::fill(b.begin() + 8, b.end(), 0xFF); }, kQuatErrLoad});
  cases.push_back({"empty file", [](Bytes& b) { b.clear(); }, kQuatErrLoad});

  for (const HostileCase& c : cases) {
    TQuatFrac q(nullptr);
    // Values differing from the defaults show that a refused load neither applies the file nor
    // resets the object.
    q.SetIterations(12);
    q.SetAccuracy(5);
    const Snapshot before = Take(q);
    Bytes damaged = good;
    c.damage(damaged);
    Bytes picture{7};
    // Sentinel values: the picture must come back empty and the size untouched.
    TQuatPictureSize size{1, 2, 3};
    recorder->clear();
    EXPECT_EQ(q.LoadFromFile(Write("bad.QVO", damaged), picture, size), 0) << c.name;
    EXPECT_EQ(q.GetError(), c.error) << c.name;
    EXPECT_EQ(recorder->lastText(), QuatErrorMessages[static_cast<std::size_t>(c.error)]) << c.name;
    EXPECT_TRUE(Take(q) == before) << c.name;
    EXPECT_TRUE(picture.empty()) << c.name;
    EXPECT_EQ(size, (TQuatPictureSize{1, 2, 3})) << c.name;
  }

  // The undamaged file loads, picture and all.
  TQuatFrac q(nullptr);
  Bytes picture;
  TQuatPictureSize size;
  EXPECT_EQ(q.LoadFromFile(Write("good.QVO", good), picture, size), 24);
  EXPECT_EQ(q.GetError(), 0);
  EXPECT_EQ(picture, fields.picture);
}

TEST_F(QuatFileTest, MissingFilesAndUnwritablePlaces) {
  TQuatFrac q(nullptr);
  Bytes picture;
  TQuatPictureSize size;
  EXPECT_EQ(q.LoadFromFile(dir_ / "absent.QVQ", picture, size), 0);
  EXPECT_EQ(q.GetError(), kQuatErrLoad);
  q.SetError(0);
  // The parent directories do not exist, so the file cannot be created.
  EXPECT_FALSE(q.SaveToFile(dir_ / "no" / "such" / "dir.QVQ", {}, false));
  EXPECT_EQ(q.GetError(), kQuatErrSave);
  EXPECT_EQ(recorder->lastText(), "Error while saving quaternion definition to disk.");
}

}  // namespace
}  // namespace qv32
