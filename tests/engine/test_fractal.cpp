// The fractal object: construction variants, defaults, states, errors, kernel selection and the
// range checks of the parameter setters.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "tests/engine/EngineTestSupport.h"
#include "engine/TypeDefaults.h"
#include "platform/MemoryPaintBox.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

using platform::MemoryPaintBox;
using platform::ScopedMessageRecorder;

// The tests read the message recorder that the shared engine fixture provides as messages.
class FractalTest : public testing_support::EngineTest {};

bool Aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

TEST_F(FractalTest, NewFractalHoldsTheTypeOneDefaults) {
  MemoryPaintBox box(512, 512);
  TFractal f(&box);
  EXPECT_EQ(f.GetState(), fsChanged);
  EXPECT_EQ(f.GetError(), 0);
  // A fresh fractal is in the changed state with no error, no calculation time and no worker
  // threads set.
  EXPECT_EQ(f.GetCalcTime(), 0);
  EXPECT_EQ(f.ThreadCount, 0);
  EXPECT_EQ(f.GetWidth(), 256);
  EXPECT_EQ(f.GetHeight(), 256);
  EXPECT_EQ(f.GetFractalType(), 1);
  EXPECT_EQ(f.GetNumericType(), ntSingle);
  EXPECT_EQ(f.LimitSqr.get<float>(), 4.0f);
  EXPECT_EQ(f.Limit.get<float>(), 2.0f);
  EXPECT_EQ(f.XL.get<float>(), -2.0f);
  EXPECT_EQ(f.XR.get<float>(), 2.0f);
  EXPECT_EQ(f.YT.get<float>(), 2.0f);
  EXPECT_EQ(f.YB.get<float>(), -2.0f);
  // The default area spans 4 units over 256 pixels, so each step is 4/256 = 0.015625.
  EXPECT_EQ(f.StepX.get<float>(), 0.015625f);
  EXPECT_EQ(f.StepY.get<float>(), 0.015625f);
  // A negative value reports an automatic limit, here 128.
  EXPECT_EQ(f.GetIterations(), -128);  // automatic
  EXPECT_EQ(f.OptimMode, 0);
  EXPECT_EQ(f.OptimPercentage, 50);
  // The start is 128 x 50 / 100 = 64.
  EXPECT_EQ(f.OptimStart, 64);
  EXPECT_EQ(f.IterAddition, 128);
  // The automatic tolerance of a 0.015625 step: one tenth of the default 0.5, in Single.
  EXPECT_EQ(f.OptimTolerance.get<float>(), static_cast<float>(0.5L * static_cast<float>(0.1L)));
  EXPECT_EQ(f.GetPrecisionMode(), 0);
  EXPECT_EQ(f.OptimEnabled, -1);
  EXPECT_EQ(f.GetColorSetMode(), 0);
  EXPECT_EQ(f.GetJulia(), 0);
  EXPECT_EQ(f.GetBlockSize(), 4);
  EXPECT_EQ(f.GetColorMode(), 4);
  EXPECT_EQ(f.GetColorCount(), 176);  // palette "#0"
  // 256 rows of 256 pixels at 4 bytes each, matching the 32-bit bitmap checked below.
  EXPECT_EQ(f.GetBufferSize(), 256 * 4 * 256);
  ASSERT_NE(f.GetBuffer(), nullptr);
  EXPECT_TRUE(Aligned16(f.GetBuffer()));
  ASSERT_NE(f.CalcContext, nullptr);
  EXPECT_TRUE(Aligned16(f.CalcContext));
  ASSERT_NE(f.GetBitmap(), nullptr);
  EXPECT_EQ(f.GetBitmap()->width(), 256);
  EXPECT_EQ(f.GetBitmap()->bitsPerPixel(), 32);
  EXPECT_NE(f.Aux1, nullptr);
  EXPECT_NE(f.Aux2, nullptr);
  EXPECT_NE(f.Aux3, nullptr);
  EXPECT_EQ(f.Kernel, KernelFor(1, 0, 0));
  EXPECT_EQ(f.BackgroundColor, box.backgroundColor());
  EXPECT_EQ(messages->count(), 0u);
}

