// 3-D element buffers: cells of Z elements behind each (row, column), stored one block per
// cell, bit-packed, run-length coded or sparse, with elements of 1, 2 and 4 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render3d/Memory.h"
#include "tests/render3d/MemTestSupport.h"

namespace {

using namespace qv32;
using namespace qv32::memtest;

// A 3 x 2 grid keeps the element-by-element checks small, while each of the 6 cells still holds 70
// elements.
constexpr std::int32_t kX = 3;
constexpr std::int32_t kY = 2;
constexpr std::int32_t kZ = 70;  // longer than one 6-bit run

// Values that fit the element and leave a coded buffer's run bits clear (never 0).
std::uint32_t valueAt(std::int32_t y, std::int32_t x, std::int32_t z, std::int32_t size) {
  const std::uint32_t v = 0x9E3779B9u * static_cast<std::uint32_t>((y * 7 + x) * 131 + z + 1);
  const std::uint32_t shifted = (v << codecBitsFor(size)) & widthMask(size);
  // A zero after masking is replaced by the lowest bit above the run bits, so a packed cell sets a
  // bit for every written value.
  return shifted != 0 ? shifted : (1u << codecBitsFor(size));
}

using Model = std::vector<std::vector<std::vector<std::uint32_t>>>;  // [y][x][z]

class Mem3DLayouts : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mem.Setup({}, mode(), size(), codecBitsFor(size()), MemDims(kX, kY, kZ)));
  }
  [[nodiscard]] TMemMode mode() const { return GetParam().mode; }
  [[nodiscard]] std::int32_t size() const { return GetParam().elemSize; }
  [[nodiscard]] bool bits() const { return mode() == kMemBits; }
  [[nodiscard]] std::size_t cellBytes() const {
    // Packed cells take kZ * size / 8 + 1 bytes, e.g. 70 * 2 / 8 + 1 = 18 for 2-byte elements.
    // Other cells take the elements themselves, e.g. 70 * 4 = 280 bytes.
    return bits() ? static_cast<std::size_t>(kZ * size() / 8 + 1) : static_cast<std::size_t>(kZ * size());
  }
  // The raw cell: packed bits, most significant first, or the elements little-endian.
  [[nodiscard]] Bytes cellOf(const std::vector<std::uint32_t>& values) const {
    Bytes cell;
    if (bits()) {
      cell.assign(cellBytes(), 0);
      for (std::size_t z = 0; z < values.size(); ++z) {
        // Element z sets bit 0x80 >> (z % 8) of byte z / 8, so z = 9 is 0x40 in byte 1. Any
        // nonzero value counts as set.
        if (values[z] != 0) cell[z / 8] = static_cast<std::uint8_t>(cell[z / 8] | (0x80 >> (z % 8)));
      }
      return cell;
    }
    for (const std::uint32_t v : values) append(cell, v, size());
    return cell;
  }
  [[nodiscard]] Model uniform(std::uint32_t v) const {
    return Model(kY, std::vector<std::vector<std::uint32_t>>(kX, std::vector<std::uint32_t>(kZ, v)));
  }
  // Stores what the buffer keeps of a value: one bit in mode 3, the element otherwise.
  void write(Model& model, std::int32_t y, std::int32_t x, std::int32_t z, std::uint32_t v) {
    ASSERT_TRUE(mem.SetValue3D(y, x, z, v));
    if (bits()) {
      // In a packed cell a written zero changes nothing, so the model keeps its old bit.
      if (v != 0) model[y][x][z] = 1;
    } else {
      model[y][x][z] = v & widthMask(size());
    }
  }
  void expectModel(const Model& model) {
    for (std::int32_t y = 0; y < kY; ++y) {
      for (std::int32_t x = 0; x < kX; ++x) {
        for (std::int32_t z = 0; z < kZ; ++z) {
          // ASSERT stops this helper at the first wrong element instead of reporting all 420
          // elements of a broken volume.
          ASSERT_EQ(mem.GetValue3D(y, x, z), model[y][x][z]) << "(" << y << ", " << x << ", " << z << ")";
        }
        EXPECT_EQ(mem.GetCell(y, x), cellOf(model[y][x])) << "cell " << y << ", " << x;
      }
    }
  }
  T3DMem mem;
};

TEST_P(Mem3DLayouts, FreshVolumeReadsZero) {
  EXPECT_EQ(mem.RawLength(), static_cast<std::int32_t>(cellBytes()));
  expectModel(uniform(0));
}

