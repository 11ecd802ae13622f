// Thousands of random and truncated palette, area and number texts (fixed seed): each is
// accepted or refused with one of its documented errors, and the fractal stays usable.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "numerics/Conv256.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

// Fixture shared by the palette, area and number fuzzers. gtest builds a new instance for each
// test, so every test's generator starts from the same seed and draws the same texts on every run.
class FuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mode 4 is the four-bytes-per-pixel mode that RowBytesOf in the fractal file tests counts. It
    // is set before the engine is initialised for each test.
    ScreenColorMode = 4;
    FractalEngineInitialize();
  }
  std::int32_t Uniform(std::int32_t low, std::int32_t high) {
    // A new distribution is built on every call and is inclusive at both ends, so Uniform(0, 3)
    // can give 0, 1, 2 or 3.
    return std::uniform_int_distribution<std::int32_t>(low, high)(rng);
  }
  std::string RandomText(std::string_view alphabet, std::int32_t maxLength) {
    std::string text;
    // A length of 0 is allowed, so the empty text is among the inputs. A character listed twice in
    // the alphabet (the space) is drawn twice as often.
    const std::int32_t length = Uniform(0, maxLength);
    for (std::int32_t i = 0; i < length; ++i)
      text += alphabet[static_cast<std::size_t>(Uniform(0, static_cast<std::int32_t>(alphabet.size()) - 1))];
    return text;
  }
  // Turns the recorded message at index back into its error code by matching its text against
  // FractalErrorMessages from code 1 upwards. Gives -1 when nothing matches. entries.at throws if
  // fewer messages were recorded than index + 1.
  std::int32_t MessageCode(std::size_t index) {
    const auto entries = messages->entries();
    for (std::size_t code = 1; code < FractalErrorMessages.size(); ++code)
      if (entries.at(index).text == FractalErrorMessages[code]) return static_cast<std::int32_t>(code);
    return -1;
  }
  std::mt19937 rng{20261212};
  // Records every message the engine reports. Tests clear it before the call under test and then
  // count what arrived.
  platform::ScopedMessageRecorder messages;
};

// ---- Palettes ------------------------------------------------------------------------------

// What a text must give: an error code, or (0) a colour count.
struct PaletteOutcome {
  // Non-zero: the text must be refused with exactly this code.
  std::int32_t error = 0;
  // Colours expected to be applied; only checked when error is 0.
  std::int32_t count = 0;
  bool overflowReported = false;  // the 236th plain colour: error 7 shown, 235 applied
};