// Without a paint box the constructor records error 3 and allocates nothing. Calculate then fails
// with error 16 and the state stays uninitialised.
TEST_F(FractalTest, WithoutPaintBoxTheObjectIsUnusable) {
  {
    TFractal f(nullptr);
    EXPECT_EQ(f.GetState(), fsNotInitialized);
    EXPECT_EQ(f.GetError(), 3);
    EXPECT_EQ(messages->lastText(), "A paintbox is not yet specified.");
    EXPECT_EQ(f.GetBuffer(), nullptr);
    EXPECT_EQ(f.Aux1, nullptr);
    EXPECT_EQ(f.GetBitmap(), nullptr);

    EXPECT_FALSE(f.Calculate());
    EXPECT_EQ(f.GetError(), 16);
    EXPECT_EQ(messages->lastText(), "The fractal is not initialized. Maybe its creation has failed!");
    EXPECT_EQ(f.GetState(), fsNotInitialized);
    EXPECT_EQ(f.GetCalcTime(), 0);
  }  // destroying it frees nothing and must not fail
  // Exactly two messages are recorded: one from construction and one from the refused calculation.
  EXPECT_EQ(messages->count(), 2u);
}

TEST_F(FractalTest, VariantsWithoutPaintBox) {
  struct Case {
    TFractalKind kind;
    bool hasAuxiliaries;
  };
  // Auxiliary fractals get no auxiliaries. Off-screen ones get three, and those three have none of
  // their own, so the nesting stops after one level.
  for (const Case c : {Case{TFractalKind::Auxiliary, false}, Case{TFractalKind::OffScreen, true}}) {
    TFractal f(c.kind);
    EXPECT_EQ(f.GetState(), fsChanged);
    EXPECT_EQ(f.GetBitmap(), nullptr);
    EXPECT_EQ(f.GetPaintBox(), nullptr);
    EXPECT_EQ(f.Aux1 != nullptr, c.hasAuxiliaries);
    EXPECT_EQ(f.Aux2 != nullptr, c.hasAuxiliaries);
    EXPECT_EQ(f.Aux3 != nullptr, c.hasAuxiliaries);
    if (c.hasAuxiliaries) {
      EXPECT_EQ(f.Aux1->Aux1, nullptr);  // auxiliaries have none of their own
    }
    // Neither variant has a paint box, so Display fails with error 3.
    EXPECT_FALSE(f.Display());
    EXPECT_EQ(f.GetError(), 3);
  }
}

TEST_F(FractalTest, ErrorCodesShowTheirTextsAndChangedClearsThem) {
  TFractal f(TFractalKind::Auxiliary);
  // Code 0 records no message.
  f.SetError(0);
  EXPECT_EQ(messages->count(), 0u);
  f.SetError(7);
  EXPECT_EQ(f.GetError(), 7);
  EXPECT_EQ(messages->lastText(), "Too few or too much colors defined (min. 1, max. 235).");
  // Invalidate clears the error code back to 0.
  f.Invalidate();
  EXPECT_EQ(f.GetError(), 0);

  // The texts hold the acute accent as U+00B4 (UTF-8 C2 B4) and the grave accent as U+0060.
  struct Case {
    std::int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {1, "Can`t create new fractal-object."},
      {4, "Can\xC2\xB4t calculate fractal."},
      {11, "Can\xC2\xB4t create number from string."},
      {23, "`*\xC2\xB4 expected as first significant character (followed by a multiplication factor)."},
      {24, "Too many or few columns: use `*m a+x b+y c+z\xC2\xB4 (`+\xC2\xB4 may also be `-\xC2\xB4) or `x y z\xC2\xB4."},
      {26, "Sorry, but old QV16 images are not supported anymore."},
  };
  for (const Case& c : cases) {
    f.SetError(c.code);
    EXPECT_EQ(messages->lastText(), c.text) << c.code;
  }
}

