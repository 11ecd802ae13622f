#pragma once
// Text stored in the program's files is single-byte Windows-1252; strings in memory are UTF-8.
// One character is always one stored byte, so a stored length counts the bytes that follow.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv32 {

// Every byte becomes one character. The five bytes Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, so any byte survives the
// trip through UTF-8 and back.
std::string Windows1252ToUtf8(std::span<const std::uint8_t> bytes);

// Every character becomes one byte; a character Windows-1252 cannot hold, and every byte of a
// malformed UTF-8 sequence, becomes '?'.
std::vector<std::uint8_t> Utf8ToWindows1252(std::string_view text);

// Whether the text comes back unchanged from its single bytes: it is UTF-8 and every character
// is one Windows-1252 holds.
[[nodiscard]] bool FitsWindows1252(std::string_view text);

}  // namespace qv32