// Fuzzes palette definitions and holds the generators for the palette language's numbers, ramp
// components and separators.
class PaletteFuzz : public FuzzTest {
 protected:
  // Checks one definition against the outcome expected (or, with no expectation, against the
  // documented set of errors) and leaves "#7" applied again.
  void Check(TFractal& f, const std::string& text, const PaletteOutcome* expected) {
    // Every check starts from the same applied "#7" palette with the state forced to fsCalculated.
    // That way an applied definition shows itself only by moving the state to fsChanged, and a
    // refused one can be compared with this snapshot.
    f.SetPaletteDef("#7");
    f.SetState(fsCalculated);
    const TPalette256 before = f.GetLogPalette();
    const TColorTable tableBefore = f.GetColorTable();
    messages->clear();
    f.SetPaletteDef(text);
    SCOPED_TRACE("'" + text + "'");
    // Application is judged by the state alone, never by the return of SetPaletteDef.
    const bool applied = f.GetState() == fsChanged;
    if (applied) {
      ASSERT_EQ(f.GetError(), 0);
      ASSERT_GE(f.GetColorCount(), 1);
      ASSERT_LE(f.GetColorCount(), 235);
      // An applied text may report nothing, or only error 7 with the count capped at 235. Any
      // other message while applying fails the check.
      if (messages->count() > 0) {  // only the plain-colour overflow reports and still applies
        ASSERT_EQ(messages->count(), 1u);
        ASSERT_EQ(MessageCode(0), 7);
        ASSERT_EQ(f.GetColorCount(), 235);
      }
      const auto& entries = f.GetLogPalette().entries;
      // Checks entries 0..254: each has flags 1, and each entry past the colour count is black
      // with flags 1 (0x01000000). The colour table holds r << 16 | g << 8 | b for colours and 0
      // elsewhere, so r 0x12, g 0x34, b 0x56 must appear as 0x123456.
      for (std::size_t i = 0; i < 255; ++i) {
        ASSERT_EQ(entries[i].flags, 1);
        const bool colour = static_cast<std::int32_t>(i) < f.GetColorCount();
        if (!colour) {
          ASSERT_EQ(entries[i].value(), 0x01000000u);
        }
        const std::uint32_t rgb = (std::uint32_t{entries[i].r} << 16) | (std::uint32_t{entries[i].g} << 8) | entries[i].b;
        ASSERT_EQ(f.GetColorTable()[i], colour ? rgb : 0u);
      }
      // Entry 255 is fixed white with flags 0, whatever the definition said.
      ASSERT_EQ(entries[255].value(), 0x00FFFFFFu);
      // The auxiliary fractal must carry the same palette.
      ASSERT_TRUE(f.Aux1->GetLogPalette() == f.GetLogPalette());
    } else {
      // A refused text leaves exactly one message. Its code must come from the documented set {5,
      // 7, 10, 23, 24}, and the fractal is left as the "#7" reset made it: 15 colours, the same
      // palette and table, and state fsCalculated.
      ASSERT_EQ(messages->count(), 1u);
      const std::int32_t code = MessageCode(0);
      ASSERT_TRUE(code == 5 || code == 7 || code == 10 || code == 23 || code == 24) << code;
      ASSERT_EQ(f.GetError(), code);
      ASSERT_EQ(f.GetColorCount(), 15);
      ASSERT_TRUE(f.GetLogPalette() == before);
      ASSERT_TRUE(f.GetColorTable() == tableBefore);
      ASSERT_EQ(f.GetState(), fsCalculated);
    }
    // Random and truncated texts pass no expectation and get only the general checks above.
    if (expected == nullptr) return;
    if (expected->error != 0) {
      ASSERT_FALSE(applied);
      ASSERT_EQ(f.GetError(), expected->error);
    } else {
      ASSERT_TRUE(applied);
      ASSERT_EQ(f.GetColorCount(), expected->count);
      ASSERT_EQ(messages->count() > 0, expected->overflowReported);
    }
  }

  std::string Integer() {
    // The range -300..600 reaches past a byte on both sides, so out-of-range components are
    // produced as well.
    const std::int32_t value = Uniform(-300, 600);
    // Case 0 gives hexadecimal, the other three decimal. So three numbers in four are decimal.
    switch (Uniform(0, 3)) {
      case 0: {
        char hex[16];
        // Lowercase hex of the magnitude. The sign is written before the prefix, so -255 with
        // prefix "0x" becomes "-0xff". At most three digits, well inside the 16-byte buffer.
        const auto end = std::to_chars(hex, hex + sizeof hex, value < 0 ? -value : value, 16).ptr;
        const char* prefixes[] = {"$", "x", "0x", "0X"};
        return (value < 0 ? "-" : "") + std::string(prefixes[Uniform(0, 3)]) + std::string(hex, end);
      }
      default:
        return std::to_string(value);
    }
  }
  // Builds one ramp component: a start, optionally followed by a '+' or '-' step.
  std::string Component() {
    std::string start = Integer();
    switch (Uniform(0, 3)) {
      case 0:
        // A lone start has no room for a sign: '-' would split it.
        return start.front() == '-' ? start + "+0" : start;
      case 1:
        return start + "+" + Integer();
      default:
        // Only a start without '-' may take a '-' step.
        return start.front() == '-' ? start + "+" + Integer() : start + "-" + Integer();
    }
  }
  // One to three spaces, so separators of varying width are exercised.
  std::string Spaces() { return std::string(static_cast<std::size_t>(Uniform(1, 3)), ' '); }
};

