// Seeded mutants of valid 2D fractal files (".QVF", ".QVR") and of the 300-byte fractal record:
// each is refused with its documented error and leaves the fractal as it was, or is taken by a
// fractal that saves a file which loads back to the same parameters, palette and image.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "engine/FractalFile.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/FileMutator.h"
#include "tests/support/ScopedTempDir.h"

namespace qv32 {
namespace {

namespace fs = std::filesystem;
using test::ForEachMutant;
using test::Mutant;
using Bytes = std::vector<std::uint8_t>;

// Every accepted file is saved again, through the disk: fewer of them than of the records.
constexpr int kFileMutants = 600;
constexpr int kRecordMutants = 3000;
// The errors a load reports.
constexpr std::int32_t kErrorLoading = 8;
constexpr std::int32_t kErrorNoQv32File = 20;
constexpr std::int32_t kErrorNoFractalFile = 21;
constexpr std::int32_t kErrorOldEdition = 26;

// Everything a load or an applied record may change.
Bytes Fingerprint(TFractal& f) {
  TFracParams params;
  f.GetParams(params);
  platform::ByteWriter out;
  params.write(out);
  f.LogPalette.write(out);
  for (const std::int32_t v : {f.GetState(), f.GetCalcTime(), f.BlockSize, f.BufferSize, f.OptimStart,
                               f.IterAddition, std::int32_t{f.ColorMode}})
    out.i32(v);
  if (f.Buffer != nullptr) out.raw(f.Buffer, static_cast<std::size_t>(f.BufferSize));
  return out.take();
}

// The parameters, palette and image a saved file carries, whatever state the fractal is in.
Bytes Content(TFractal& f) {
  const TFractalState state = f.GetState();
  const std::int32_t calcTime = f.GetCalcTime();
  f.SetState(fsChanged);
  f.CalcTime = 0;
  Bytes content = Fingerprint(f);
  f.SetState(state);
  f.CalcTime = calcTime;
  return content;
}

class FractalFileMutations : public testing_support::EngineTest {
 protected:
  // Written plainly: a mutant needs none of the care a user's file gets, and thousands are written.
  fs::path Store(const Bytes& bytes) const {
    const fs::path path = dir_ / "mutant.QVF";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  test::ScopedTempDir dir_{"qv32-fractal-mutations"};
};

// What was taken calculates: the fractal's kind, numbers, colours and window on a small image
// with few iterations, so that thousands of them stay quick.
void ExpectItCalculates(TFractal& f) {
  f.SetSize(8, 4);
  f.SetIterations(20);
  EXPECT_TRUE(f.Calculate());
  EXPECT_EQ(f.GetError(), 0);
}

// A small displayed fractal of the given kind, numbers and precision.
void Configure(TFractal& f, TFractalType type, TNumericType numeric, std::uint8_t precision, bool julia) {
  f.SetFractalType(type);
  f.SetPrecisionMode(precision);
  f.SetSize(16, 8);
  if (julia) f.SetJuliaStr("0.375", "-0.25");
  f.SetIterations(150);
  f.SetColorSetMode(7);
  f.SetPaletteDef("#4");
  f.SetNumericType(numeric);
  TFracArea area;
  f.GetArea(area);
  f.SetArea(area);
  for (std::int32_t i = 0; i < f.BufferSize; ++i) f.Buffer[i] = static_cast<std::uint8_t>(i * 13);
  f.SetState(fsDisplayed);
}

TEST_F(FractalFileMutations, FilesAreRefusedWholeOrSavedAgainAlike) {
  struct Format {
    const char* name;
    TFractalType type;
    TNumericType numeric;
    std::uint8_t precision;
    bool julia;
    bool withImage;
    std::uint16_t marker;
  };
  const Format formats[] = {
      {"true-colour image", 1, ntDouble, 1, false, true, 7},
      {"parameters in fixed point", 6, ntInt128, 2, true, false, 0x300},
      {"extended Julia image", 3, ntExtended, 0, true, true, 0},
  };
  std::uint32_t seed = 2026;
  for (const Format& format : formats) {
    SCOPED_TRACE(format.name);
    TFractal written(TFractalKind::OffScreen);
    Configure(written, format.type, format.numeric, format.precision, format.julia);
    const fs::path sample = dir_ / (format.withImage ? "sample.QVF" : "sample.QVR");
    ASSERT_TRUE(written.SaveToFile(sample.string(), format.marker, format.withImage));
    // One fractal takes every mutant in turn, so each load starts from what the files before it
    // left; it starts as another fractal than the file's.
    TFractal f(TFractalKind::OffScreen);
    f.SetFractalType(2);
    f.SetSize(24, 12);
    f.SetState(fsDisplayed);
    TFractal reread(TFractalKind::OffScreen);
    ForEachMutant(Read(sample), seed++, fractalfile::kOffsetPalette, kFileMutants, [&](const Mutant& m) {
      const fs::path path = Store(m.bytes);
      const Bytes before = Fingerprint(f);
      messages->clear();
      std::int32_t marker = 77;
      if (!f.LoadFromFileEx(path.string(), marker, false, ScreenColorMode)) {
        const std::int32_t error = f.GetError();
        EXPECT_TRUE(error == kErrorLoading || error == kErrorNoQv32File || error == kErrorNoFractalFile ||
                    error == kErrorOldEdition)
            << error;
        EXPECT_EQ(messages->count(), 1u);
        EXPECT_EQ(marker, -1);
        EXPECT_EQ(Fingerprint(f), before);
        return;
      }
      EXPECT_EQ(messages->count(), 0u);
      TFracParams params;
      f.GetParams(params);
      EXPECT_TRUE(IsValidRecord(params));
      ASSERT_NE(f.Buffer, nullptr);
      EXPECT_EQ(f.BufferSize, RowBytes(f.ColorMode, f.Width) * f.Height);
      f.SetState(fsDisplayed);
      const fs::path saved = dir_ / "saved.QVF";
      ASSERT_TRUE(f.SaveToFile(saved.string(), static_cast<std::uint16_t>(marker < 0 ? 0x300 : marker), true));
      std::int32_t markerAgain = 77;
      ASSERT_TRUE(reread.LoadFromFileEx(saved.string(), markerAgain, false, ScreenColorMode));
      EXPECT_EQ(markerAgain, marker);
      EXPECT_EQ(Content(reread), Content(f));
      ExpectItCalculates(f);
    });
  }
}

TEST_F(FractalFileMutations, RecordsAreRefusedWholeOrApplied) {
  TFractal source(TFractalKind::OffScreen);
  Configure(source, 5, ntSingle, 0, true);  // the fast mode, which works in blocks
  TFracParams stored;
  source.GetParams(stored);
  const TPalette256 palette = source.LogPalette;
  TFractal f(TFractalKind::OffScreen);
  f.SetSize(24, 12);
  ForEachMutant(stored.toBytes(), 300, 0, kRecordMutants, [&](const Mutant& m) {
    std::optional<TFracParams> record = TFracParams::fromBytes(m.bytes);
    if (!record) {
      EXPECT_NE(m.bytes.size(), TFracParams::kByteSize);
      return;
    }
    // Read once, a record keeps its form (the bytes a cell's value leaves unused read as zeros).
    const Bytes once = record->toBytes();
    const std::optional<TFracParams> again = TFracParams::fromBytes(once);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toBytes(), once);
    record->Palette = &palette;
    const Bytes before = Fingerprint(f);
    messages->clear();
    f.SetParams(*record);
    if (!IsValidRecord(*record)) {
      EXPECT_EQ(f.GetError(), kErrorLoading);
      EXPECT_EQ(Fingerprint(f), before);
      return;
    }
    EXPECT_EQ(messages->count(), 0u);
    TFracParams applied;
    f.GetParams(applied);
    EXPECT_TRUE(IsValidRecord(applied));
    EXPECT_EQ(f.BufferSize, RowBytes(f.ColorMode, f.Width) * f.Height);
    ExpectItCalculates(f);
  });
}

}  // namespace
}  // namespace qv32