TEST_P(Mem3DLayouts, ElementsCellsAndClearFollowTheModel) {
  Model model = uniform(0);
  for (const auto& [y, x, z] : std::vector<std::tuple<int, int, int>>{
           {0, 0, 0}, {0, 0, kZ - 1}, {kY - 1, kX - 1, 0}, {kY - 1, kX - 1, kZ - 1}, {1, 1, 33}, {1, 1, 34}}) {
    write(model, y, x, z, valueAt(y, x, z, size()));
  }
  expectModel(model);

  // A zero written over a set bit of a packed cell leaves it set; elsewhere it is a value.
  write(model, 1, 1, 33, 0);
  expectModel(model);

  std::vector<std::uint32_t> cell;
  // The first 66 elements share one value and the last 4 differ, so a coded cell must code a long
  // run followed by single elements.
  for (std::int32_t z = 0; z < kZ; ++z) cell.push_back(z < 66 ? valueAt(0, 1, 0, size()) : valueAt(0, 1, z, size()));
  ASSERT_TRUE(mem.SetCell(0, 1, cellOf(cell)));
  // valueAt never returns 0, so in a packed cell every bit ends up set.
  for (std::int32_t z = 0; z < kZ; ++z) model[0][1][z] = bits() ? 1 : cell[z];
  expectModel(model);

  const std::uint32_t fill = valueAt(4, 4, 4, size());
  // Clear takes the fill as int32, and the valueAt fill is never zero.
  mem.Clear(static_cast<std::int32_t>(fill));
  if (bits()) {
    // A packed cell is filled byte by byte, the spare bits behind element Z - 1 included.
    for (std::int32_t y = 0; y < kY; ++y) {
      for (std::int32_t x = 0; x < kX; ++x) {
        EXPECT_EQ(mem.GetCell(y, x), Bytes(cellBytes(), 0xFF));
        for (std::int32_t z = 0; z < kZ; ++z) ASSERT_EQ(mem.GetValue3D(y, x, z), 1u);
      }
    }
  } else {
    expectModel(uniform(fill));
  }
  // Clearing to 0 must bring every mode back to an all-zero volume.
  mem.Clear(0);
  expectModel(uniform(0));
}

TEST_P(Mem3DLayouts, PointersOnlyIntoPlainCells) {
  const std::span<std::uint8_t> at = mem.GetPointer3D(1, 2, 5);
  const std::span<std::uint8_t> cell = mem.GetCellPointer(1, 2);
  // One guard byte of 0xAA behind the cell shows whether ReadCell wrote past it.
  Bytes copy(cellBytes() + 1, 0xAA);
  // Only separate cells are plain bytes a span can address. Packed, coded and sparse cells give
  // empty spans and refuse ReadCell.
  if (mode() == kMemSeparate) {
    EXPECT_EQ(cell.size(), cellBytes());
    EXPECT_EQ(at.data(), cell.data() + 5 * size());
    // The element span runs to the end of its cell, 70 - 5 elements of the given size.
    EXPECT_EQ(at.size(), cellBytes() - static_cast<std::size_t>(5 * size()));
    // The last byte of element 5 is its most significant byte because elements are little-endian,
    // e.g. 0x8000 for 2-byte elements.
    at[size() - 1] = 0x80;
    EXPECT_EQ(mem.GetValue3D(1, 2, 5), 0x80u << (8 * (size() - 1)));
    ASSERT_TRUE(mem.ReadCell(1, 2, copy));
    EXPECT_EQ(Bytes(copy.begin(), copy.end() - 1), mem.GetCell(1, 2));
    EXPECT_EQ(copy.back(), 0xAA) << "ReadCell wrote past the cell";
    Bytes tooShort(cellBytes() - 1);
    EXPECT_FALSE(mem.ReadCell(1, 2, tooShort));
  } else {
    EXPECT_TRUE(at.empty());
    EXPECT_TRUE(cell.empty());
    EXPECT_FALSE(mem.ReadCell(1, 2, copy));
  }
}