// Builds definitions from up to eight entries whose effect is modelled: a running colour total,
// and the first entry that errors or overflows decides the outcome. This assumes the parser stops
// at the first problem, while later entries still go into the text.
TEST_F(PaletteFuzz, StructuredDefinitionsAgainstAModelOfTheLanguage) {
  TFractal f(TFractalKind::OffScreen);
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    PaletteOutcome expected;
    // Colours applied so far. decided freezes the model once an error or the plain-colour overflow
    // has been met.
    std::int32_t total = 0;
    bool decided = false;
    // Zero entries give an empty or spaces-only text, which the model expects to be refused with
    // 5.
    const std::int32_t entries = Uniform(0, 8);
    for (std::int32_t e = 0; e < entries; ++e) {
      std::string entry;
      std::int32_t error = 0;
      std::int32_t ramp = -1;  // colours of a valid ramp
      bool plain = false;
      // Entry kinds: 0 a comment, 1-2 a plain three-number colour, 3-5 a ramp, 6 a wrong number of
      // numbers (24), 7 a malformed count (23), 8 a bad ramp component (5), 9 a bad character (5).
      switch (Uniform(0, 9)) {
        case 0:
          entry = Uniform(0, 1) ? "; note " + Integer() : "// " + Integer();
          break;
        case 1:
        case 2:
          entry = Integer() + Spaces() + Integer() + Spaces() + Integer();
          plain = true;
          break;
        case 3:
        case 4:
        case 5: {
          // A count from -3 to 90. The model treats a negative count as a ramp of zero colours.
          const std::int32_t m = Uniform(-3, 90);
          entry = "*" + std::to_string(m) + Spaces() + Component() + Spaces() + Component() + Spaces() + Component();
          ramp = m < 0 ? 0 : m;
          break;
        }
        case 6:
          // Two numbers, or a ramp with four components, are both expected to give error 24.
          entry = Uniform(0, 1) ? Integer() + " " + Integer() : "*2 1 2 3 4";
          error = 24;
          break;
        case 7: {
          const char* counts[] = {"*", "*z", "7", "*1.5", "**2"};
          entry = std::string(counts[Uniform(0, 4)]) + " 1 2 3";
          error = 23;
          break;
        }
        case 8: {
          const char* components[] = {"-5", "5+", "a", "-5-3", "1.5", "+5"};
          entry = "*3 1 " + std::string(components[Uniform(0, 5)]) + " 2";
          error = 5;
          break;
        }
        default:
          entry = "1 2 q";
          error = 5;
          break;
      }
      // Entries may be led by two spaces and are joined by '|'. The last one sometimes has a
      // trailing '|', which must not add an entry.
      text += (Uniform(0, 4) == 0 ? "  " : "") + entry + (e + 1 < entries ? "|" : (Uniform(0, 1) ? "|" : ""));
      if (decided) continue;
      if (error != 0) {
        expected.error = error;
        decided = true;
      } else if (plain) {
        // The 236th plain colour is reported, and the outcome stops with 235 applied.
        if (total >= 235) {
          expected.overflowReported = true;
          decided = true;
        } else {
          ++total;
        }
      } else if (ramp >= 0) {
        // A ramp that would pass 235 refuses the whole text. With 200 colours so far, a ramp of 35
        // fits exactly, while a ramp of 36 gives 236 and error 7.
        if (total + ramp > 235) {
          expected.error = 7;
          decided = true;
        } else {
          total += ramp;
        }
      }
    }
    if (expected.error == 0) {
      expected.count = total;
      // Nothing counted: a blank text (empty or only spaces) expects 5. Anything else, such as
      // only comments or zero-count ramps, expects 7.
      if (total == 0) expected.error = text.find_first_not_of(' ') == std::string::npos ? 5 : 7;
    }
    Check(f, text, &expected);
    // An ASSERT inside Check only returns from Check, so the loop stops here after the first
    // failing text.
    if (HasFatalFailure()) return;
  }
}

