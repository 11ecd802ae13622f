// 2-D element buffers: one padded block (the bitmap layout), one block per row, coded rows and
// sparse rows, each with elements of 1, 2 and 4 bytes, checked against a plain model.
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

// Five columns make a block row of 1- or 2-byte elements need padding (5 bytes become 8, 10 become
// 12). A row of 4-byte elements is 20 bytes and needs none, so the sizes test different paddings.
constexpr std::int32_t kX = 5;
constexpr std::int32_t kY = 4;

// Values that fit the element and leave the run bits of a coded buffer clear.
std::uint32_t valueAt(std::int32_t y, std::int32_t x, std::int32_t size) {
  // The position index y * 31 + x + 1 is at least 1 for every in-range position, and the odd
  // multiplier gives neighbouring positions unlike values. The left shift by codecBitsFor(size)
  // clears the low run bits, and widthMask trims the result to the element.
  const std::uint32_t v = 0x9E3779B9u * static_cast<std::uint32_t>(y * 31 + x + 1);
  return (v << codecBitsFor(size)) & widthMask(size);
}

// Each test runs on a fresh T2DMem that SetUp builds for one Layout, a storage mode and an element
// size. No external bytes are given, so the buffer owns its rows.
class Mem2DLayouts : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    // Z is 0 because a plane has no depth. The run bits come from the element size, so valueAt and
    // the codec agree on which low bits stay clear.
    ASSERT_TRUE(mem.Setup({}, GetParam().mode, GetParam().elemSize, codecBitsFor(GetParam().elemSize),
                          MemDims(kX, kY, 0)));
  }
  [[nodiscard]] std::int32_t size() const { return GetParam().elemSize; }
  // Expected length of one row. Block rows round the packed length up to a multiple of 4: 5
  // two-byte elements give 10 bytes, and (10 + 3) / 4 * 4 = 12. Other modes keep the packed
  // length.
  [[nodiscard]] std::size_t rowBytes() const {
    const std::size_t packed = static_cast<std::size_t>(kX * size());
    return GetParam().mode == kMemBlock ? (packed + 3) / 4 * 4 : packed;
  }
  // A row image: the elements little-endian, then the padding of a block row as zeros.
  [[nodiscard]] Bytes rowOf(const std::vector<std::uint32_t>& values) const {
    Bytes row;
    for (const std::uint32_t v : values) append(row, v, size());
    // Only block rows grow here, since in other modes the packed length already equals rowBytes().
    row.resize(rowBytes(), 0);
    return row;
  }
  // Checks every element through GetValue2D and every row through GetRow, so both paths must agree
  // with each other and with the model.
  void expectModel(const std::vector<std::vector<std::uint32_t>>& model) {
    for (std::int32_t y = 0; y < kY; ++y) {
      for (std::int32_t x = 0; x < kX; ++x) {
        EXPECT_EQ(mem.GetValue2D(y, x), model[y][x]) << "(" << y << ", " << x << ")";
      }
      EXPECT_EQ(mem.GetRow(y), rowOf(model[y])) << "row " << y;
    }
  }
  T2DMem mem;
};

TEST_P(Mem2DLayouts, FreshBufferReadsZero) {
  EXPECT_EQ(mem.RawLength(), static_cast<std::int32_t>(rowBytes()));
  expectModel(std::vector<std::vector<std::uint32_t>>(kY, std::vector<std::uint32_t>(kX, 0)));
}

