// Seeded mutants of valid quaternion files (".QVQ", ".QVO"), buffer files (".QVB") and run-length
// codes: each is refused with one of its documented errors and leaves the object as it was, or is
// accepted with an object that saves a file which loads back to the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numerics/Globals.h"
#include "platform/ByteIO.h"
#include "platform/FileIO.h"
#include "platform/Messages.h"
#include "render3d/QuatFrac.h"
#include "render3d/RunLength.h"
#include "render3d/Transformation.h"
#include "tests/support/FileMutator.h"
#include "tests/support/ScopedTempDir.h"
#include "transform_fixture.h"

namespace qv32 {
namespace {

namespace fs = std::filesystem;
using test::ForEachMutant;
using test::Mutant;
using Bytes = std::vector<std::uint8_t>;

// Files go through the disk, as the readers take them: fewer mutants than the codes get, and
// fewest of the quaternion files, whose every accepted mutant is saved again.
constexpr int kQuatMutants = 400;
constexpr int kBufferMutants = 700;
constexpr int kCodeMutants = 4000;
// The fields before the palette of a quaternion file and before the colour table of a buffer file.
constexpr std::size_t kQuatParameterBytes = 316;
constexpr std::size_t kBufferParameterBytes = 352;

class FileMutations : public ::testing::Test {
 protected:
  void SetUp() override { ScreenColorMode = 4; }  // stored pictures of other depths are converted
  void TearDown() override { ScreenColorMode = savedMode_; }