TEST_F(FractalTest, ChangedWipesExactlyTheImageRectangleOnlyWithProgressDisplay) {
  constexpr std::uint32_t kBackground = 0x00123456;
  constexpr std::uint32_t kPaint = 0x00FF0000;
  for (const bool progress : {false, true}) {
    // The box is 300 x 300 while the image is 256 x 256, so pixels at 256 lie just outside the
    // image and must keep the paint.
    MemoryPaintBox box(300, 300, kBackground);
    TFractal f(&box, progress);
    box.fillRect({0, 0, 300, 300}, kPaint);
    // Changed is called from the displayed state and must return the fractal to fsChanged.
    f.SetState(fsDisplayed);
    f.Changed();
    EXPECT_EQ(f.GetState(), fsChanged);
    // Only with progress display does Changed repaint the image rectangle with the background.
    // Without it, the image keeps the paint.
    const std::uint32_t inside = progress ? kBackground : kPaint;
    EXPECT_EQ(box.pixel(0, 0), inside);
    EXPECT_EQ(box.pixel(255, 255), inside);
    EXPECT_EQ(box.pixel(256, 0), kPaint);
    EXPECT_EQ(box.pixel(0, 256), kPaint);
  }
}

TEST_F(FractalTest, JuliaSwitchSelectsTheKernelOfTheKind) {
  TFractal f(TFractalKind::Auxiliary);
  for (TFractalType t = 1; t <= 8; ++t) {
    f.SetFractalType(t);
    for (TNumericType n = ntSingle; n <= ntInt256; ++n) {
      f.SelectNumericType(n);
      // Switching to 0 records this type's Mandelbrot kernel, so the Julia kernel can be compared
      // with it.
      f.SetJulia(0);
      const KernelFn mandelbrot = f.Kernel;
      f.SetJulia(1);
      EXPECT_EQ(f.Kernel, KernelFor(t, n, 1)) << t << "/" << n;
      // In the fixed-point types the Julia switch keeps the same kernel. In the floating types it
      // selects a different one.
      if (IsFixedType(n))
        EXPECT_EQ(f.Kernel, mandelbrot) << t << "/" << n;
      else
        EXPECT_NE(f.Kernel, mandelbrot) << t << "/" << n;
    }
    f.SetJulia(0);
  }
}

TEST_F(FractalTest, OwnBufferStaysUntouchedWhenCalculatingIntoAnInstalledOne) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetPrecisionMode(1);
  ASSERT_TRUE(f.SetSize(16, 16));
  const std::vector<std::uint8_t> ownBefore(f.GetBuffer(), f.GetBuffer() + f.GetBufferSize());
  std::uint8_t* const own = f.GetBuffer();
  // The array has 16 spare bytes past the 16 x 16 x 4 image. Filling them with 0xAB shows any
  // write beyond the image.
  alignas(16) static std::uint8_t external[16 * 16 * 4 + 16];
  std::fill(std::begin(external), std::end(external), std::uint8_t{0xAB});
  f.SetBuffer(external);
  ASSERT_TRUE(f.Calculate());
  // The fractal's own buffer must come through the calculation byte for byte unchanged.
  EXPECT_EQ(std::vector<std::uint8_t>(own, own + f.GetBufferSize()), ownBefore);
  // The image went to the installed buffer: the corner pixel (-2, 2) escapes at once and the
  // centre lies in the set (0 in true colour).
  EXPECT_NE(std::vector<std::uint8_t>(external, external + 4), std::vector<std::uint8_t>(4, 0xAB));
  // Pixel (8, 8) sits at byte offset (8 x 16 + 8) x 4 = 544.
  const std::size_t centre = (8 * 16 + 8) * 4;
  EXPECT_EQ(std::vector<std::uint8_t>(external + centre, external + centre + 4), std::vector<std::uint8_t>(4, 0));
  EXPECT_EQ(external[16 * 16 * 4], 0xAB);  // nothing past the image
}

// ---- Setters that refuse -----------------------------------------------------------------

struct Snapshot {
  // The snapshot gathers every field a refused setter could disturb. The defaulted == compares
  // them all at once.
  std::int32_t maxIter, iterMode, type, colorCount, width, height, state, julia, colorSetMode, numericType, colorMode,
      bufferSize, optimStart;
  KernelFn kernel;
  const std::uint8_t* buffer;
  TFracNumber limitSqr, stepX;
  bool operator==(const Snapshot&) const = default;
};

// The initialiser is positional, so the order of values must follow Snapshot's field order. For
// example, f.FractalType fills type and f.Julia fills julia.
Snapshot Take(const TFractal& f) {
  return Snapshot{f.MaxIter,      f.IterMode,    f.FractalType, f.ColorCount, f.Width,    f.Height,
                  f.State,        f.Julia,       f.ColorSetMode, f.NumericType, f.ColorMode, f.BufferSize,
                  f.OptimStart,   f.Kernel,      f.Buffer,      f.LimitSqr,   f.StepX};
}