TEST_P(Mem2DLayouts, ElementsRowsAndClearFollowTheModel) {
  std::vector<std::vector<std::uint32_t>> model(kY, std::vector<std::uint32_t>(kX, 0));
  // The four corners and one inner element catch off-by-one errors in both row and column
  // addressing.
  for (const auto& [y, x] : std::vector<std::pair<int, int>>{{0, 0}, {0, kX - 1}, {kY - 1, 0}, {kY - 1, kX - 1}, {2, 2}}) {
    ASSERT_TRUE(mem.SetValue2D(y, x, valueAt(y, x, size())));
    model[y][x] = valueAt(y, x, size());
  }
  expectModel(model);

  std::vector<std::uint32_t> row;
  // The first three elements share one value, so a coded row meets a run of equal values before
  // the distinct ones.
  for (std::int32_t x = 0; x < kX; ++x) row.push_back(x < 3 ? valueAt(9, 0, size()) : valueAt(1, x, size()));
  ASSERT_TRUE(mem.SetRow(1, rowOf(row)));
  model[1] = row;
  expectModel(model);

  // Written wider than the element: only the element's own bytes change.
  ASSERT_TRUE(mem.SetValue2D(3, 1, 0xFFFFFF00u));
  // This keeps 0x00 for 1-byte elements, 0xFF00 for 2-byte elements and the whole value for 4-byte
  // elements.
  model[3][1] = 0xFFFFFF00u & widthMask(size());
  expectModel(model);

  // The 0xF0000000 bits lie outside every element, and they make the fill negative as int32.
  // FillValue must return the full fill, while elements keep only their width.
  const auto fill = static_cast<std::int32_t>(valueAt(5, 5, size()) | 0xF0000000u);
  mem.Clear(fill);
  EXPECT_EQ(mem.FillValue(), fill);
  const std::uint32_t element = static_cast<std::uint32_t>(fill) & widthMask(size());
  // A block row is filled element by element through its padding too.
  Bytes filledRow;
  while (filledRow.size() < rowBytes()) append(filledRow, element, size());
  // rowBytes is a multiple of the element size in every mode, so filledRow is exactly one row
  // long.
  for (std::int32_t y = 0; y < kY; ++y) {
    for (std::int32_t x = 0; x < kX; ++x) EXPECT_EQ(mem.GetValue2D(y, x), element);
    EXPECT_EQ(mem.GetRow(y), filledRow);
  }
}

TEST_P(Mem2DLayouts, PointersOnlyIntoPlainMemory) {
  const TMemMode mode = GetParam().mode;
  const std::span<std::uint8_t> at = mem.GetPointer2D(2, 3);
  const std::span<std::uint8_t> row = mem.GetRowPointer(2);
  // Four guard bytes of 0xAA behind the row reveal any write past rowBytes.
  Bytes copy(rowBytes() + 4, 0xAA);
  // Only block and separate rows are plain bytes a span can address. Coded and sparse rows give
  // empty spans, and ReadRow refuses them.
  if (mode == kMemBlock || mode == kMemSeparate) {
    ASSERT_GE(at.size(), static_cast<std::size_t>(size()));
    EXPECT_EQ(row.size(), rowBytes());
    EXPECT_EQ(at.data(), row.data() + 3 * size());
    at[0] = 0x40;
    // The span sets the element's low byte, since elements are little-endian. The other bytes are
    // still zero, so the element reads 0x40.
    EXPECT_EQ(mem.GetValue2D(2, 3), 0x40u);
    ASSERT_TRUE(mem.ReadRow(2, copy));
    EXPECT_EQ(Bytes(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(rowBytes())), mem.GetRow(2));
    EXPECT_EQ(copy[rowBytes()], 0xAA) << "ReadRow wrote past the row";
    // A destination one byte shorter than the row is refused instead of being partly filled.
    Bytes tooShort(rowBytes() - 1);
    EXPECT_FALSE(mem.ReadRow(2, tooShort));
  } else {
    EXPECT_TRUE(at.empty());
    EXPECT_TRUE(row.empty());
    EXPECT_FALSE(mem.ReadRow(2, copy));
  }
}