  // Written plainly: a mutant needs none of the care a user's file gets, and thousands are written.
  fs::path Store(const Bytes& bytes, const std::string& name) const {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  Bytes Saved(const fs::path& path) const { return platform::readWholeFile(path).value_or(Bytes{}); }

  platform::ScopedMessageRecorder messages;
  test::ScopedTempDir dir_{"qv32-mutations"};

 private:
  std::int32_t savedMode_ = ScreenColorMode;
};

// ---- Quaternion files ----

void ConfigureQuat(TQuatFrac& q) {
  TPalette256 palette;
  for (std::size_t i = 0; i < palette.entries.size(); ++i)
    palette.entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(~i), static_cast<std::uint8_t>(5 * i), 0};
  ASSERT_TRUE(q.SetResolution(MemDims(8, 12, 16)));
  q.SetArea(-1.5L, 0.5L, 1.0L, -1.0L, -0.75L, 1.25L, 0.125L);
  q.SetJuliaConst(0.25L, -0.5L, 0, 0.0625L);
  q.SetLimit(3);
  ASSERT_TRUE(q.SetIterations(33));
  ASSERT_TRUE(q.SetFractalType(6));
  q.SetModes(1, 5, 0, 0);
  ASSERT_TRUE(q.SetPalette(100, &palette));
  q.SetAccuracy(3);
}

// The parameters as written, then the picture block the writer adds after a magnified volume:
// mode, width, height, 0, byte count and the rows.
Bytes WithPicture(Bytes parameters, std::uint8_t mode, std::int32_t width, std::int32_t height) {
  const std::int32_t rowBytes = (width * mode + 3) / 4 * 4;
  platform::ByteWriter block;
  block.u8(mode);
  for (const std::int32_t v : {width, height, 0, rowBytes * height}) block.i32(v);
  for (std::int32_t i = 0; i < rowBytes * height; ++i) block.u8(static_cast<std::uint8_t>(i * 37));
  parameters.pop_back();  // the writer's "no picture" flag
  parameters.insert(parameters.end(), block.bytes().begin(), block.bytes().end());
  return parameters;
}

// The same file in an earlier version: 45 more bytes after the accuracy and, in the first
// version, no palette.
Bytes OlderVersion(const Bytes& current, char digit) {
  constexpr std::size_t kAccuracyEnd = 316;
  Bytes older(current.begin(), current.begin() + kAccuracyEnd);
  older[7] = static_cast<std::uint8_t>(digit);
  older.insert(older.end(), 45, 0);
  const std::size_t rest = digit == '1' ? kAccuracyEnd + TPalette256::kByteSize : kAccuracyEnd;
  older.insert(older.end(), current.begin() + static_cast<std::ptrdiff_t>(rest), current.end());
  return older;
}

TEST_F(FileMutations, QuaternionFilesAreRefusedWholeOrSavedAgainAlike) {
  TQuatFrac written(nullptr);
  ConfigureQuat(written);
  const fs::path parameters = dir_ / "sample.QVQ";
  ASSERT_TRUE(written.SaveToFile(parameters, {}, false));
  const Bytes qvq = Saved(parameters);
  struct Format {
    const char* name;
    Bytes file;
  };
  const Format formats[] = {{"parameters", qvq},
                            {"palette picture", WithPicture(qvq, 1, 5, 3)},
                            {"high-colour picture", WithPicture(qvq, 2, 4, 2)},
                            {"third version with picture", OlderVersion(WithPicture(qvq, 4, 3, 2), '3')},
                            {"first version", OlderVersion(qvq, '1')}};
  // Everything a load may change.
  const auto fingerprint = [](const TQuatFrac& q) {
    platform::ByteWriter out;
    const TQuatArea area = q.GetAreaRaw();
    for (const TQuatNumber* n : {&area.XL, &area.XR, &area.YT, &area.YB, &area.ZF, &area.ZB, &area.W}) out.raw(n->bytes);
    for (const TQuatNumber& n : q.GetJuliaConstRaw()) out.raw(n.bytes);
    for (const TQuatNumber& n : q.GetStepsRaw()) out.raw(n.bytes);
    out.raw(q.GetBailoutSquareRaw().bytes);
    for (const std::int32_t v : {q.GetResX(), q.GetResY(), q.GetResZ(), q.GetIterations(), q.GetColorCount(),
                                 q.GetFractalType(), q.GetNumericType(), q.GetAccuracy(), q.GetState()})
      out.i32(v);
    for (const std::uint8_t mode : q.GetModes()) out.u8(mode);
    q.GetLogPalette().write(out);
    return out.take();
  };
  std::uint32_t seed = 4004;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    // One object takes every mutant in turn (building one costs more than a load), so each load
    // starts from what the files before it left; it starts as another object than the file's.
    TQuatFrac q(nullptr);
    q.SetIterations(12);
    TQuatFrac reread(nullptr);
    ForEachMutant(format.file, seed++, kQuatParameterBytes, kQuatMutants, [&](const Mutant& m) {
      const fs::path path = Store(m.bytes, "mutant.QVO");
      const Bytes before = fingerprint(q);
      std::vector<std::uint8_t> picture{7};
      TQuatPictureSize size{1, 2, 3};
      const std::int32_t pictureBytes = q.LoadFromFile(path, picture, size);
      const std::int32_t error = q.GetError();
      if (error != 0 && error != kQuatErrPictureMemory) {
        EXPECT_TRUE(error == kQuatErrLoad || error == kQuatErrNotQuat || error == kQuatErrNotQV32) << error;
        EXPECT_EQ(pictureBytes, 0);
        EXPECT_TRUE(picture.empty());
        EXPECT_EQ(size, (TQuatPictureSize{1, 2, 3}));
        EXPECT_EQ(fingerprint(q), before);
        q.SetError(0);  // a load does not clear it
        return;
      }
      // Accepted: the picture is whole rows of the display, and the parameters are ones the
      // object's own setters take.
      EXPECT_EQ(static_cast<std::size_t>(pictureBytes), picture.size());
      if (!picture.empty()) {
        EXPECT_EQ(picture.size(), static_cast<std::size_t>(RowBytes(ScreenColorMode, size.Width)) *
                                      static_cast<std::size_t>(size.Height));
      }
      EXPECT_GE(q.GetResX(), 1);
      EXPECT_GE(q.GetResY(), 1);
      EXPECT_GE(q.GetResZ(), 1);
      EXPECT_LE(std::int64_t{q.GetResX()} * q.GetResY() * q.GetResZ(), kQuatMaxVoxels);
      EXPECT_LT(q.GetIterations(), kQuatIterationLimit);
      EXPECT_GE(q.GetFractalType(), 1);
      EXPECT_LE(q.GetFractalType(), 8);
      const fs::path saved = dir_ / "saved.QVQ";
      ASSERT_TRUE(q.SaveToFile(saved, {}, false));
      std::vector<std::uint8_t> none;
      TQuatPictureSize noSize;
      EXPECT_EQ(reread.LoadFromFile(saved, none, noSize), 0);
      EXPECT_EQ(reread.GetError(), 0);
      EXPECT_EQ(fingerprint(reread), fingerprint(q));
      q.SetError(0);
    });
  }
}

// ---- Buffer files ----

// A step rendered in list mode from a small volume, so that the file holds surface lists.
struct ListStep {
  T3DMem volume;
  TTransform t;
  ListStep() {
    volume.Setup({}, kMemSparse, 1, 0, Dim3(4, 4, 4));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        for (int z = 2 + (x + y) % 2; z < 4; ++z) volume.SetValue3D(y, x, z, 0x40);
    testing::SetUpLitVolume(t, volume, 4, kMemSparse, 0);
    t.DisplayMode = kDisplayLists;
    t.ListMode = true;
    t.SetLightPos(Vector4W(0, 0, 1, 0));
    EXPECT_TRUE(t.Calculate());
  }
};

// Everything a save writes; SaveToStream writes the block even when it has no lists to add.
Bytes StreamOf(TTransform& t) {
  platform::ByteWriter out;
  const std::int32_t error = t.GetError();
  (void)t.SaveToStream(out);
  t.SetError(error);
  return out.take();
}

TEST_F(FileMutations, BufferFilesAreRefusedWholeOrSavedAgainAlike) {
  ListStep step;
  const fs::path sample = dir_ / "sample.QVB";
  ASSERT_TRUE(step.t.SaveToFile(sample));
  ForEachMutant(Saved(sample), 5005, kBufferParameterBytes, kBufferMutants, [&](const Mutant& m) {
    const fs::path path = Store(m.bytes, "mutant.QVB");
    TTransform t;
    t.Relief = 0.25f;
    const Bytes before = StreamOf(t);
    if (!t.LoadFromFile(path)) {
      const std::int32_t error = t.GetError();
      EXPECT_TRUE(error == kTransformErrLoadFile || error == kTransformErrNotQV32 || error == kTransformErrNotBuffer)
          << error;
      t.SetError(0);  // the block starts with the error code, which the refusal set
      EXPECT_EQ(StreamOf(t), before);
      return;
    }
    // Accepted: stored lists are drawn onto a small picture, and the object saves what it read.
    const Bytes again = StreamOf(t);
    TTransform reread;
    platform::ByteReader in(again);
    EXPECT_TRUE(reread.LoadFromStream(in));
    EXPECT_EQ(StreamOf(reread), again);
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(6, 5, 8));
    t.SetRotation(t.GetAngles());
    t.RedisplayBuffer(true);
    EXPECT_EQ(t.GetDestDataSize(), 6 * 4 * 5);
  });
}

