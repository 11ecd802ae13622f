/*
 * Cuts a line into grapheme clusters with Qt's boundary finder, copying the text from each
 * boundary to the next until none is left.
 */
#include "animation/TextLetters.h"

#include <QTextBoundaryFinder>

namespace qv32 {

std::vector<QString> LineLetters(const QString& line) {
  std::vector<QString> letters;
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, line);
  qsizetype start = 0;
  for (qsizetype end = boundaries.toNextBoundary(); end > start; end = boundaries.toNextBoundary()) {
    letters.push_back(line.mid(start, end - start));
    start = end;
  }
  return letters;
}

}  // namespace qv32
