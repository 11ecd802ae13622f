#pragma once
// The program's GIF export: the current picture as a single-frame GIF file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace qv32::gif {

struct GifExportResult {
  bool ok = false;
  std::string message;  // why it failed; empty on success
};

// A 16-, 24- or 32-bit picture is reduced to the 216-colour cube with Floyd-Steinberg
// diffusion; an 8-bit picture keeps its pixels and the first paletteColors entries of its
// colour table. The picture itself is never changed, and a failed save leaves any old file of
// that name as it was.
GifExportResult exportGif(const platform::Bitmap& picture, const std::filesystem::path& file,
                          std::int32_t paletteColors = 256);

// The same file's bytes; raises EGifError on failure.
std::vector<std::uint8_t> encodeGif(const platform::Bitmap& picture, std::int32_t paletteColors = 256);

}  // namespace qv32::gif
