#pragma once
// Text pages: the composer's text settings (list positions, as the ".QVT" text definition file
// stores them: the product tag "QV32", a version tag beginning with 'T', the text, the font name
// and nine i32 list indexes), the values they give a kind-5 record, and the page layout the
// player draws with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "animation/core/AnimFile.h"
#include "animation/core/AnimRecord.h"

namespace qv32 {

inline constexpr std::string_view kTextPageVersionTag = "T001";

inline constexpr AnimFileMessage kTextNoDisplayText{"Please define a display text first.", true};
inline constexpr AnimFileMessage kTextNoProductFile{"No QV32 file at all.", true};
inline constexpr AnimFileMessage kTextNoDefinitionFile{"No text definition file.", true};
inline constexpr AnimFileMessage kTextLoadFailed{"Error while loading text definition.", true};
inline constexpr AnimFileMessage kTextSaveFailed{"Error while saving text definition.", true};

// Number of items of each list of the page "Text to display".
inline constexpr std::int32_t kTextEffectItems = 5;
inline constexpr std::int32_t kTextStyleItems = 4;
inline constexpr std::int32_t kTextHeightItems = 16;
inline constexpr std::int32_t kTextAlignItems = 3;
inline constexpr std::int32_t kTextModeItems = 2;
inline constexpr std::int32_t kTextColorItems = 16;
inline constexpr std::int32_t kTextPauseItems = 21;
inline constexpr std::int32_t kTextSpeedItems = 5;
inline constexpr std::int32_t kTextYDistItems = 3;

// 0x00BBGGRR in the order of the colour list, "Black" to "White".
inline constexpr std::array<std::int32_t, kTextColorItems> TextColorTable{
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
    0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// The page's settings as list positions; the defaults are the lists' initial choices.
struct TTextDefinition {
  std::string Text;      // lines separated by '|'
  std::string FontName;  // the font box's text, which need not be an installed font
  std::int32_t Effect = 0;        // "Immediately"
  std::int32_t Style = 0;         // "Normal"
  std::int32_t Height = 7;        // "128"
  std::int32_t Alignment = 0;     // "Center"
  std::int32_t Mode = 0;          // "Opaque"
  std::int32_t Color = 15;        // "White"
  std::int32_t Pause = 4;         // "5"
  std::int32_t Speed = 2;         // "Normal"
  std::int32_t LineDistance = 0;  // "1 line"

  // True when every index lies within its list.
  [[nodiscard]] bool IndexesValid() const;
  friend bool operator==(const TTextDefinition&, const TTextDefinition&) = default;
};

// The record's text parameters for valid indexes.
[[nodiscard]] TAnimTxtPars TextParsOf(const TTextDefinition& definition);
// A kind-5 record named after its text in double quotation marks; nothing for an empty text
// (the caller shows kTextNoDisplayText) or an index outside its list.
[[nodiscard]] std::optional<TAnimObj> MakeTextPage(const TTextDefinition& definition);

// The ".QVT" file. Text in memory is UTF-8, in the file stored as the records store theirs.
[[nodiscard]] std::vector<std::uint8_t> TextDefinitionFileBytes(const TTextDefinition& definition);
// On any failure `definition` is left as it was. Bytes after the indexes are ignored.
[[nodiscard]] std::optional<AnimFileMessage> ReadTextDefinitionFile(std::span<const std::uint8_t> bytes,
                                                                    TTextDefinition& definition);
[[nodiscard]] std::optional<AnimFileMessage> LoadTextDefinition(const std::filesystem::path& path,
                                                                TTextDefinition& definition);
[[nodiscard]] std::optional<AnimFileMessage> SaveTextDefinition(const std::filesystem::path& path,
                                                                const TTextDefinition& definition);

// Position of a font in the font list; the first font when it is not there.
[[nodiscard]] std::size_t FontListIndex(std::span<const std::string> fonts, std::string_view name);

// "Ed&it": the text split at '|' into the memo's lines, and the lines joined back.
[[nodiscard]] std::vector<std::string> SplitTextLines(std::string_view text);
[[nodiscard]] std::string JoinTextLines(std::span<const std::string> lines);

// Page layout in a paint box of the given size; a line distance that is not a positive
// number counts as one line.
[[nodiscard]] std::int32_t TextLineHeight(std::int32_t fontHeight, float lineDistance);
[[nodiscard]] std::int32_t TextBlockTop(std::int32_t boxHeight, std::int32_t lineCount, std::int32_t lineHeight,
                                        float lineDistance);
// Alignment 0 left, 1 right, anything else centred.
[[nodiscard]] std::int32_t TextLineX(std::uint8_t alignment, std::int32_t boxWidth, std::int32_t textWidth);

// Waits of the effects, in milliseconds, by `TextSpeed`.
[[nodiscard]] std::int32_t TextLineWaitMs(std::int32_t speed);
[[nodiscard]] std::int32_t TextLetterWaitMs(std::int32_t speed);
[[nodiscard]] std::int32_t TextTapeWaitMs(std::int32_t speed);

}  // namespace qv32