TEST_P(Mem3DLayouts, IndexesOutsideTheVolumeTouchNothing) {
  Model model = uniform(0);
  write(model, 0, 0, 0, valueAt(0, 0, 0, size()));
  const std::vector<std::tuple<int, int, int>> outside{
      {-1, 0, 0}, {kY, 0, 0}, {0, -1, 0}, {0, kX, 0}, {0, 0, -1}, {0, 0, kZ}, {std::numeric_limits<int>::max(), 0, 0}};
  for (const auto& [y, x, z] : outside) {
    EXPECT_EQ(mem.GetValue3D(y, x, z), 0u);
    EXPECT_FALSE(mem.SetValue3D(y, x, z, 0xFF));
    EXPECT_TRUE(mem.GetPointer3D(y, x, z).empty());
  }
  for (const auto& [y, x] : std::vector<std::pair<int, int>>{{-1, 0}, {kY, 0}, {0, -1}, {0, kX}}) {
    EXPECT_TRUE(mem.GetCell(y, x).empty());
    EXPECT_FALSE(mem.SetCell(y, x, Bytes(cellBytes(), 0xFF)));
    EXPECT_TRUE(mem.GetCellPointer(y, x).empty());
  }
  // A cell shorter than the volume's cells is refused rather than read past its end.
  EXPECT_FALSE(mem.SetCell(0, 0, Bytes(cellBytes() - 1, 0xC0)));
  // Only the single element written before the refused calls may be nonzero.
  expectModel(model);
}

TEST_P(Mem3DLayouts, RowOperationsOfAPlaneAreMissing) {
  EXPECT_THROW((void)mem.GetValue2D(0, 0), EAbstractError);
  EXPECT_THROW(mem.SetRow(0, Bytes(8)), EAbstractError);
  EXPECT_THROW((void)mem.GetRow(0), EAbstractError);
  EXPECT_THROW(mem.GetPointer2D(0, 0), EAbstractError);
  EXPECT_THROW(mem.GetRowPointer(0), EAbstractError);
}

// Modes 2 to 5, each with 1-, 2- and 4-byte elements.
INSTANTIATE_TEST_SUITE_P(AllModesAndSizes, Mem3DLayouts,
                         testing::Values(Layout{2, 1}, Layout{2, 2}, Layout{2, 4}, Layout{3, 1}, Layout{3, 2},
                                         Layout{3, 4}, Layout{4, 1}, Layout{4, 2}, Layout{4, 4}, Layout{5, 1},
                                         Layout{5, 2}, Layout{5, 4}),
                         layoutName);

TEST(Mem3D, PackedBitsLieMostSignificantFirst) {
  T3DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemBits, 2, 0, MemDims(1, 1, 12)));
  // 12 two-byte elements take 12 * 2 / 8 + 1 = 4 bytes in a packed cell.
  EXPECT_EQ(mem.RawLength(), 12 * 2 / 8 + 1);
  ASSERT_TRUE(mem.SetValue3D(0, 0, 0, 1));
  // 0x4000 is nonzero, so it sets bit 0x40 of byte 1, which is element 9.
  ASSERT_TRUE(mem.SetValue3D(0, 0, 9, 0x4000));
  ASSERT_TRUE(mem.SetValue3D(0, 0, 11, 0));
  EXPECT_EQ(mem.GetCell(0, 0), (Bytes{0x80, 0x40, 0x00, 0x00}));
  // A nonzero fill makes the default cell all ones, so even element 11, written as 0, now reads 1.
  mem.Clear(5);
  EXPECT_EQ(mem.DefaultCell(), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(mem.GetValue3D(0, 0, 11), 1u);
}

