#pragma once
// The instruction editor's view of the compressed instruction code: one readable line per
// record of the code, each with a packed 32-bit value that holds the whole record, and the way
// back from a list of lines to the code. The line texts line up in three columns (instruction,
// parameter, count) for a fixed-pitch list.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv32 {

// Bits 0-15 the flag word (a special: its type in the low byte), bits 16-23 the parameter byte,
// bits 24-31 the count byte: a frame's repetitions beyond the first (0..127), 128 for a special.
using TInstrPacked = std::uint32_t;

// The characters of a line before its parameter column and before its count column.
inline constexpr std::size_t kInstrColumn = 13;
inline constexpr std::size_t kParamColumns = 18;

inline constexpr std::uint8_t kPackedSpecialCount = 128;
inline constexpr std::uint16_t kNoneFrameFlags = 0x0001;

[[nodiscard]] constexpr TInstrPacked PackInstr(std::uint16_t flags, std::uint8_t parameter, std::uint8_t count) {
  return TInstrPacked{flags} | (TInstrPacked{parameter} << 16) | (TInstrPacked{count} << 24);
}
[[nodiscard]] constexpr std::uint16_t PackedFlags(TInstrPacked packed) { return static_cast<std::uint16_t>(packed); }
[[nodiscard]] constexpr std::uint8_t PackedParameter(TInstrPacked packed) {
  return static_cast<std::uint8_t>(packed >> 16);
}
[[nodiscard]] constexpr std::uint8_t PackedCount(TInstrPacked packed) { return static_cast<std::uint8_t>(packed >> 24); }
[[nodiscard]] constexpr bool PackedIsSpecial(TInstrPacked packed) { return (packed & 0x80000000u) != 0; }
[[nodiscard]] constexpr std::uint8_t PackedSpecialType(TInstrPacked packed) { return static_cast<std::uint8_t>(packed); }

[[nodiscard]] std::string Frame2DText(std::uint16_t flags, std::uint8_t parameter, std::uint8_t count);
[[nodiscard]] std::string Frame3DText(std::uint16_t flags, std::uint8_t parameter, std::uint8_t count);
[[nodiscard]] std::string SpecialText(std::uint8_t type, std::int8_t parameter);
// The line of a packed value in a record of this kind (1: 2D, else 3D).
[[nodiscard]] std::string InstructionLineText(std::uint8_t recordKind, TInstrPacked packed);

// The frames the editor offers beyond the None frame, in the order of its choice list.
[[nodiscard]] std::span<const std::uint16_t> EditorFrameChoices(std::uint8_t recordKind);
// The entries of the editor's choice list: None, the three specials, then the frames.
inline constexpr std::int32_t kEditorNoneChoice = 0;
inline constexpr std::int32_t kEditorPauseChoice = 1;
inline constexpr std::int32_t kEditorCyclingChoice = 2;
inline constexpr std::int32_t kEditorResolutionChoice = 3;
inline constexpr std::int32_t kEditorFirstFrameChoice = 4;
// The specials of the choice list's entries 1, 2, 3.
inline constexpr std::uint8_t kEditorSpecialChoices[3] = {3, 1, 2};  // Pause, Cycling, Resolution
// The texts of the whole choice list: None, Pause, Cycling, Resolution, then the frames.
[[nodiscard]] std::vector<std::string> EditorChoiceTexts(std::uint8_t recordKind);

struct TEditorLine {
  std::string text;
  TInstrPacked packed = 0;
  friend bool operator==(const TEditorLine&, const TEditorLine&) = default;
};

// The lines of a compressed code. A record cut off at the end of the code is left out.
[[nodiscard]] std::vector<TEditorLine> DecodeEditorLines(std::span<const std::uint8_t> code, std::uint8_t recordKind);
// The compressed code of a list of lines; specials are marked as the editor's own (x = 128).
[[nodiscard]] std::vector<std::uint8_t> RealizeEditorLines(std::span<const TEditorLine> lines, std::uint8_t recordKind);

}  // namespace qv32