// ---- Run-length codes ----

TEST_F(FileMutations, RunLengthCodesDecodeToTheirLengthOrAreRefused) {
  struct Codec {
    const char* name;
    TRleFormat format;
    TRleCodec codec;
  };
  const Codec codecs[] = {
      {"bytes with 6 run bits", {1, 6, 48}, {RleEncodeByte6, RleDecodeByte6}},
      {"words with 8 run bits", {2, 8, 96}, {RleEncodeWord8, RleDecodeWord8}},
      {"3-byte elements with 5 run bits", {3, 5, 90}, {RleEncode, RleDecode}},
      {"bytes without run bits", {1, 0, 40}, {RleEncode, RleDecode}},
  };
  std::uint32_t seed = 6006;
  for (const Codec& c : codecs) {
    SCOPED_TRACE(c.name);
    // Runs of several lengths, values with their run bits clear.
    const std::int32_t elements = c.format.rawLength / c.format.elemSize;
    Bytes raw;
    for (std::int32_t i = 0; i < elements; ++i) {
      const std::uint32_t value = static_cast<std::uint32_t>((i / 5) % 3 + 1) << c.format.codecBits;
      for (std::int32_t b = 0; b < c.format.elemSize; ++b) raw.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }
    const std::optional<Bytes> code = c.codec.encode(c.format, raw, elements);
    ASSERT_TRUE(code);
    ForEachMutant(*code, seed++, 0, kCodeMutants, [&](const Mutant& m) {
      const std::optional<Bytes> decoded = c.codec.decode(c.format, m.bytes);
      if (!decoded) return;
      ASSERT_EQ(decoded->size(), static_cast<std::size_t>(c.format.rawLength));
      // What was decoded codes and decodes to itself.
      const std::optional<Bytes> recoded = c.codec.encode(c.format, *decoded, elements);
      ASSERT_TRUE(recoded);
      EXPECT_EQ(c.codec.decode(c.format, *recoded), decoded);
    });
  }
}

}  // namespace
}  // namespace qv32
