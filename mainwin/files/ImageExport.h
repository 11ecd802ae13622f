#pragma once
// Picture export: the main picture copied into the form the image files take (8 bits with its
// colour table in palette mode, otherwise 24 bits), written as an uncompressed ".BMP" or a
// baseline JFIF ".JPG".
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"

namespace qv32 {

// A copy of the picture for the image files. In palette mode (screenColorMode 1) an 8-bit
// picture stays 8 bits with its colour table; every other picture becomes 24 bits (blue, green,
// red), a 16-bit one with each component's top 5 bits. Nothing for an empty picture.
std::optional<platform::Bitmap> MakeExportBitmap(const platform::Bitmap& picture, std::int32_t screenColorMode);

// A whole ".BMP" file of an 8-bit (with its 256 colours) or 24-bit picture, rows bottom-up.
// Nothing for an empty picture or another depth.
std::optional<std::vector<std::uint8_t>> EncodeBmp(const platform::Bitmap& picture);

// A baseline JFIF file of an 8-bit (through its colour table) or 24-bit picture; quality 1..100
// (values outside are clamped). Nothing for an empty picture, another depth, or when the
// compressor refuses the picture.
std::optional<std::vector<std::uint8_t>> EncodeJpeg(const platform::Bitmap& picture, std::int32_t quality);

enum class ImageFormat { Bmp, Jpeg };

enum class ExportStatus { Ok, NoPicture, EncodeFailed, DirectoryMissing, WriteFailed };

// The main picture as it lies on the screen, through MakeExportBitmap, written as a whole:
// beside the target first and renamed over it only when complete, so a failure leaves any old
// file as it was.
ExportStatus ExportPicture(const std::filesystem::path& path, const platform::Bitmap& picture,
                           std::int32_t screenColorMode, ImageFormat format, std::int32_t jpegQuality);

// A text for an error box; empty for Ok.
std::string_view MessageFor(ExportStatus status);

}  // namespace qv32