// Each case gets a fresh off-screen fractal marked calculated, so a hidden call to Changed would
// show up in the state. The messages are cleared first, so each case counts only its own.
TEST_F(FractalTest, RefusedValuesLeaveTheFractalUnchanged) {
  struct Case {
    const char* name;
    std::function<void(TFractal&)> action;
    // A positive code must produce exactly one message, and 0 must produce none.
    std::int32_t error;  // 0: refused silently
  };
  const Case cases[] = {
      {"iterations 1000001", [](TFractal& f) { f.SetIterations(1000001); }, 12},
      {"fractal type 9", [](TFractal& f) { f.SetFractalType(9); }, 14},
      {"fractal type 0", [](TFractal& f) { f.SetFractalType(0); }, 14},
      {"colour count 0", [](TFractal& f) { f.SetColorCount(0); }, 7},
      {"colour count 236", [](TFractal& f) { f.SetColorCount(236); }, 7},
      {"size 4097 x 100", [](TFractal& f) { f.SetSize(4097, 100); }, 6},
      {"size 0 x 100", [](TFractal& f) { f.SetSize(0, 100); }, 6},
      {"size 100 x -5", [](TFractal& f) { f.SetSize(100, -5); }, 6},
      {"size that overflows when rounded", [](TFractal& f) { f.SetSize(std::numeric_limits<std::int32_t>::max(), 8); }, 6},
      {"record size 0", [](TFractal& f) { f.SetSizeNoCheck(TSize{0, 10}); }, 6},
      {"Julia flag 2", [](TFractal& f) { f.SetJulia(2); }, 0},
      {"Julia flag -1", [](TFractal& f) { f.SetJulia(-1); }, 0},
      {"colour set mode 30", [](TFractal& f) { f.SetColorSetMode(30); }, 0},
      {"colour set mode 255", [](TFractal& f) { f.SetColorSetMode(255); }, 0},
      {"colour set mode -1", [](TFractal& f) { f.SetColorSetMode(-1); }, 0},
      {"select numeric type 5", [](TFractal& f) { f.SelectNumericType(5); }, 0},
      {"select numeric type -1", [](TFractal& f) { f.SelectNumericType(-1); }, 0},
      {"numeric type 9", [](TFractal& f) { f.SetNumericType(9); }, 0},
      {"numeric type unchanged", [](TFractal& f) { f.SetNumericType(f.GetNumericType()); }, 0},
      {"colour mode 5", [](TFractal& f) { f.SetColorMode(5); }, 0},
      {"colour mode -2", [](TFractal& f) { f.SetColorMode(-2); }, 0},
      {"colour mode unchanged", [](TFractal& f) { f.SetColorMode(f.GetColorMode()); }, 0},
      {"record size unchanged", [](TFractal& f) { f.SetSizeNoCheck(TSize{f.GetWidth(), f.GetHeight()}); }, 0},
  };
  for (const Case& c : cases) {
    messages->clear();
    TFractal f(TFractalKind::OffScreen);
    f.SetState(fsCalculated);
    const Snapshot before = Take(f);
    c.action(f);
    EXPECT_EQ(f.GetError(), c.error) << c.name;
    // Refusals that report a code record one message each. Silent refusals record nothing.
    EXPECT_EQ(messages->count(), c.error > 0 ? 1u : 0u) << c.name;
    EXPECT_TRUE(Take(f) == before) << c.name;
  }
}

// The packed word holds Julia in byte 0, colour set mode in byte 1, precision mode in byte 2 and
// colour mode in byte 3.
TEST_F(FractalTest, FlagsFromADamagedRecordCannotReachTheTables) {
  TFractal f(TFractalKind::Auxiliary);
  const KernelFn kernel = f.Kernel;
  // Julia 7, colour set mode 200, precision mode 1, colour mode 127 (keep).
  f.SetFlagsPacked(0x7F01C807u);
  EXPECT_EQ(f.GetJulia(), 0);
  EXPECT_EQ(f.GetColorSetMode(), 0);
  EXPECT_EQ(f.GetPrecisionMode(), 1);
  EXPECT_EQ(f.GetColorMode(), 4);
  EXPECT_EQ(f.Kernel, kernel);
  // All four values here are in range, including colour set mode 29 (0x1D), so GetFlags packs them
  // back unchanged.
  f.SetFlagsPacked(0x02021D01u);  // Julia 1, mode 29, precision 2, colour mode 2
  EXPECT_EQ(f.GetFlags(), 0x02021D01u);
  // Precision mode 2 turns the periodicity switch off, as the precision test below shows too.
  EXPECT_EQ(f.OptimEnabled, 0);
}

