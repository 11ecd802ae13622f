// The 300-byte parameter record: its stored form, export from and application to a fractal, and
// the refusal of damaged records.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "numerics/PixelFormats.h"
#include "test_record_support.h"

namespace qv32 {
namespace {

using testing_support::CellFromBytes;
using testing_support::CellBytes;
using testing_support::EngineTest;
using testing_support::FixedCellBytes;
using testing_support::FixedWords;
using testing_support::FloatCellBytes;
using testing_support::Layout;


// ---- Stored form ----

struct CellValues {
  // Each value is a short binary fraction, such as 0.03125 = 2^-5, so it is held exactly in
  // Single. SampleRecord and SampleLayout both read these same values, which keeps the two sides
  // of each comparison in step.
  long double xl = -2.5, xr = 1.5, yt = 2, yb = -2, juliaRe = 0.25, juliaIm = -0.5, limit = 2, optim = 0.03125;
};

// Each cell is built by turning the value into cell bytes and back. The record's cells then hold
// exactly the bytes that SampleLayout places at the cell offsets. Iterations is negative and
// ColorMode is -1, so the signed fields are exercised too.
TFracParams SampleRecord(TNumericType type) {
  const CellValues v;
  TFracParams r;
  r.XL = CellFromBytes(CellBytes(v.xl, type));
  r.XR = CellFromBytes(CellBytes(v.xr, type));
  r.YT = CellFromBytes(CellBytes(v.yt, type));
  r.YB = CellFromBytes(CellBytes(v.yb, type));
  r.JuliaRe = CellFromBytes(CellBytes(v.juliaRe, type));
  r.JuliaIm = CellFromBytes(CellBytes(v.juliaIm, type));
  r.Limit = CellFromBytes(CellBytes(v.limit, type));
  r.Optim = CellFromBytes(CellBytes(v.optim, type));
  r.Width = 640;
  r.Height = 480;
  r.Julia = 1;
  r.ColorSetMode = 17;
  r.PrecisionMode = 2;
  r.ColorMode = -1;
  r.FractalType = 7;
  r.NumericType = type;
  r.Iterations = -640;
  r.OptimPercentage = 33;
  r.IterAddition = 128;
  r.BlockSize = 8;
  r.ColorCount = 200;
  r.StoredPaletteRef = 0xDEADBEEF;
  return r;
}

// The stored form is eight 32-byte cells (8 × 32 = 256 bytes), then the integer fields. The
// integers are 256 and 260, four single bytes at 264..267, seven int32 from 268 to 292, and the
// u32 at 296, which ends at 296 + 4 = 300.
std::vector<std::uint8_t> SampleLayout(TNumericType type) {
  const CellValues v;
  Layout l(300);
  l.bytes(0, CellBytes(v.xl, type));
  l.bytes(32, CellBytes(v.xr, type));
  l.bytes(64, CellBytes(v.yt, type));
  l.bytes(96, CellBytes(v.yb, type));
  l.bytes(128, CellBytes(v.juliaRe, type));
  l.bytes(160, CellBytes(v.juliaIm, type));
  l.bytes(192, CellBytes(v.limit, type));
  l.bytes(224, CellBytes(v.optim, type));
  l.i32(256, 640);
  l.i32(260, 480);
  l.u8(264, 1);
  l.u8(265, 17);
  l.u8(266, 2);
  // A ColorMode of -1 is stored in one byte as its two's-complement form, 0xFF.
  l.u8(267, 0xFF);
  l.i32(268, 7);
  l.i32(272, type);
  l.i32(276, -640);
  l.i32(280, 33);
  l.i32(284, 128);
  l.i32(288, 8);
  l.i32(292, 200);
  l.u32(296, 0xDEADBEEF);
  return l.bytes();
}

// Run once for each numeric type listed in the INSTANTIATE_TEST_SUITE_P below.
class RecordStoredForm : public ::testing::TestWithParam<TNumericType> {};

TEST_P(RecordStoredForm, WritesEveryFieldAtItsOffset) {
  // The whole 300-byte vector is compared, so a field at a wrong offset or a stray nonzero byte
  // fails the test.
  EXPECT_EQ(SampleRecord(GetParam()).toBytes(), SampleLayout(GetParam()));
}

TEST_P(RecordStoredForm, ReadsBackWhatTheLayoutHolds) {
  const auto expected = SampleRecord(GetParam());
  const auto read = TFracParams::fromBytes(SampleLayout(GetParam()));
  ASSERT_TRUE(read.has_value());
  // The stored form carries no palette, so a record read from bytes has a null Palette until its
  // holder sets one.
  EXPECT_EQ(read->Palette, nullptr);
  // Pointers to members walk the eight cells, comparing each one read back with the cell
  // SampleRecord built.
  for (const auto member : {&TFracParams::XL, &TFracParams::XR, &TFracParams::YT, &TFracParams::YB,
                            &TFracParams::JuliaRe, &TFracParams::JuliaIm, &TFracParams::Limit, &TFracParams::Optim}) {
    EXPECT_EQ((*read).*member, expected.*member);
  }
  EXPECT_EQ(read->Width, 640);
  EXPECT_EQ(read->Height, 480);
  EXPECT_EQ(read->Julia, 1);
  EXPECT_EQ(read->ColorSetMode, 17);
  EXPECT_EQ(read->PrecisionMode, 2);
  EXPECT_EQ(read->ColorMode, -1);
  EXPECT_EQ(read->FractalType, 7);
  EXPECT_EQ(read->NumericType, GetParam());
  EXPECT_EQ(read->Iterations, -640);
  EXPECT_EQ(read->OptimPercentage, 33);
  EXPECT_EQ(read->IterAddition, 128);
  EXPECT_EQ(read->BlockSize, 8);
  EXPECT_EQ(read->ColorCount, 200);
  EXPECT_EQ(read->StoredPaletteRef, 0xDEADBEEFu);
}

// These are the numeric-type numbers 0 to 4. The damaged-record test refuses -1 and 5 on each side
// of them.
INSTANTIATE_TEST_SUITE_P(AllNumericTypes, RecordStoredForm, ::testing::Values(0, 1, 2, 3, 4));

// A length of 299, 301 or 0 bytes is refused. fromBytes accepts nothing but a record of exactly
// 300 bytes.
TEST(RecordStoredFormEdges, OnlyExactly300BytesMakeARecord) {
  const auto bytes = SampleLayout(ntDouble);
  EXPECT_FALSE(TFracParams::fromBytes(std::span(bytes).first(299)).has_value());
  std::vector<std::uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(TFracParams::fromBytes(longer).has_value());
  EXPECT_FALSE(TFracParams::fromBytes({}).has_value());
}

TEST(RecordStoredFormEdges, AShortReadLeavesTheRecordAlone) {
  const auto bytes = SampleLayout(ntSingle);
  // The cuts are 0, 4, …, 296 bytes, each one short of a full record.
  for (std::size_t cut = 0; cut < bytes.size(); cut += 4) {
    // The target is prefilled from a different numeric type, so any field that a failed read
    // assigns shows up as a change in its bytes.
    TFracParams record = SampleRecord(ntInt256);
    platform::ByteReader in{std::span(bytes).first(cut)};
    EXPECT_FALSE(record.read(in)) << cut;
    EXPECT_EQ(record.toBytes(), SampleLayout(ntInt256)) << cut;
  }
}

// A Single value fills only the first 4 bytes of its 32-byte cell. Byte 4 lies in XL's unused
// tail, and byte 255 = 224 + 31 is the last byte of Optim's cell.
TEST(RecordStoredFormEdges, BytesAfterACellsValueAreIgnored) {
  auto bytes = SampleLayout(ntSingle);
  bytes[4] = 0x55;   // inside XL's cell, after its 4 value bytes
  bytes[255] = 0x66;  // last byte of Optim's cell
  const auto read = TFracParams::fromBytes(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->XL, SampleRecord(ntSingle).XL);
  EXPECT_EQ(read->Optim, SampleRecord(ntSingle).Optim);
}

// ---- Export and application ----

class RecordTest : public EngineTest {};

// One combination for Configure: a fractal type, a numeric type and a colour mode.
struct Setup {
  TFractalType type;
  TNumericType numeric;
  std::int32_t colorMode;
};

// Puts every parameter the record carries away from its default.
void Configure(TFractal& f, const Setup& s) {
  f.SetFractalType(s.type);
  f.SetPrecisionMode(1);
  f.SetSize(200, 120);
  f.SetPaletteDef("#3");
  f.SetColorCount(100);
  f.SetLimitStr("3");
  f.SetOptimStr("0.01");
  // Even types get a Julia constant, and odd types get empty strings, so both Julia settings are
  // covered across the eight types.
  f.SetJuliaStr(s.type % 2 == 0 ? "0.25" : "", s.type % 2 == 0 ? "-0.5" : "");
  f.SetNumericType(s.numeric);
  // Types 3 and 6 ask for automatic iterations (-1). The rest use a fixed 500.
  f.SetIterations(s.type % 3 == 0 ? -1 : 500);
  f.SetIterAddition(64);
  f.SetOptimPercentage(40);
  // The largest value, 8 × 3 + 4 = 28, stays below 30. The damaged-record test refuses 30 as a
  // colour set mode.
  f.SetColorSetMode(static_cast<std::int32_t>(s.type * 3 + s.numeric));
  f.SetColorMode(s.colorMode);
  f.BlockSize = 8;
  // Steps converted from Single differ from steps computed in the new type; a receiver computes
  // them from the window, so let the source do the same.
  TFracArea area;
  f.GetArea(area);
  f.SetArea(area);
}

// Modes of 0 or below use two bytes a pixel, and each row is rounded up to a multiple of 4 bytes.
// For example, 200 pixels in mode 3 give 600 bytes a row, and 30 pixels in mode 1 round up from 30
// to 32.
std::int32_t ExpectedBufferSize(std::int32_t colorMode, std::int32_t width, std::int32_t height) {
  const std::int32_t pixelBytes = colorMode <= 0 ? 2 : colorMode;
  return (width * pixelBytes + 3) / 4 * 4 * height;
}

// The Julia cells are compared only when Julia is on. OptimPercentage, IterAddition, BlockSize and
// ColorCount are checked against the constants Configure sets. OptimStart follows from them: 500
// iterations give 500 × 40 / 100 = 200. Applying a record leaves the receiver in fsChanged.
void ExpectSameParameters(const TFractal& got, const TFractal& want) {
  EXPECT_EQ(got.XL, want.XL);
  EXPECT_EQ(got.XR, want.XR);
  EXPECT_EQ(got.YT, want.YT);
  EXPECT_EQ(got.YB, want.YB);
  EXPECT_EQ(got.StepX, want.StepX);
  EXPECT_EQ(got.StepY, want.StepY);
  EXPECT_EQ(got.Julia, want.Julia);
  if (want.Julia == 1) {
    EXPECT_EQ(got.JuliaRe, want.JuliaRe);
    EXPECT_EQ(got.JuliaIm, want.JuliaIm);
  }
  EXPECT_EQ(got.Limit, want.Limit);
  EXPECT_EQ(got.LimitSqr, want.LimitSqr);
  EXPECT_EQ(got.OptimTolerance, want.OptimTolerance);
  EXPECT_EQ(got.OptimMode, 1);  // the record carries the tolerance, never the automatic mode
  EXPECT_EQ(got.Width, want.Width);
  EXPECT_EQ(got.Height, want.Height);
  EXPECT_EQ(got.ColorSetMode, want.ColorSetMode);
  EXPECT_EQ(got.PrecisionMode, want.PrecisionMode);
  EXPECT_EQ(got.ColorMode, want.ColorMode);
  EXPECT_EQ(got.BufferSize, ExpectedBufferSize(want.ColorMode, want.Width, want.Height));
  EXPECT_EQ(got.FractalType, want.FractalType);
  EXPECT_EQ(got.NumericType, want.NumericType);
  EXPECT_EQ(got.MaxIter, want.MaxIter);
  EXPECT_EQ(got.IterMode, want.IterMode);
  EXPECT_EQ(got.OptimPercentage, 40);
  EXPECT_EQ(got.OptimStart, want.MaxIter * 40 / 100);
  EXPECT_EQ(got.IterAddition, 64);
  EXPECT_EQ(got.BlockSize, 8);
  EXPECT_EQ(got.ColorCount, 100);
  EXPECT_EQ(got.LogPalette, want.LogPalette);
  EXPECT_EQ(got.Kernel, want.Kernel);
  EXPECT_EQ(got.GetState(), fsChanged);
  EXPECT_EQ(got.GetError(), 0);
}

// Each combination is applied twice: once straight from GetParams, and once through toBytes and
// fromBytes. The second path shows the stored form loses nothing that SetParams needs.
TEST_F(RecordTest, RoundTripsEveryFractalTypeNumericTypeAndColourMode) {
  for (TFractalType type = 1; type <= 8; ++type) {
    for (TNumericType numeric = ntSingle; numeric <= ntInt256; ++numeric) {
      for (const std::int32_t colorMode : {-1, 0, 1, 2, 3, 4}) {
        SCOPED_TRACE(::testing::Message() << "type " << type << " numeric " << numeric << " colour " << colorMode);
        TFractal source(TFractalKind::Auxiliary);
        Configure(source, {type, numeric, colorMode});
        ASSERT_EQ(source.NumericType, numeric);
        ASSERT_EQ(source.ColorMode, colorMode);

        TFracParams record;
        source.GetParams(record);
        // GetParams points Palette at the source's own LogPalette rather than a copy.
        EXPECT_EQ(record.Palette, &source.LogPalette);
        TFractal direct(TFractalKind::Auxiliary);
        direct.SetParams(record);
        ExpectSameParameters(direct, source);

        // Through the stored form, with the palette kept beside the record as its holders do.
        auto stored = TFracParams::fromBytes(record.toBytes());
        ASSERT_TRUE(stored.has_value());
        // The stored form has no palette, so a separate copy is attached. That copy must outlive
        // the SetParams call that reads it.
        const TPalette256 paletteCopy = source.LogPalette;
        stored->Palette = &paletteCopy;
        TFractal fromBytes(TFractalKind::Auxiliary);
        fromBytes.SetParams(*stored);
        ExpectSameParameters(fromBytes, source);
      }
    }
  }
  // Across all the combinations, neither export nor application may raise a message.
  EXPECT_EQ(messages->count(), 0u);
}

// With Julia off, the record carries zero Julia cells, even though the fractal still holds 0.3 and
// 0.5. Switching Julia back on exports the kept values.
TEST_F(RecordTest, MandelbrotRecordsCarryZeroJuliaCells) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetJuliaStr("0.3", "0.5");
  f.SetJulia(0);  // the cells keep 0.3 and 0.5
  TFracParams record;
  f.GetParams(record);
  EXPECT_EQ(record.Julia, 0);
  EXPECT_EQ(record.JuliaRe, CellFromBytes(FloatCellBytes(0, ntSingle)));
  EXPECT_EQ(record.JuliaIm, CellFromBytes(FloatCellBytes(0, ntSingle)));

