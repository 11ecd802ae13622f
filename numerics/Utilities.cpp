/*
 * Shared helpers: a monotonic-clock wait that Escape can end early, cursor confinement to a
 * control rectangle, splitting and joining of string lists, a case-insensitive recursive file
 * search, and small string, file and bit-volume helpers. Both split functions use forEachPart,
 * which appends one separator so the last part is closed like the others. The wait and the cursor
 * helper act only on the InputPump they are given and keep no state between calls.
 */
#include "numerics/Utilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace qv32 {

std::int32_t TimeDiffMs(platform::MonotonicTime a, platform::MonotonicTime b) { return platform::elapsedMs(a, b); }

namespace {

bool isEscapeDown(const platform::InputEvent& e) {
  return e.kind == platform::InputKind::KeyDown && e.key == platform::kKeyEscape;
}

}  // namespace

bool WaitMs(platform::InputPump& pump, std::int32_t ms, bool abortOnEscape) {
  // Without a way out, a negative time would never end.
  if (ms < 0 && !abortOnEscape) ms = 0;
  const platform::MonotonicTime start = platform::monotonicNow();
  // The deadline stops the pump's sleep when time runs out; a negative ms has none, so only
  // arriving input wakes the loop.
  const std::optional<platform::MonotonicTime> deadline =
      ms >= 0 ? std::optional(start + std::chrono::milliseconds(ms)) : std::nullopt;
  for (;;) {
    // Elapsed time is checked each round because waitForInput may return early on any input; with
    // ms = 0 this returns false before the pump is touched.
    if (ms >= 0 && TimeDiffMs(platform::monotonicNow(), start) >= ms) return false;
    if (abortOnEscape) {
      // Everything else that arrived is dropped: the wait must not react to it later.
      while (const auto event = pump.nextEvent())
        if (isEscapeDown(*event)) return true;
    }
    pump.waitForInput(deadline);
  }
}

platform::ScreenRect ClipCursorToRect(platform::InputPump& pump, platform::ScreenPoint clientOrigin, std::int32_t x,
                                      std::int32_t y, std::int32_t width, std::int32_t height, CursorUse use) {
  // Example: origin (200,100), x 10, y 20, width 100, height 50 gives (210,120)-(310,170) and
  // centre (260,145).
  const platform::ScreenRect r{clientOrigin.x + x, clientOrigin.y + y, clientOrigin.x + x + width,
                               clientOrigin.y + y + height};
  if ((OptionFlags & kOptionCaptureMouse) != 0) pump.clipCursor(r);
  const platform::ScreenPoint centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (use == CursorUse::Steers) {
    pump.centreCursor(centre);
  } else {
    pump.setCursorPos(centre);
  }
  return r;
}

namespace {

// Calls add for each part of the text followed by one more separator, cutting at the first
// separator while one remains. The appended copy closes the last part; a separator that can
// overlap itself ("||") may match across it, and what is left after the last cut is not a part.
template <typename Add>
void forEachPart(std::string_view text, std::string_view separator, Add&& add) {
  if (separator.empty()) {  // would match everywhere and never use the text up
    add(text);
    return;
  }
  std::string rest;
  rest.reserve(text.size() + separator.size());
  rest.append(text).append(separator);
  std::string_view remaining = rest;
  // Each separator found yields the text before it. With ", " and "a, b" the working text is "a,
  // b, ", giving "a", then "b", then nothing is left.
  for (std::size_t at = remaining.find(separator); at != std::string_view::npos; at = remaining.find(separator)) {
    add(remaining.substr(0, at));
    remaining.remove_prefix(at + separator.size());
  }
}

}  // namespace

bool SplitToList(std::string_view text, std::string_view separator, std::vector<std::string>* list) {
  if (list == nullptr) return false;
  list->clear();
  // Clearing on an exception leaves an empty list rather than a partly filled one.
  try {
    forEachPart(text, separator, [list](std::string_view part) {
      if (!part.empty()) list->emplace_back(part);
    });
  } catch (const std::exception&) {
    list->clear();
    return false;
  }
  return true;
}

void SplitToStrings(std::string_view text, std::string_view separator, std::vector<std::string>* list) {
  if (list == nullptr || text.empty()) return;
  list->clear();
  forEachPart(text, separator, [list](std::string_view part) { list->emplace_back(part); });
}

std::string JoinStrings(const std::vector<std::string>& list, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The separator goes only between items, so an empty list gives "" and a single item comes
    // back unchanged.
    if (i > 0) joined += separator;
    joined += list[i];
  }
  return joined;
}

bool StringsIndexOf(const std::vector<std::string>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

namespace {

// Only A-Z are folded, so names that differ in case outside ASCII letters do not match.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// Depth first in listing order; symbolic links are matched by name but never entered, so a
// link loop cannot trap the search.
std::optional<std::filesystem::path> searchDirectory(const std::filesystem::path& dir, std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With the error-code overloads, an unreadable directory ends only its own loop instead of
  // throwing, and the search continues in the parent.
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string entryName = entry.path().filename().string();
    if (equalIgnoringCase(entryName, name)) return entry.path();
    std::error_code statError;
    // A failed status check makes is_directory false, so that entry is simply not entered.
    if (!entryName.starts_with('.') && entry.is_directory(statError) && !entry.is_symlink(statError)) {
      if (auto found = searchDirectory(entry.path(), name)) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path FindFileInTree(std::string_view name, const std::filesystem::path& startDir) {
  if (name.empty()) return {};
  if (auto found = searchDirectory(startDir, name)) return *found;
  return std::filesystem::path(name);
}

std::string StripFileExt(std::string_view name) {
  // "dir.v2/file" has its last dot before the '/', so it comes back whole; "a/b.tar.gz" is cut at
  // the last dot, giving "a/b.tar".
  const std::size_t delimiter = name.find_last_of("/\\:");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (delimiter != std::string_view::npos && dot < delimiter))
    return std::string(name);
  return std::string(name.substr(0, dot));
}

bool FileCanBeOpened(const std::filesystem::path& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // A directory can be opened read-only, so the fstat check is what rejects it; the descriptor is
  // closed either way.
  const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  ::close(fd);
  return isFile;
}

std::string RemoveBlanks(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 32) kept.push_back(c);
  return kept;
}

std::string RepeatChar(char c, std::int32_t n) { return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), c); }

void Create2DBitsArray(T3DBits& bits, std::int32_t cols, std::int32_t rows, std::int32_t bitsPerSet) {
  // Negative dimensions become zero, and each row gets its own copy of a columns-long vector of
  // depth clear bits.
  const auto columns = static_cast<std::size_t>(std::max(cols, 0));
  const auto depth = static_cast<std::size_t>(std::max(bitsPerSet, 0));
  bits.assign(static_cast<std::size_t>(std::max(rows, 0)), std::vector<TBits>(columns, TBits(depth, false)));
}

void Free2DBitsArray(T3DBits& bits) {
  // clear alone keeps the capacity; shrink_to_fit asks the vector to release it as well.
  bits.clear();
  bits.shrink_to_fit();
}

}  // namespace qv32