// ---- Setters that accept ----------------------------------------------------------------

TEST_F(FractalTest, IterationValues) {
  TFractal f(TFractalKind::Auxiliary);
  // 1000000 is the highest limit accepted, since 1000001 is refused with error 12.
  f.SetIterations(1000000);
  EXPECT_EQ(f.GetIterations(), 1000000);
  // A negative value selects automatic mode and recomputes the limit, giving 128 for this view.
  f.SetIterations(-5);
  EXPECT_EQ(f.IterMode, 0);
  EXPECT_EQ(f.GetIterations(), -128);

  f.SetIterations(300);
  f.SetState(fsCalculated);
  f.SetIterations(0);  // self-defined: keeps the limit, still a change
  EXPECT_EQ(f.GetIterations(), 300);
  EXPECT_EQ(f.GetState(), fsChanged);

  struct Case {
    std::int32_t percentage, iterations, optimStart;
  };
  // The start is iterations x percentage / 100 in integer arithmetic, for example 1001 x 50 / 100
  // = 500.
  for (const Case c : {Case{33, 100, 33}, Case{50, 1001, 500}, Case{0, 5000, 0}}) {
    f.SetOptimPercentage(c.percentage);
    f.SetIterations(c.iterations);
    EXPECT_EQ(f.OptimStart, c.optimStart);
  }
  // The product is 32-bit: 1000000 x 5000 wraps to 705032704 before the division.
  f.SetIterations(1000000);
  f.SetOptimPercentage(5000);
  // 705032704 / 100 gives a start of 7050327.
  EXPECT_EQ(f.OptimStart, static_cast<std::int32_t>(5000000000LL - 4294967296LL) / 100);
}

// Mode fields read back from a 2D file as they were stored: only 0 means automatic to the
// iteration and tolerance texts and setters, only 1 means self-defined to the automatic rules.
TEST_F(FractalTest, ZeroIterationsRecomputeTheLimitOnlyInAutomaticMode) {
  struct Case {
    std::int32_t iterMode;
    std::int32_t expectedMaxIter;
  };
  // The start view's automatic limit is 128; 77 stands for a limit the rule would not give.
  for (const Case c : {Case{0, 128}, Case{1, 77}, Case{2, 77}}) {
    TFractal f(TFractalKind::Auxiliary);
    // The mode is written directly, as a record read from a file would leave it, with no setter
    // involved.
    f.IterMode = c.iterMode;
    f.MaxIter = 77;
    f.SetState(fsCalculated);
    f.SetIterations(0);
    EXPECT_EQ(f.MaxIter, c.expectedMaxIter) << c.iterMode;
    EXPECT_EQ(f.IterMode, c.iterMode) << c.iterMode;
    EXPECT_EQ(f.GetState(), fsChanged) << c.iterMode;
  }
}

TEST_F(FractalTest, ToleranceTextShowsTheMinusOnlyInAutomaticMode) {
  struct Case {
    std::int32_t optimMode;
    const char* expected;
  };
  for (const Case c : {Case{0, "-0.25"}, Case{1, "0.25"}, Case{2, "0.25"}}) {
    TFractal f(TFractalKind::Auxiliary);
    f.OptimTolerance = TFracNumber{};
    // The float bits are 0x3E800000, written byte by byte.
    f.OptimTolerance.Bytes[3] = 0x3E;  // Single 0.25: sign 0, exponent 125, fraction 0
    f.OptimTolerance.Bytes[2] = 0x80;
    f.OptimMode = c.optimMode;
    std::string text;
    f.GetOptimStr(text);
    EXPECT_EQ(text, c.expected) << c.optimMode;
  }
}

TEST_F(FractalTest, TypeAndIterationsStillSetsTheIterationsAfterARefusedType) {
  TFractal f(TFractalKind::Auxiliary);
  // The type is refused with one message, but the iteration limit is still applied.
  f.SetTypeAndIterations(9, 500);
  EXPECT_EQ(f.GetFractalType(), 1);
  EXPECT_EQ(f.GetIterations(), 500);
  ASSERT_EQ(messages->count(), 1u);
  EXPECT_EQ(messages->lastText(), "Fractal type out of range.");
}