  f.SetJulia(1);
  f.GetParams(record);
  // The default numeric type is Single here, so the cells are read back as float.
  EXPECT_EQ(record.JuliaRe.get<float>(), 0.3f);
  EXPECT_EQ(record.JuliaIm.get<float>(), 0.5f);
}

// The window is 0.0078125 wide. Automatic iterations raise the limit above 128, and the record
// stores that limit negated.
TEST_F(RecordTest, AutomaticIterationsTravelAsANegativeLimit) {
  TFractal source(TFractalKind::Auxiliary);
  TFracArea area;
  MakeArea(CellFromBytes(FloatCellBytes(-0.75, 0)), CellFromBytes(FloatCellBytes(-0.7421875, 0)),
           CellFromBytes(FloatCellBytes(0.125, 0)), CellFromBytes(FloatCellBytes(0.1171875, 0)), area);
  source.SetArea(area);
  source.SetIterations(-1);
  ASSERT_GT(source.MaxIter, 128);  // the small window raised the automatic limit
  TFracParams record;
  source.GetParams(record);
  EXPECT_EQ(record.Iterations, -source.MaxIter);

  TFractal receiver(TFractalKind::Auxiliary);
  // The receiver starts with fixed iterations. The negative limit must switch it to automatic mode
  // (IterMode 0) and bring the source's MaxIter across.
  receiver.SetIterations(300);
  receiver.SetParams(record);
  EXPECT_EQ(receiver.IterMode, 0);
  EXPECT_EQ(receiver.MaxIter, source.MaxIter);
}

// A fresh source has zero Julia cells. Setting the flag alone is not enough: the receiver falls
// back to Mandelbrot and picks its kernel for type 1, Single, non-Julia.
TEST_F(RecordTest, AZeroJuliaConstantComesBackAsMandelbrot) {
  TFractal source(TFractalKind::Auxiliary);
  TFracParams record;
  source.GetParams(record);
  record.Julia = 1;  // the cells stay zero
  TFractal receiver(TFractalKind::Auxiliary);
  receiver.SetParams(record);
  EXPECT_EQ(receiver.Julia, 0);
  EXPECT_EQ(receiver.Kernel, KernelFor(1, ntSingle, 0));
}

// An out-of-range colour mode is dropped, and the receiver keeps mode 2 and its 256 × 256 buffer:
// 512 bytes a row, 131072 bytes in all.
TEST_F(RecordTest, AColourModeOutsideTheRangeKeepsTheReceiversLayout) {
  TFractal source(TFractalKind::Auxiliary);
  TFracParams record;
  source.GetParams(record);
  record.ColorMode = 127;
  TFractal receiver(TFractalKind::Auxiliary);
  receiver.SetColorMode(2);
  receiver.SetParams(record);
  EXPECT_EQ(receiver.ColorMode, 2);
  EXPECT_EQ(receiver.BufferSize, ExpectedBufferSize(2, 256, 256));
}

// The reference fractal has the default window, just like the receiver, so the two automatic
// tolerances must match. The receiver's manual 0.3 must not survive.
TEST_F(RecordTest, ANegativeToleranceAsksForTheAutomaticOne) {
  TFractal automatic(TFractalKind::Auxiliary);  // automatic tolerance for the default window
  TFractal source(TFractalKind::Auxiliary);
  source.SetOptimStr("0.2");
  TFracParams record;
  source.GetParams(record);
  record.Optim = CellFromBytes(FloatCellBytes(-1, ntSingle));
  TFractal receiver(TFractalKind::Auxiliary);
  receiver.SetOptimStr("0.3");
  receiver.SetParams(record);
  EXPECT_EQ(receiver.OptimMode, 0);
  EXPECT_EQ(receiver.OptimTolerance, automatic.OptimTolerance);
}

// With a null Palette every other field is still applied, and the receiver's palette stays byte
// for byte as it was.
TEST_F(RecordTest, ARecordWithoutPaletteAppliesEverythingElse) {
  TFractal source(TFractalKind::Auxiliary);
  source.SetPaletteDef("#5");
  source.SetColorCount(42);
  source.SetFractalType(3);
  TFracParams record;
  source.GetParams(record);
  record.Palette = nullptr;
  TFractal receiver(TFractalKind::Auxiliary);
  const TPalette256 before = receiver.LogPalette;
  receiver.SetParams(record);
  EXPECT_EQ(receiver.ColorCount, 42);
  EXPECT_EQ(receiver.FractalType, 3);
  EXPECT_EQ(receiver.LogPalette, before);
}

// Here Palette points into f's own LogPalette, so applying the record reads the palette of the
// fractal being changed.
TEST_F(RecordTest, ARecordReadFromItsOwnFractalIsAppliedSafely) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetFractalType(5);
  TFracParams record;
  f.GetParams(record);  // Palette points into f itself
  f.SetParams(record);
  EXPECT_EQ(f.FractalType, 5);
  EXPECT_EQ(f.GetError(), 0);
}

