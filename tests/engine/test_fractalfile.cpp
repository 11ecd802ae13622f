// The 2D fractal file: the stored layout, round trips, earlier versions, image conversion, size
// rounding, refused saves and hostile files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "engine/FractalFile.h"
#include "platform/MemoryPaintBox.h"
#include "test_record_support.h"

namespace qv32 {
namespace {

namespace fs = std::filesystem;
using testing_support::CellFromBytes;
using testing_support::CellBytes;
using testing_support::EngineTest;
using testing_support::FixedCellBytes;
using testing_support::FixedWords;
using testing_support::FloatCellBytes;
using testing_support::Layout;


// The display every load here is for, unless a test says otherwise.
constexpr TColorMode kTrueColourScreen = 4;

// Bytes per pixel are the colour mode, with 0 and negative modes counted as 2. Rows are padded to
// a multiple of 4: mode 2 at width 33 gives 66 bytes padded to 68, and mode 4 at width 32 gives
// 128.
std::int64_t RowBytesOf(std::int32_t colorMode, std::int32_t width) {
  const std::int64_t pixelBytes = colorMode <= 0 ? 2 : colorMode;
  return (width * pixelBytes + 3) / 4 * 4;
}

// ---- A file written out field by field ----

struct FileFields {
  // The first four bytes of the file. A product of "QVR:" or "QVF:" is reported as the old edition
  // (26), any other unknown one as error 20.
  std::string product = "QV32";
  // The version tag at byte 4. Only "F002" carries an image that is taken. "F001" loads its
  // parameters only.
  std::string version = "F002";
  // Chooses how each 32-byte cell is encoded and is also stored as a word at 364.
  TNumericType numeric = ntSingle;
  // Cells, all multiples of 2^-16 so that every numeric type holds them exactly.
  long double stepX = 0.125, stepY = 0.125, limitSqr = 4, optim = 0.0078125, juliaRe = 0.25, juliaIm = -0.5;
  // limit is written at 1436, after the palette, not among the cells at the start.
  long double xl = -2, xr = 2, yt = 1, yb = -1, limit = 2;
  std::int32_t maxIter = 300, optimStart = 99, optimEnabled = -1, width = 32, height = 16, colorCount = 100;
  std::uint8_t julia = 1, colorSetMode = 12, precision = 1;
  std::int8_t colorMode = 4;
  std::int32_t fractalType = 6, iterMode = 1, iterAddition = 64, optimMode = 1, optimPercentage = 33;
  std::int32_t blockSize = 4, bufferSize = -1 /* -1: the image's own count */, state = 3, calcTime = 1234;
  std::uint8_t showProgress = 0;
  std::uint16_t paletteVersion = 5;
  std::array<std::uint32_t, 256> entries{};  // r | g << 8 | b << 16 | flags << 24
  std::uint8_t imageFlag = 1;
  std::vector<std::uint8_t> image;  // default: a pattern of the stored size
  // False omits both the flag byte and the image, leaving a 1468-byte file.
  bool writeImageFlag = true;
};

// Byte i holds i * 7 + 3 modulo 256 (3, 10, 17, ...), so neighbouring bytes always differ and a
// misplaced row or pixel shows up.
std::vector<std::uint8_t> PatternImage(std::size_t size) {
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return image;
}

// One word per entry built from its index, with the top (flags) byte zero.
std::array<std::uint32_t, 256> PatternPalette() {
  std::array<std::uint32_t, 256> entries{};
  for (std::uint32_t i = 0; i < 256; ++i) entries[i] = (i * 3) | ((255 - i) << 8) | ((i * 5 % 256) << 16);
  return entries;
}

// Writes the layout: tags at 0 and 4, ten cells of 32 bytes from 8, a zero word at 328, words and
// bytes from 332 to 404, the marker word at 408, the entry count at 410, 256 entries from 412, the
// limit cell at 1436, the image flag at 1468 and the image from 1469.
std::vector<std::uint8_t> BuildFile(const FileFields& f) {
  // Absurd sizes of hostile files get a small image; their header still says what they say.
  const std::int64_t rows = RowBytesOf(f.colorMode, f.width) * f.height;
  // Sizes outside 1..2^24 bytes fall back to a 64-byte image. Width 0 gives 0 row bytes and
  // therefore 64, and 2^30 by 2^30 overflows the range and also gives 64.
  const auto imageBytes = static_cast<std::int32_t>(rows > 0 && rows < (1 << 24) ? rows : 64);
  const std::vector<std::uint8_t> image =
      f.image.empty() && f.imageFlag != 0 ? PatternImage(static_cast<std::size_t>(imageBytes)) : f.image;
  // 1468 header bytes, plus the flag byte and the image when they are written.
  Layout l(1468 + (f.writeImageFlag ? 1 + image.size() : 0));
  l.text(0, f.product);
  l.text(4, f.version);
  const long double cells[] = {f.stepX, f.stepY, f.limitSqr, f.optim, f.juliaRe, f.juliaIm, f.xl, f.xr, f.yt, f.yb};
  for (std::size_t i = 0; i < 10; ++i) l.bytes(8 + 32 * i, CellBytes(cells[i], f.numeric));
  l.u32(328, 0);
  l.i32(332, f.maxIter);
  l.i32(336, f.optimStart);
  l.i32(340, f.optimEnabled);
  l.i32(344, f.width);
  l.i32(348, f.height);
  l.i32(352, f.colorCount);
  l.u8(356, f.julia);
  l.u8(357, f.colorSetMode);
  l.u8(358, f.precision);
  l.u8(359, static_cast<std::uint8_t>(f.colorMode));
  l.i32(360, f.fractalType);
  l.i32(364, f.numeric);
  l.i32(368, f.iterMode);
  l.i32(372, f.iterAddition);
  l.i32(376, f.optimMode);
  l.i32(380, f.optimPercentage);
  l.i32(384, f.blockSize);
  // The byte-count word defaults to the pattern image's size. Hostile cases override it with -2,
  // 16 or 0x7FFFFFF0.
  l.i32(388, f.bufferSize != -1 ? f.bufferSize : imageBytes);
  l.u32(392, 0);
  l.i32(396, f.state);
  l.i32(400, f.calcTime);
  l.u8(404, f.showProgress);
  l.u16(408, f.paletteVersion);
  l.u16(410, 256);
  for (std::size_t i = 0; i < 256; ++i) l.u32(412 + 4 * i, f.entries[i]);
  l.bytes(1436, CellBytes(f.limit, f.numeric));
  if (f.writeImageFlag) {
    l.u8(1468, f.imageFlag);
    l.bytes(1469, image);
  }
  return l.bytes();
}

FileFields SampleFields() {
  FileFields f;
  f.entries = PatternPalette();
  return f;
}

// ---- Fixture ----

class FractalFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The directory name combines the process id and the test name, so tests and concurrent runs
    // never share files. Removing it first clears anything a killed run left behind.
    dir_ = fs::temp_directory_path() /
           ("qv32-fractalfile-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  [[nodiscard]] std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = Path(name);
    // A temporary stream, flushed and closed at the end of the statement, so the file is complete
    // before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  static std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file. A missing file gives an empty vector rather than an error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

// Copies exactly BufferSize bytes, including row padding.
std::vector<std::uint8_t> Image(const TFractal& f) { return {f.Buffer, f.Buffer + f.BufferSize}; }

void FillPattern(TFractal& f) {
  const auto pattern = PatternImage(static_cast<std::size_t>(f.BufferSize));
  std::copy(pattern.begin(), pattern.end(), f.Buffer);
}

void SetWindow(TFractal& f, float xl, float xr, float yt, float yb) {
  TFracArea area;
  // The edges become ntSingle cells before MakeArea builds the area, matching the cells a
  // single-precision file stores.
  MakeArea(CellFromBytes(FloatCellBytes(xl, ntSingle)), CellFromBytes(FloatCellBytes(xr, ntSingle)),
           CellFromBytes(FloatCellBytes(yt, ntSingle)), CellFromBytes(FloatCellBytes(yb, ntSingle)), area);
  f.SetArea(area);
}

// The fractal that SampleFields describes, made through the setters and marked displayed.
void ConfigureLikeSample(TFractal& f, TNumericType numeric) {
  // Window, limit, optimisation tolerance and Julia texts are set while the type is ntSingle. Only
  // then is the requested type chosen.
  f.SetNumericType(ntSingle);
  f.SetFractalType(6);
  f.SetPrecisionMode(1);
  f.SetSize(32, 16);
  SetWindow(f, -2, 2, 1, -1);
  f.SetLimitStr("2");
  f.SetOptimStr("0.0078125");
  f.SetJuliaStr("0.25", "-0.5");
  f.SetNumericType(numeric);
  f.SetIterations(300);
  f.SetOptimPercentage(33);
  f.SetIterAddition(64);
  f.SetColorSetMode(12);
  TPalette256 palette;
  const auto entries = PatternPalette();
  for (std::size_t i = 0; i < 256; ++i) {
    palette.entries[i] = {static_cast<std::uint8_t>(entries[i]), static_cast<std::uint8_t>(entries[i] >> 8),
                          static_cast<std::uint8_t>(entries[i] >> 16), static_cast<std::uint8_t>(entries[i] >> 24)};
  }
  // 100 colours, matching the sample's stored colour count.
  f.SetPalette(100, &palette);
  TFracArea area;
  f.GetArea(area);
  f.SetArea(area);  // steps computed in the final type, as a reader computes them
  FillPattern(f);
  // Marked displayed because only a displayed fractal is saved. fsChanged and fsCalculated are
  // refused in the tests below.
  f.SetState(fsDisplayed);
  // Matches the sample's stored calcTime, so the saved bytes at 400 agree.
  f.CalcTime = 1234;
}

// ---- The stored layout ----

class FileLayout : public FractalFileTest, public ::testing::WithParamInterface<TNumericType> {};

// Marker 5 goes into the palette-version word, where the sample expects paletteVersion 5. The
// saved bytes must equal BuildFile exactly, while the in-memory palette keeps the platform version
// and the state stays displayed.
TEST_P(FileLayout, SavedFileMatchesTheLayoutByteForByte) {
  TFractal f(TFractalKind::OffScreen);
  ConfigureLikeSample(f, GetParam());
  ASSERT_TRUE(f.SaveToFile(Path("sample.QVF"), 5, true));
  FileFields expected = SampleFields();
  expected.numeric = GetParam();
  EXPECT_TRUE(ReadFile(Path("sample.QVF")) == BuildFile(expected));
  EXPECT_EQ(f.LogPalette.version, TPalette256::kPlatformVersion);
  EXPECT_EQ(f.GetState(), fsDisplayed);

  // Without the image, the flag byte 0 is still written and no image follows, so the file is 1469
  // bytes.
  ASSERT_TRUE(f.SaveToFile(Path("sample.QVR"), 5, false));
  expected.imageFlag = 0;
  EXPECT_TRUE(ReadFile(Path("sample.QVR")) == BuildFile(expected));
}

TEST_P(FileLayout, LoadingTheLayoutGivesItsParametersAndImage) {
  FileFields fields = SampleFields();
  fields.numeric = GetParam();
  const std::string path = WriteFile("in.QVF", BuildFile(fields));
  TFractal reference(TFractalKind::OffScreen);
  ConfigureLikeSample(reference, GetParam());

  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  // The marker comes back as 5 from the palette-version word, while the palette itself must equal
  // the reference's.
  ASSERT_TRUE(f.LoadFromFileEx(path, marker, false, kTrueColourScreen));
  EXPECT_EQ(marker, 5);
  for (const auto cell : {&TFractal::XL, &TFractal::XR, &TFractal::YT, &TFractal::YB, &TFractal::StepX,
                          &TFractal::StepY, &TFractal::Limit, &TFractal::LimitSqr, &TFractal::OptimTolerance,
                          &TFractal::JuliaRe, &TFractal::JuliaIm}) {
    EXPECT_EQ(f.*cell, reference.*cell);
  }
  EXPECT_EQ(f.NumericType, GetParam());
  EXPECT_EQ(f.FractalType, 6);
  EXPECT_EQ(f.Julia, 1);
  EXPECT_EQ(f.Kernel, reference.Kernel);
  EXPECT_EQ(f.MaxIter, 300);
  EXPECT_EQ(f.IterMode, 1);
  EXPECT_EQ(f.OptimMode, 1);
  EXPECT_EQ(f.OptimStart, 99);
  EXPECT_EQ(f.OptimEnabled, -1);
  EXPECT_EQ(f.OptimPercentage, 33);
  EXPECT_EQ(f.IterAddition, 64);
  EXPECT_EQ(f.ColorSetMode, 12);
  EXPECT_EQ(f.PrecisionMode, 1);
  EXPECT_EQ(f.ColorCount, 100);
  EXPECT_EQ(f.BlockSize, 4);
  EXPECT_EQ(f.ColorMode, 4);
  EXPECT_EQ(f.Width, 32);
  EXPECT_EQ(f.Height, 16);
  EXPECT_EQ(f.LogPalette, reference.LogPalette);
  EXPECT_EQ(f.ColorTable, reference.ColorTable);
  // 32 pixels of 4 bytes in 16 rows: 2048 bytes of pattern.
  EXPECT_TRUE(Image(f) == PatternImage(32 * 4 * 16));
  // The stored state and time never survive: the image was read, not calculated.
  EXPECT_EQ(f.GetState(), fsChanged);
  EXPECT_EQ(f.GetCalcTime(), 0);
  EXPECT_EQ(f.GetError(), 0);
}

// The five numeric types, 0 (ntSingle) through 4 (ntInt256).
INSTANTIATE_TEST_SUITE_P(AllNumericTypes, FileLayout, ::testing::Values(0, 1, 2, 3, 4));

// ---- Round trips ----

TEST_F(FractalFileTest, RoundTripsEveryFractalTypeNumericTypeAndDisplayMode) {
  // Three screen modes, eight fractal types and five numeric types: 120 save-and-load trips.
  for (const std::int32_t screen : {1, 2, 4}) {
    ScreenColorMode = screen;
    for (TFractalType type = 1; type <= 8; ++type) {
      for (TNumericType numeric = ntSingle; numeric <= ntInt256; ++numeric) {
        SCOPED_TRACE(::testing::Message() << "screen " << screen << " type " << type << " numeric " << numeric);
        TFractal source(TFractalKind::OffScreen);
        source.SetFractalType(type);
        // type % 3 cycles the precision mode through 0, 1 and 2.
        source.SetPrecisionMode(static_cast<std::uint8_t>(type % 3));
        source.SetSize(40, 24);
        // Odd types turn Julia on with real part 0.375. Even types pass empty texts.
        source.SetJuliaStr(type % 2 ? "0.375" : "", "");
        // Every fourth type uses -1 iterations, the others 222.
        source.SetIterations(type % 4 == 0 ? -1 : 222);
        source.SetColorSetMode(type + 20);
        source.SetPaletteDef("#" + std::to_string(type));
        source.SetNumericType(numeric);
        TFracArea area;
        source.GetArea(area);
        source.SetArea(area);
        FillPattern(source);
        source.SetState(fsDisplayed);
        const std::string path = Path("trip.QVF");
        ASSERT_TRUE(source.SaveToFile(path, 0, true));

        TFractal loaded(TFractalKind::OffScreen);
        // Starts at -5, so a load that did not write the marker would be noticed.
        std::int32_t marker = -5;
        ASSERT_TRUE(loaded.LoadFromFileEx(path, marker, false, screen));
        EXPECT_EQ(marker, 0);
        for (const auto cell : {&TFractal::XL, &TFractal::XR, &TFractal::YT, &TFractal::YB, &TFractal::StepX,
                                &TFractal::StepY, &TFractal::Limit, &TFractal::LimitSqr, &TFractal::OptimTolerance,
                                &TFractal::JuliaRe, &TFractal::JuliaIm}) {
          EXPECT_EQ(loaded.*cell, source.*cell);
        }
        for (const auto field : {&TFractal::FractalType, &TFractal::NumericType, &TFractal::MaxIter,
                                 &TFractal::IterMode, &TFractal::OptimMode, &TFractal::OptimStart,
                                 &TFractal::OptimEnabled, &TFractal::Width, &TFractal::Height,
                                 &TFractal::ColorCount, &TFractal::BufferSize}) {
          EXPECT_EQ(loaded.*field, source.*field);
        }
        EXPECT_EQ(loaded.Julia, source.Julia);
        EXPECT_EQ(loaded.ColorSetMode, source.ColorSetMode);
        EXPECT_EQ(loaded.PrecisionMode, source.PrecisionMode);
        // The loaded colour mode follows the screen mode passed to the load, not the saved one.
        EXPECT_EQ(loaded.ColorMode, screen);
        EXPECT_EQ(loaded.Kernel, source.Kernel);
        EXPECT_EQ(loaded.LogPalette, source.LogPalette);
        EXPECT_TRUE(Image(loaded) == Image(source));
      }
    }
  }
  EXPECT_EQ(messages->count(), 0u);
}

// The options take up to three digits; whatever they took, the file gives back.
TEST_F(FractalFileTest, EveryPercentageTheOptionsAcceptSurvivesTheFile) {
  for (const bool withImage : {true, false}) {
    // 0, 100, 150 and 999 span the one- to three-digit values the options accept.
    for (const std::int32_t percentage : {0, 100, 150, 999}) {
      SCOPED_TRACE(::testing::Message() << (withImage ? ".QVF " : ".QVR ") << percentage);
      TFractal source(TFractalKind::OffScreen);
      ConfigureLikeSample(source, ntDouble);
      source.SetOptimPercentage(percentage);
      const std::string path = Path(withImage ? "percentage.QVF" : "percentage.QVR");
      ASSERT_TRUE(source.SaveToFile(path, 0, withImage));

      TFractal loaded(TFractalKind::OffScreen);
      std::int32_t marker = 0;
      EXPECT_TRUE(loaded.LoadFromFileEx(path, marker, false, kTrueColourScreen));
      EXPECT_EQ(loaded.GetError(), 0);
      EXPECT_EQ(loaded.OptimPercentage, percentage);
      EXPECT_EQ(loaded.OptimStart, source.OptimStart);
    }
  }
  EXPECT_EQ(messages->count(), 0u);
}

// ---- Names and markers ----

TEST(FractalFileNames, AnExtensionIsAddedOnlyWhenTheNameHasNone) {
  // An extension is added only when the last path component has no dot. Dots in directories
  // ("dir.x/", "C:\a.b\") do not count, a trailing dot counts as an extension, and "d:" is treated
  // as a drive prefix.
  struct Case {
    const char* name;
    bool withImage;
    const char* expected;
  };
  for (const Case& c : {Case{"pic", true, "pic.QVF"}, Case{"pic", false, "pic.QVR"}, Case{"pic.dat", true, "pic.dat"},
                        Case{"pic.", false, "pic."}, Case{"dir.x/pic", true, "dir.x/pic.QVF"},
                        Case{"C:\\a.b\\pic", false, "C:\\a.b\\pic.QVR"}, Case{"d:pic", true, "d:pic.QVF"}}) {
    EXPECT_EQ(FractalFileName(c.name, c.withImage), c.expected) << c.name;
  }
}

TEST_F(FractalFileTest, SavingWithoutExtensionWritesQvfOrQvr) {
  TFractal f(TFractalKind::OffScreen);
  ConfigureLikeSample(f, ntSingle);
  ASSERT_TRUE(f.SaveToFile(Path("pic"), 1, true));
  ASSERT_TRUE(f.SaveToFile(Path("pic"), 1, false));
  // 1469 header and flag bytes plus 2048 image bytes.
  EXPECT_EQ(fs::file_size(Path("pic.QVF")), 1469u + 32 * 4 * 16);
  EXPECT_EQ(fs::file_size(Path("pic.QVR")), 1469u);
  // Only the two extended names exist. Nothing was written under the bare name.
  EXPECT_FALSE(fs::exists(Path("pic")));
}

TEST_F(FractalFileTest, PaletteModeImageOf256Squared) {
  ScreenColorMode = 1;
  TFractal f(TFractalKind::OffScreen);
  // In palette mode the default fractal is one byte per pixel, and its buffer is 65536 bytes.
  ASSERT_EQ(f.BufferSize, 65536);
  f.SetState(fsDisplayed);
  ASSERT_TRUE(f.SaveToFile(Path("big.QVF"), 0, true));
  const auto bytes = ReadFile(Path("big.QVF"));
  ASSERT_EQ(bytes.size(), 1469u + 65536u);
  EXPECT_EQ(bytes[1468], 1);
}

TEST_F(FractalFileTest, TheMarkerTravelsInThePaletteVersionWord) {
  struct Case {
    std::uint16_t stored;
    std::int32_t handedBack;
  };
  // Stored marker words and what a load hands back: 0x300 comes back as -1, every other value as
  // stored.
  for (const Case& c : {Case{5, 5}, Case{0, 0}, Case{0x300, -1}, Case{65535, 65535}}) {
    TFractal f(TFractalKind::OffScreen);
    ConfigureLikeSample(f, ntDouble);
    ASSERT_TRUE(f.SaveToFile(Path("m.QVF"), c.stored, true));
    const auto bytes = ReadFile(Path("m.QVF"));
    // The marker word is little-endian at 408.
    EXPECT_EQ(bytes[408] | (bytes[409] << 8), c.stored);
    TFractal g(TFractalKind::OffScreen);
    std::int32_t marker = 77;
    ASSERT_TRUE(g.LoadFromFileEx(Path("m.QVF"), marker, false, kTrueColourScreen));
    EXPECT_EQ(marker, c.handedBack) << c.stored;
    EXPECT_EQ(g.LogPalette.version, TPalette256::kPlatformVersion);
  }
}

// ---- Earlier versions and images in other colour modes ----

TEST_F(FractalFileTest, AnEarlierVersionIsLoadedWithoutItsImage) {
  // An "F001" file keeps its parameters, but its image is not taken.
  FileFields fields = SampleFields();
  fields.version = "F001";
  const std::string path = WriteFile("old.QVF", BuildFile(fields));

  TFractal plain(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  ASSERT_TRUE(plain.LoadFromFileEx(path, marker, false, kTrueColourScreen));
  EXPECT_EQ(plain.GetState(), fsChanged);
  EXPECT_EQ(plain.FractalType, 6);
  // A plain load leaves the state fsChanged and the buffer without the stored pattern.
  EXPECT_FALSE(Image(plain) == PatternImage(static_cast<std::size_t>(plain.BufferSize)));

  TFractal calculated(TFractalKind::OffScreen);
  // LoadFromFile calculates the parameters it read, so its image equals a Calculate of the same
  // sample.
  ASSERT_TRUE(calculated.LoadFromFile(path, marker, kTrueColourScreen));
  EXPECT_EQ(calculated.GetState(), fsCalculated);
  TFractal expected(TFractalKind::OffScreen);
  ConfigureLikeSample(expected, ntSingle);
  ASSERT_TRUE(expected.Calculate());
  EXPECT_TRUE(Image(calculated) == Image(expected));
}

// Flag 0 means parameters only. The requested calculation must produce the same image as the
// sample computed directly.
TEST_F(FractalFileTest, AFileWithoutImageIsCalculatedOnRequest) {
  FileFields fields = SampleFields();
  fields.imageFlag = 0;
  const std::string path = WriteFile("params.QVR", BuildFile(fields));
  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  ASSERT_TRUE(f.LoadFromFile(path, marker, kTrueColourScreen));
  EXPECT_EQ(f.GetState(), fsCalculated);
  TFractal expected(TFractalKind::OffScreen);
  ConfigureLikeSample(expected, ntSingle);
  ASSERT_TRUE(expected.Calculate());
  EXPECT_TRUE(Image(f) == Image(expected));
}

// Packs components as 0xRRGGBB, the order the buffer words are compared in.
std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

// The stored image uses mode 2: two bytes per pixel and 64 bytes per row at width 32. Loading for
// the true-colour screen expands it to four bytes per pixel.
TEST_F(FractalFileTest, AHighColourImageIsConvertedForATrueColourDisplay) {
  FileFields fields = SampleFields();
  fields.colorMode = 2;
  const std::string path = WriteFile("hc.QVF", BuildFile(fields));
  const auto stored = PatternImage(static_cast<std::size_t>(RowBytesOf(2, 32) * 16));
  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  ASSERT_TRUE(f.LoadFromFileEx(path, marker, false, kTrueColourScreen));
  ASSERT_EQ(f.ColorMode, 4);
  for (std::int32_t y = 0; y < 16; ++y) {
    for (std::int32_t x = 0; x < 32; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * 64 + x * 2);
      const std::uint32_t v = stored[at] | (stored[at + 1] << 8);
      // Bits 11-15, 6-10 and 0-4 each become a component shifted left by 3, so 0xFFFF gives
      // 0xF8F8F8.
      const std::uint32_t want = Rgb(((v >> 11) & 31) << 3, ((v >> 6) & 31) << 3, (v & 31) << 3);
      std::uint32_t got = 0;
      std::memcpy(&got, f.Buffer + (y * 32 + x) * 4, 4);
      ASSERT_EQ(got, want) << x << "," << y;
    }
  }
}

TEST_F(FractalFileTest, ColourIndexesAreReadAsPaletteIndexes) {
  FileFields fields = SampleFields();
  // The pattern image has only 512 bytes, one per pixel, while the byte-count word is computed for
  // mode 0 at two bytes per pixel.
  fields.colorMode = 0;  // stored by a 3D source; read as palette mode
  fields.image = PatternImage(static_cast<std::size_t>(RowBytesOf(1, 32) * 16));
  const std::string path = WriteFile("idx.QVF", BuildFile(fields));
  const auto entries = PatternPalette();
  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  ASSERT_TRUE(f.LoadFromFileEx(path, marker, false, kTrueColourScreen));
  for (std::int32_t i = 0; i < 32 * 16; ++i) {
    // Each stored byte picks one of the 256 pattern palette entries.
    const std::uint32_t e = entries[fields.image[static_cast<std::size_t>(i)]];
    std::uint32_t got = 0;
    std::memcpy(&got, f.Buffer + i * 4, 4);
    // Through the 16-bit value: each component keeps its top 5 bits.
    ASSERT_EQ(got, Rgb(e & 0xF8, (e >> 8) & 0xF8, (e >> 16) & 0xF8)) << i;
  }
}

TEST_F(FractalFileTest, TheImageEndsInTheColourModeTheCallerNames) {
  const std::string path = WriteFile("mode.QVF", BuildFile(SampleFields()));
  // Guards the setup: the process-wide mode is 4 while the load asks for 2, so the result proves
  // the parameter wins.
  ASSERT_EQ(ScreenColorMode, 4);  // the process-wide mode says otherwise: the parameter counts
  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  ASSERT_TRUE(f.LoadFromFileEx(path, marker, false, 2));
  EXPECT_EQ(f.ColorMode, 2);
  // The buffer is rebuilt for mode 2: 64 bytes per row times 16 rows.
  EXPECT_EQ(f.BufferSize, RowBytesOf(2, 32) * 16);
}

TEST_F(FractalFileTest, ALoadNeverWritesIntoACallersBuffer) {
  const std::string path = WriteFile("own.QVF", BuildFile(SampleFields()));
  TFractal f(TFractalKind::OffScreen);
  f.SetPrecisionMode(1);
  // SetSize already gives the file's geometry, so only the buffer's owner can differ.
  f.SetSize(32, 16);  // the file's size and colour mode: no new layout needed
  std::vector<std::uint8_t> callers(static_cast<std::size_t>(f.BufferSize), 0x11);
  // From here on, the fractal's buffer points into callers.
  f.SetBuffer(callers.data());
  std::int32_t marker = 0;
  ASSERT_TRUE(f.LoadFromFileEx(path, marker, false, kTrueColourScreen));
  EXPECT_NE(f.Buffer, callers.data());
  // The caller's bytes stay 0x11, and the image went into a buffer the fractal owns.
  EXPECT_TRUE(callers == std::vector<std::uint8_t>(callers.size(), 0x11));
  EXPECT_TRUE(Image(f) == PatternImage(32 * 4 * 16));
}

// ---- Size rounding ----

TEST_F(FractalFileTest, TheStoredSizeIsRoundedToTheReadersBlocks) {
  // Per case: precision mode, worker threads, stored width and expected loaded width. 250 becomes
  // 252 in mode 0 alone, 255 stays in mode 1 alone, and both become 256 with two workers.
  struct Case {
    const char* what;
    std::uint8_t precision;
    std::int32_t workers;
    std::int32_t stored;
    std::int32_t loaded;
  };
  for (const Case& c : {Case{"fast mode", 0, 0, 250, 252}, Case{"fast mode with workers", 0, 2, 250, 256},
                        Case{"kernel mode", 1, 0, 255, 255}, Case{"kernel mode with workers", 1, 2, 255, 256}}) {
    SCOPED_TRACE(c.what);
    FileFields fields = SampleFields();
    fields.precision = c.precision;
    fields.width = c.stored;
    fields.height = 16;
    fields.stepX = 0;  // recomputed by the reader anyway
    const std::string path = WriteFile("round.QVF", BuildFile(fields));
    TFractal f(TFractalKind::OffScreen);
    f.SetThreadCount(c.workers);
    std::int32_t marker = 0;
    ASSERT_TRUE(f.LoadFromFileEx(path, marker, true, kTrueColourScreen));
    EXPECT_EQ(f.Width, c.loaded);
    // Four bytes per pixel: 252 pixels give 1008 bytes per row, times 16 rows.
    EXPECT_EQ(f.BufferSize, RowBytesOf(4, c.loaded) * 16);
    // The pattern survives only when the width was kept. A changed width makes the stored rows
    // unusable.
    if (c.loaded == c.stored) {
      EXPECT_EQ(f.GetState(), fsChanged);  // the stored image fits and was taken
      EXPECT_TRUE(Image(f) == PatternImage(static_cast<std::size_t>(RowBytesOf(4, c.stored) * 16)));
    } else {
      EXPECT_EQ(f.GetState(), fsCalculated);  // rows of another width would not fit: calculated
    }
  }
}

// Loading into a fractal that already has the stored size: the pixel steps must still follow
// the stored window, whatever the steps stored beside it say.
TEST_F(FractalFileTest, StepsFollowTheStoredWindowAlsoWhenTheSizeStaysTheSame) {
  // Checked for every numeric type, since each encodes the step cell differently.
  for (TNumericType numeric = ntSingle; numeric <= ntInt256; ++numeric) {
    SCOPED_TRACE(numeric);
    // A parameter file of a 32 x 16 Mandelbrot image: the window is 2 wide and 1 high, so the
    // steps are 1/16 across and down; the stored steps deliberately say otherwise.
    FileFields fields;
    fields.numeric = numeric;
    fields.stepX = 0.125;
    fields.stepY = 0.25;
    fields.juliaRe = fields.juliaIm = 0;
    fields.xl = -1;
    fields.xr = 1;
    fields.yt = 0.5;
    fields.yb = -0.5;
    fields.maxIter = 100;
    fields.optimStart = 33;
    fields.julia = 0;
    fields.colorSetMode = 0;
    fields.colorMode = 1;
    fields.fractalType = 1;
    // The byte count is 0 and the image flag 0, so nothing follows the header.
    fields.bufferSize = 0;
    fields.state = 0;
    fields.calcTime = 0;
    // 0x300 in the marker word, which a load hands back as -1.
    fields.paletteVersion = 0x300;
    fields.imageFlag = 0;
    TFractal f(TFractalKind::OffScreen);
    f.SetPrecisionMode(1);
    f.SetSize(32, 16);  // already the stored size, with the default window's steps (1/8, 1/4)
    ASSERT_EQ(f.Width, 32);
    ASSERT_EQ(f.Height, 16);
    std::int32_t marker = 0;
    ASSERT_TRUE(f.LoadFromFileEx(WriteFile("same-size.QVR", BuildFile(fields)), marker, false, kTrueColourScreen));
    ASSERT_EQ(f.NumericType, numeric);
    // Only the value bytes are compared: 4, 8, 10, 16 or 32 depending on the type. The rest of the
    // 32-byte cell is not checked.
    const std::vector<std::uint8_t> sixteenth = CellBytes(0.0625, numeric);
    const std::size_t valueBytes = numeric == ntSingle ? 4 : numeric == ntDouble ? 8 : numeric == ntExtended ? 10
                                                                                   : numeric == ntInt128  ? 16
                                                                                                          : 32;
    EXPECT_TRUE(std::equal(sixteenth.begin(), sixteenth.begin() + static_cast<std::ptrdiff_t>(valueBytes),
                           f.StepX.Bytes));
    EXPECT_TRUE(std::equal(sixteenth.begin(), sixteenth.begin() + static_cast<std::ptrdiff_t>(valueBytes),
                           f.StepY.Bytes));
  }
}

// ---- Saves that are refused ----

TEST_F(FractalFileTest, AFractalThatIsNotCalculatedIsNotSaved) {
  // An unchanged, uncalculated fractal refuses to save without an error or message. It leaves an
  // existing file as it was and creates no new one.
  const std::string path = WriteFile("keep.QVF", {1, 2, 3});
  TFractal f(TFractalKind::OffScreen);
  ASSERT_EQ(f.GetState(), fsChanged);
  EXPECT_FALSE(f.SaveToFile(path, 0, true));
  EXPECT_EQ(f.GetError(), 0);
  EXPECT_EQ(messages->count(), 0u);
  EXPECT_EQ(ReadFile(path), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(f.SaveToFile(Path("new.QVF"), 0, true));
  EXPECT_FALSE(fs::exists(Path("new.QVF")));
}

// Calculated but not displayed: refused with error 13 and its message, and the old file is kept.
TEST_F(FractalFileTest, ACalculatedButUndisplayedFractalLeavesAnOldFileIntact) {
  const std::string path = WriteFile("keep.QVF", {9, 8, 7, 6});
  TFractal f(TFractalKind::OffScreen);
  f.SetState(fsCalculated);
  EXPECT_FALSE(f.SaveToFile(path, 0, true));
  EXPECT_EQ(f.GetError(), 13);
  EXPECT_EQ(messages->lastText(),
            "Fractal must be displayed before saving: maybe you have to recalculate it first.");
  EXPECT_EQ(ReadFile(path), (std::vector<std::uint8_t>{9, 8, 7, 6}));
}

// The directory does not exist, so opening for writing fails and error 18 is reported.
TEST_F(FractalFileTest, AFailedWriteReportsAndLeavesNoFile) {
  TFractal f(TFractalKind::OffScreen);
  f.SetState(fsDisplayed);
  EXPECT_FALSE(f.SaveToFile(Path("missing-dir/pic.QVF"), 0, true));
  EXPECT_EQ(f.GetError(), 18);
  EXPECT_EQ(messages->lastText(), "Error while saving fractal.");
}

// The 5000-byte file is replaced by exactly the sample's bytes, and the directory ends with one
// entry, so no side file is left.
TEST_F(FractalFileTest, ASaveReplacesTheOldFileAndLeavesNothingElse) {
  WriteFile("pic.QVF", std::vector<std::uint8_t>(5000, 0xEE));
  TFractal f(TFractalKind::OffScreen);
  ConfigureLikeSample(f, ntSingle);
  ASSERT_TRUE(f.SaveToFile(Path("pic.QVF"), 5, true));
  EXPECT_TRUE(ReadFile(Path("pic.QVF")) == BuildFile(SampleFields()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// ---- Hostile files ----

struct Observed {
  std::vector<std::uint8_t> params;
  TPalette256 palette;
  std::vector<std::uint8_t> image;
  TFractalState state;
  std::int32_t calcTime;
  std::int32_t blockSize;
};

// Snapshots what a refused load must not touch: the parameter record's bytes, palette, image,
// state, calculation time and block size.
Observed Observe(TFractal& f) {
  TFracParams record;
  f.GetParams(record);
  return {record.toBytes(), f.LogPalette, Image(f), f.GetState(), f.GetCalcTime(), f.BlockSize};
}

void ExpectUnchanged(TFractal& f, const Observed& before) {
  const Observed after = Observe(f);
  EXPECT_TRUE(after.params == before.params);
  EXPECT_EQ(after.palette, before.palette);
  EXPECT_TRUE(after.image == before.image);
  EXPECT_EQ(after.state, before.state);
  EXPECT_EQ(after.calcTime, before.calcTime);
  EXPECT_EQ(after.blockSize, before.blockSize);
}

struct Hostile {
  std::string what;
  std::vector<std::uint8_t> bytes;
  std::int32_t error;
};

// A copy of the sample fields, changed by one callback and then written out.
std::vector<std::uint8_t> WithField(std::function<void(FileFields&)> change) {
  FileFields f = SampleFields();
  change(f);
  return BuildFile(f);
}

// Every case here must be refused with the given error and must leave the fractal as it was.
std::vector<Hostile> HostileFiles() {
  const auto good = BuildFile(SampleFields());
  std::vector<Hostile> files;
  // Every field boundary of the layout, then inside the image.
  std::vector<std::size_t> cuts = {0, 1, 3, 4, 7};
  // Every 32-byte cell boundary from 8 to 328.
  for (std::size_t at = 8; at <= 328; at += 32) cuts.push_back(at);
  for (std::size_t at = 332; at <= 356; at += 4) cuts.push_back(at);
  for (std::size_t at : {357, 358, 359, 360}) cuts.push_back(at);
  for (std::size_t at = 364; at <= 404; at += 4) cuts.push_back(at);
  // The last cuts fall inside the palette, at the limit cell, at the flag and inside the image.
  // 1469 + 1023 lies halfway through the 2048 image bytes.
  for (std::size_t at : {405, 408, 410, 412, 416, 1432, 1436, 1468, 1469, 1470, 1469 + 64 * 16 - 1}) cuts.push_back(at);
  for (const std::size_t cut : cuts) {
    // Every truncation is a load error, 8.
    files.push_back({"truncated at " + std::to_string(cut), {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)}, 8});
  }
  files.push_back({"16-bit parameters", WithField([](FileFields& f) { f.product = "QVR:"; }), 26});
  files.push_back({"16-bit image", WithField([](FileFields& f) { f.product = "QVF:"; }), 26});
  // Even a four-byte file with the old product tag reports 26 rather than a truncation.
  files.push_back({"16-bit, short", {'Q', 'V', 'F', ':'}, 26});
  files.push_back({"wrong product", WithField([](FileFields& f) { f.product = "QV16"; }), 20});
  files.push_back({"quaternion file", WithField([](FileFields& f) { f.version = "Q004"; }), 21});
  files.push_back({"animation file", WithField([](FileFields& f) { f.version = "A002"; }), 21});
  // The version tag is case sensitive: "f002" is refused like any other version (21).
  files.push_back({"lower-case letter", WithField([](FileFields& f) { f.version = "f002"; }), 21});
  std::mt19937 random(1234);
  std::vector<std::uint8_t> garbage(3000);
  for (auto& b : garbage) b = static_cast<std::uint8_t>(random());
  // Random bytes fail at the product tag (20). With valid tags written over them, they fail later
  // with 8.
  files.push_back({"garbage", garbage, 20});
  auto garbageAfterTags = garbage;
  std::copy_n("QV32F002", 8, garbageAfterTags.begin());
  files.push_back({"garbage after the tags", garbageAfterTags, 8});

  // Each damage breaks one field of an otherwise valid file. All of them must be refused with
  // error 8.
  const std::vector<std::pair<std::string, std::function<void(FileFields&)>>> damages = {
      {"fractal type 0", [](FileFields& f) { f.fractalType = 0; }},
      {"fractal type 9", [](FileFields& f) { f.fractalType = 9; }},
      {"numeric type 5", [](FileFields& f) { f.numeric = 5; }},
      {"numeric type -1", [](FileFields& f) { f.numeric = -1; }},
      {"Julia flag 2", [](FileFields& f) { f.julia = 2; }},
      {"colour set mode 30", [](FileFields& f) { f.colorSetMode = 30; }},
      {"precision mode 3", [](FileFields& f) { f.precision = 3; }},
      {"colour count 0", [](FileFields& f) { f.colorCount = 0; }},
      {"colour count 236", [](FileFields& f) { f.colorCount = 236; }},
      {"width 0", [](FileFields& f) { f.width = 0; }},
      {"width 4097", [](FileFields& f) { f.width = 4097; }},
      {"height -16", [](FileFields& f) { f.height = -16; }},
      {"width and height 2^30", [](FileFields& f) { f.width = f.height = 1 << 30; }},
      {"iteration mode 2", [](FileFields& f) { f.iterMode = 2; }},
      {"optimisation mode -1", [](FileFields& f) { f.optimMode = -1; }},
      {"iterations 0", [](FileFields& f) { f.maxIter = 0; }},
      {"iterations 1000001", [](FileFields& f) { f.maxIter = 1000001; }},
      {"NaN edge", [](FileFields& f) { f.xl = std::numeric_limits<long double>::quiet_NaN(); }},
      {"infinite bailout", [](FileFields& f) { f.limit = std::numeric_limits<long double>::infinity(); }},
      {"empty window", [](FileFields& f) { f.xr = f.xl; }},
      {"upside-down window", [](FileFields& f) { std::swap(f.yt, f.yb); }},
      {"image in colour mode 3", [](FileFields& f) { f.colorMode = 3; }},
      {"image in colour mode -1", [](FileFields& f) { f.colorMode = -1; }},
      {"image in colour mode 99", [](FileFields& f) { f.colorMode = 99; }},
      {"image shorter than its rows", [](FileFields& f) { f.image = PatternImage(100); }},
      {"byte count beyond the image", [](FileFields& f) { f.bufferSize = 0x7FFFFFF0; }},
      {"byte count short of the image", [](FileFields& f) { f.bufferSize = 16; }},
      {"negative byte count", [](FileFields& f) { f.bufferSize = -2; }},
      {"high-colour image cut", [](FileFields& f) {
         f.colorMode = 2;
         // Mode 2 needs 64 × 16 bytes, and the image is two bytes short.
         f.image = PatternImage(64 * 16 - 2);
       }},
  };
  for (const auto& [what, change] : damages) files.push_back({what, WithField(change), 8});
  return files;
}

TEST_F(FractalFileTest, HostileFilesAreRefusedAndLeaveTheFractalAsItWas) {
  for (const Hostile& h : HostileFiles()) {
    SCOPED_TRACE(h.what);
    const std::string path = WriteFile("hostile.QVF", h.bytes);
    TFractal f(TFractalKind::OffScreen);
    // A fractal unlike the sample in type, size, time and block size, so anything a failed load
    // copied would show in the snapshot.
    f.SetFractalType(3);
    f.SetSize(48, 40);
    FillPattern(f);
    f.SetState(fsDisplayed);
    f.CalcTime = 55;
    f.BlockSize = 6;
    const Observed before = Observe(f);
    messages->clear();
    std::int32_t marker = 42;
    // Rounding is requested, as in the size-rounding test, and the load must still fail.
    EXPECT_FALSE(f.LoadFromFileEx(path, marker, true, kTrueColourScreen));
    EXPECT_EQ(f.GetError(), h.error);
    EXPECT_EQ(messages->lastText(), FractalErrorMessages[static_cast<std::size_t>(h.error)]);
    // A refused load always sets the marker to -1, whatever it held before.
    EXPECT_EQ(marker, -1);
    ExpectUnchanged(f, before);
  }
}

TEST_F(FractalFileTest, AMissingFileIsALoadError) {
  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  // A missing file gives the same error 8 as a damaged one.
  EXPECT_FALSE(f.LoadFromFile(Path("nothing.QVF"), marker, kTrueColourScreen));
  EXPECT_EQ(f.GetError(), 8);
  EXPECT_EQ(messages->lastText(), "Error while loading fractal.");
}

TEST_F(FractalFileTest, TheOldEditionIsReportedAsNotSupported) {
  // Eight bytes with the "QVR:" tag are enough to be recognised as the old edition.
  const std::string path = WriteFile("old.QVR", {'Q', 'V', 'R', ':', 0, 0, 0, 0});
  TFractal f(TFractalKind::OffScreen);
  std::int32_t marker = 0;
  EXPECT_FALSE(f.LoadFromFile(path, marker, kTrueColourScreen));
  EXPECT_EQ(f.GetError(), 26);
  EXPECT_EQ(messages->lastText(), "Sorry, but old QV16 images are not supported anymore.");
}

// ---- With a paint box ----

TEST_F(FractalFileTest, AFractalWithPaintBoxShowsWhatItLoaded) {
  const std::string path = WriteFile("show.QVF", BuildFile(SampleFields()));
  // A 64 × 64 paint box, larger than the 32 × 16 image loaded into it.
  platform::MemoryPaintBox box(64, 64);
  TFractal f(&box);
  std::int32_t marker = 0;
  ASSERT_TRUE(f.LoadFromFileEx(path, marker, false, kTrueColourScreen));
  // With a paint box the load ends displayed, not fsChanged as for an off-screen fractal.
  EXPECT_EQ(f.GetState(), fsDisplayed);
  const auto image = PatternImage(32 * 4 * 16);
  std::uint32_t first = 0;
  std::memcpy(&first, image.data(), 4);
  // The box shows the first pixel's buffer word with its top byte masked off.
  EXPECT_EQ(box.pixel(0, 0), first & 0x00FFFFFF);
}

}  // namespace
}  // namespace qv32
