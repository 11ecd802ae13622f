// 2-D buffers: rows of X elements, in one padded block (the bitmap layout) or one block per row.
#include <algorithm>
#include <limits>
#include <new>

#include "numerics/PixelFormats.h"
#include "render3d/Mem2D.h"

namespace qv32 {

bool T2DMem::Allocate() {
  // Stale lengths from an earlier layout are cleared before anything else, so a refusal leaves
  // them unset.
  ResetLayout();
  // Mode 0 holds nothing and counts as success.
  if (mode_ == kMemNoData) return true;
  if (mode_ > kMemSparse) {
    DropData();
    return false;
  }
  if (mode_ != kMemBlock) return AllocateItems();

  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  // Each row is padded up to a multiple of 4 bytes: 5 elements of 3 bytes are 15 bytes, giving (15
  // + 3) & ~3 = 16... rounded to the next multiple of 4, which is 16 here only if within range;
  // the stride is worked in 64 bits and checked below before narrowing.
  const std::int64_t stride = (static_cast<std::int64_t>(x_) * elemSize_ + 3) & ~std::int64_t{3};
  if (x_ < 0 || y_ < 0 || stride > kMax || stride * y_ > kMax) {
    DropData();
    return false;
  }
  rowPad_ = RowPadding(elemSize_, x_);
  rawLength_ = RowBytes(elemSize_, x_);
  // A plane has a single image, so the image size and the total size are the same stride times Y.
  imageBytes_ = totalBytes_ = static_cast<std::int32_t>(stride * y_);
  const auto total = static_cast<std::size_t>(totalBytes_);
  if (external_) {
    // Someone else's pixels: they must hold every padded row before any of them is touched.
    if (externalBlock_.size() < total) {
      DropData();
      return false;
    }
  } else {
    try {
      auto storage = std::make_shared<Storage>();
      storage->block.assign(total, 0);
      storage_ = std::move(storage);
    } catch (const std::bad_alloc&) {
      DropData();
      return false;
    }
  }
  // Records a fill of 0; mode 1 builds no default cell, since Clear fills its block directly.
  SetFillValue(0);
  return true;
}

std::int32_t T2DMem::GetDataSize() const {
  if (!HasData()) return 0;
  // Modes 2 to 5 have no single contiguous size, which -1 reports.
  return mode_ == kMemBlock ? totalBytes_ : -1;
}

void T2DMem::Clear(std::int32_t value) {
  // Runs first because ClearItems reads the default cell and fill value it sets.
  SetFillValue(value);
  if (mode_ == kMemBlock) {
    // Fills the whole block, row padding included.
    FillCell(Data(), static_cast<std::uint32_t>(value));
  } else {
    ClearItems();
  }
}

std::span<std::uint8_t> T2DMem::BlockRow(std::int32_t y) const {
  const std::span<std::uint8_t> block = Data();
  const auto stride = static_cast<std::size_t>(std::max(rawLength_, 0));
  const std::size_t offset = static_cast<std::size_t>(y) * stride;
  // Rows are stepped by RawLength; an external or missing block too short for the whole row gives
  // an empty span instead of a partial one.
  if (!InRows(y) || offset > block.size() || block.size() - offset < stride) return {};
  return block.subspan(offset, stride);
}

std::span<std::uint8_t> T2DMem::GetPointer2D(std::int32_t y, std::int32_t x) {
  if (!InRows(y) || x < 0 || x >= x_) return {};
  if (mode_ == kMemBlock) {
    const std::span<std::uint8_t> row = BlockRow(y);
    const std::size_t offset = static_cast<std::size_t>(x) * static_cast<std::size_t>(elemSize_);
    // The span runs from the element to the end of its row.
    return offset < row.size() ? row.subspan(offset) : std::span<std::uint8_t>{};
  }
  return ItemPointer(static_cast<std::uint64_t>(y), x);
}

std::uint32_t T2DMem::GetValue2D(std::int32_t y, std::int32_t x) const {
  if (!InRows(y) || x < 0 || x >= x_) return 0;
  if (mode_ == kMemBlock) {
    const std::span<std::uint8_t> row = BlockRow(y);
    const std::size_t offset = static_cast<std::size_t>(x) * static_cast<std::size_t>(elemSize_);
    return offset < row.size() ? ReadElement(row.subspan(offset), 0) : 0;
  }
  return ItemGetValue(static_cast<std::uint64_t>(y), x);
}

bool T2DMem::SetValue2D(std::int32_t y, std::int32_t x, std::uint32_t value) {
  // 3-byte elements are refused up front in every mode, matching WriteElement, which would skip
  // them.
  if (!InRows(y) || x < 0 || x >= x_ || !ElementReadable()) return false;
  if (mode_ == kMemBlock) {
    // Goes through GetPointer2D so the block's bounds check is shared with the pointer path.
    const std::span<std::uint8_t> at = GetPointer2D(y, x);
    if (at.size() < static_cast<std::size_t>(elemSize_)) return false;
    WriteElement(at, value);
    return true;
  }
  return ItemSetValue(static_cast<std::uint64_t>(y), x, value);
}

TByteString T2DMem::GetRow(std::int32_t y) const {
  if (!InRows(y)) return {};
  if (mode_ == kMemBlock) {
    const std::span<std::uint8_t> row = BlockRow(y);
    return TByteString(row.begin(), row.end());
  }
  return ItemGet(static_cast<std::uint64_t>(y));
}

bool T2DMem::SetRow(std::int32_t y, std::span<const std::uint8_t> row) {
  if (!InRows(y)) return false;
  if (mode_ == kMemBlock) {
    const std::span<std::uint8_t> target = BlockRow(y);
    if (target.empty() || row.size() < target.size()) return false;
    // Only the row's own bytes are copied; extra input is ignored.
    std::copy_n(row.begin(), target.size(), target.begin());
    return true;
  }
  return ItemSet(static_cast<std::uint64_t>(y), row);
}

std::span<std::uint8_t> T2DMem::GetRowPointer(std::int32_t y) {
  if (!InRows(y)) return {};
  if (mode_ == kMemBlock) return BlockRow(y);
  // Coded and sparse rows give an empty span, since ItemPointer only hands out plain rows.
  return ItemPointer(static_cast<std::uint64_t>(y), 0);
}

bool T2DMem::ReadRow(std::int32_t y, std::span<std::uint8_t> destination) const {
  if (!InRows(y)) return false;
  if (mode_ == kMemBlock) {
    const std::span<std::uint8_t> row = BlockRow(y);
    if (row.empty() || destination.size() < row.size()) return false;
    std::copy(row.begin(), row.end(), destination.begin());
    return true;
  }
  // Coded and sparse rows cannot be read this way and return false.
  return ItemRead(static_cast<std::uint64_t>(y), destination);
}

}  // namespace qv32
