/*
 * Keeps clipboard formats and their bytes in memory: each new name gets the next id, and each
 * format id holds one byte vector.
 */
#include "platform/Clipboard.h"

namespace qv32::platform {

namespace {
constexpr std::uint32_t FirstRegisteredFormat = 0xC000;  // above every predefined format
}  // namespace

std::uint32_t MemoryClipboard::registerFormat(std::string_view name) {
  if (const auto it = names_.find(name); it != names_.end()) return it->second;
  // The first name gets 0xC000 and the second 0xC001; clear leaves the names in place, so ids stay
  // fixed.
  const auto id = FirstRegisteredFormat + static_cast<std::uint32_t>(names_.size());
  names_.emplace(std::string(name), id);
  return id;
}

bool MemoryClipboard::setData(std::uint32_t format, std::vector<std::uint8_t> bytes) {
  if (Refuse) return false;
  data_[format] = std::move(bytes);
  return true;
}

std::optional<std::vector<std::uint8_t>> MemoryClipboard::data(std::uint32_t format) const {
  const auto it = data_.find(format);
  if (it == data_.end()) return std::nullopt;
  return it->second;
}

}  // namespace qv32::platform
