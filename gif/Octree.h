#pragma once
// Octree colour quantisation: every pixel descends a tree indexed by one bit of red, green and
// blue per level; whenever the tree holds more leaves than colours allowed, the deepest node
// that still has children is merged into a leaf. The leaves' average colours form the palette.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/Dib.h"
#include "gif/ReductionPalettes.h"

namespace qv32::gif {

struct TOctreeNode {
  bool IsLeaf = false;
  // 64-bit sums: a picture of more than 16 million pixels of one colour must not wrap them.
  std::uint64_t PixelCount = 0;
  std::uint64_t RedSum = 0;
  std::uint64_t GreenSum = 0;
  std::uint64_t BlueSum = 0;
  TOctreeNode* Next = nullptr;  // the next reducible node of the same level
  std::array<std::unique_ptr<TOctreeNode>, 8> Child;
};

class TColorQuantizer {
 public:
  static constexpr int MaxColorBits = 8;

  // Raises EGifError "Invalid color count" for maxColors outside 1..256 and "Invalid color depth"
  // for colorBits outside 1..8.
  TColorQuantizer(int maxColors, int colorBits);

  // Adds every pixel of a 24-bit reader; always true.
  bool ProcessImage(const TDIBReader& reader);
  void AddPixel(int red, int green, int blue);

  // One colour (0x00RRGGBB) per leaf, depth first, children in index order.
  [[nodiscard]] std::vector<std::uint32_t> GetColorTable() const;
  [[nodiscard]] int LeafCount() const { return leafCount_; }

 private:
  std::unique_ptr<TOctreeNode> CreateNode(int level);
  void AddColor(std::unique_ptr<TOctreeNode>& node, int red, int green, int blue, int level);
  void ReduceTree();

  std::unique_ptr<TOctreeNode> tree_;
  int leafCount_ = 0;
  std::array<TOctreeNode*, MaxColorBits> reducibleNodes_{};
  int maxColors_;
  int colorBits_;
};

// The palette of the octree methods: `colors` quantised colours from entry 0, or, with the
// system colours, the first ten static colours, `colors` quantised ones (at most 236) and the
// last ten static colours in 256 entries. Entries no leaf fills are black.
[[nodiscard]] TReductionPalette QuantizeColors(const TDIBReader& reader, int colors, int colorBits,
                                               bool withSystemColors);
[[nodiscard]] TReductionPalette QuantizeBitmap(const platform::Bitmap& bitmap, int colors, int colorBits,
                                               bool withSystemColors);

}  // namespace qv32::gif
