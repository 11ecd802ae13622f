/*
 * Defines five kernels as lists of (rows below, offset, weight) and one engine that runs any of
 * them. The constructor sizes a ring of error rows from the kernel, one per depth, with margins as
 * wide as the widest offset. Dither reads the error gathered at the pixel from row 0 and adds
 * weighted error to the rows ahead, flipping offsets on right-to-left rows. NextLine clears the
 * finished row and rotates it to the back.
 */
#include "gif/Ditherers.h"

#include <algorithm>
#include <cstdlib>

namespace qv32::gif {

namespace {

// Each divisor below equals its kernel's weight sum: Stucki 42, Sierra 32, Jarvis-Judice-Ninke 48,
// Stevenson-Arce 200, Burkes 32. So a pixel's whole error is passed on.
constexpr TDiffusionWeight StuckiKernel[] = {
    {0, 1, 8},  {0, 2, 4},                                                  //
    {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},                //
    {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}};
constexpr TDiffusionWeight SierraKernel[] = {
    {0, 1, 5},  {0, 2, 3},                                                  //
    {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},                //
    {2, -1, 2}, {2, 0, 3},  {2, 1, 2}};
constexpr TDiffusionWeight JaJuNiKernel[] = {
    {0, 1, 7},  {0, 2, 5},                                                  //
    {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},                //
    {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}};
constexpr TDiffusionWeight SteveArcheKernel[] = {
    {0, 2, 32},                                                             //
    {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},                       //
    {2, -2, 12}, {2, 0, 26},  {2, 2, 12},                                   //
    {3, -3, 5},  {3, -1, 12}, {3, 1, 12}, {3, 3, 5}};
constexpr TDiffusionWeight BurkesKernel[] = {
    {0, 1, 8},  {0, 2, 4},                                                  //
    {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}};

}  // namespace

TErrorDiffusionDitherer::TErrorDiffusionDitherer(int width, TColorLookup& lookup,
                                                 std::span<const TDiffusionWeight> kernel, int divisor)
    : TDitherEngine(width, lookup), kernel_(kernel.begin(), kernel.end()), divisor_(divisor) {
  // Stucki gives 3 rows and margin 2, so each error row for width 100 has 104 entries.
  // Stevenson-Arce gives 4 rows and margin 3.
  int rows = 1;
  for (const TDiffusionWeight& w : kernel_) {
    rows = std::max(rows, w.row + 1);
    margin_ = std::max(margin_, std::abs(w.offset));
  }
  rows_.resize(static_cast<std::size_t>(rows));
  for (auto& channels : rows_)
    for (auto& row : channels) row.assign(static_cast<std::size_t>(std::max(width, 0) + 2 * margin_), 0);
}

int TErrorDiffusionDitherer::Dither(int red, int green, int blue, int& R, int& G, int& B) {
  const int column = Column;
  const int direction = Direction;
  // A caller that steps past the row's ends gets nearest colours; the error rows stay untouched.
  if (column < 0 || column >= Width) return TDitherEngine::Dither(red, green, blue, R, G, B);
  const std::size_t here = EntryOf(column);
  std::array<int, 3> corrected{red, green, blue};
  for (std::size_t c = 0; c < 3; ++c) {
    const std::int32_t gathered = rows_[0][c][here];
    // Adds half the divisor before the integer division: with divisor 42, a gathered 63 adds (63 +
    // 21) / 42 = 2.
    corrected[c] = std::clamp(corrected[c] + (gathered + divisor_ / 2) / divisor_, 0, 255);
  }
  const int index = TDitherEngine::Dither(corrected[0], corrected[1], corrected[2], R, G, B);
  const std::array<int, 3> chosen{R, G, B};
  for (std::size_t c = 0; c < 3; ++c) {
    const std::int32_t error = corrected[c] - chosen[c];
    // A zero error would add nothing, so the kernel loop is skipped.
    if (error == 0) continue;
    for (const TDiffusionWeight& w : kernel_) {
      // The margins are as wide as the widest offset, so every target stays inside the row.
      const std::size_t target = EntryOf(column + w.offset * direction);
      // On a right-to-left row direction is -1, so positive offsets point left, the way the walk
      // is going.
      rows_[static_cast<std::size_t>(w.row)][c][target] += w.weight * error;
    }
  }
  return index;
}

void TErrorDiffusionDitherer::NextLine() {
  // Row 0 has been consumed. Clearing it and rotating it to the back makes it the farthest row
  // below, and the row that was one below becomes the current one.
  for (auto& row : rows_.front()) std::fill(row.begin(), row.end(), 0);
  std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
  TDitherEngine::NextLine();
}

TStuckiDitherer::TStuckiDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, StuckiKernel, 42) {}
TSierraDitherer::TSierraDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, SierraKernel, 32) {}
TJaJuNiDitherer::TJaJuNiDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, JaJuNiKernel, 48) {}
TSteveArcheDitherer::TSteveArcheDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, SteveArcheKernel, 200) {}
TBurkesDitherer::TBurkesDitherer(int width, TColorLookup& lookup)
    : TErrorDiffusionDitherer(width, lookup, BurkesKernel, 32) {}

}  // namespace qv32::gif
