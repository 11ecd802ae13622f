#pragma once
// The interface every element buffer shares: 2-D buffers of rows and 3-D buffers of cells (the
// column of Z elements behind one row and column), with elements of 1, 2 or 4 bytes in one of
// six storage modes. Callers read and write through the one interface of TMem and never see the
// storage; only the pointer operations hand out memory, as spans that end with the row or cell
// they point into.
//
// Every index is checked: outside the dimensions a read gives 0 (an empty string or span), a
// write changes nothing and returns false. Values are read unsigned and written truncated to
// the element width; a 3-byte element is stored and copied but never read (0) or written.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "render3d/RunLength.h"

namespace qv32 {

// 2-D: X elements per row, Y rows (Z unused). 3-D: X cells per row, Y rows, Z elements per cell.
struct TMemDims {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Z = 0;
  friend bool operator==(const TMemDims&, const TMemDims&) = default;
};

constexpr TMemDims MemDims(std::int32_t x, std::int32_t y, std::int32_t z) { return {x, y, z}; }

using TMemMode = std::uint8_t;
inline constexpr TMemMode kMemNoData = 0;
inline constexpr TMemMode kMemBlock = 1;      // 2-D: one block of rows padded to 4 bytes (bitmap layout)
inline constexpr TMemMode kMemSeparate = 2;   // one block per row or cell
inline constexpr TMemMode kMemBits = 3;       // 3-D: one bit per element; 2-D buffers treat it as mode 2
inline constexpr TMemMode kMemCoded = 4;      // rows or cells run-length coded
inline constexpr TMemMode kMemSparse = 5;     // a row or cell exists once written

inline constexpr std::int32_t kElemSizeNotSet = 127;

// Raised by an operation the buffer's shape does not have (a cell operation of a 2-D buffer).
class EAbstractError : public std::logic_error {
 public:
  EAbstractError() : std::logic_error("Abstract Error") {}
};

class TMem {
 public:
  TMem(const TMem&) = delete;
  TMem& operator=(const TMem&) = delete;
  virtual ~TMem() = default;

  // Back to a new buffer: nothing held, dimensions 0, element size 127, mode 0.
  void Init();
  // External bytes (a bitmap's pixels) are used in place for a 2-D mode-1 buffer, which must
  // then hold at least the padded rows; any other mode refuses them. An empty span means own
  // memory. Element sizes above 4 become 1, those of 0 and below 2. False when nothing could be
  // held (the buffer then holds nothing).
  bool Setup(std::span<std::uint8_t> external, TMemMode mode, std::int32_t elemSize, std::uint8_t codecBits,
             TMemDims dims);
  // These return false, holding nothing, when the new layout cannot be held.
  bool SetExternalData(std::span<std::uint8_t> external);
  bool SetElemSize(std::int32_t size);
  [[nodiscard]] TMemDims GetDims() const { return {x_, y_, z_}; }
  bool SetDims(TMemDims dims);
  // Shares the other buffer's storage (no copy); both then see the same elements. The storage
  // lives as long as either buffer holds it, whichever is freed first; MarkExternal keeps the
  // copy from clearing or reallocating it.
  void Assign(const TMem& other);
  void MarkExternal() { external_ = true; }
  void SelectCodec();
  void SetFillValue(std::int32_t value);
  // Writes the value into every element of the block (nothing for a 3-byte element size).
  void FillCell(std::span<std::uint8_t> block, std::uint32_t value) const;
  [[nodiscard]] std::uint32_t ReadElement(std::span<const std::uint8_t> at, std::uint32_t fallback) const;
  void WriteElement(std::span<std::uint8_t> at, std::uint32_t value) const;

  [[nodiscard]] bool HasData() const;
  // The mode-1 block (own or external); empty in the other modes.
  [[nodiscard]] std::span<std::uint8_t> Data() const;
  [[nodiscard]] std::int32_t X() const { return x_; }
  [[nodiscard]] std::int32_t Y() const { return y_; }
  [[nodiscard]] std::int32_t Z() const { return z_; }
  [[nodiscard]] std::int32_t ElemSize() const { return elemSize_; }
  [[nodiscard]] TMemMode Mode() const { return mode_; }
  [[nodiscard]] bool External() const { return external_; }
  [[nodiscard]] std::uint8_t CodecBits() const { return codecBits_; }
  [[nodiscard]] std::int32_t FillValue() const { return fillValue_; }
  [[nodiscard]] const TByteString& DefaultCell() const { return defaultCell_; }
  [[nodiscard]] TRleCodec Codec() const { return codec_; }
  [[nodiscard]] std::int32_t RowPad() const { return rowPad_; }
  [[nodiscard]] std::int32_t RawLength() const { return rawLength_; }
  [[nodiscard]] std::int32_t ImageBytes() const { return imageBytes_; }
  [[nodiscard]] std::int32_t TotalBytes() const { return totalBytes_; }