TEST_P(Mem2DLayouts, IndexesOutsideTheBufferTouchNothing) {
  // Filling first with a known value lets the last loop prove that no refused write reached any
  // element.
  const std::uint32_t fill = valueAt(7, 7, size());
  mem.Clear(static_cast<std::int32_t>(fill));
  const Bytes before = mem.GetRow(0);
  // The most negative int is included so the bounds check must hold at the bottom of the index
  // range.
  for (const auto& [y, x] : std::vector<std::pair<int, int>>{{-1, 0}, {kY, 0}, {0, -1}, {0, kX}, {std::numeric_limits<int>::min(), 0}}) {
    EXPECT_EQ(mem.GetValue2D(y, x), 0u);
    EXPECT_FALSE(mem.SetValue2D(y, x, 0x80));
    EXPECT_TRUE(mem.GetPointer2D(y, x).empty());
  }
  for (const std::int32_t y : {-1, kY, kY + 100}) {
    EXPECT_TRUE(mem.GetRow(y).empty());
    EXPECT_FALSE(mem.SetRow(y, Bytes(rowBytes(), 0x80)));
    EXPECT_TRUE(mem.GetRowPointer(y).empty());
  }
  // A row shorter than the buffer's rows is refused rather than read past its end.
  EXPECT_FALSE(mem.SetRow(0, Bytes(rowBytes() - 1, 0x80)));
  EXPECT_EQ(mem.GetRow(0), before);
  for (std::int32_t y = 0; y < kY; ++y) {
    for (std::int32_t x = 0; x < kX; ++x) EXPECT_EQ(mem.GetValue2D(y, x), fill);
  }
}

TEST_P(Mem2DLayouts, DataSizeAndCellOperationsOfAVolume) {
  // Only a block plane reports a data size: rows times padded row bytes, e.g. 4 * 8 = 32 for
  // 1-byte elements. Every other mode reports -1.
  EXPECT_EQ(mem.GetDataSize(), GetParam().mode == kMemBlock ? static_cast<std::int32_t>(rowBytes()) * kY : -1);
  EXPECT_THROW((void)mem.GetValue3D(0, 0, 0), EAbstractError);
  EXPECT_THROW(mem.SetCell(0, 0, Bytes(8)), EAbstractError);
  EXPECT_THROW((void)mem.GetCell(0, 0), EAbstractError);
  EXPECT_THROW(mem.CompressionRatio(), EAbstractError);
  EXPECT_THROW(mem.Decompress(), EAbstractError);
}

// Modes 1, 2, 4 and 5, each with 1-, 2- and 4-byte elements, gives twelve cases, each named by
// layoutName.
INSTANTIATE_TEST_SUITE_P(AllModesAndSizes, Mem2DLayouts,
                         testing::Values(Layout{1, 1}, Layout{1, 2}, Layout{1, 4}, Layout{2, 1}, Layout{2, 2},
                                         Layout{2, 4}, Layout{4, 1}, Layout{4, 2}, Layout{4, 4}, Layout{5, 1},
                                         Layout{5, 2}, Layout{5, 4}),
                         layoutName);

TEST(Mem2D, ElementSizeIsClampedAndThreeKept) {
  // Pairs of requested and kept sizes. Zero and negative sizes become 2, sizes above 4 become 1,
  // and 1 to 4 are kept, 3 included.
  const std::vector<std::pair<std::int32_t, std::int32_t>> cases{{0, 2}, {-1, 2}, {-100, 2}, {7, 1},
                                                                 {5, 1}, {3, 3}, {1, 1}, {2, 2}, {4, 4}};
  for (const auto& [given, kept] : cases) {
    T2DMem mem;
    ASSERT_TRUE(mem.Setup({}, kMemBlock, given, 0, MemDims(3, 2, 0)));
    EXPECT_EQ(mem.ElemSize(), kept) << given;
  }
}

