#pragma once
// The blocks of a GIF stream as objects: every block is an item that knows its image; frames
// and extensions live in owning lists; the header holds the logical screen and the global map.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "gif/GifColorMap.h"
#include "gif/GifTypes.h"

namespace qv32::gif {

class TGifOutput;

class TGifItem {
 public:
  explicit TGifItem(TGifPicture* image) : image_(image) {}
  virtual ~TGifItem() = default;
  TGifItem(const TGifItem&) = delete;
  TGifItem& operator=(const TGifItem&) = delete;

  // 1 = 87a, 2 = 89a.
  [[nodiscard]] virtual int Version() const { return 1; }
  void Warning(int severity, std::string_view message) const;
  virtual void SaveToStream(TGifOutput& stream) = 0;

  [[nodiscard]] TGifPicture* Image() const { return image_; }

 private:
  TGifPicture* image_;
};

// An owning list of items of one kind.
template <class Item>
class TGifList {
 public:
  explicit TGifList(TGifPicture* image) : image_(image) {}
  virtual ~TGifList() = default;
  TGifList(const TGifList&) = delete;
  TGifList& operator=(const TGifList&) = delete;

  [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
  [[nodiscard]] Item& operator[](int index) { return *items_.at(static_cast<std::size_t>(index)); }
  [[nodiscard]] const Item& operator[](int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  int Add(std::unique_ptr<Item> item) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  void Delete(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("list index out of bounds");
    items_.erase(items_.begin() + index);
  }
  void Clear() {
    while (!items_.empty()) Delete(0);
  }
  // Hands the item back to the caller instead of freeing it.
  std::unique_ptr<Item> Remove(const Item& item) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->get() != &item) continue;
      std::unique_ptr<Item> taken = std::move(*it);
      items_.erase(it);
      return taken;
    }
    return nullptr;
  }
  virtual void SaveToStream(TGifOutput& stream) {
    for (auto& item : items_) item->SaveToStream(stream);
  }
  [[nodiscard]] TGifPicture* Image() const { return image_; }

 private:
  TGifPicture* image_;
  std::vector<std::unique_ptr<Item>> items_;
};

// An extension block of a frame; every kind makes the file 89a.
class TGifExtension : public TGifItem {
 public:
  using TGifItem::TGifItem;
  [[nodiscard]] int Version() const override { return 2; }
  // A copy of this extension for another frame of `image`.
  [[nodiscard]] virtual std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const = 0;
};

using TGifExtensionList = TGifList<TGifExtension>;

class TGifHeader final : public TGifItem {
 public:
  explicit TGifHeader(TGifPicture* image) : TGifItem(image), colorMap_(*this) {}

  void Clear();
  void Assign(const TGifHeader& source);
  void Assign(const TGifColorMap& source);
  [[nodiscard]] int Version() const override;
  TColor BackgroundColor() { return colorMap_.GetColor(BackgroundColorIndex); }
  [[nodiscard]] int ColorResolution() const { return colorMap_.BitsPerPixel() - 1; }
  [[nodiscard]] int BitsPerPixel() const { return colorMap_.BitsPerPixel(); }
  // The packed screen byte from the image's colour maps.
  void Prepare();
  void SaveToStream(TGifOutput& stream) override;

  [[nodiscard]] TGifGlobalColorMap& ColorMap() { return colorMap_; }
  [[nodiscard]] const TGifGlobalColorMap& ColorMap() const { return colorMap_; }

  // The logical screen descriptor as written.
  std::uint16_t Width = 0;
  std::uint16_t Height = 0;
  std::uint8_t Packed = 0;
  std::uint8_t BackgroundColorIndex = 0;
  std::uint8_t AspectRatio = 0;

 private:
  TGifGlobalColorMap colorMap_;
};

class TGifTrailer final : public TGifItem {
 public:
  using TGifItem::TGifItem;
  void SaveToStream(TGifOutput& stream) override;
};

}  // namespace qv32::gif
