/*
 * Chooses between the two stored forms. Plain single bytes are used when the text survives them
 * and does not begin with the mark; otherwise the mark is followed by the UTF-8 bytes unchanged.
 * Decoding tells the forms apart by the mark alone.
 */
#include "platform/StoredText.h"

#include <algorithm>
#include <array>

#include "platform/SingleByteText.h"

namespace qv32 {
namespace {

constexpr std::array<std::uint8_t, 3> kUtf8Mark{0xEF, 0xBB, 0xBF};

bool startsWithMark(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kUtf8Mark.size() && std::equal(kUtf8Mark.begin(), kUtf8Mark.end(), bytes.begin());
}

}  // namespace

std::vector<std::uint8_t> EncodeStoredText(std::string_view text) {
  std::vector<std::uint8_t> singleBytes = Utf8ToWindows1252(text);
  // Text whose single bytes begin EF BB BF would read back as marked, so it is marked instead.
  if (!startsWithMark(singleBytes) && FitsWindows1252(text)) return singleBytes;
  std::vector<std::uint8_t> marked(kUtf8Mark.begin(), kUtf8Mark.end());
  marked.insert(marked.end(), text.begin(), text.end());
  return marked;
}

std::string DecodeStoredText(std::span<const std::uint8_t> stored) {
  if (!startsWithMark(stored)) return Windows1252ToUtf8(stored);
  const std::span<const std::uint8_t> utf8 = stored.subspan(kUtf8Mark.size());
  return {utf8.begin(), utf8.end()};
}

}  // namespace qv32
