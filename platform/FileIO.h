#pragma once
// Whole-file reads with a size cap, and saves that never leave a half-written file in place of a
// good one (written beside the target, then renamed over it).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace qv32::platform {

// The file's bytes, or nothing when it cannot be opened or read or is larger than maxBytes.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                       std::uintmax_t maxBytes = std::uintmax_t{1} << 31);

// Writes the bytes to a temporary file in the target's directory and renames it over the target
// only when everything was written. Returns false (and leaves any old file untouched) otherwise.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same; `error` holds the system's reason when it fails and is cleared when it succeeds.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error);

}  // namespace qv32::platform
