#pragma once
// The letters of a text page's line as a reader counts them.
#include <QString>
#include <vector>

namespace qv32 {

// The line cut into whole characters (grapheme clusters): an emoji, a flag or a letter written
// with its accent apart is one letter, so an effect never shows half of one.
[[nodiscard]] std::vector<QString> LineLetters(const QString& line);

}  // namespace qv32
