#pragma once
// Clipboard over QClipboard. Registered formats live under MIME types of their own, one per
// name; device-independent bitmaps travel as "image/bmp", which other programs understand.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clipboard.h"

class QClipboard;
class QString;

namespace qv32::platform {

class QtClipboard final : public Clipboard {
 public:
  // The application's clipboard; needs a QGuiApplication.
  QtClipboard();
  std::uint32_t registerFormat(std::string_view name) override;
  bool setData(std::uint32_t format, std::vector<std::uint8_t> bytes) override;
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> data(std::uint32_t format) const override;
  void clear() override;

  // The MIME type a format travels as; empty for an id that is neither registered nor the bitmap.
  [[nodiscard]] QString mimeType(std::uint32_t format) const;

 private:
  QClipboard* clipboard_;
  std::map<std::string, std::uint32_t, std::less<>> ids_;
  std::map<std::uint32_t, std::string> names_;
};

// A bitmap file ("BM" header added) from clipboard DIB bytes, and back; nothing when the bytes
// are too short or their sizes do not fit.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> dibToBmpFile(const std::vector<std::uint8_t>& dib);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> bmpFileToDib(const std::vector<std::uint8_t>& file);

}  // namespace qv32::platform
