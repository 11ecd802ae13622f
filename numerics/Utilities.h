#pragma once
// Small services every module uses: timing and the abortable wait, cursor confinement, string
// lists, file helpers, value clamping and the relief renderer's bit volumes.
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/Globals.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Messages.h"

namespace qv32 {

// A modal error box with one OK button.
using platform::ShowErrorMessage;

// Absolute difference in milliseconds on the monotonic clock (right across midnight).
std::int32_t TimeDiffMs(platform::MonotonicTime a, platform::MonotonicTime b);

// Waits ms milliseconds, sleeping on the pump until something arrives or the time is up; with
// abortOnEscape a key-down of Escape ends the wait early (result true). Other events are taken
// off the queue and dropped; without abortOnEscape the queue is left alone. A negative ms waits
// until Escape when abortOnEscape is set, otherwise not at all; zero returns at once.
bool WaitMs(platform::InputPump& pump, std::int32_t ms, bool abortOnEscape);

// What the loop after ClipCursorToRect reads the cursor for.
enum class CursorUse {
  Steers,  // by where it lies from the centre: a pump that cannot place it keeps its start as the centre
  Points,  // at a place: the cursor is read where it is shown
};

// The screen rectangle of (x, y, width, height) in a control whose client origin lies at
// clientOrigin; confines the cursor to it when OptionFlags has kOptionCaptureMouse, and puts the
// cursor at its centre either way, where the pump may.
platform::ScreenRect ClipCursorToRect(platform::InputPump& pump, platform::ScreenPoint clientOrigin, std::int32_t x,
                                      std::int32_t y, std::int32_t width, std::int32_t height,
                                      CursorUse use = CursorUse::Steers);

// Clears the list and adds the non-empty parts between separators. False without a list. An
// empty separator counts as none: the whole text is one item. The text is cut with the separator
// appended while a separator remains, so with a separator such as "||" a trailing '|' of the
// text closes the last part and what follows the last cut is dropped.
bool SplitToList(std::string_view text, std::string_view separator, std::vector<std::string>* list);
// Like SplitToList but keeps empty parts; without a list or with an empty text nothing happens.
void SplitToStrings(std::string_view text, std::string_view separator, std::vector<std::string>* list);
std::string JoinStrings(const std::vector<std::string>& list, std::string_view separator);
// Exact, case-sensitive membership.
bool StringsIndexOf(const std::vector<std::string>& list, std::string_view text);

// Depth-first search below startDir for a file or directory named `name` (any case). The result
// is the path as found on disk; when nothing matches, the name alone. Directories starting with
// '.' and unreadable ones are skipped; symbolic links to directories are not followed.
std::filesystem::path FindFileInTree(std::string_view name, const std::filesystem::path& startDir);

// The name without its extension (from the last '.' after the last '/', '\\' or ':').
std::string StripFileExt(std::string_view name);
bool FileCanBeOpened(const std::filesystem::path& name);

std::string RemoveBlanks(std::string_view text);  // drops every character of code 0..32
std::string RepeatChar(char c, std::int32_t n);

constexpr TPoint MakePoint(std::int32_t x, std::int32_t y) { return TPoint{x, y}; }
constexpr std::uint32_t MakeRGBA(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return a | (std::uint32_t{b} << 8) | (std::uint32_t{c} << 16) | (std::uint32_t{d} << 24);
}

// Raises the value to min, then lowers it to max; true when it changed. The upper bound is
// tested on the raised value, so crossed bounds (min > max) end at max.
template <typename T>
  requires std::totally_ordered<T>
constexpr bool ClampVariant(T& value, const T& min, const T& max) {
  bool changed = false;
  if (value < min) {
    value = min;
    changed = true;
  }
  if (value > max) {
    value = max;
    changed = true;
  }
  return changed;
}
template <typename T>
  requires std::totally_ordered<T>
constexpr T VarMax(const T& a, const T& b) {
  return a > b ? a : b;
}
template <typename T>
  requires std::totally_ordered<T>
constexpr T VarMin(const T& a, const T& b) {
  return a < b ? a : b;
}

// The relief renderer's bit volume: bits[y][x][z].
using TBits = std::vector<bool>;
using T3DBits = std::vector<std::vector<TBits>>;
// rows arrays of cols bit sets of `bits` clear bits; any former content is released first.
void Create2DBitsArray(T3DBits& bits, std::int32_t cols, std::int32_t rows, std::int32_t bitsPerSet);
void Free2DBitsArray(T3DBits& bits);

}  // namespace qv32
