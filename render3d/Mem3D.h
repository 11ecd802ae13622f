#pragma once
// The volume: Y rows of X cells of Z elements.
#include "render3d/Mem.h"

namespace qv32 {

class T3DMem final : public TMem {
 public:
  T3DMem() : TMem(true) {}
  ~T3DMem() override = default;

  // The 32-bit pointer arrays the layout stands for plus the elements held; 0 when nothing is.
  [[nodiscard]] std::int32_t GetDataSize() const override;
  bool Allocate() override;
  // Sparse cells become codes (mode 4); the result is coded bytes / raw bytes over the cells that
  // exist. A coded buffer reports its ratio unchanged; other modes give 0.
  float CompressionRatio() override;
  // Coded cells become raw sparse cells (mode 5); the number of cells decoded.
  std::int32_t Decompress() override;
  void Clear(std::int32_t value) override;
  std::span<std::uint8_t> GetPointer3D(std::int32_t y, std::int32_t x, std::int32_t z) override;
  [[nodiscard]] std::uint32_t GetValue3D(std::int32_t y, std::int32_t x, std::int32_t z) const override;
  bool SetValue3D(std::int32_t y, std::int32_t x, std::int32_t z, std::uint32_t value) override;
  [[nodiscard]] TByteString GetCell(std::int32_t y, std::int32_t x) const override;
  bool SetCell(std::int32_t y, std::int32_t x, std::span<const std::uint8_t> cell) override;
  std::span<std::uint8_t> GetCellPointer(std::int32_t y, std::int32_t x) override;
  bool ReadCell(std::int32_t y, std::int32_t x, std::span<std::uint8_t> destination) const override;

 private:
  [[nodiscard]] bool InCells(std::int32_t y, std::int32_t x) const { return y >= 0 && y < y_ && x >= 0 && x < x_; }
  [[nodiscard]] bool InCell(std::int32_t z) const { return z >= 0 && z < z_; }
  [[nodiscard]] std::uint64_t CellIndex(std::int32_t y, std::int32_t x) const {
    return static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(x_) + static_cast<std::uint64_t>(x);
  }
};

}  // namespace qv32