TEST(Mem3D, SparseCellsExistOnceWritten) {
  constexpr std::int32_t x = 4, y = 3, z = 10;
  T3DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemSparse, 2, 0, MemDims(x, y, z)));
  // The pointer tables cost 4 bytes per row and 4 per cell: 3 * 4 + 12 * 4 = 60 bytes before any
  // cell exists.
  const std::int32_t pointers = y * 4 + y * x * 4;
  EXPECT_EQ(mem.GetDataSize(), pointers);
  mem.Clear(0x1FFFF);  // wider than the element
  EXPECT_EQ(mem.FillValue(), 0x1FFFF);
  EXPECT_EQ(mem.GetValue3D(2, 3, 9), 0xFFFFu) << "an unwritten element reads as the fill value at its width";
  EXPECT_EQ(mem.GetCell(2, 3), Bytes(2 * z, 0xFF));
  ASSERT_TRUE(mem.SetValue3D(1, 1, 4, 0x1234));
  // The first write creates one whole cell of 10 two-byte elements, 20 more bytes.
  EXPECT_EQ(mem.GetDataSize(), pointers + z * 2);
  EXPECT_EQ(mem.GetValue3D(1, 1, 4), 0x1234u);
  EXPECT_EQ(mem.GetValue3D(1, 1, 5), 0xFFFFu) << "a new cell starts from the fill";
  ASSERT_TRUE(mem.SetValue3D(1, 1, 5, 7));
  EXPECT_EQ(mem.GetDataSize(), pointers + z * 2) << "an existing cell is written in place";
  // Of the 26 bytes given, only the 20 of one cell are stored and returned.
  ASSERT_TRUE(mem.SetCell(0, 0, Bytes(2 * z + 6, 0x01)));
  EXPECT_EQ(mem.GetDataSize(), pointers + 2 * z * 2) << "a stored cell keeps the raw length";
  EXPECT_EQ(mem.GetCell(0, 0), Bytes(2 * z, 0x01));
  mem.Clear(0);
  // Clear drops every stored cell, so only the pointer tables remain.
  EXPECT_EQ(mem.GetDataSize(), pointers);
  EXPECT_EQ(mem.GetValue3D(1, 1, 4), 0u);
}

TEST(Mem3D, FreshCodedVolumeHoldsTheCodeOfAZeroCellEverywhere) {
  constexpr std::int32_t x = 5, y = 4, z = 130;
  T3DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemCoded, 1, 6, MemDims(x, y, z)));
  // 130 zero bytes: runs of 64, 64 and 2 -> three code elements behind the 2-byte count.
  const std::int32_t perCell = 2 + 3;
  // 4 * 4 + 20 * 4 = 96 bytes of pointers plus 20 cells of 5 bytes gives 196 in all.
  EXPECT_EQ(mem.GetDataSize(), y * 4 + y * x * 4 + y * x * perCell);
  for (std::int32_t r = 0; r < y; ++r) {
    for (std::int32_t c = 0; c < x; ++c) EXPECT_EQ(mem.GetCell(r, c), Bytes(z, 0));
  }
  // One voxel in the middle splits the middle run: 64, 36, 1, 29.
  ASSERT_TRUE(mem.SetValue3D(0, 0, 100, 0x40));
  // Four runs instead of three add one code byte to the total.
  EXPECT_EQ(mem.GetDataSize(), y * 4 + y * x * 4 + y * x * perCell + 1);
}

TEST(Mem3D, CompressingSparseCellsAndBack) {
  constexpr std::int32_t x = 3, y = 3, z = 40;
  T3DMem mem;
  // Sparse 1-byte cells with 6 run bits. The value 0x80 leaves those bits clear.
  ASSERT_TRUE(mem.Setup({}, kMemSparse, 1, 6, MemDims(x, y, z)));
  const std::vector<std::pair<int, int>> written{{0, 0}, {1, 2}, {2, 1}, {2, 2}};
  for (const auto& [r, c] : written) ASSERT_TRUE(mem.SetCell(r, c, Bytes(z, 0x80)));
  // Each 40-byte cell of one value becomes one code element and its count: 3 of 40 bytes.
  EXPECT_FLOAT_EQ(mem.CompressionRatio(), 3.0f / 40.0f);
  // Asking for the ratio codes the stored cells, so the volume is in coded mode afterwards.
  EXPECT_EQ(mem.Mode(), kMemCoded);
  // Pointers take 3 * 4 + 9 * 4 = 48 bytes, plus 3 bytes for each of the 4 stored cells: 60 in
  // all.
  EXPECT_EQ(mem.GetDataSize(), y * 4 + y * x * 4 + static_cast<std::int32_t>(written.size()) * 3);
  EXPECT_EQ(mem.GetCell(1, 2), Bytes(z, 0x80));
  EXPECT_EQ(mem.GetCell(0, 1), Bytes(z, 0)) << "a missing cell still reads as the fill";
  EXPECT_FLOAT_EQ(mem.CompressionRatio(), 3.0f / 40.0f) << "coded cells only report";

  // Decompress returns the number of cells it turned back into raw bytes, 4 here.
  EXPECT_EQ(mem.Decompress(), static_cast<std::int32_t>(written.size()));
  EXPECT_EQ(mem.Mode(), kMemSparse);
  // 48 bytes of pointers plus 4 raw cells of 40 bytes gives 208.
  EXPECT_EQ(mem.GetDataSize(), y * 4 + y * x * 4 + static_cast<std::int32_t>(written.size()) * z);
  for (const auto& [r, c] : written) EXPECT_EQ(mem.GetCell(r, c), Bytes(z, 0x80));
  EXPECT_EQ(mem.GetValue3D(0, 1, 0), 0u);
  EXPECT_EQ(mem.Decompress(), 0) << "raw cells are not decoded again";
}