TEST(Mem2D, BlockRowsArePaddedToFourBytes) {
  struct Case {
    std::int32_t x, size, rawLength, rowPad;
  };
  // Each case gives columns, element size, row length and padding. For example, 3 three-byte
  // elements make 9 bytes, rounded up to 12 with 3 bytes of padding.
  for (const Case c : std::vector<Case>{{3, 1, 4, 1}, {3, 2, 8, 2}, {3, 4, 12, 0}, {5, 1, 8, 3}, {4, 1, 4, 0}, {3, 3, 12, 3}}) {
    T2DMem mem;
    ASSERT_TRUE(mem.Setup({}, kMemBlock, c.size, 0, MemDims(c.x, 7, 0)));
    EXPECT_EQ(mem.RawLength(), c.rawLength);
    EXPECT_EQ(mem.RowPad(), c.rowPad);
    // With 7 rows, the total bytes, the image bytes and the owned block all equal 7 padded rows.
    EXPECT_EQ(mem.TotalBytes(), c.rawLength * 7);
    EXPECT_EQ(mem.ImageBytes(), c.rawLength * 7);
    EXPECT_EQ(mem.Data().size(), static_cast<std::size_t>(c.rawLength * 7));
  }
}

TEST(Mem2D, NewBufferHoldsNothing) {
  T2DMem mem;
  EXPECT_FALSE(mem.HasData());
  EXPECT_EQ(mem.ElemSize(), kElemSizeNotSet);
  EXPECT_EQ(mem.Mode(), kMemNoData);
  // -1 marks lengths that no setup has fixed yet, while GetDataSize reports 0.
  EXPECT_EQ(mem.RawLength(), -1);
  EXPECT_EQ(mem.RowPad(), -1);
  EXPECT_EQ(mem.TotalBytes(), -1);
  EXPECT_EQ(mem.GetDims(), MemDims(0, 0, 0));
  EXPECT_EQ(mem.GetDataSize(), 0);
  EXPECT_TRUE(mem.GetRow(0).empty());
}

TEST(Mem2D, ExternalPixelsAreWrittenInPlaceInTheBitmapLayout) {
  // 3 words per row: 6 bytes and 2 of padding.
  Bytes pixels(8 * 2 + 5, 0x11);
  T2DMem mem;
  ASSERT_TRUE(mem.Setup(pixels, kMemBlock, 2, 0, MemDims(3, 2, 0)));
  EXPECT_TRUE(mem.External());
  EXPECT_EQ(mem.Data().data(), pixels.data());
  // Setup neither copies nor clears the given bytes, so the element reads the 0x11 already there.
  EXPECT_EQ(mem.GetValue2D(1, 2), 0x1111u) << "external pixels are taken as they are";
  ASSERT_TRUE(mem.SetValue2D(1, 2, 0xBEEF));
  EXPECT_EQ(pixels[8 + 4], 0xEF);
  EXPECT_EQ(pixels[8 + 5], 0xBE);
  // Clear writes the 2-byte fill little-endian into each element slot, padding included, and stops
  // at the block's 16 bytes.
  mem.Clear(0x0102);
  const Bytes row{0x02, 0x01, 0x02, 0x01, 0x02, 0x01, 0x02, 0x01};
  EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 8), row);
  EXPECT_EQ(pixels[16], 0x11) << "beyond the block";
  {
    T2DMem other;
    // Four rows of 4 bytes fit in the 21 bytes. This setup does not clear the pixels, and
    // destroying the buffer leaves them as they were.
    ASSERT_TRUE(other.Setup(pixels, kMemBlock, 1, 0, MemDims(4, 4, 0)));
  }
  EXPECT_EQ(pixels[0], 0x02) << "a buffer never releases or clears external pixels on its own";
}

