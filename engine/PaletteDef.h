#pragma once
// The palette definition language: "#n" selects built-in palette n (0..10); otherwise entries
// separated by '|', each a ramp "*m a+x b+y c+z" ('-' in place of '+' allowed), a plain colour
// "r g b", or a comment (empty, ';' or "//"). Every error is reported on the fractal as it is
// found: 5 bad number or empty text, 7 no colour or more than 235, 10 built-in number out of
// range, 23 bad ramp count, 24 wrong number of tokens.
#include <cstdint>
#include <string_view>

#include "numerics/PixelFormats.h"

namespace qv32 {

class TFractal;

inline constexpr std::int32_t kBuiltinPaletteCount = 11;

// Integers of the language: optional leading blanks, a sign, then decimal digits that fit 32
// bits, or hexadecimal digits after '$', 'x', 'X', "0x" or "0X" (at most 32 bits). Nothing may
// follow.
bool ParsePaletteInt(std::string_view text, std::int32_t& value);

// True when the colours may be applied; entries 0..count-1 then hold them with flags 1.
bool ParsePaletteDef(TFractal& fractal, std::string_view text, TPaletteEntries& entries, std::int32_t& count);

// "a", "a+x" or "a-x"; the first '+' splits, and only a text without '+' splits at its first '-'.
bool ParsePaletteComponent(TFractal& fractal, std::string_view text, std::int32_t& start, std::int32_t& step);

// Appends m colours stepping each component modulo 256; error 7 (false) at the 236th colour.
bool AddPaletteColors(TFractal& fractal, TPaletteEntries& entries, std::int32_t& count, std::int32_t m,
                      std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t redStep,
                      std::int32_t greenStep, std::int32_t blueStep);

}  // namespace qv32
