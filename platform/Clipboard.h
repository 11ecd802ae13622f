#pragma once
// The system clipboard as the lower layers see it: named formats map to ids, and each format
// holds one block of bytes. The Qt layer puts these behind QClipboard's MIME data; tests use
// MemoryClipboard.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv32::platform {

// A device-independent bitmap: a 40-byte info header, the colour table, the rows bottom-up.
constexpr std::uint32_t ClipboardDibFormat = 8;

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The id of a named format, registered on first use; one name always gives one id, and no
  // registered id equals a predefined format.
  virtual std::uint32_t registerFormat(std::string_view name) = 0;
  // Adds or replaces one format's data, keeping the others; false when the clipboard refuses.
  virtual bool setData(std::uint32_t format, std::vector<std::uint8_t> bytes) = 0;
  [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> data(std::uint32_t format) const = 0;
  // Empties the clipboard before a new copy.
  virtual void clear() = 0;
};

class MemoryClipboard final : public Clipboard {
 public:
  std::uint32_t registerFormat(std::string_view name) override;
  bool setData(std::uint32_t format, std::vector<std::uint8_t> bytes) override;
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> data(std::uint32_t format) const override;
  void clear() override { data_.clear(); }

  // Makes setData fail, as a clipboard held by another program does.
  bool Refuse = false;

 private:
  std::map<std::string, std::uint32_t, std::less<>> names_;
  std::map<std::uint32_t, std::vector<std::uint8_t>> data_;
};

}  // namespace qv32::platform