TEST(Mem3D, CompressionOfOtherStorageChangesNothing) {
  // These modes report a ratio of 0, decode nothing and keep their mode.
  for (const TMemMode mode : {kMemNoData, kMemBlock, kMemSeparate, kMemBits}) {
    T3DMem mem;
    ASSERT_TRUE(mem.Setup({}, mode, 1, 6, MemDims(2, 2, 8)));
    EXPECT_EQ(mem.CompressionRatio(), 0.0f);
    EXPECT_EQ(mem.Decompress(), 0);
    EXPECT_EQ(mem.Mode(), mode);
  }
  T3DMem empty;
  // A volume that was never set up also reports 0.
  EXPECT_EQ(empty.CompressionRatio(), 0.0f);
}

TEST(Mem3D, ModesWithoutCellsHoldNothing) {
  for (const TMemMode mode : {kMemNoData, kMemBlock}) {
    T3DMem mem;
    // No-data and block setups succeed for a volume but give it no cells, so every cell access is
    // empty, refused or 0.
    EXPECT_TRUE(mem.Setup({}, mode, 1, 6, MemDims(4, 4, 4)));
    EXPECT_FALSE(mem.HasData());
    EXPECT_EQ(mem.GetDataSize(), 0);
    EXPECT_TRUE(mem.GetCell(1, 1).empty());
    EXPECT_FALSE(mem.SetCell(1, 1, Bytes(4)));
    EXPECT_EQ(mem.GetValue3D(1, 1, 1), 0u);
    EXPECT_TRUE(mem.Data().empty());
  }
}

TEST(Mem3D, ForeignBytesCannotStandForCells) {
  Bytes foreign(4096, 0xFF);
  for (const TMemMode mode : {kMemSeparate, kMemBits, kMemCoded, kMemSparse}) {
    T3DMem mem;
    // Given bytes are refused in every cell mode, and each failed setup leaves no data.
    EXPECT_FALSE(mem.Setup(foreign, mode, 1, 6, MemDims(2, 2, 4)));
    EXPECT_FALSE(mem.HasData());
    EXPECT_TRUE(mem.GetCell(0, 0).empty());
  }
}

TEST(Mem3D, SizesThatDoNotFitThirtyTwoBitsAreRefused) {
  struct Case {
    TMemMode mode;
    std::int32_t size;
    TMemDims dims;
  };
  const std::vector<Case> cases{
      {kMemSparse, 1, MemDims(40000, 40000, 1)},    // the cell pointers alone pass 2^31 bytes
      {kMemSparse, 1, MemDims(10000, 10000, 1)},    // 10^8 cells: more than the cell table may hold
      {kMemSeparate, 1, MemDims(1000, 1000, 4000)}, // 4e9 bytes of cells
      {kMemBits, 4, MemDims(2000, 2000, 8000)},
      {kMemSeparate, 4, MemDims(1, 1, 0x20000000)}, // one cell of 2^31 bytes
      {kMemCoded, 1, MemDims(1, 1, 32768)},         // a cell N could not describe
      {kMemCoded, 2, MemDims(2, 2, 16384)},
      {kMemSparse, 1, MemDims(-1, 2, 2)},
      {kMemSparse, 1, MemDims(2, 2, -2)},
      {9, 1, MemDims(2, 2, 2)},
  };
  for (const Case& c : cases) {
    T3DMem mem;
    // Each failed setup must leave the volume empty: data size 0 and no cell.
    EXPECT_FALSE(mem.Setup({}, c.mode, c.size, 6, c.dims)) << int(c.mode) << ": " << c.dims.X << " x " << c.dims.Y
                                                            << " x " << c.dims.Z;
    EXPECT_FALSE(mem.HasData());
    EXPECT_EQ(mem.GetDataSize(), 0);
    EXPECT_TRUE(mem.GetCell(0, 0).empty());
  }
  T3DMem big;
  // 32767 elements is the longest 1-byte coded cell accepted, one below the refused 32768, and it
  // reads back as zeros.
  EXPECT_TRUE(big.Setup({}, kMemCoded, 1, 6, MemDims(2, 2, 32767)));
  EXPECT_EQ(big.GetCell(1, 1), Bytes(32767, 0));
}