TEST(Mem2D, ExternalPixelsTooSmallForTheRowsAreRefused) {
  Bytes pixels(15, 0);  // two rows of 8 bytes need 16
  T2DMem mem;
  // A refused setup leaves no data, so element access through the buffer is empty or refused.
  EXPECT_FALSE(mem.Setup(pixels, kMemBlock, 2, 0, MemDims(3, 2, 0)));
  EXPECT_FALSE(mem.HasData());
  EXPECT_TRUE(mem.GetPointer2D(1, 2).empty());
  EXPECT_FALSE(mem.SetValue2D(1, 2, 1));

  // Growing the dimensions over the same pixels is checked again.
  Bytes enough(16, 0);
  ASSERT_TRUE(mem.Setup(enough, kMemBlock, 2, 0, MemDims(3, 2, 0)));
  // A third row would need 24 of the 16 given bytes, so the change is refused and row 2 stays
  // unaddressable.
  EXPECT_FALSE(mem.SetDims(MemDims(3, 3, 0)));
  EXPECT_TRUE(mem.GetPointer2D(2, 0).empty());
  ASSERT_TRUE(mem.Setup(enough, kMemBlock, 2, 0, MemDims(3, 2, 0)));
  // With 4-byte elements the two rows need 24 bytes, more than the 16 given, and the buffer is
  // left without data.
  EXPECT_FALSE(mem.SetElemSize(4)) << "rows of 12 bytes";
  EXPECT_FALSE(mem.HasData());
}

TEST(Mem2D, ExternalBytesCannotStandForRowsOfAnotherMode) {
  Bytes foreign(4096, 0xFF);
  // Separate, coded and sparse setups fail when given external bytes.
  for (const TMemMode mode : {kMemSeparate, kMemCoded, kMemSparse}) {
    T2DMem mem;
    EXPECT_FALSE(mem.Setup(foreign, mode, 1, 6, MemDims(4, 4, 0)));
    EXPECT_FALSE(mem.HasData());
    EXPECT_TRUE(mem.GetRow(0).empty());
  }
}

TEST(Mem2D, SetExternalDataSwitchesBetweenForeignAndOwnMemory) {
  Bytes pixels(8, 0x33);
  T2DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemBlock, 1, 0, MemDims(4, 2, 0)));
  ASSERT_TRUE(mem.SetValue2D(0, 0, 9));
  // Switching to external pixels drops the owned rows, so (0, 0) reads the given 0x33 instead of
  // 9.
  ASSERT_TRUE(mem.SetExternalData(pixels));
  EXPECT_EQ(mem.GetValue2D(0, 0), 0x33u);
  ASSERT_TRUE(mem.SetExternalData({}));
  EXPECT_FALSE(mem.External());
  EXPECT_EQ(mem.GetValue2D(0, 0), 0u) << "own memory starts cleared";
  EXPECT_NE(mem.Data().data(), pixels.data());
}

TEST(Mem2D, SizesThatDoNotFitThirtyTwoBitsAreRefused) {
  struct Case {
    TMemMode mode;
    std::int32_t size;
    TMemDims dims;
  };
  const std::vector<Case> cases{
      {kMemBlock, 4, MemDims(0x20000000, 1, 0)},  // a row of 2^31 bytes
      {kMemBlock, 1, MemDims(0x7FFFFFFF, 1, 0)},  // padding pushes the row past 2^31 - 1
      {kMemBlock, 4, MemDims(65536, 65536, 0)},   // the block
      {kMemBlock, 1, MemDims(-1, 4, 0)},
      {kMemBlock, 1, MemDims(4, -1, 0)},
      {kMemSeparate, 4, MemDims(65536, 65536, 0)},
      {kMemSparse, 1, MemDims(4, 0x7FFFFFFF, 0)},   // a row table no memory holds
      {kMemCoded, 1, MemDims(32768, 1, 0)},       // a coded row N could not describe
      {6, 1, MemDims(4, 4, 0)},                   // no such storage mode
  };
  for (const Case& c : cases) {
    T2DMem mem;
    EXPECT_FALSE(mem.Setup({}, c.mode, c.size, 6, c.dims)) << int(c.mode) << " " << c.dims.X << " x " << c.dims.Y;
    EXPECT_FALSE(mem.HasData());
    EXPECT_EQ(mem.GetValue2D(0, 0), 0u);
    EXPECT_TRUE(mem.GetRow(0).empty());
  }
  T2DMem coded;
  // 32767 columns is the widest coded row accepted, one below the refused 32768.
  EXPECT_TRUE(coded.Setup({}, kMemCoded, 1, 6, MemDims(32767, 1, 0)));
  // Z means nothing to a plane, not even a negative one.
  T2DMem plane;
  EXPECT_TRUE(plane.Setup({}, kMemSparse, 2, 0, MemDims(3, 3, -100)));
  EXPECT_TRUE(plane.SetValue2D(2, 2, 5));
  EXPECT_EQ(plane.GetValue2D(2, 2), 5u);
}

