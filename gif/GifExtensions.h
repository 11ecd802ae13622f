#pragma once
// The extension blocks a frame carries: graphic control (transparency, delay, disposal), plain
// text, comment and application blocks ("NETSCAPE2.0" loops, anything else kept as raw
// sub-blocks), and how a frame's run of extensions is read.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifItems.h"

namespace qv32::gif {

class TGifInput;

constexpr std::uint8_t ExtensionIntroducer = 0x21;
constexpr std::uint8_t LabelPlainText = 0x01;
constexpr std::uint8_t LabelGraphicControl = 0xF9;
constexpr std::uint8_t LabelComment = 0xFE;
constexpr std::uint8_t LabelApplication = 0xFF;

// What the concrete kinds share: the frame they belong to, and reading after the two header bytes.
class TGifFrameExtension : public TGifExtension {
 public:
  TGifFrameExtension(TGifPicture* image, TGifFrame* subImage) : TGifExtension(image), subImage_(subImage) {}
  [[nodiscard]] virtual std::uint8_t ExtensionType() const = 0;
  // Raises "Invalid extension introducer" or "Internal error: Extension Instance does not match
  // Extension Label" when the two header bytes are not this kind's, then reads the data.
  void LoadFromStream(TGifInput& stream);
  void SaveToStream(TGifOutput& stream) override;
  [[nodiscard]] TGifFrame* SubImage() const { return subImage_; }

 protected:
  virtual void LoadData(TGifInput& stream) = 0;
  virtual void SaveData(TGifOutput& stream) = 0;

 private:
  TGifFrame* subImage_;
};

class TGifGraphicControlExtension final : public TGifFrameExtension {
 public:
  explicit TGifGraphicControlExtension(TGifPicture* image, TGifFrame* subImage = nullptr)
      : TGifFrameExtension(image, subImage) {}
  [[nodiscard]] std::uint8_t ExtensionType() const override { return LabelGraphicControl; }
  [[nodiscard]] std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const override;

  [[nodiscard]] bool Transparent() const { return (Packed & 0x01) != 0; }
  void SetTransparent(bool transparent);
  [[nodiscard]] std::uint8_t TransparentColorIndex() const { return TransparentIndex; }
  // An index outside the frame's active colour map warns "Invalid color index" and stores 0.
  void SetTransparentColorIndex(int index);
  [[nodiscard]] bool UserInput() const { return (Packed & 0x02) != 0; }
  void SetUserInput(bool userInput) { Packed = static_cast<std::uint8_t>((Packed & ~0x02) | (userInput ? 0x02 : 0)); }
  [[nodiscard]] int Disposal() const { return (Packed >> 2) & 7; }
  void SetDisposal(int disposal) {
    Packed = static_cast<std::uint8_t>((Packed & ~0x1C) | ((disposal & 7) << 2));
  }

  // The data bytes as stored.
  std::uint8_t BlockSize = 4;
  std::uint8_t Packed = 0;
  std::uint16_t Delay = 0;  // hundredths of a second
  std::uint8_t TransparentIndex = 0;
  std::uint8_t Terminator = 0;

 protected:
  void LoadData(TGifInput& stream) override;
  void SaveData(TGifOutput& stream) override;
};

class TGifTextExtension final : public TGifFrameExtension {
 public:
  explicit TGifTextExtension(TGifPicture* image, TGifFrame* subImage = nullptr) : TGifFrameExtension(image, subImage) {}
  [[nodiscard]] std::uint8_t ExtensionType() const override { return LabelPlainText; }
  [[nodiscard]] std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const override;

  std::vector<std::string> Text;
  std::uint8_t BlockSize = 12;
  std::uint16_t Left = 0;
  std::uint16_t Top = 0;
  std::uint16_t GridWidth = 0;
  std::uint16_t GridHeight = 0;
  std::uint8_t CellWidth = 0;
  std::uint8_t CellHeight = 0;
  std::uint8_t ForegroundColorIndex = 0;
  std::uint8_t BackgroundColorIndex = 0;

 protected:
  void LoadData(TGifInput& stream) override;
  void SaveData(TGifOutput& stream) override;
};

class TGifCommentExtension final : public TGifFrameExtension {
 public:
  explicit TGifCommentExtension(TGifPicture* image, TGifFrame* subImage = nullptr)
      : TGifFrameExtension(image, subImage) {}
  [[nodiscard]] std::uint8_t ExtensionType() const override { return LabelComment; }
  [[nodiscard]] std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const override;

  std::vector<std::string> Text;

 protected:
  void LoadData(TGifInput& stream) override;
  void SaveData(TGifOutput& stream) override;
};

using TGifApplicationIdentifier = std::array<std::uint8_t, 11>;  // 8-byte name, 3-byte code

// Application blocks: the size byte and identifier, then what the application stores.
class TGifApplicationExtension : public TGifFrameExtension {
 public:
  using TGifFrameExtension::TGifFrameExtension;
  [[nodiscard]] std::uint8_t ExtensionType() const override { return LabelApplication; }

  TGifApplicationIdentifier Identifier{};

 protected:
  // Raises "Unsupported Application Extension block size" below 10.
  void LoadData(TGifInput& stream) final;
  void SaveData(TGifOutput& stream) final;
  virtual void LoadApplicationData(TGifInput& stream) = 0;
  virtual void SaveApplicationData(TGifOutput& stream) = 0;
};

// An application nobody here knows: its sub-blocks are kept byte for byte.
class TGifOtherAppExtension final : public TGifApplicationExtension {
 public:
  explicit TGifOtherAppExtension(TGifPicture* image, TGifFrame* subImage = nullptr)
      : TGifApplicationExtension(image, subImage) {}
  [[nodiscard]] std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const override;

  std::vector<std::vector<std::uint8_t>> Blocks;

 protected:
  void LoadApplicationData(TGifInput& stream) override;
  void SaveApplicationData(TGifOutput& stream) override;
};

// "NETSCAPE2.0" (also read from "ANIMEXTS1.0"): the animation's loop count and buffer size.
class TGifLoopExtension final : public TGifApplicationExtension {
 public:
  explicit TGifLoopExtension(TGifPicture* image, TGifFrame* subImage = nullptr);
  [[nodiscard]] std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const override;

  std::uint16_t Loops = 0;
  std::uint32_t BufferSize = 0;

 protected:
  void LoadApplicationData(TGifInput& stream) override;
  void SaveApplicationData(TGifOutput& stream) override;
};

// The frame's first graphic control extension, or nullptr.
TGifGraphicControlExtension* GraphicControlExtension(TGifFrame& frame);

// Reads the extensions in front of a frame's descriptor into its list; the stream is left at
// the "," or ";" that ended them. Raises "Unknown extension type" for a label of no kind here.
void LoadExtensions(TGifFrame& frame, TGifInput& stream);

}  // namespace qv32::gif
