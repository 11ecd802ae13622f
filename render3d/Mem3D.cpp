// 3-D buffers: X x Y cells of Z elements, one block per cell, bit-packed, coded or sparse.
#include <algorithm>
#include <limits>

#include "render3d/Mem3D.h"

namespace qv32 {

// Resets the layout first, so each mode starts from fresh dimensions. Modes without items succeed
// with nothing allocated; a mode past kMemSparse drops the data held and fails.
bool T3DMem::Allocate() {
  ResetLayout();
  if (mode_ == kMemNoData || mode_ == kMemBlock) return true;  // nothing a volume can hold
  if (mode_ > kMemSparse) {
    DropData();
    return false;
  }
  return AllocateItems();
}

// Counts a 4-byte entry per row and per item, then each item's bytes: the code length when coded,
// nothing for an empty sparse item, the raw length otherwise. Example: y_ 2, 6 items and raw
// length 10 in a separate layout give 8 + 24 + 60 = 92. The sum saturates at the int32 maximum.
std::int32_t T3DMem::GetDataSize() const {
  if (!storage_ || mode_ < kMemSeparate || mode_ > kMemSparse) return 0;
  const std::uint64_t count = ItemCount();
  std::uint64_t bytes = static_cast<std::uint64_t>(y_) * 4 + count * 4;
  // A negative raw length counts as 0.
  const auto raw = static_cast<std::uint64_t>(std::max(rawLength_, 0));
  for (const TByteString& item : storage_->items) {
    if (mode_ == kMemCoded) {
      bytes += item.size();
    } else if (mode_ != kMemSparse || !item.empty()) {
      bytes += raw;
    }
  }
  return static_cast<std::int32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int32_t>::max()));
}

float T3DMem::CompressionRatio() {
  if (!storage_) return 0.0f;
  const auto raw = static_cast<std::uint64_t>(std::max(rawLength_, 0));
  std::uint64_t rawTotal = 0;
  std::uint64_t codedTotal = 0;
  if (mode_ == kMemCoded) {
    for (const TByteString& item : storage_->items) {
      if (item.empty()) continue;
      rawTotal += raw;
      codedTotal += item.size();
    }
  } else if (mode_ == kMemSparse) {
    // Every code must fit its 16-bit count before any cell is replaced.
    if (rawLength_ > kMaxRleCodeBytes) return 0.0f;
    for (std::uint64_t i = 0; i < storage_->items.size(); ++i) {
      TByteString& item = storage_->items[static_cast<std::size_t>(i)];
      if (item.empty()) continue;
      // The raw cell is copied out before StoreCell overwrites the item with its code.
      const TByteString cell = ItemGet(i);
      const std::optional<TByteString> code = codec_.encode(Format(), cell, ItemElements());
      if (!code) continue;
      rawTotal += raw;
      codedTotal += code->size();
      StoreCell(item, *code);
    }
    // The cells now hold codes: read them as such from here on.
    mode_ = kMemCoded;
  } else {
    return 0.0f;
  }
  // With no existing cell the ratio is 0. Example: three cells of raw length 100 coded to 30, 40
  // and 50 bytes give 120 / 300 = 0.4.
  if (rawTotal == 0) return 0.0f;
  return static_cast<float>(static_cast<double>(codedTotal) / static_cast<double>(rawTotal));
}

std::int32_t T3DMem::Decompress() {
  if (!storage_ || mode_ != kMemCoded) return 0;
  std::int32_t cells = 0;
  for (TByteString& item : storage_->items) {
    // Empty items are skipped and stay empty; the count covers only decoded cells, and the mode
    // changes even when it is 0.
    if (item.empty()) continue;
    const TByteString raw = DecodeItem(item);
    StoreCell(item, raw);
    ++cells;
  }
  // Raw cells with the coded buffer's missing cells still missing: the sparse layout.
  mode_ = kMemSparse;
  return cells;
}

void T3DMem::Clear(std::int32_t value) {
  // The fill value is recorded even when no item is cleared, as for external data or modes without
  // items.
  SetFillValue(value);
  if (external_ || mode_ == kMemNoData || mode_ == kMemBlock) return;
  ClearItems();
}

// Each accessor checks y and x against the grid, and z against the cell where given, and gives an
// empty span, 0, false or an empty string outside it.
std::span<std::uint8_t> T3DMem::GetPointer3D(std::int32_t y, std::int32_t x, std::int32_t z) {
  if (!InCells(y, x) || !InCell(z)) return {};
  // Row-major index: y 2 and x 3 with x_ 10 give item 23.
  return ItemPointer(CellIndex(y, x), z);
}

std::uint32_t T3DMem::GetValue3D(std::int32_t y, std::int32_t x, std::int32_t z) const {
  if (!InCells(y, x) || !InCell(z)) return 0;
  return ItemGetValue(CellIndex(y, x), z);
}

bool T3DMem::SetValue3D(std::int32_t y, std::int32_t x, std::int32_t z, std::uint32_t value) {
  if (!InCells(y, x) || !InCell(z)) return false;
  return ItemSetValue(CellIndex(y, x), z, value);
}

TByteString T3DMem::GetCell(std::int32_t y, std::int32_t x) const {
  if (!InCells(y, x)) return {};
  return ItemGet(CellIndex(y, x));
}

bool T3DMem::SetCell(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cell) {
  if (!InCells(y, x)) return false;
  return ItemSet(CellIndex(y, x), cell);
}

std::span<std::uint8_t> T3DMem::GetCellPointer(std::int32_t y, std::int32_t x) {
  if (!InCells(y, x)) return {};
  // The same call as element 0 of GetPointer3D, but z is not checked, so this still runs when z_
  // is 0.
  return ItemPointer(CellIndex(y, x), 0);
}

bool T3DMem::ReadCell(std::int32_t y, std::int32_t x, std::span<std::uint8_t> destination) const {
  if (!InCells(y, x)) return false;
  return ItemRead(CellIndex(y, x), destination);
}

}  // namespace qv32
