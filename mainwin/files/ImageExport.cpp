/*
 * ExportPicture converts, checks the folder, encodes and writes, in that order. Each failing step
 * returns its own status before any byte reaches the disk. MessageFor turns those statuses into
 * error-box texts.
 */
#include "mainwin/files/ImageExport.h"

#include "platform/FileIO.h"

namespace qv32 {

ExportStatus ExportPicture(const std::filesystem::path& path, const platform::Bitmap& picture,
                           std::int32_t screenColorMode, ImageFormat format, std::int32_t jpegQuality) {
  const std::optional<platform::Bitmap> copy = MakeExportBitmap(picture, screenColorMode);
  if (!copy) return ExportStatus::NoPicture;
  std::error_code ec;
  // A bare file name is checked against the current directory. The error_code keeps is_directory
  // from throwing, so an unreadable folder counts as missing.
  const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(directory, ec)) return ExportStatus::DirectoryMissing;

  // Any format other than Bmp is encoded as JPEG, and EncodeJpeg clamps the quality.
  const std::optional<std::vector<std::uint8_t>> bytes =
      format == ImageFormat::Bmp ? EncodeBmp(*copy) : EncodeJpeg(*copy, jpegQuality);
  if (!bytes) return ExportStatus::EncodeFailed;
  return platform::writeFileAtomically(path, *bytes) ? ExportStatus::Ok : ExportStatus::WriteFailed;
}

std::string_view MessageFor(ExportStatus status) {
  switch (status) {
    case ExportStatus::Ok:
      return {};
    case ExportStatus::NoPicture:
      return "There is no picture to save. Nothing was saved.";
    case ExportStatus::EncodeFailed:
      return "The picture could not be converted to the image format. Nothing was saved.";
    case ExportStatus::DirectoryMissing:
      return "The folder to save the image in does not exist. Nothing was saved.";
    case ExportStatus::WriteFailed:
      return "Error while saving image. Nothing was saved.";
  }
  // Reached only for a value outside the enum, which gets the same empty text as Ok.
  return {};
}

}  // namespace qv32
