#pragma once
// Starting the GIF library, and GIF images on the clipboard: a copy carries the composite
// picture as a bitmap and the whole GIF stream under the "GIF Image" format.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Clipboard.h"

namespace qv32::gif {

class TGifPicture;

constexpr char GifFileExtension[] = "GIF";
constexpr char GifFormatName[] = "GIF Image";

// Picture types by file extension (compared without regard to case).
class TPictureFormats {
 public:
  void Register(std::string_view extension, std::string_view description);
  void Unregister(std::string_view extension);
  // The description, or nothing for an unknown extension.
  [[nodiscard]] std::optional<std::string> Find(std::string_view extension) const;

 private:
  std::map<std::string, std::string> formats_;
};

// The library while it is started: constructing it registers the "GIF" file type and the
// "GIF Image" clipboard format and notes whether the screen is a palette device; destroying it
// undoes that. Made once, explicitly, at program start.
class TGifLibrary {
 public:
  TGifLibrary(TPictureFormats& formats, platform::Clipboard& clipboard, int screenBitsPerPixel, int screenPlanes = 1);
  ~TGifLibrary();
  TGifLibrary(const TGifLibrary&) = delete;
  TGifLibrary& operator=(const TGifLibrary&) = delete;

  // CF_GIF: the clipboard's id for "GIF Image".
  [[nodiscard]] std::uint32_t ClipboardFormat() const { return clipboardFormat_; }
  [[nodiscard]] platform::Clipboard& Clipboard() const { return clipboard_; }

 private:
  TPictureFormats& formats_;
  platform::Clipboard& clipboard_;
  std::uint32_t clipboardFormat_;
};

// Loads the image from clipboard data of `format` (read from the clipboard when `data` is not
// given): "GIF Image" bytes as a GIF stream, a bitmap as a one-frame image. Raises EGifError
// "Unsupported clipboard format" for anything else.
void LoadFromClipboardFormat(TGifPicture& image, const TGifLibrary& library, std::uint32_t format,
                             std::optional<std::span<const std::uint8_t>> data = std::nullopt);
// Puts the composite picture as a bitmap and the GIF stream on the clipboard; an empty image
// puts nothing. Raises EGifError "Failed to store GIF on clipboard" when the clipboard refuses.
void SaveToClipboardFormat(TGifPicture& image, const TGifLibrary& library);

// Bitmaps as clipboard DIB bytes (8 bits with a 256-entry table, 24 or 32 bits). Reading
// raises EGifError "Invalid clipboard bitmap" for anything malformed or truncated.
[[nodiscard]] std::vector<std::uint8_t> BitmapToDib(const platform::Bitmap& bitmap);
[[nodiscard]] platform::Bitmap DibToBitmap(std::span<const std::uint8_t> bytes);

}  // namespace qv32::gif