TEST(Mem3D, CodecFollowsElementSizeAndRunBits) {
  struct Case {
    std::int32_t size;
    std::uint8_t bits;
    TRleEncoder encode;
  };
  // Size and run bits pick the encoder. One byte with 6 bits and two bytes with 8 bits each have
  // their own, and every other pair here takes RleEncode.
  for (const Case c : std::vector<Case>{{1, 6, &RleEncodeByte6}, {2, 8, &RleEncodeWord8}, {2, 2, &RleEncode},
                                        {4, 8, &RleEncode}, {1, 8, &RleEncode}}) {
    T3DMem mem;
    ASSERT_TRUE(mem.Setup({}, kMemCoded, c.size, c.bits, MemDims(1, 1, 4)));
    EXPECT_EQ(mem.Codec().encode, c.encode);
  }
  T3DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemCoded, 2, 8, MemDims(1, 1, 4)));
  // Changing the element size selects the encoder again for the new pair.
  ASSERT_TRUE(mem.SetElemSize(1));
  EXPECT_EQ(mem.Codec().encode, &RleEncode) << "bytes with 8 run bits take the generic codec";
}

TEST(Mem3D, WordVoxelsWithTwoRunBitsKeepTheirHighBits) {
  T3DMem mem;
  // Two-byte elements with only 2 run bits; 0x0124 and 0x0127 differ only in those bits.
  ASSERT_TRUE(mem.Setup({}, kMemCoded, 2, 2, MemDims(2, 1, 9)));
  for (std::int32_t z = 0; z < 9; ++z) ASSERT_TRUE(mem.SetValue3D(0, 1, z, z < 5 ? 0x0124 : 0x0127));
  // The run bits of 0x0127 are dropped: 9 equal values in runs of 4, 4 and 1.
  Bytes expected;
  for (int z = 0; z < 9; ++z) append(expected, 0x0124, 2);
  // Every element reads back as 0x0124 because the run bits are not kept as data.
  EXPECT_EQ(mem.GetCell(0, 1), expected);
  // Both cells code as runs of 4, 4 and 1: three words behind each count.
  EXPECT_EQ(mem.GetDataSize(), 4 + 8 + (2 + 6) + (2 + 6));
}

TEST(Mem3D, AssignedCopySharesCellsAndOutlivesEitherVolume) {
  auto first = std::make_unique<T3DMem>();
  // Coded 1-byte cells with 6 run bits. The values 0xC0, 0x40 and 0x80 leave those bits clear.
  ASSERT_TRUE(first->Setup({}, kMemCoded, 1, 6, MemDims(4, 4, 16)));
  ASSERT_TRUE(first->SetValue3D(3, 3, 15, 0xC0));
  {
    T3DMem copy;
    // The copy addresses the first volume's cells, and MarkExternal keeps its destruction from
    // freeing them.
    copy.Assign(*first);
    copy.MarkExternal();
    EXPECT_TRUE(copy.External());
    EXPECT_EQ(copy.GetDims(), MemDims(4, 4, 16));
    EXPECT_EQ(copy.GetValue3D(3, 3, 15), 0xC0u);
    ASSERT_TRUE(copy.SetCell(0, 0, Bytes(16, 0x40)));
    copy.Clear(0x80);  // a volume on someone else's cells is not cleared
  }
  EXPECT_EQ(first->GetValue3D(3, 3, 15), 0xC0u) << "destroying the copy kept the cells";
  EXPECT_EQ(first->GetCell(0, 0), Bytes(16, 0x40)) << "both address the same cells";

  T3DMem copy;
  copy.Assign(*first);
  copy.MarkExternal();
  // The cells outlive the volume that created them.
  first.reset();
  EXPECT_EQ(copy.GetValue3D(3, 3, 15), 0xC0u);
  // Growing an external volume only changes its dimensions and adds no cells for the new
  // positions, so they read as empty and 0.
  EXPECT_TRUE(copy.SetDims(MemDims(8, 8, 16))) << "an external volume allocates nothing";
  EXPECT_TRUE(copy.GetCell(7, 7).empty()) << "cells the shared storage lacks are not invented";
  EXPECT_EQ(copy.GetValue3D(7, 7, 0), 0u);
}

}  // namespace