TEST_F(PaletteFuzz, RandomAndTruncatedTexts) {
  TFractal f(TFractalKind::OffScreen);
  for (int round = 0; round < 1500; ++round) {
    // Tabs, newlines and letters are mixed with the palette characters, so most texts are refused.
    std::string text = RandomText("0123456789  +-*#$xX|;/\t\nabz", 30);
    Check(f, text, nullptr);
    if (HasFatalFailure()) return;
  }
  // Each built-in palette is cut 60 times at a random length. Half of the non-empty cuts also get
  // one character replaced by a palette symbol.
  for (const std::string_view builtin : BuiltinPalettes) {
    for (int cut = 0; cut < 60; ++cut) {
      std::string text(builtin.substr(0, static_cast<std::size_t>(Uniform(0, static_cast<std::int32_t>(builtin.size())))));
      if (!text.empty() && Uniform(0, 1) == 0) text[static_cast<std::size_t>(Uniform(0, static_cast<std::int32_t>(text.size()) - 1))] = "*+- |x#9"[Uniform(0, 7)];
      Check(f, text, nullptr);
      if (HasFatalFailure()) return;
    }
  }
}

// ---- Areas ---------------------------------------------------------------------------------

class AreaFuzz : public FuzzTest {
 protected:
  // A decimal text of random magnitude (at times beyond the fixed-point range), or garbage.
  std::string Number() {
    // Case 0 gives one of ten fixed malformed or out-of-range texts, unsigned. Cases 1-2 give an
    // integer up to 40000. The rest give "0." followed by up to 80 zeros and some digits, which
    // can be far below what a fixed-point cell resolves.
    std::string digits = std::to_string(Uniform(0, 40000));
    switch (Uniform(0, 9)) {
      case 0: {
        const char* others[] = {"", "abc", "1e5", "1E-5", " 1", "--1", ".", "-.5", "1.2.3", "99999999999"};
        return others[Uniform(0, 9)];
      }
      case 1:
      case 2:
        break;
      default: {
        const std::int32_t zeros = Uniform(0, 80);
        digits = "0." + std::string(static_cast<std::size_t>(zeros), '0') + std::to_string(Uniform(1, 999999));
        break;
      }
    }
    // A third of the generated numbers are negated, so edges can come in either order.
    if (Uniform(0, 2) == 0) digits = "-" + digits;
    return digits;
  }
};

TEST_F(AreaFuzz, AreaTextsAreAcceptedOrRefusedAndTheFractalRecovers) {
  TFractal f(TFractalKind::OffScreen);
  // Precision mode 1 is set once. The kernel check below expects KernelFor(1, ...).
  f.SetPrecisionMode(1);
  for (int round = 0; round < 2000; ++round) {
    // A new random size each round, so every area is checked against a different pixel grid.
    ASSERT_TRUE(f.SetSize(Uniform(1, 600), Uniform(1, 600)));
    const std::string xl = Number();
    const std::string xr = Number();
    const std::string yt = Number();
    const std::int32_t bottom = Uniform(0, 5);
    // The bottom edge is empty one time in six, "*" one time in six, and otherwise a number.
    const std::string yb = bottom == 0 ? "" : (bottom == 1 ? "*" : Number());
    SCOPED_TRACE(xl + " " + xr + " " + yt + " " + yb + " on " + std::to_string(f.GetWidth()) + " x " +
                 std::to_string(f.GetHeight()));

    // Type, area and bailout are snapshotted so that a refusal can be shown to leave them
    // untouched.
    const TNumericType typeBefore = f.GetNumericType();
    const TFracArea areaBefore{f.XL, f.XR, f.YT, f.YB};
    const TFracNumber limitBefore = f.LimitSqr;
    messages->clear();
    // Accepted: no message, a valid numeric type with its matching kernel, a strictly increasing
    // window in both axes, a non-negative squared limit in fixed types, and an area that can be
    // read back without error.
    if (f.SetAreaStr(xl, xr, yt, yb)) {
      ASSERT_EQ(messages->count(), 0u);
      ASSERT_EQ(f.GetError(), 0);
      ASSERT_TRUE(IsValidNumericType(f.GetNumericType()));
      ASSERT_EQ(f.Kernel, KernelFor(1, f.GetNumericType(), f.GetJulia()));
      ASSERT_GT(f.NumCompare(f.XR, f.XL), 0);
      ASSERT_GT(f.NumCompare(f.YT, f.YB), 0);
      if (IsFixedType(f.GetNumericType())) {
        TFracNumber zero;
        ASSERT_GE(f.NumCompare(f.LimitSqr, zero), 0);
      }
      std::string l, r, t, b;
      f.GetAreaStr(l, r, t, b);
      ASSERT_EQ(f.GetError(), 0);
    } else {
      // Refused: one message with error 25 or 11, and the numeric type left at ntNone. Restoring
      // the earlier type must bring back the old window and limit.
      ASSERT_EQ(messages->count(), 1u);
      ASSERT_TRUE(f.GetError() == 25 || f.GetError() == 11) << f.GetError();
      ASSERT_EQ(f.GetNumericType(), ntNone);
      f.SetNumericType(typeBefore);
      ASSERT_EQ(f.GetNumericType(), typeBefore);
      ASSERT_TRUE((TFracArea{f.XL, f.XR, f.YT, f.YB}) == areaBefore);
      ASSERT_TRUE(f.LimitSqr == limitBefore);
    }
  }
}

