#pragma once
// Texts a user may type or a folder may be named with, for the files that store texts: the
// Western ones with the single bytes the files have always held them in, the others with none.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv32::testing {

struct ScriptText {
  const char* script;
  std::string text;  // UTF-8, as the program holds it
  // The Windows-1252 bytes older editions wrote; nothing where the single-byte set falls short.
  std::optional<std::vector<std::uint8_t>> westernBytes;
};

inline const std::vector<ScriptText>& TextsOfEveryScript() {
  static const std::vector<ScriptText> texts{
      {"empty", "", std::vector<std::uint8_t>{}},
      {"Western with accents", "Caf\u00e9 \u00d1and\u00fa \u2013 5 \u20ac \u00ab\u00ff\u00bb",
       std::vector<std::uint8_t>{'C', 'a', 'f', 0xE9, ' ', 0xD1, 'a', 'n', 'd', 0xFA, ' ', 0x96, ' ', '5', ' ', 0x80,
                                 ' ', 0xAB, 0xFF, 0xBB}},
      {"Cyrillic", "\u043f\u043e\u043b\u0451\u0442", std::nullopt},                 // полёт
      {"Greek", "\u03c0\u03c4\u03ae\u03c3\u03b7", std::nullopt},                    // πτήση
      {"CJK", "\u98db\u884c\u30d5\u30e9\u30a4\u30c8", std::nullopt},                // 飛行フライト
      {"emoji", "\U0001F680", std::nullopt},                                         // a rocket
      {"Western and Cyrillic", "Caf\u00e9 \u043f\u043e\u043b\u0451\u0442", std::nullopt},
  };
  return texts;
}

}  // namespace qv32::testing