TEST_F(FractalTest, SettersThatDoNotMarkTheFractalChanged) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetState(fsCalculated);
  // The colour count, iteration addition and optimisation percentage change without marking the
  // fractal changed.
  f.SetColorCount(235);
  f.SetIterAddition(7);
  f.SetOptimPercentage(10);
  EXPECT_EQ(f.GetColorCount(), 235);
  EXPECT_EQ(f.GetIterAddition(), 7);
  EXPECT_EQ(f.GetState(), fsCalculated);
}

TEST_F(FractalTest, PrecisionModeSetsThePeriodicitySwitch) {
  TFractal f(TFractalKind::Auxiliary);
  // The sequence ends with 2 again after 0, to show that the switch goes off again after being
  // turned on.
  for (const auto& [mode, enabled] : {std::pair{2, 0}, std::pair{1, -1}, std::pair{0, -1}, std::pair{2, 0}}) {
    f.SetPrecisionMode(static_cast<std::uint8_t>(mode));
    EXPECT_EQ(f.OptimEnabled, enabled) << mode;
  }
}

TEST_F(FractalTest, LimitAndOptimTexts) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetFractalType(5);
  ASSERT_TRUE(f.SetLimitStr("7.5"));
  // The square of the limit is stored alongside it: 7.5 x 7.5 = 56.25.
  EXPECT_EQ(f.LimitSqr.get<float>(), 56.25f);
  // Empty text restores the default limit of 2 together with its square 4.
  ASSERT_TRUE(f.SetLimitStr(""));
  EXPECT_EQ(f.Limit.get<float>(), 2.0f);
  EXPECT_EQ(f.LimitSqr.get<float>(), 4.0f);
  std::string text;
  f.GetLimitStr(text);
  EXPECT_EQ(text, "2");

  // Type 5 spans 8 units over 256 pixels, a step of 1/32. At j = 1, 0.05 < 0.3125, giving one
  // tenth of 0.5.
  const float automatic = static_cast<float>(0.5L * static_cast<float>(0.1L));  // step 4/128 of type 5
  // A leading minus selects the self-defined mode. The stored tolerance is the value without the
  // sign.
  ASSERT_TRUE(f.SetOptimStr("-0.05"));
  EXPECT_EQ(f.OptimMode, 1);
  EXPECT_EQ(f.OptimTolerance.get<float>(), 0.05f);
  ASSERT_TRUE(f.SetOptimStr(""));
  EXPECT_EQ(f.OptimMode, 0);
  EXPECT_EQ(f.OptimTolerance.get<float>(), automatic);
  f.GetOptimStr(text);
  EXPECT_EQ(text.front(), '-');

  f.SetOptimStr("0.3");
  TFracNumber negative;
  negative.set(-1.0f);
  // A negative tolerance cell returns to automatic mode and the automatic value.
  f.SetOptim(negative);
  EXPECT_EQ(f.OptimMode, 0);
  EXPECT_EQ(f.OptimTolerance.get<float>(), automatic);

  // A floating type refuses a text that is no number and changes nothing.
  f.SetState(fsCalculated);
  EXPECT_FALSE(f.SetLimitStr("2,5"));
  EXPECT_FALSE(f.SetOptimStr("abc"));
  EXPECT_EQ(f.Limit.get<float>(), 2.0f);
  EXPECT_EQ(f.GetState(), fsCalculated);
}

