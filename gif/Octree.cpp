/*
 * Builds a palette from a 24-bit picture with an octree. QuantizeColors feeds every pixel through
 * ProcessImage and AddPixel, which descend one colour bit per level and create nodes on the way,
 * then reads the leaves' averages back with GetColorTable. Each inner node is put, when it is
 * created, on the list of its level in reducibleNodes_, and ReduceTree takes from the deepest list
 * that is not empty whenever the leaves outnumber the allowed colours.
 */
#include "gif/Octree.h"

#include <algorithm>

#include "gif/GifError.h"

namespace qv32::gif {

namespace {

// Takes this level's bit of each channel, counted from the most significant, as the index bits
// red, green, blue. At level 0 the mask is 0x80, so red 200, green 100 and blue 255 give 1, 0, 1:
// child 5.
int ChildIndex(int red, int green, int blue, int level) {
  const int mask = 0x80 >> level;
  const int shift = 7 - level;
  return (((red & mask) >> shift) << 2) | (((green & mask) >> shift) << 1) | ((blue & mask) >> shift);
}

void CollectLeaves(const TOctreeNode& node, std::vector<std::uint32_t>& colors) {
  if (node.IsLeaf) {
    if (node.PixelCount == 0) {
      colors.push_back(0);
      return;
    }
    // Truncating division: a red sum of 301 over 3 pixels gives 100.
    const auto average = [&](std::uint64_t sum) { return static_cast<std::uint32_t>(sum / node.PixelCount); };
    colors.push_back((average(node.RedSum) << 16) | (average(node.GreenSum) << 8) | average(node.BlueSum));
    return;
  }
  for (const auto& child : node.Child)
    if (child) CollectLeaves(*child, colors);
}

}  // namespace

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits) : maxColors_(maxColors), colorBits_(colorBits) {
  // Without room for one leaf the reduction would run out of nodes to merge.
  if (maxColors < 1 || maxColors > 256) throw EGifError("Invalid color count");
  if (colorBits < 1 || colorBits > MaxColorBits) throw EGifError("Invalid color depth");
}

// Nodes at depth colorBits_ are counted leaves. Shallower ones go to the head of their level's
// list, so ReduceTree merges the newest node of a level first. Child owns the nodes; Next does
// not.
std::unique_ptr<TOctreeNode> TColorQuantizer::CreateNode(int level) {
  auto node = std::make_unique<TOctreeNode>();
  if (level == colorBits_) {
    node->IsLeaf = true;
    ++leafCount_;
  } else {
    TOctreeNode*& head = reducibleNodes_[static_cast<std::size_t>(level)];
    node->Next = head;
    head = node.get();
  }
  return node;
}

void TColorQuantizer::AddColor(std::unique_ptr<TOctreeNode>& node, int red, int green, int blue, int level) {
  // Once a node is a leaf, including one that ReduceTree merged above full depth, the colour stops
  // there and only adds to its sums.
  if (!node) node = CreateNode(level);
  if (node->IsLeaf) {
    ++node->PixelCount;
    node->RedSum += static_cast<std::uint64_t>(red);
    node->GreenSum += static_cast<std::uint64_t>(green);
    node->BlueSum += static_cast<std::uint64_t>(blue);
    return;
  }
  AddColor(node->Child[static_cast<std::size_t>(ChildIndex(red, green, blue, level))], red, green, blue, level + 1);
}

void TColorQuantizer::AddPixel(int red, int green, int blue) {
  AddColor(tree_, red & 0xFF, green & 0xFF, blue & 0xFF, 0);
  while (leafCount_ > maxColors_) ReduceTree();
}

void TColorQuantizer::ReduceTree() {
  int level = colorBits_ - 1;
  while (level > 0 && reducibleNodes_[static_cast<std::size_t>(level)] == nullptr) --level;
  TOctreeNode*& head = reducibleNodes_[static_cast<std::size_t>(level)];
  // Unreachable with at least one colour allowed: the root alone is a single leaf.
  if (head == nullptr) throw EGifError("Invalid color count");
  TOctreeNode* node = head;
  head = node->Next;
  node->Next = nullptr;
  int children = 0;
  // The deeper levels are empty, so every child is a leaf and no list still points at one.
  for (auto& child : node->Child) {
    if (!child) continue;
    node->PixelCount += child->PixelCount;
    node->RedSum += child->RedSum;
    node->GreenSum += child->GreenSum;
    node->BlueSum += child->BlueSum;
    child.reset();
    ++children;
  }
  node->IsLeaf = true;
  // A node with three leaf children becomes one leaf: the count drops by two.
  leafCount_ -= children - 1;
}

bool TColorQuantizer::ProcessImage(const TDIBReader& reader) {
  for (int y = 0; y < reader.Height(); ++y) {
    const std::uint8_t* bgr = reader.ScanLine(y);
    for (int x = 0; x < reader.Width(); ++x, bgr += 3) AddPixel(bgr[2], bgr[1], bgr[0]);
  }
  return true;
}

std::vector<std::uint32_t> TColorQuantizer::GetColorTable() const {
  std::vector<std::uint32_t> colors;
  if (tree_) CollectLeaves(*tree_, colors);
  return colors;
}

TReductionPalette QuantizeColors(const TDIBReader& reader, int colors, int colorBits, bool withSystemColors) {
  // With system colours, half of the static colours from DefaultPalette go at each end and the
  // quantised ones go between them. palette.count is then 256, and otherwise `colors`, even when
  // the tree holds fewer leaves.
  const int maxQuantized = withSystemColors ? 256 - SystemColorCount : 256;
  if (colors < 1 || colors > maxQuantized) throw EGifError("Invalid color count");
  TColorQuantizer quantizer(colors, colorBits);
  quantizer.ProcessImage(reader);
  const std::vector<std::uint32_t> table = quantizer.GetColorTable();

  TReductionPalette palette;
  std::size_t first = 0;
  if (withSystemColors) {
    palette.count = 256;
    constexpr std::size_t half = SystemColorCount / 2;
    const auto& system = DefaultPalette().entries;
    std::copy_n(system.begin(), half, palette.entries.begin());
    std::copy_n(system.begin() + half, half, palette.entries.end() - half);
    first = half;
  } else {
    palette.count = colors;
  }
  // The quantiser never keeps more leaves than colours, so the table fits.
  std::copy(table.begin(), table.end(), palette.entries.begin() + static_cast<std::ptrdiff_t>(first));
  return palette;
}

TReductionPalette QuantizeBitmap(const platform::Bitmap& bitmap, int colors, int colorBits, bool withSystemColors) {
  const TDIBReader reader(bitmap, 24);
  return QuantizeColors(reader, colors, colorBits, withSystemColors);
}

}  // namespace qv32::gif