// The options take up to three digits and the setter stores what it is given: a record has to
// carry each of those values to the history, the 3D view and the animation window.
TEST_F(RecordTest, EveryPercentageTheOptionsAcceptTravelsInTheRecord) {
  // The values span the ends and the middle of the range. OptimStart is 1000 × p / 100, for
  // example 9990 for 999.
  for (const std::int32_t percentage : {0, 100, 150, 999}) {
    SCOPED_TRACE(percentage);
    TFractal source(TFractalKind::Auxiliary);
    source.SetIterations(1000);
    source.SetOptimPercentage(percentage);
    TFracParams record;
    source.GetParams(record);
    const std::optional<TFracParams> stored = TFracParams::fromBytes(record.toBytes());
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(IsValidRecord(*stored));

    TFractal receiver(TFractalKind::Auxiliary);
    messages->clear();
    receiver.SetParams(*stored);
    EXPECT_EQ(receiver.GetError(), 0);
    EXPECT_EQ(messages->count(), 0u);
    EXPECT_EQ(receiver.OptimPercentage, percentage);
    EXPECT_EQ(receiver.OptimStart, 1000 * percentage / 100);
  }
}

// ---- Damaged records ----

struct Damage {
  // A label for SCOPED_TRACE, and the change that damages one copy of a good record.
  const char* what;
  std::function<void(TFracParams&)> apply;
};