TEST_F(FractalTest, JuliaConstant) {
  TFractal f(TFractalKind::Auxiliary);
  std::string re, im;
  f.JuliaRe.set(0.25f);
  // While the Julia flag is 0 the texts read "0", whatever the constant cells hold.
  f.GetJuliaStr(re, im);
  EXPECT_EQ(re, "0");  // a Mandelbrot fractal shows no constant
  EXPECT_EQ(im, "0");

  EXPECT_TRUE(f.SetJuliaStr("", ""));
  EXPECT_EQ(f.GetJulia(), 0);
  // Setting a non-zero real part switches Julia on. The empty imaginary text reads as 0.
  EXPECT_TRUE(f.SetJuliaStr("0.3", ""));
  EXPECT_EQ(f.GetJulia(), 1);
  EXPECT_EQ(f.JuliaRe.get<float>(), 0.3f);
  EXPECT_EQ(f.JuliaIm.get<float>(), 0.0f);
  f.GetJuliaStr(re, im);
  EXPECT_EQ(im, "0");
  EXPECT_EQ(re.substr(0, 5), "0.300");

  // The imaginary text "x" is refused with error 11. The Julia flag stays on, and the real part
  // reads 0 afterwards.
  EXPECT_FALSE(f.SetJuliaStr("0.5", "x"));
  EXPECT_EQ(f.GetError(), 11);
  EXPECT_EQ(f.GetJulia(), 1);  // the flag stays
  EXPECT_EQ(f.JuliaRe.get<float>(), 0.0f);

  TFracNumber zero;
  // A (0, 0) constant switches the flag back to Mandelbrot.
  f.SetJuliaConst(zero, zero);  // (0, 0) is the Mandelbrot set
  EXPECT_EQ(f.GetJulia(), 0);

  f.SetNumericType(ntInt128);
  // The fixed-point reader accepts "junk" as 0, so the constant is (0, 0) and the flag goes to 0.
  EXPECT_TRUE(f.SetJuliaStr("junk", "0"));  // fixed point reads such a text as 0
  EXPECT_EQ(f.GetJulia(), 0);
}

TEST_F(FractalTest, AreaRawKeepsTheStepsAreaRecomputesThem) {
  TFractal f(TFractalKind::Auxiliary);
  TFracArea area;
  area.XL.set(-1.0f);
  area.XR.set(1.0f);
  area.YT.set(1.0f);
  area.YB.set(-1.0f);
  // SetAreaRaw replaces the edges but keeps the old 4/256 step. SetArea recomputes the step as
  // 2/256 on each axis.
  f.SetAreaRaw(area);
  EXPECT_EQ(f.StepX.get<float>(), 0.015625f);
  f.SetArea(area);
  EXPECT_EQ(f.StepX.get<float>(), 2.0f / 256.0f);
  EXPECT_EQ(f.StepY.get<float>(), 2.0f / 256.0f);
}

TEST_F(FractalTest, ColorModeReallocatesTheBufferHereAndInTheAuxiliaries) {
  TFractal f(TFractalKind::OffScreen);
  f.SetState(fsCalculated);
  // Colour mode -1 uses 2 bytes per pixel, so the buffer shrinks to 256 x 2 x 256. The auxiliaries
  // switch with it.
  f.SetColorMode(-1);
  EXPECT_EQ(f.GetColorMode(), -1);
  EXPECT_EQ(f.GetBufferSize(), 256 * 2 * 256);
  EXPECT_EQ(f.GetState(), fsChanged);
  for (const TFractal* aux : {f.Aux1.get(), f.Aux2.get(), f.Aux3.get()}) EXPECT_EQ(aux->GetColorMode(), -1);
  // 0x7F in the colour-mode byte keeps the current mode, here -1.
  f.SetFlagsPacked(0x7F000000u);  // colour mode 127 keeps -1
  EXPECT_EQ(f.GetColorMode(), -1);
}

