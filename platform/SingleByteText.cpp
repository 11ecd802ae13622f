/*
 * Converts between the stored single-byte set and UTF-8 strings, one character per byte each way.
 * Decoding maps every byte through byteToChar and appendUtf8. Encoding walks the UTF-8 with
 * decodeUtf8, turns each character back with charToByte and puts '?' wherever either step fails.
 * FitsWindows1252 compares a round trip with its input.
 */
#include "platform/SingleByteText.h"

#include <array>
#include <optional>

namespace qv32 {

namespace {

// Characters of bytes 0x80..0x9F; the unassigned bytes map to the control character of the same
// number.
constexpr std::array<char32_t, 32> kHighControlBlock{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr std::uint8_t kReplacement = '?';

char32_t byteToChar(std::uint8_t b) {
  // Outside 0x80..0x9F each byte is the code point of the same number, e.g. 0xE9 becomes U+00E9.
  return (b >= 0x80 && b <= 0x9F) ? kHighControlBlock[b - 0x80] : char32_t{b};
}

std::optional<std::uint8_t> charToByte(char32_t c) {
  // Below 0x80 and in 0xA0..0xFF the code point is the byte itself. A code point in 0x80..0x9F is
  // found only if the table holds it, so U+0080 finds none and becomes '?'.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0; i < kHighControlBlock.size(); ++i)
    if (kHighControlBlock[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes carry 11 bits: 0xE9 gives 0xC3 then 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Windows-1252 reaches no further than the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at text[pos]; nothing for a malformed one (overlong
// forms, surrogates and values above U+10FFFF included).
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  std::size_t count = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    count = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + count > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < count; ++i) {
    const auto next = static_cast<std::uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3Fu);
  }
  // An overlong form such as C0 80 assembles 0, which is below its minimum of 0x80, and is
  // refused.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  length = count;
  return value;
}

}  // namespace

std::string Windows1252ToUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const std::uint8_t b : bytes) appendUtf8(out, byteToChar(b));
  return out;
}

std::vector<std::uint8_t> Utf8ToWindows1252(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Stays 1 when decoding fails, so each byte of a malformed sequence yields its own '?'. 'é' as
    // C3 A9 decodes to 0xE9 with length 2 and gives the single byte 0xE9.
    std::size_t length = 1;
    const std::optional<char32_t> c = decodeUtf8(text, pos, length);
    const std::optional<std::uint8_t> b = c ? charToByte(*c) : std::nullopt;
    out.push_back(b.value_or(kReplacement));
    pos += length;
  }
  return out;
}

// False whenever a '?' was substituted, since the substitute differs from the byte or character it
// replaced.
bool FitsWindows1252(std::string_view text) { return Windows1252ToUtf8(Utf8ToWindows1252(text)) == text; }

}  // namespace qv32
