// What 2-D and 3-D buffers share: set-up, fill values, elements, and the rows or cells of the
// storage modes 2 to 5.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "render3d/Mem.h"

namespace qv32 {

namespace {

// Ceiling for every byte count that is later narrowed into the 32-bit layout fields; sizes are
// worked out in 64 bits and checked against it first.
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Sizes 1 to 4 are kept as given, 3 included; anything larger becomes 1 and zero or negative
// becomes 2, so 8 gives 1, 0 gives 2 and 3 stays 3.
std::int32_t ClampElemSize(std::int32_t size) {
  if (size > 4) return 1;
  if (size <= 0) return 2;
  return size;
}

// Builds the value little-endian by walking from the highest byte down, so the bytes {0x34, 0x12}
// with size 2 give 0x1234.
std::uint32_t Load(const std::uint8_t* p, std::int32_t size) {
  std::uint32_t v = 0;
  for (std::int32_t i = size - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Writes the low byte first and shifts right, so bits beyond the element width are dropped:
// 0x12345 stored in 2 bytes gives {0x45, 0x23}.
void Store(std::uint8_t* p, std::int32_t size, std::uint32_t v) {
  for (std::int32_t i = 0; i < size; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
}

}  // namespace

// The flag fixes the shape for the object's whole life: true means cells of Z elements indexed by
// row and column, false means rows of X elements.
TMem::TMem(bool volume) : volume_(volume) { Init(); }

void TMem::Init() {
  FreeData();
  // FreeData keeps external or shared storage, so this reset is what makes Init forget the storage
  // in every case.
  storage_.reset();
  externalBlock_ = {};
  x_ = y_ = z_ = 0;
  elemSize_ = kElemSizeNotSet;
  mode_ = kMemNoData;
  external_ = false;
  codecBits_ = 0;
  fillValue_ = 0;
  defaultCell_.clear();
  codec_ = {};
  ResetLayout();
}

// -1 marks a layout that was never computed; SetFillValue reads a non-positive RawLength as no
// default cell to build.
void TMem::ResetLayout() { rowPad_ = rawLength_ = imageBytes_ = totalBytes_ = -1; }

// Unlike FreeData, this also forgets external bytes and the external flag, so after a failed
// allocation the buffer holds nothing at all.
void TMem::DropData() {
  storage_.reset();
  externalBlock_ = {};
  external_ = false;
  defaultCell_.clear();
}

bool TMem::Setup(std::span<std::uint8_t> external, TMemMode mode, std::int32_t elemSize, std::uint8_t codecBits,
                 TMemDims dims) {
  FreeData();
  storage_.reset();
  external_ = external.data() != nullptr;
  externalBlock_ = external;
  mode_ = mode;
  elemSize_ = ClampElemSize(elemSize);
  x_ = dims.X;
  y_ = dims.Y;
  z_ = dims.Z;
  codecBits_ = codecBits;
  // The codec must match the new element size and bits before Allocate, because a coded allocation
  // encodes the default cell with it.
  SelectCodec();
  // For storage of modes 2 to 5 a non-empty external span is refused here, because the storage
  // handle was just reset and AllocateItems then fails.
  return Allocate();
}

bool TMem::SetExternalData(std::span<std::uint8_t> external) {
  FreeData();
  storage_.reset();
  external_ = external.data() != nullptr;
  externalBlock_ = external;
  // Mode, element size and dimensions stay as they were; only the source of the bytes changes.
  return Allocate();
}

bool TMem::SetElemSize(std::int32_t size) {
  // Compared after clamping: a size that clamps to the current one must not wipe the data.
  const std::int32_t clamped = ClampElemSize(size);
  if (clamped == elemSize_) return true;
  FreeData();
  elemSize_ = clamped;
  // The codec depends on the element size, so it is chosen again before Allocate encodes anything.
  SelectCodec();
  return Allocate();
}

bool TMem::SetDims(TMemDims dims) {
  // There is no comparison with the current dimensions: even the same dimensions go through
  // FreeData and Allocate again.
  FreeData();
  x_ = dims.X;
  y_ = dims.Y;
  z_ = dims.Z;
  return Allocate();
}

void TMem::Assign(const TMem& other) {
  // Without this guard FreeData would release the storage before it is copied from itself.
  if (&other == this) return;
  FreeData();
  // The shared pointer is copied, so both buffers keep the same Storage alive and see each other's
  // writes.
  storage_ = other.storage_;
  externalBlock_ = other.externalBlock_;
  x_ = other.x_;
  y_ = other.y_;
  z_ = other.z_;
  elemSize_ = other.elemSize_;
  mode_ = other.mode_;
  external_ = other.external_;
  codecBits_ = other.codecBits_;
  fillValue_ = other.fillValue_;
  defaultCell_ = other.defaultCell_;
  rowPad_ = other.rowPad_;
  rawLength_ = other.rawLength_;
  imageBytes_ = other.imageBytes_;
  totalBytes_ = other.totalBytes_;
  // The layout fields are copied rather than recomputed; only the codec is rebuilt from the copied
  // element size and bits.
  SelectCodec();
}

void TMem::SelectCodec() { codec_ = SelectRleCodec(elemSize_, codecBits_); }

// The fill value masked to the element width, returned when a missing coded or sparse item is
// read: a fill of -1 gives 0xFFFF for 2-byte elements and 0 for 3-byte ones.
std::uint32_t TMem::TruncatedFill() const {
  const auto v = static_cast<std::uint32_t>(fillValue_);
  switch (elemSize_) {
    case 1: return v & 0xFFu;
    case 2: return v & 0xFFFFu;
    case 4: return v;
    default: return 0;
  }
}

void TMem::SetFillValue(std::int32_t value) {
  fillValue_ = value;
  defaultCell_.clear();
  // Nothing is built while the layout is unset (-1) or a row or cell has no bytes.
  if (rawLength_ <= 0) return;
  const TMemMode m = ItemMode();
  if (m == kMemBits) {
    // A packed-bit cell is all ones for any non-zero fill and all zeros for zero.
    defaultCell_.assign(static_cast<std::size_t>(rawLength_), value == 0 ? 0x00 : 0xFF);
  } else if (m == kMemCoded || m == kMemSparse) {
    defaultCell_.assign(static_cast<std::size_t>(rawLength_), 0);
    FillCell(defaultCell_, static_cast<std::uint32_t>(value));
  }
}

// Bytes left over at the end that are too few for a whole element stay untouched: a 7-byte block
// with 2-byte elements gets 3 elements and keeps its last byte.
void TMem::FillCell(std::span<std::uint8_t> block, std::uint32_t value) const {
  if (elemSize_ == 1) {
    std::fill(block.begin(), block.end(), static_cast<std::uint8_t>(value));
    return;
  }
  if (elemSize_ != 2 && elemSize_ != 4) return;
  const auto size = static_cast<std::size_t>(elemSize_);
  for (std::size_t i = 0; i + size <= block.size(); i += size) Store(block.data() + i, elemSize_, value);
}

std::uint32_t TMem::ReadElement(std::span<const std::uint8_t> at, std::uint32_t fallback) const {
  // A 3-byte or unset element size, or a span shorter than one element, yields the fallback.
  if (!ElementReadable() || at.size() < static_cast<std::size_t>(elemSize_)) return fallback;
  return Load(at.data(), elemSize_);
}

void TMem::WriteElement(std::span<std::uint8_t> at, std::uint32_t value) const {
  if (!ElementReadable() || at.size() < static_cast<std::size_t>(elemSize_)) return;
  Store(at.data(), elemSize_, value);
}

bool TMem::HasData() const {
  // A 2-D mode-1 buffer may live in external bytes, so it counts as holding data only if Data
  // finds enough of them; everything else needs the storage.
  if (mode_ == kMemBlock && !volume_) return !Data().empty();
  return storage_ != nullptr;
}

std::span<std::uint8_t> TMem::Data() const {
  if (mode_ != kMemBlock || volume_) return {};
  // Only the rows are the buffer's: the bytes behind them belong to the owner alone.
  if (external_) {
    // An unset TotalBytes (-1) counts as 0, and external bytes shorter than the layout give an
    // empty span rather than a partial one.
    const auto total = static_cast<std::size_t>(std::max(totalBytes_, 0));
    return externalBlock_.size() >= total ? externalBlock_.first(total) : std::span<std::uint8_t>{};
  }
  if (!storage_) return {};
  return storage_->block;
}

void TMem::FreeData() {
  // External data belongs to somebody else; a shared storage lives on in its other holders.
  if (external_) return;
  storage_.reset();
  defaultCell_.clear();
}

// --- operations a shape does not have ---------------------------------------------------------

float TMem::CompressionRatio() { throw EAbstractError(); }
// The default bodies throw; T2DMem overrides only its row and 2-D element operations, so
// compression and every cell or 3-D call on it ends here.
std::int32_t TMem::Decompress() { throw EAbstractError(); }
std::span<std::uint8_t> TMem::GetPointer2D(std::int32_t, std::int32_t) { throw EAbstractError(); }
std::span<std::uint8_t> TMem::GetPointer3D(std::int32_t, std::int32_t, std::int32_t) { throw EAbstractError(); }
std::uint32_t TMem::GetValue2D(std::int32_t, std::int32_t) const { throw EAbstractError(); }
bool TMem::SetValue2D(std::int32_t, std::int32_t, std::uint32_t) { throw EAbstractError(); }
std::uint32_t TMem::GetValue3D(std::int32_t, std::int32_t, std::int32_t) const { throw EAbstractError(); }
bool TMem::SetValue3D(std::int32_t, std::int32_t, std::int32_t, std::uint32_t) { throw EAbstractError(); }
TByteString TMem::GetRow(std::int32_t) const { throw EAbstractError(); }
bool TMem::SetRow(std::int32_t, std::span<const std::uint8_t>) { throw EAbstractError(); }
std::span<std::uint8_t> TMem::GetRowPointer(std::int32_t) { throw EAbstractError(); }
bool TMem::ReadRow(std::int32_t, std::span<std::uint8_t>) const { throw EAbstractError(); }
TByteString TMem::GetCell(std::int32_t, std::int32_t) const { throw EAbstractError(); }
bool TMem::SetCell(std::int32_t, std::int32_t, std::span<const std::uint8_t>) { throw EAbstractError(); }
std::span<std::uint8_t> TMem::GetCellPointer(std::int32_t, std::int32_t) { throw EAbstractError(); }
bool TMem::ReadCell(std::int32_t, std::int32_t, std::span<std::uint8_t>) const { throw EAbstractError(); }

// --- rows and cells of modes 2 to 5 -----------------------------------------------------------

std::uint64_t TMem::ItemCount() const {
  if (x_ < 0 || y_ < 0) return 0;
  // 64-bit products keep Y times X from overflowing; negative dimensions count as no items.
  return volume_ ? static_cast<std::uint64_t>(y_) * static_cast<std::uint64_t>(x_) : static_cast<std::uint64_t>(y_);
}

// A 2-D buffer in mode 3 is handled exactly as mode 2, with one byte-aligned row each.
TMemMode TMem::ItemMode() const { return (mode_ == kMemBits && !volume_) ? kMemSeparate : mode_; }

bool TMem::ComputeItemLayout() {
  if (x_ < 0 || y_ < 0 || (volume_ && z_ < 0)) return false;
  const std::int64_t elements = ItemElements();
  // Worked in 64 bits: Z = 100 cells of 2-byte elements give 200 raw bytes.
  std::int64_t raw = elements * elemSize_;
  // Packed bits take one bit per byte counted above plus a spare byte: 100 one-byte elements give
  // 100 / 8 + 1 = 13 bytes, and even 64 gives 9.
  if (ItemMode() == kMemBits) raw = raw / 8 + 1;
  if (raw > kInt32Max) return false;
  // The code's byte count N is 16 bits: a raw row or cell it may not describe is refused.
  if (ItemMode() == kMemCoded && raw > kMaxRleCodeBytes) return false;
  // The top-level pointer arrays (32-bit pointers) and the blocks that are all there at once.
  const std::int64_t pointers = static_cast<std::int64_t>(y_) * 4 + static_cast<std::int64_t>(ItemCount()) * 4;
  if (volume_ && pointers > kInt32Max) return false;
  // The row or cell table itself, as it is held here, must fit as well.
  if (static_cast<std::int64_t>(ItemCount()) > kInt32Max / static_cast<std::int64_t>(sizeof(TByteString))) return false;
  // Separate and bit storage allocate every item up front, so their total must fit too: 70000 rows
  // of 40000 bytes (2.8e9) are refused, while coded and sparse items grow later and are not
  // checked here.
  if ((ItemMode() == kMemSeparate || ItemMode() == kMemBits) &&
      static_cast<std::int64_t>(ItemCount()) * raw > kInt32Max)
    return false;
  // RawLength is set only once every check has passed, so a refused layout leaves it at -1.
  rawLength_ = static_cast<std::int32_t>(raw);
  return true;
}

bool TMem::AllocateItems() {
  if (!ComputeItemLayout()) {
    DropData();
    return false;
  }
  if (external_) {
    // Only a storage shared by Assign can stand behind the rows or cells of another buffer.
    if (storage_) return true;
    DropData();
    return false;
  }
  try {
    // Resets the fill to 0 and builds the default cell that the coded branch encodes below.
    SetFillValue(0);
    auto storage = std::make_shared<Storage>();
    // Sparse items stay empty here, which means missing until first written.
    storage->items.resize(static_cast<std::size_t>(ItemCount()));
    const TMemMode m = ItemMode();
    if (m == kMemSeparate || m == kMemBits) {
      for (TByteString& item : storage->items) item.assign(static_cast<std::size_t>(rawLength_), 0);
    } else if (m == kMemCoded) {
      // The cell length was checked against the code's count, so the default cell always codes.
      const std::optional<TByteString> code = codec_.encode(Format(), defaultCell_, ItemElements());
      if (code) {
        // All cells start out with the same code of the zero default cell.
        for (TByteString& item : storage->items) StoreCell(item, *code);
      } else {
        storage.reset();
      }
    }
    if (storage) {
      storage_ = std::move(storage);
      return true;
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // Reached on a failed encode or a caught allocation error; the buffer is left holding nothing.
  DropData();
  return false;
}

// Relies on SetFillValue having run first, since the bit and coded branches copy or encode its
// default cell.
void TMem::ClearItems() {
  if (!storage_) return;
  switch (ItemMode()) {
    case kMemSeparate:
      for (TByteString& item : storage_->items) FillCell(item, static_cast<std::uint32_t>(fillValue_));
      break;
    case kMemBits:
      for (TByteString& item : storage_->items) StoreCell(item, defaultCell_);
      break;
    case kMemCoded: {
      const std::optional<TByteString> code = codec_.encode(Format(), defaultCell_, ItemElements());
      // If the default cell cannot be coded, the old contents stay as they were.
      if (!code) return;
      for (TByteString& item : storage_->items) StoreCell(item, *code);
      break;
    }
    case kMemSparse:
      // Swapping with a new empty string gives back the memory and marks every item missing again.
      for (TByteString& item : storage_->items) TByteString().swap(item);
      break;
    default:
      break;
  }
}

// Null for a buffer without storage or an index past the table, which callers turn into a 0 read
// or a refused write.
const TByteString* TMem::Item(std::uint64_t index) const {
  if (!storage_ || index >= storage_->items.size()) return nullptr;
  return &storage_->items[static_cast<std::size_t>(index)];
}

TByteString* TMem::Item(std::uint64_t index) {
  if (!storage_ || index >= storage_->items.size()) return nullptr;
  return &storage_->items[static_cast<std::size_t>(index)];
}

void TMem::StoreCell(TByteString& block, std::span<const std::uint8_t> bytes) {
  if (block.size() == bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return;
  }
  // A different length gets a freshly built string, so its size is exactly the new length.
  TByteString(bytes.begin(), bytes.end()).swap(block);
}

TByteString TMem::DecodeItem(const TByteString& code) const {
  std::optional<TByteString> raw = codec_.decode(Format(), code);
  // Only the buffer's own encoder writes these codes; a damaged one reads as zeros.
  if (!raw) return TByteString(static_cast<std::size_t>(std::max(rawLength_, 0)), 0);
  return std::move(*raw);
}

TByteString TMem::ItemGet(std::uint64_t index) const {
  const TByteString* item = Item(index);
  if (item == nullptr) return {};
  const auto raw = static_cast<std::size_t>(std::max(rawLength_, 0));
  const TMemMode m = ItemMode();
  // An empty coded item reads as the default cell; otherwise its code is decoded.
  if (m == kMemCoded) return item->empty() ? defaultCell_ : DecodeItem(*item);
  if (m == kMemSparse && item->empty()) return defaultCell_;
  TByteString copy(raw, 0);
  // The copy is always RawLength bytes: a shorter item is padded with zeros and a longer one cut.
  std::copy_n(item->begin(), std::min(raw, item->size()), copy.begin());
  return copy;
}

bool TMem::ItemSet(std::uint64_t index, std::span<const std::uint8_t> bytes) {
  TByteString* item = Item(index);
  const auto raw = static_cast<std::size_t>(std::max(rawLength_, 0));
  // A row or cell shorter than RawLength is refused; longer input is cut to RawLength below.
  if (item == nullptr || bytes.size() < raw) return false;
  const std::span<const std::uint8_t> used = bytes.first(raw);
  if (ItemMode() == kMemCoded) {
    const std::optional<TByteString> code = codec_.encode(Format(), used, ItemElements());
    // When the input cannot be coded the stored item is left unchanged and false is returned.
    if (!code) return false;
    StoreCell(*item, *code);
    return true;
  }
  StoreCell(*item, used);
  return true;
}

std::uint32_t TMem::ItemGetValue(std::uint64_t index, std::int32_t element) const {
  const TByteString* item = Item(index);
  if (item == nullptr || element < 0) return 0;
  // Packed bits are read bit by bit, so they pass even with an element size that has no readable
  // width.
  if (!ElementReadable() && ItemMode() != kMemBits) return 0;
  const std::size_t offset = static_cast<std::size_t>(element) * static_cast<std::size_t>(elemSize_);
  auto elementOf = [&](const TByteString& bytes) -> std::uint32_t {
    if (offset >= bytes.size()) return 0;
    return ReadElement(std::span<const std::uint8_t>(bytes).subspan(offset), 0);
  };
  switch (ItemMode()) {
    case kMemBits: {
      const std::size_t byte = static_cast<std::size_t>(element) / 8;
      if (byte >= item->size()) return 0;
      // Bits run from the most significant bit of each byte: element 10 is bit 7 - 2 = 5 of byte
      // 1.
      return ((*item)[byte] >> (7 - element % 8)) & 1u;
    }
    case kMemCoded:
      // Every single read of a coded item decodes the whole row or cell.
      return item->empty() ? TruncatedFill() : elementOf(DecodeItem(*item));
    case kMemSparse:
      return item->empty() ? TruncatedFill() : elementOf(*item);
    default:
      return elementOf(*item);
  }
}

bool TMem::ItemSetValue(std::uint64_t index, std::int32_t element, std::uint32_t value) {
  TByteString* item = Item(index);
  if (item == nullptr || element < 0) return false;
  if (!ElementReadable() && ItemMode() != kMemBits) return false;
  const std::size_t offset = static_cast<std::size_t>(element) * static_cast<std::size_t>(elemSize_);
  auto writeInto = [&](TByteString& bytes) {
    // An element starting past the item's end is refused rather than written partly.
    if (offset >= bytes.size()) return false;
    WriteElement(std::span<std::uint8_t>(bytes).subspan(offset), value);
    return true;
  };
  switch (ItemMode()) {
    case kMemBits: {
      const std::size_t byte = static_cast<std::size_t>(element) / 8;
      if (byte >= item->size()) return false;
      // Bits are only ever set here; Clear is what empties a packed cell.
      if (value != 0) (*item)[byte] = static_cast<std::uint8_t>((*item)[byte] | (0x80u >> (element % 8)));
      return true;
    }
    case kMemCoded: {
      // Decode, change one element and encode the whole item again; a failed encode leaves the old
      // code in place.
      TByteString raw = item->empty() ? defaultCell_ : DecodeItem(*item);
      if (!writeInto(raw)) return false;
      const std::optional<TByteString> code = codec_.encode(Format(), raw, ItemElements());
      if (!code) return false;
      StoreCell(*item, *code);
      return true;
    }
    case kMemSparse:
      if (item->empty()) {
        // The first write to a missing sparse item makes it real as a copy of the default cell, so
        // the other elements read the fill value.
        TByteString cell = defaultCell_;
        if (!writeInto(cell)) return false;
        StoreCell(*item, cell);
        return true;
      }
      return writeInto(*item);
    default:
      return writeInto(*item);
  }
}

std::span<std::uint8_t> TMem::ItemPointer(std::uint64_t index, std::int32_t element) {
  TByteString* item = Item(index);
  // Only mode 2 (and 2-D mode 3) items are plain bytes that can be handed out; the span runs from
  // the element to the end of its item.
  if (item == nullptr || ItemMode() != kMemSeparate || element < 0) return {};
  const std::size_t offset = static_cast<std::size_t>(element) * static_cast<std::size_t>(std::max(elemSize_, 0));
  if (offset >= item->size()) return {};
  return std::span<std::uint8_t>(*item).subspan(offset);
}

bool TMem::ItemRead(std::uint64_t index, std::span<std::uint8_t> destination) const {
  const TByteString* item = Item(index);
  const auto raw = static_cast<std::size_t>(std::max(rawLength_, 0));
  // Only plain mode-2 items can be copied directly; the destination must take RawLength bytes, and
  // only those bytes are written.
  if (item == nullptr || ItemMode() != kMemSeparate || destination.size() < raw || item->size() < raw) return false;
  std::copy_n(item->begin(), raw, destination.begin());
  return true;
}

}  // namespace qv32