  // The one interface; a shape that lacks an operation raises EAbstractError. The Set and Read
  // operations return whether they wrote; a row or cell given to SetRow or SetCell must hold at
  // least RawLength bytes.
  [[nodiscard]] virtual std::int32_t GetDataSize() const = 0;
  virtual bool Allocate() = 0;
  virtual void FreeData();
  virtual float CompressionRatio();
  virtual std::int32_t Decompress();
  virtual void Clear(std::int32_t value) = 0;
  virtual std::span<std::uint8_t> GetPointer2D(std::int32_t y, std::int32_t x);
  virtual std::span<std::uint8_t> GetPointer3D(std::int32_t y, std::int32_t x, std::int32_t z);
  [[nodiscard]] virtual std::uint32_t GetValue2D(std::int32_t y, std::int32_t x) const;
  virtual bool SetValue2D(std::int32_t y, std::int32_t x, std::uint32_t value);
  [[nodiscard]] virtual std::uint32_t GetValue3D(std::int32_t y, std::int32_t x, std::int32_t z) const;
  virtual bool SetValue3D(std::int32_t y, std::int32_t x, std::int32_t z, std::uint32_t value);
  [[nodiscard]] virtual TByteString GetRow(std::int32_t y) const;
  virtual bool SetRow(std::int32_t y, std::span<const std::uint8_t> row);
  virtual std::span<std::uint8_t> GetRowPointer(std::int32_t y);
  virtual bool ReadRow(std::int32_t y, std::span<std::uint8_t> destination) const;
  [[nodiscard]] virtual TByteString GetCell(std::int32_t y, std::int32_t x) const;
  virtual bool SetCell(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cell);
  virtual std::span<std::uint8_t> GetCellPointer(std::int32_t y, std::int32_t x);
  virtual bool ReadCell(std::int32_t y, std::int32_t x, std::span<std::uint8_t> destination) const;

 protected:
  explicit TMem(bool volume);

  // The mode-1 block, or the rows (2-D) or cells (3-D, row-major) of modes 2 to 5, where an
  // empty block is a missing one.
  struct Storage {
    TByteString block;                // mode 1
    std::vector<TByteString> items;   // modes 2 to 5
  };

  [[nodiscard]] std::uint64_t ItemCount() const;
  [[nodiscard]] std::int32_t ItemElements() const { return volume_ ? z_ : x_; }
  // The storage mode rows and cells follow: mode 3 packs bits in 3-D buffers only.
  [[nodiscard]] TMemMode ItemMode() const;
  [[nodiscard]] TRleFormat Format() const { return {elemSize_, codecBits_, rawLength_}; }
  [[nodiscard]] bool ElementReadable() const { return elemSize_ == 1 || elemSize_ == 2 || elemSize_ == 4; }
  [[nodiscard]] std::uint32_t TruncatedFill() const;

  // Refuses dimensions whose sizes do not fit the 32-bit layout integers.
  bool ComputeItemLayout();
  bool AllocateItems();
  void ClearItems();
  [[nodiscard]] const TByteString* Item(std::uint64_t index) const;
  [[nodiscard]] TByteString* Item(std::uint64_t index);
  [[nodiscard]] TByteString ItemGet(std::uint64_t index) const;
  bool ItemSet(std::uint64_t index, std::span<const std::uint8_t> bytes);
  [[nodiscard]] std::uint32_t ItemGetValue(std::uint64_t index, std::int32_t element) const;
  bool ItemSetValue(std::uint64_t index, std::int32_t element, std::uint32_t value);
  std::span<std::uint8_t> ItemPointer(std::uint64_t index, std::int32_t element);
  bool ItemRead(std::uint64_t index, std::span<std::uint8_t> destination) const;
  // Replaces the block by the bytes, reusing it when the length is the same.
  static void StoreCell(TByteString& block, std::span<const std::uint8_t> bytes);
  [[nodiscard]] TByteString DecodeItem(const TByteString& code) const;
  void ResetLayout();
  void DropData();

  std::shared_ptr<Storage> storage_;
  std::span<std::uint8_t> externalBlock_;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  std::int32_t z_ = 0;
  std::int32_t elemSize_ = kElemSizeNotSet;
  TMemMode mode_ = kMemNoData;
  bool external_ = false;
  std::uint8_t codecBits_ = 0;
  std::int32_t fillValue_ = 0;
  TByteString defaultCell_;
  TRleCodec codec_;
  std::int32_t rowPad_ = -1;
  std::int32_t rawLength_ = -1;
  std::int32_t imageBytes_ = -1;
  std::int32_t totalBytes_ = -1;

 private:
  const bool volume_;
};

}  // namespace qv32
