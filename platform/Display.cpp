/*
 * Reads the display depth from an environment variable; an unset or empty one means 32.
 */
#include "platform/Display.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace qv32::platform {

std::int32_t displayBitsPerPixel() {
  const char* value = std::getenv("QV32_DISPLAY_BPP");
  if (value == nullptr || *value == '\0') return 32;
  const std::string_view text(value);
  std::int32_t bpp = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bpp);
  // A value that does not parse, overflows or has trailing text such as "16x" gives 0.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return bpp;
}

}  // namespace qv32::platform