TEST(Mem2D, ElementSizeChangeReallocatesOnlyWhenTheSizeReallyChanges) {
  T2DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemBlock, 2, 0, MemDims(3, 3, 0)));
  ASSERT_TRUE(mem.SetValue2D(1, 1, 0x1234));
  // 0 maps to the current 2 bytes, so nothing is reallocated and (1, 1) keeps its value.
  EXPECT_TRUE(mem.SetElemSize(0)) << "0 stands for 2 bytes";
  EXPECT_EQ(mem.GetValue2D(1, 1), 0x1234u);
  EXPECT_TRUE(mem.SetElemSize(4));
  // A real change reallocates: 3 elements of 4 bytes make 12-byte rows, and the old value is gone.
  EXPECT_EQ(mem.RawLength(), 12);
  EXPECT_EQ(mem.GetValue2D(1, 1), 0u);
}

TEST(Mem2D, ThreeByteElementsAreStoredButNeverReadAsValues) {
  T2DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemSeparate, 3, 0, MemDims(2, 2, 0)));
  // Element access refuses writes of 3-byte elements and reads them as 0. Row access stores and
  // returns their raw bytes.
  EXPECT_FALSE(mem.SetValue2D(0, 0, 0x123456));
  const Bytes row{1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(mem.SetRow(1, row));
  EXPECT_EQ(mem.GetRow(1), row);
  EXPECT_EQ(mem.GetValue2D(1, 0), 0u);
}

TEST(Mem2D, AssignedCopySharesTheRowsAndOutlivesEitherBuffer) {
  auto first = std::make_unique<T2DMem>();
  // The values written have a zero low byte, so the 8 run bits stay clear.
  ASSERT_TRUE(first->Setup({}, kMemCoded, 2, 8, MemDims(6, 3, 0)));
  ASSERT_TRUE(first->SetValue2D(2, 5, 0xAB00));
  {
    T2DMem copy;
    // The copy addresses the first buffer's rows. MarkExternal treats them as not its own, so
    // destroying the copy leaves them in place.
    copy.Assign(*first);
    copy.MarkExternal();
    EXPECT_EQ(copy.GetValue2D(2, 5), 0xAB00u);
    ASSERT_TRUE(copy.SetValue2D(0, 0, 0x0500));
  }
  EXPECT_EQ(first->GetValue2D(2, 5), 0xAB00u) << "destroying the copy kept the first buffer's rows";
  EXPECT_EQ(first->GetValue2D(0, 0), 0x0500u) << "both address the same rows";

  T2DMem copy;
  copy.Assign(*first);
  copy.MarkExternal();
  // The rows stay readable through the copy after the allocating buffer is destroyed.
  first.reset();
  EXPECT_EQ(copy.GetValue2D(2, 5), 0xAB00u) << "the copy outlives the buffer that allocated";
  copy.Assign(copy);
  EXPECT_EQ(copy.GetValue2D(2, 5), 0xAB00u) << "assigning a buffer to itself keeps it";
}

TEST(Mem2D, InitForgetsEverything) {
  T2DMem mem;
  ASSERT_TRUE(mem.Setup({}, kMemSparse, 4, 2, MemDims(3, 3, 0)));
  // A fill is set first, so the test shows that Init resets it too.
  mem.Clear(7);
  mem.Init();
  EXPECT_FALSE(mem.HasData());
  EXPECT_EQ(mem.ElemSize(), kElemSizeNotSet);
  EXPECT_EQ(mem.FillValue(), 0);
  EXPECT_TRUE(mem.DefaultCell().empty());
  EXPECT_EQ(mem.GetDims(), MemDims(0, 0, 0));
}

}  // namespace
