/*
 * Turns the "Text to display" list positions into a kind-5 record's text parameters, stores and
 * reads them as a small tagged binary file, and gives the player the layout and timing figures it
 * draws the page with. MakeTextPage and ReadTextDefinitionFile both check IndexesValid before any
 * index is used as a table position, so the lookups in TextParsOf stay in range. Saving goes from
 * TextDefinitionFileBytes to writeFileAtomically; loading goes from readWholeFile to
 * ReadTextDefinitionFile, which writes the caller's definition only after every check has passed.
 * The layout helpers share saturate and usableDistance, so overflowing or non-positive inputs give
 * clamped integers.
 */
#include "animation/core/TextPage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/ByteIO.h"
#include "platform/FileIO.h"

namespace qv32 {
namespace {

constexpr std::size_t kTagSize = 4;

// The four-iterator std::equal also needs equal lengths, so a view shorter than the tag never
// matches.
bool tagMatches(std::span<const std::uint8_t> bytes, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), bytes.begin(), bytes.end(),
                    [](char t, std::uint8_t b) { return static_cast<std::uint8_t>(t) == b; });
}

bool inList(std::int32_t index, std::int32_t items) { return index >= 0 && index < items; }

// Clamped before the cast, because casting a long double outside the int32 range is undefined; 3e9
// gives 2147483647.
std::int32_t saturate(long double value) {
  constexpr auto low = static_cast<long double>(std::numeric_limits<std::int32_t>::min());
  constexpr auto high = static_cast<long double>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::clamp(value, low, high));
}

// Round with halves to even, as the processor rounds by default.
long double roundEven(long double value) { return std::nearbyint(value); }

// NaN, infinity, zero and negative distances all count as one line, so 0.0F gives 1.0.
long double usableDistance(float lineDistance) {
  return std::isfinite(lineDistance) && lineDistance > 0.0F ? static_cast<long double>(lineDistance) : 1.0L;
}

// A negative speed counts as 0; speed 3 with factor 500 gives 1500.
std::int32_t speedWait(std::int32_t speed, long double factor) {
  return saturate(static_cast<long double>(std::max(speed, 0)) * factor);
}

}  // namespace

bool TTextDefinition::IndexesValid() const {
  return inList(Effect, kTextEffectItems) && inList(Style, kTextStyleItems) && inList(Height, kTextHeightItems) &&
         inList(Alignment, kTextAlignItems) && inList(Mode, kTextModeItems) && inList(Color, kTextColorItems) &&
         inList(Pause, kTextPauseItems) && inList(Speed, kTextSpeedItems) &&
         inList(LineDistance, kTextYDistItems);
}

// Precondition: IndexesValid(). Otherwise at() throws instead of reading outside the tables.
TAnimTxtPars TextParsOf(const TTextDefinition& d) {
  constexpr std::array<std::uint8_t, kTextStyleItems> styles{0, 2, 1, 4};  // Normal, Italic, Bold, Underline
  constexpr std::array<std::uint8_t, kTextAlignItems> alignments{2, 0, 1};  // Center, Left, Right
  const auto at = [](std::int32_t index) { return static_cast<std::size_t>(index); };
  TAnimTxtPars t;
  t.Text = d.Text;
  t.FontName = d.FontName;
  t.Style = styles.at(at(d.Style));
  // List position 7 gives (7 + 1) * 16 = 128; the 16 positions give 16 to 256.
  t.FontHeight = (d.Height + 1) * 16;
  t.TextColor = TextColorTable.at(at(d.Color));
  t.Effect = d.Effect + 1;
  t.EffectMode = d.Mode + 1;
  t.Alignment = alignments.at(at(d.Alignment));
  // The last position (20) gives -1. Positions 0 to 9 give 1 to 10, and 10 to 19 give 15, 20, ...
  // 60; for example, 12 gives (12 - 10) * 5 + 15 = 25.
  t.TextPause = d.Pause == kTextPauseItems - 1 ? -1 : d.Pause <= 9 ? d.Pause + 1 : (d.Pause - 10) * 5 + 15;
  t.TextSpeed = d.Speed;
  // Positions 0, 1 and 2 give 1.0, 1.25 and 1.5 lines.
  t.LineDistance = static_cast<float>(d.LineDistance) * 0.25F + 1.0F;
  return t;
}

std::optional<TAnimObj> MakeTextPage(const TTextDefinition& definition) {
  // Both refusals give nothing, so the caller must test the text itself to choose
  // kTextNoDisplayText.
  if (definition.Text.empty() || !definition.IndexesValid()) return std::nullopt;
  TAnimObj page;
  page.Kind = akTextPage;
  page.Pars.TxtPars = TextParsOf(definition);
  page.Name = "\"" + definition.Text + "\"";
  return page;
}

std::vector<std::uint8_t> TextDefinitionFileBytes(const TTextDefinition& d) {
  platform::ByteWriter out;
  out.fixedText(kAnimProductTag, kTagSize);
  out.fixedText(kTextPageVersionTag, kTagSize);
  // The texts are stored as the records store theirs.
  WriteRecString(out, d.Text);
  WriteRecString(out, d.FontName);
  // The order of these nine fields must match the read loop in ReadTextDefinitionFile, or the
  // indexes load into the wrong fields.
  for (const std::int32_t index : {d.Effect, d.Style, d.Height, d.Alignment, d.Mode, d.Color, d.Pause, d.Speed,
                                   d.LineDistance})
    out.i32(index);
  return out.take();
}