// Each damage is applied alone to a copy of the same good record. The check is that IsValidRecord
// and SetParams both reject that single fault.
TEST_F(RecordTest, ADamagedRecordIsRefusedWholeBeforeAnythingIsApplied) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Damage> damages = {
      {"block size 0", [](TFracParams& r) { r.BlockSize = 0; }},
      {"negative block size", [](TFracParams& r) { r.BlockSize = -4; }},
      {"colour count 0", [](TFracParams& r) { r.ColorCount = 0; }},
      {"colour count 236", [](TFracParams& r) { r.ColorCount = 236; }},
      {"numeric type 5", [](TFracParams& r) { r.NumericType = 5; }},
      {"numeric type -1", [](TFracParams& r) { r.NumericType = -1; }},
      {"Julia flag 2", [](TFracParams& r) { r.Julia = 2; }},
      {"fractal type 0", [](TFracParams& r) { r.FractalType = 0; }},
      {"fractal type 9", [](TFracParams& r) { r.FractalType = 9; }},
      {"colour set mode 30", [](TFracParams& r) { r.ColorSetMode = 30; }},
      {"colour set mode 255", [](TFracParams& r) { r.ColorSetMode = 255; }},
      {"precision mode 3", [](TFracParams& r) { r.PrecisionMode = 3; }},
      {"width 0", [](TFracParams& r) { r.Width = 0; }},
      {"height -1", [](TFracParams& r) { r.Height = -1; }},
      {"width 4097", [](TFracParams& r) { r.Width = 4097; }},
      {"height 1e9", [](TFracParams& r) { r.Height = 1000000000; }},
      {"iterations 1000001", [](TFracParams& r) { r.Iterations = 1000001; }},
      {"NaN edge", [nan](TFracParams& r) { r.XL.set(nan); }},
      {"infinite limit", [inf](TFracParams& r) { r.Limit.set(inf); }},
      {"empty window", [](TFracParams& r) { r.XR = r.XL; }},
      {"upside-down window", [](TFracParams& r) { std::swap(r.YT, r.YB); }},
  };
  TFractal source(TFractalKind::Auxiliary);
  source.SetFractalType(4);
  TFracParams good;
  source.GetParams(good);
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    TFracParams bad = good;
    damage.apply(bad);
    EXPECT_FALSE(IsValidRecord(bad));

    TFractal receiver(TFractalKind::Auxiliary);
    // The receiver differs from its defaults in size and state, so a partial application would
    // show in its parameters or in GetState.
    receiver.SetSize(64, 48);
    receiver.SetState(fsCalculated);
    TFracParams before;
    receiver.GetParams(before);
    const TPalette256 paletteBefore = receiver.LogPalette;
    messages->clear();
    receiver.SetParams(bad);
    // Refusal reports error 8 and the message below. The receiver's parameters, as exported again,
    // are byte-identical to before, and so are its palette and its state.
    EXPECT_EQ(receiver.GetError(), 8);
    EXPECT_EQ(messages->lastText(), "Error while loading fractal.");
    TFracParams after;
    receiver.GetParams(after);
    EXPECT_EQ(after.toBytes(), before.toBytes());
    EXPECT_EQ(receiver.LogPalette, paletteBefore);
    EXPECT_EQ(receiver.GetState(), fsCalculated);
  }
  // Damage was applied only to copies, so the original record must still pass.
  EXPECT_TRUE(IsValidRecord(good));
}

