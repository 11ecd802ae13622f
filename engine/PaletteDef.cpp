/*
 * Parses the palette language into a colour array and reports each failure as an error code on the
 * fractal. ParsePaletteDef trims the text and replaces "#n" with the built-in definition. It then
 * splits the text at '|' and each entry at blanks: four tokens form a ramp, whose components
 * ParsePaletteComponent parses and AddPaletteColors expands, and three tokens form one colour.
 * Colours are written in order from index 0, and count is reset only after the "#n" step, so a
 * failure can leave entries partly filled.
 */
#include "engine/PaletteDef.h"

#include <vector>

#include "engine/Fractal.h"

namespace qv32 {
namespace {

// Strips bytes up to 32 (space and every control character) from both ends; an all-blank text
// becomes empty.
std::string_view TrimControl(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

// The non-empty pieces between separators.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // Consecutive separators yield no piece, so "a||b" gives two pieces and repeated blanks between
  // tokens are harmless.
  std::vector<std::string_view> pieces;
  while (!text.empty()) {
    const std::size_t at = text.find(separator);
    const std::string_view piece = text.substr(0, at);
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return pieces;
}

// Empty entries count as comments, so a leading or trailing '|' adds nothing.
bool IsComment(std::string_view entry) { return entry.empty() || entry.front() == ';' || entry.starts_with("//"); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint8_t Low8(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFFu); }

}  // namespace

bool ParsePaletteInt(std::string_view text, std::int32_t& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The magnitude is 64-bit, so the check after each digit catches overflow before it can wrap.
  std::uint64_t magnitude = 0;
  if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with('$') || text.starts_with('x') ||
      text.starts_with('X')) {
    // Only the "0x" and "0X" prefixes are two characters long; '$', 'x' and 'X' are one.
    text.remove_prefix(text.front() == '0' ? 2 : 1);
    if (text.empty()) return false;
    for (const char c : text) {
      const int digit = HexDigit(c);
      if (digit < 0) return false;
      magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    // Hexadecimal texts give the 32-bit pattern, so $FFFFFFFF is -1.
    const std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Negation is done unsigned, so "-$1" and "$FFFFFFFF" both give -1.
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
  }
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    // 2147483648 is let through here only for the negative case, which the next test enforces. For
    // example, "-2147483648" becomes 0u - 0x80000000, which is INT32_MIN.
    if (magnitude > 2147483648u) return false;
  }
  if (!negative && magnitude > 2147483647u) return false;
  value = static_cast<std::int32_t>(negative ? 0u - static_cast<std::uint32_t>(magnitude)
                                             : static_cast<std::uint32_t>(magnitude));
  return true;
}

bool ParsePaletteComponent(TFractal& fractal, std::string_view text, std::int32_t& start, std::int32_t& step) {
  std::size_t at = text.find('+');
  std::uint32_t sign = 1;
  if (at == std::string_view::npos) {
    at = text.find('-');
    sign = 0xFFFFFFFFu;  // -1 in 32-bit arithmetic
  }
  bool ok = false;
  if (at == std::string_view::npos) {
    ok = ParsePaletteInt(text, start);
    // A component without a step stays constant across the ramp.
    step = 0;
  } else {
    std::int32_t magnitude = 0;
    ok = ParsePaletteInt(text.substr(0, at), start) && ParsePaletteInt(text.substr(at + 1), magnitude);
    // Multiplying by the all-ones word negates modulo 2^32. For example, "200-8" gives start 200
    // and step -8. A text like "-5" splits at index 0, and its empty start fails with error 5.
    if (ok) step = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude) * sign);
  }
  if (!ok) fractal.SetError(5);
  return ok;
}

bool AddPaletteColors(TFractal& fractal, TPaletteEntries& entries, std::int32_t& count, std::int32_t m,
                      std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t redStep,
                      std::int32_t greenStep, std::int32_t blueStep) {
  // Components wrap modulo 256: only their low eight bits count.
  std::uint32_t r = static_cast<std::uint32_t>(red);
  std::uint32_t g = static_cast<std::uint32_t>(green);
  std::uint32_t b = static_cast<std::uint32_t>(blue);
  // A count m of zero or less adds nothing and succeeds.
  for (std::int32_t k = 0; k < m; ++k) {
    // The check comes before the write, so count never exceeds kMaxColors.
    if (count >= kMaxColors) {
      fractal.SetError(7);
      return false;
    }
    entries[static_cast<std::size_t>(count)] = TPaletteEntry{Low8(r), Low8(g), Low8(b), 1};
    ++count;
    // Stepping wraps; for example, start 250 with step 10 yields 250, 4, 14.
    r = (r + static_cast<std::uint32_t>(redStep)) & 0xFFu;
    g = (g + static_cast<std::uint32_t>(greenStep)) & 0xFFu;
    b = (b + static_cast<std::uint32_t>(blueStep)) & 0xFFu;
  }
  return true;
}

bool ParsePaletteDef(TFractal& fractal, std::string_view text, TPaletteEntries& entries, std::int32_t& count) {
  text = TrimControl(text);
  if (text.empty()) {
    fractal.SetError(5);
    return false;
  }
  if (text.front() == '#') {
    std::int32_t number = 0;
    if (!ParsePaletteInt(text.substr(1), number)) {
      fractal.SetError(5);
      return false;
    }
    if (number < 0 || number >= kBuiltinPaletteCount) {
      fractal.SetError(10);
      return false;
    }
    // The built-in text goes through the same entry loop, each entry trimmed on its own.
    text = BuiltinPalettes[static_cast<std::size_t>(number)];
  }
  count = 0;
  for (const std::string_view piece : Split(text, '|')) {
    const std::string_view entry = TrimControl(piece);
    if (IsComment(entry)) continue;
    const std::vector<std::string_view> tokens = Split(entry, ' ');
    if (tokens.size() == 4) {
      std::int32_t m = 0;
      // Split never yields empty tokens, so front() is always valid here.
      if (tokens[0].front() != '*' || !ParsePaletteInt(tokens[0].substr(1), m)) {
        fractal.SetError(23);
        return false;
      }
      std::int32_t start[3] = {};
      std::int32_t step[3] = {};
      for (std::size_t c = 0; c < 3; ++c)
        if (!ParsePaletteComponent(fractal, tokens[c + 1], start[c], step[c])) return false;
      if (!AddPaletteColors(fractal, entries, count, m, start[0], start[1], start[2], step[0], step[1], step[2]))
        return false;
    } else if (tokens.size() == 3) {
      std::int32_t rgb[3] = {};
      for (std::size_t c = 0; c < 3; ++c) {
        if (!ParsePaletteInt(tokens[c], rgb[c])) {
          fractal.SetError(5);
          return false;
        }
      }
      // The 236th plain colour ends the list; the 235 before it are still applied.
      if (!AddPaletteColors(fractal, entries, count, 1, rgb[0], rgb[1], rgb[2], 0, 0, 0)) break;
    } else {
      fractal.SetError(24);
      return false;
    }
  }
  // A definition made only of comments fails here with error 7.
  if (count == 0) {
    fractal.SetError(7);
    return false;
  }
  return true;
}

}  // namespace qv32