std::optional<AnimFileMessage> ReadTextDefinitionFile(std::span<const std::uint8_t> bytes,
                                                      TTextDefinition& definition) {
  platform::ByteReader in(bytes);
  const std::span<const std::uint8_t> product = in.view(kTagSize);
  // ok() is tested before the bytes are compared, because a file shorter than four bytes fails the
  // read.
  if (!in.ok() || !tagMatches(product, kAnimProductTag)) return kTextNoProductFile;
  // Only the letter tells a text definition; the digits after it are not compared.
  const std::span<const std::uint8_t> version = in.view(kTagSize);
  if (!in.ok() || version[0] != static_cast<std::uint8_t>(kTextPageVersionTag[0])) return kTextNoDefinitionFile;
  TTextDefinition d;
  if (!ReadRecString(in, d.Text) || !ReadRecString(in, d.FontName)) return kTextLoadFailed;
  for (std::int32_t* index : {&d.Effect, &d.Style, &d.Height, &d.Alignment, &d.Mode, &d.Color, &d.Pause, &d.Speed,
                              &d.LineDistance})
    *index = in.i32();
  // An index outside its list would leave a list without a choice and a page without a value.
  if (!in.ok() || !d.IndexesValid()) return kTextLoadFailed;
  // Assigned only here, so every earlier return leaves the caller's definition untouched.
  definition = std::move(d);
  return std::nullopt;
}

std::optional<AnimFileMessage> LoadTextDefinition(const std::filesystem::path& path, TTextDefinition& definition) {
  const auto bytes = platform::readWholeFile(path);
  // A file that cannot be read is reported the same way as a malformed one.
  if (!bytes) return kTextLoadFailed;
  return ReadTextDefinitionFile(*bytes, definition);
}

std::optional<AnimFileMessage> SaveTextDefinition(const std::filesystem::path& path,
                                                  const TTextDefinition& definition) {
  if (!platform::writeFileAtomically(path, TextDefinitionFileBytes(definition))) return kTextSaveFailed;
  return std::nullopt;
}

std::size_t FontListIndex(std::span<const std::string> fonts, std::string_view name) {
  const auto found = std::find(fonts.begin(), fonts.end(), name);
  // Comparison is exact and case-sensitive. An empty list also gives 0, which is then no valid
  // position.
  return found == fonts.end() ? 0 : static_cast<std::size_t>(found - fonts.begin());
}

// Always returns at least one line: "" gives {""}, "a||b" gives {"a", "", "b"}, and a trailing '|'
// adds an empty last line. JoinTextLines reverses this exactly.
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    lines.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return lines;
    start = bar + 1;
  }
}

std::string JoinTextLines(std::span<const std::string> lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.push_back('|');
    text += lines[i];
  }
  return text;
}

// Rounded half to even; font 128 at distance 1.25 gives 160.
std::int32_t TextLineHeight(std::int32_t fontHeight, float lineDistance) {
  return saturate(roundEven(static_cast<long double>(fontHeight) * usableDistance(lineDistance)));
}

std::int32_t TextBlockTop(std::int32_t boxHeight, std::int32_t lineCount, std::int32_t lineHeight,
                          float lineDistance) {
  // The last line's extra distance lies below the block and is not counted in its height.
  const long double distance = usableDistance(lineDistance);
  // With lineHeight 160 and distance 1.25, spare = round((1 - 0.8) * 160) = 32.
  const auto spare = static_cast<std::int64_t>(roundEven((1.0L - 1.0L / distance) * lineHeight));
  const std::int64_t block = std::int64_t{lineCount} * lineHeight - spare;
  // For box 600 and 3 lines: block = 480 - 32 = 448, top = (600 - 448) / 2 = 76. The division
  // truncates toward zero, and a block taller than the box gives a negative top.
  return saturate(static_cast<long double>((std::int64_t{boxHeight} - block) / 2));
}

// A margin of 4 on either side. For box 400 and text 100: left gives 4, right gives 296, centred
// gives 150.
std::int32_t TextLineX(std::uint8_t alignment, std::int32_t boxWidth, std::int32_t textWidth) {
  std::int64_t x = 0;
  switch (alignment) {
    case 0: x = 4; break;
    case 1: x = std::int64_t{boxWidth} - 4 - textWidth; break;
    default: x = (std::int64_t{boxWidth} - textWidth) / 2; break;
  }
  return saturate(static_cast<long double>(x));
}

std::int32_t TextLineWaitMs(std::int32_t speed) { return speedWait(speed, 500.0L); }

std::int32_t TextLetterWaitMs(std::int32_t speed) { return speedWait(speed, 250.0L); }

// Grows as the fourth power: speed 2 gives 16, speed 4 gives 256.
std::int32_t TextTapeWaitMs(std::int32_t speed) {
  const auto s = static_cast<long double>(std::max(speed, 0));
  return saturate(s * s * s * s);
}

}  // namespace qv32