// The size limits are inclusive: a picture of exactly MaxResolutionX x MaxResolutionY is one the
// engine calculates, and a record of that size is taken.
TEST_F(RecordTest, SizesUpToTheLimitsInclusiveAreValid) {
  struct Case {
    std::int32_t width, height;
    bool valid;
  };
  // The cases cover both corners at the 4096 limit, the 1-pixel minimum, and one step past each
  // bound.
  const Case cases[] = {
      {4096, 4096, true},  {1, 1, true},       {4096, 1, true},  {1, 4096, true},
      {4097, 4096, false}, {4096, 4097, false}, {0, 4096, false}, {4096, 0, false},
  };
  TFractal source(TFractalKind::Auxiliary);
  source.SetFractalType(4);
  TFracParams good;
  source.GetParams(good);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    // IsCalculableSize and IsValidRecord must agree on every size.
    EXPECT_EQ(IsCalculableSize(c.width, c.height), c.valid);
    TFracParams record = good;
    record.Width = c.width;
    record.Height = c.height;
    EXPECT_EQ(IsValidRecord(record), c.valid);
  }

  // The largest size is actually applied. It must resize the receiver without an error or a
  // message.
  TFracParams largest = good;
  largest.Width = MaxResolutionX;
  largest.Height = MaxResolutionY;
  TFractal receiver(TFractalKind::Auxiliary);
  messages->clear();
  receiver.SetParams(largest);
  EXPECT_EQ(receiver.GetError(), 0);
  EXPECT_EQ(messages->count(), 0u);
  EXPECT_EQ(receiver.GetWidth(), 4096);
  EXPECT_EQ(receiver.GetHeight(), 4096);
}

// Every record exported by a fully configured fractal of any type and numeric type, in colour mode
// 4, passes validation.
TEST_F(RecordTest, EveryRecordTheEngineWritesIsValid) {
  for (TFractalType type = 1; type <= 8; ++type) {
    for (TNumericType numeric = ntSingle; numeric <= ntInt256; ++numeric) {
      TFractal f(TFractalKind::Auxiliary);
      Configure(f, {type, numeric, 4});
      TFracParams record;
      f.GetParams(record);
      EXPECT_TRUE(IsValidRecord(record)) << type << " " << numeric;
    }
  }
}

}  // namespace
}  // namespace qv32