// ---- Numbers -------------------------------------------------------------------------------

TEST_F(FuzzTest, NumberTextsInEveryType) {
  // An auxiliary fractal is enough, since only number conversions and the Julia constant are
  // exercised.
  TFractal f(TFractalKind::Auxiliary);
  const std::string alphabet = "0123456789.-+eE x";
  for (int round = 0; round < 3000; ++round) {
    std::string text = RandomText(alphabet, 24);
    // Every third round uses a valid decimal with up to 40 fraction digits, which is more than any
    // type can keep.
    if (round % 3 == 0) text = std::to_string(Uniform(-40000, 40000)) + "." + RandomText("0123456789", 40);
    // Each text is tried in all five numeric types, from ntSingle to ntInt256.
    for (TNumericType type = ntSingle; type <= ntInt256; ++type) {
      SCOPED_TRACE("'" + text + "' in " + std::string(NumericTypeNames[static_cast<std::size_t>(type)]));
      f.SelectNumericType(type);
      TFracNumber cell;
      const bool accepted = f.StrToNumber(text, cell);
      if (IsFixedType(type)) {
        ASSERT_TRUE(accepted);  // a refused text is 0
        // std::from_chars rejects a leading '+', so it is skipped before the reference value is
        // parsed.
        if (IsDecimalNumber(text)) {
          long double reference = 0;
          const std::size_t sign = text.front() == '+' ? 1 : 0;
          std::from_chars(text.data() + sign, text.data() + text.size(), reference);
          // The float view keeps 48 fraction bits and truncates.
          ASSERT_LE(std::fabs(f.NumberToFloat(cell) - reference), 1e-14L);
        }
        continue;
      }
      // Floating types may refuse a text. Only accepted cells are round-tripped.
      if (!accepted) continue;
      // Floating cells survive their own text: 18 digits hold every Single and Double.
      std::string shown;
      f.NumberToStr(cell, shown);
      TFracNumber again;
      ASSERT_TRUE(f.StrToNumber(shown, again)) << shown;
      // In ntExtended only the re-reading of the shown text is required, not equality with the
      // first cell.
      if (type != ntExtended) {
        ASSERT_EQ(f.NumCompare(cell, again), 0) << shown;
      }
    }
    // Julia texts: refused only with error 11, and then the constant is zero.
    f.SelectNumericType(static_cast<TNumericType>(round % 5));
    messages->clear();
    TFracNumber zero;
    // Odd rounds pass an empty imaginary part. The Julia flag must be 1 exactly when either part
    // is non-zero.
    if (f.SetJuliaStr(text, round % 2 ? "" : text)) {
      ASSERT_EQ(f.GetJulia(), f.NumCompare(f.JuliaRe, zero) != 0 || f.NumCompare(f.JuliaIm, zero) != 0 ? 1 : 0);
    } else {
      ASSERT_EQ(f.GetError(), 11);
      ASSERT_EQ(f.NumCompare(f.JuliaRe, zero), 0);
      ASSERT_EQ(f.NumCompare(f.JuliaIm, zero), 0);
    }
  }
}

}  // namespace
}  // namespace qv32
