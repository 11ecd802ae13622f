#pragma once
// The plane: Y rows of X elements, in one block padded like a bitmap's rows or one block per row.
#include "render3d/Mem.h"

namespace qv32 {

class T2DMem final : public TMem {
 public:
  T2DMem() : TMem(false) {}
  ~T2DMem() override = default;

  // Mode 1: the padded block; -1 in modes 2 to 5; 0 when nothing is held.
  [[nodiscard]] std::int32_t GetDataSize() const override;
  bool Allocate() override;
  void Clear(std::int32_t value) override;
  std::span<std::uint8_t> GetPointer2D(std::int32_t y, std::int32_t x) override;
  [[nodiscard]] std::uint32_t GetValue2D(std::int32_t y, std::int32_t x) const override;
  bool SetValue2D(std::int32_t y, std::int32_t x, std::uint32_t value) override;
  [[nodiscard]] TByteString GetRow(std::int32_t y) const override;
  bool SetRow(std::int32_t y, std::span<const std::uint8_t> row) override;
  std::span<std::uint8_t> GetRowPointer(std::int32_t y) override;
  bool ReadRow(std::int32_t y, std::span<std::uint8_t> destination) const override;

 private:
  [[nodiscard]] bool InRows(std::int32_t y) const { return y >= 0 && y < y_; }
  [[nodiscard]] std::span<std::uint8_t> BlockRow(std::int32_t y) const;
};

}  // namespace qv32
