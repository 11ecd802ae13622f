#pragma once
// Colour tables of a GIF: the header's global map and each frame's local map. Entries are three
// bytes red, green, blue; the capacity grows in steps (16, then multiples of 32, at most 256).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gif/GifTypes.h"
#include "platform/Bitmap.h"

namespace qv32::gif {

class TGifOutput;
class TGifHeader;

class TGifColorMap {
 public:
  static constexpr int MaxColors = 256;

  TGifColorMap() = default;
  virtual ~TGifColorMap() = default;
  TGifColorMap(const TGifColorMap&) = delete;
  TGifColorMap& operator=(const TGifColorMap&) = delete;

  void Clear();
  int Add(TColor color);
  [[nodiscard]] int IndexOf(TColor color) const;
  int AddUnique(TColor color);
  void Delete(int index);
  // An index outside the map warns and gives entry 0.
  TColor GetColor(int index);
  // The first n entries (at most 256) of a colour table of 0x00RRGGBB values.
  void ImportColorTable(const platform::ColorTable& table, int n);
  void Assign(const TGifColorMap& source);
  // Sorts the colours by use, drops unused ones and rewrites the pixels; true when it ran.
  virtual bool Optimize();

  [[nodiscard]] int Count() const { return count_; }
  [[nodiscard]] int Capacity() const { return capacity_; }
  [[nodiscard]] bool Optimized() const { return optimized_; }
  void SetOptimized(bool optimized) { optimized_ = optimized; }
  // 0 for no colour, 1 for one or two, else the smallest n with 2^n >= Count.
  [[nodiscard]] int BitsPerPixel() const;
  // Entry i is bytes 3i..3i+2 (red, green, blue).
  [[nodiscard]] const std::uint8_t* Colors() const { return colors_.data(); }

  // The table as stored: Count entries padded with black to 2^BitsPerPixel; nothing when empty.
  void SaveToStream(TGifOutput& stream) const;

 protected:
  virtual void Warning(int severity, std::string_view message) = 0;
  // counts[i] = pixels using colour i, over every frame this map colours.
  virtual void BuildHistogram(std::vector<std::uint32_t>& counts) = 0;
  virtual void MapImages(const std::vector<std::uint8_t>& map) = 0;
  virtual void Changed() = 0;

 private:
  void Grow(int needed);

  std::vector<std::uint8_t> colors_;
  int count_ = 0;
  int capacity_ = 0;
  bool optimized_ = false;
};

void SaveColorMap(TGifOutput& stream, const TGifColorMap& map);

class TGifGlobalColorMap final : public TGifColorMap {
 public:
  explicit TGifGlobalColorMap(TGifHeader& owner) : owner_(owner) {}
  bool Optimize() override;

 protected:
  void Warning(int severity, std::string_view message) override;
  void BuildHistogram(std::vector<std::uint32_t>& counts) override;
  void MapImages(const std::vector<std::uint8_t>& map) override;
  void Changed() override {}

 private:
  TGifHeader& owner_;
};

class TGifLocalColorMap final : public TGifColorMap {
 public:
  explicit TGifLocalColorMap(TGifFrame& owner) : owner_(owner) {}

 protected:
  void Warning(int severity, std::string_view message) override;
  void BuildHistogram(std::vector<std::uint32_t>& counts) override;
  void MapImages(const std::vector<std::uint8_t>& map) override;
  void Changed() override {}

 private:
  TGifFrame& owner_;
};

}  // namespace qv32::gif
