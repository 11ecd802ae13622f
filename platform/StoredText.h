#pragma once
// Texts inside the program's files. A text the single-byte Windows-1252 set holds is stored as
// those bytes, so every file with Western letters stays as the earlier editions wrote it. Any
// other text (other scripts, and file names that are not UTF-8 at all) is stored as its bytes
// behind the UTF-8 byte-order mark, and comes back exactly. Western text stored as single
// bytes begins with the mark's bytes only when it begins with the letters "ï»¿"; such a text is
// stored marked as well, so that it too comes back as it was.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv32 {

// The stored bytes of a UTF-8 text; their count is the length a file stores with them.
[[nodiscard]] std::vector<std::uint8_t> EncodeStoredText(std::string_view text);

// The UTF-8 text of stored bytes, whichever of the two forms they take.
[[nodiscard]] std::string DecodeStoredText(std::span<const std::uint8_t> stored);

}  // namespace qv32
