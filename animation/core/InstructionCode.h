#pragma once
// The recorder's instruction code. Raw form (appended while recording): a frame is its 16-bit
// flag word, low byte first, plus a parameter byte for the flags that carry one; a special is
// 0, 0, type, parameter. Compressed form (files, player, editor): a frame run is a count byte c
// (executed c + 1 times), the flag word and the parameter byte when the flags carry one; a
// special is 0, 0, 0, then x, type, 0, parameter, where x is ignored by readers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv32 {

inline constexpr std::uint16_t kNavFlagsParam2D = 0x180;  // steps (0x80) or zoom quality (0x100)
inline constexpr std::uint16_t kNavFlagsParam3D = 0x800;  // steps

enum TSpecialType : std::uint8_t {
  stCycling = 1,
  stResolution = 2,
  stPause = 3,
};

inline constexpr std::uint8_t kMaxRunCount = 127;
inline constexpr std::uint8_t kSpecialMarkCompressor = 0;
inline constexpr std::uint8_t kSpecialMarkEditor = 128;

// Whether a frame of these flags carries a parameter byte in a record of this kind (1: 2D,
// anything else: the 3D flag set).
[[nodiscard]] constexpr bool FlagsCarryParameter(std::uint8_t recordKind, std::uint16_t flags) {
  return (flags & (recordKind == 1 ? kNavFlagsParam2D : kNavFlagsParam3D)) != 0;
}

// One record of the compressed code.
struct TInstruction {
  bool special = false;
  std::uint8_t count = 0;          // frame: repetitions beyond the first, 0..127
  std::uint16_t flags = 0;         // frame
  std::uint8_t parameter = 0;      // frame (when the flags carry one) and special
  std::uint8_t specialType = 0;    // special
  std::uint8_t specialMark = 0;    // special: the x byte
  friend bool operator==(const TInstruction&, const TInstruction&) = default;
};

// Run-length compression of raw code. An incomplete entry at the end (cut-off flag word, missing
// parameter, special without its two bytes) is dropped.
[[nodiscard]] std::vector<std::uint8_t> CompressRawCode(std::span<const std::uint8_t> raw, std::uint8_t recordKind);

struct TDecodedInstructions {
  std::vector<TInstruction> instructions;
  bool complete = true;  // false: the code ended inside a record, which is left out
};
[[nodiscard]] TDecodedInstructions DecodeInstructions(std::span<const std::uint8_t> code, std::uint8_t recordKind);

// The compressed code of a list (the editor's form). A frame whose flag word is 0 cannot be
// told from a special and is written as nothing.
[[nodiscard]] std::vector<std::uint8_t> EncodeInstructions(std::span<const TInstruction> instructions,
                                                           std::uint8_t recordKind);

// Expands compressed code back to raw code, refusing (nothing) when the result would exceed
// maxRawBytes or the code is incomplete.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ExpandInstructions(std::span<const std::uint8_t> code,
                                                                          std::uint8_t recordKind,
                                                                          std::size_t maxRawBytes);

}  // namespace qv32