TEST_F(FractalTest, NumericTypeChangeConvertsEveryCell) {
  TFractal f(TFractalKind::Auxiliary);
  f.SetJuliaStr("0.5", "-0.25");
  // Every cell is converted to 16.240 fixed point, and the kernel becomes the Int256 Julia kernel
  // because a constant is set.
  f.SetNumericType(ntInt256);
  EXPECT_EQ(f.GetNumericType(), ntInt256);
  EXPECT_EQ(f.Kernel, KernelFor(1, ntInt256, 1));
  const TInt256 half{0x00008000u, 0, 0, 0, 0, 0, 0, 0};
  const TInt256 minusQuarter{0xFFFFC000u, 0, 0, 0, 0, 0, 0, 0};
  const TInt256 two{0x00020000u, 0, 0, 0, 0, 0, 0, 0};
  const TInt256 four{0x00040000u, 0, 0, 0, 0, 0, 0, 0};
  // 1/64 x 2^16 = 1024 = 0x400 in the top word, the default step of 4/256.
  const TInt256 step{0x00000400u, 0, 0, 0, 0, 0, 0, 0};  // 1/64
  EXPECT_EQ(f.JuliaRe.getInt256(), half);
  EXPECT_EQ(f.JuliaIm.getInt256(), minusQuarter);
  EXPECT_EQ(f.Limit.getInt256(), two);
  EXPECT_EQ(f.LimitSqr.getInt256(), four);
  EXPECT_EQ(f.StepX.getInt256(), step);
  EXPECT_EQ(f.XL.getInt256(), (TInt256{0xFFFE0000u, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FractalTest, FixedPointBailoutSquareSaturatesInsteadOfWrapping) {
  TFractal f(TFractalKind::Auxiliary);
  f.SelectNumericType(ntInt128);
  TFracNumber limit;
  struct Case {
    std::uint32_t limitWord0;
    TInt128 expected;
  };
  // The limit sits in word 0 with 16 integer bits. The square saturates to the largest positive
  // value whenever it exceeds 32767.
  const Case cases[] = {
      {0x00020000u, {0x00040000u, 0, 0, 0}},                                     // 2 -> 4
      {0x00B50000u, {0x7FF90000u, 0, 0, 0}},                                     // 181 -> 32761
      {0x00C80000u, {0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},      // 200 would wrap to -25536
      {0x7FFF0000u, {0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},      // 32767
      {0xFF380000u, {0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},      // -200
  };
  for (const Case& c : cases) {
    limit.setInt128(TInt128{c.limitWord0, 0, 0, 0});
    f.SetLimit(limit);
    EXPECT_EQ(f.LimitSqr.getInt128(), c.expected) << std::hex << c.limitWord0;
    EXPECT_EQ(f.Limit.getInt128(), (TInt128{c.limitWord0, 0, 0, 0}));
  }
  // A float limit of 200 converted into fixed point saturates as well (its square, 40000,
  // would convert to 0 and make every pixel escape).
  TFractal g(TFractalKind::Auxiliary);
  ASSERT_TRUE(g.SetLimitStr("200"));
  g.SetNumericType(ntInt256);
  TInt256 largest;
  largest.fill(0xFFFFFFFFu);
  largest[0] = 0x7FFFFFFFu;
  EXPECT_EQ(g.LimitSqr.getInt256(), largest);
}

TEST_F(FractalTest, TypeDefaultTables) {
  struct Row {
    std::int32_t type;
    float span;
    std::int32_t optimPercentage;
  };
  // Each type's default area is a square of ±span, with its default optimisation percentage.
  const Row rows[] = {{1, 2, 50}, {2, 2, 33}, {3, 2, 33}, {4, 2, 33}, {5, 4, 50}, {6, 3, 33}, {7, 3, 33}, {8, 3, 33}};
  for (const Row& r : rows) {
    const TFracTypeDefaults& d = FracTypeDefaults(r.type);
    EXPECT_EQ(d.XL.get<float>(), -r.span);
    EXPECT_EQ(d.XR.get<float>(), r.span);
    EXPECT_EQ(d.YT.get<float>(), r.span);
    EXPECT_EQ(d.YB.get<float>(), -r.span);
    // The cell holds the Single in its first four bytes; the rest is zero.
    for (std::size_t i = 4; i < 32; ++i) EXPECT_EQ(d.XL.Bytes[i], 0);
    EXPECT_EQ(d.Limit.get<float>(), 2.0f);
    EXPECT_EQ(d.Optim.get<float>(), 0.5f);
    EXPECT_EQ(d.OptimPercentage, r.optimPercentage);
    EXPECT_EQ(d.Iterations, 128);
    EXPECT_EQ(d.IterAddition, 128);
    EXPECT_EQ(d.Width, 256);
    EXPECT_EQ(d.Height, 256);
    EXPECT_EQ(d.BlockSize, 4);
    EXPECT_EQ(d.PaletteNumber, 0);
    EXPECT_EQ(d.NumericType, ntSingle);
    EXPECT_EQ(d.HasJulia + d.HasZooming + d.HasLargeInteger + d.HasQuaternion, 4);
  }
  // A second start-up call leaves every table as it was.
  const TFixedPointLimits before = FixedPointLimits();
  FractalEngineInitialize();
  EXPECT_EQ(FixedPointLimits().MinModulus256, before.MinModulus256);
}

}  // namespace
}  // namespace qv32
