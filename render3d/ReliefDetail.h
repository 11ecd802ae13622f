#pragma once
// Working pieces shared by the renderer's passes; not part of its interface.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "render3d/Mem.h"
#include "render3d/ReliefTypes.h"

namespace qv32::relief {

// A voxel volume seen through a band of decoded rows of cells: rows are decoded when first
// touched, written back (only the cells that changed) when the band moves past them or on
// Flush. The passes walk the volume row by row, so every cell is decoded about once per pass
// whatever its storage mode. Reads outside the volume give 0, writes there are dropped.
class VoxelRows {
 public:
  explicit VoxelRows(TMem& volume);
  VoxelRows(const TMem& volume, bool readOnly);
  VoxelRows(const VoxelRows&) = delete;
  VoxelRows& operator=(const VoxelRows&) = delete;
  ~VoxelRows() { Flush(); }

  [[nodiscard]] std::int32_t X() const { return x_; }
  [[nodiscard]] std::int32_t Y() const { return y_; }
  [[nodiscard]] std::int32_t Z() const { return z_; }

  [[nodiscard]] std::uint32_t Get(std::int32_t y, std::int32_t x, std::int32_t z);
  void Set(std::int32_t y, std::int32_t x, std::int32_t z, std::uint32_t value);
  // Writes back and forgets every row below `y`.
  void ReleaseBelow(std::int32_t y);
  void Flush();

 private:
  struct Row {
    bool loaded = false;
    std::vector<std::uint32_t> values;  // x * Z + z
    std::vector<bool> dirty;            // per cell
  };
  Row& Load(std::int32_t y);
  void WriteBack(std::int32_t y);

  TMem* volume_;
  const TMem* readVolume_;
  std::int32_t x_, y_, z_;
  std::int32_t elemSize_;
  std::vector<Row> rows_;
};

// One bit per voxel of a display volume: set where the voxel holds a value (not 0xFE). Every
// row starts on a fresh 64-bit word, so rows can be set from different threads.
class Occupancy {
 public:
  Occupancy(std::int32_t x, std::int32_t y, std::int32_t z)
      : x_(x), y_(y), z_(z),
        rowBits_((static_cast<std::size_t>(x > 0 ? x : 0) * static_cast<std::size_t>(z > 0 ? z : 0) + 63) / 64 * 64),
        bits_(rowBits_ * static_cast<std::size_t>(y > 0 ? y : 0)) {}
  void Set(std::int32_t y, std::int32_t x, std::int32_t z) { bits_[Index(y, x, z)] = true; }
  [[nodiscard]] bool Get(std::int32_t y, std::int32_t x, std::int32_t z) const {
    if (y < 0 || y >= y_ || x < 0 || x >= x_ || z < 0 || z >= z_) return false;
    return bits_[Index(y, x, z)];
  }

 private:
  [[nodiscard]] std::size_t Index(std::int32_t y, std::int32_t x, std::int32_t z) const {
    return static_cast<std::size_t>(y) * rowBits_ + static_cast<std::size_t>(x) * static_cast<std::size_t>(z_) +
           static_cast<std::size_t>(z);
  }
  std::int32_t x_, y_, z_;
  std::size_t rowBits_;
  std::vector<bool> bits_;
};

// The class byte (0x00, 0x40, 0x80, 0xC0) of a voxel: a byte voxel is its class, a word voxel
// keeps its class in bits 2-3.
constexpr std::uint32_t VoxelClassOf(std::uint32_t v, bool byteVoxels) {
  return byteVoxels ? (v & 0xC0u) : ((v << 4) & 0xC0u);
}

// Counts the rows a pass has finished while its bands run on several threads. Only the thread
// that started the pass reports progress (the progress box is drawn on its paint box); run on
// that thread alone, it reports every row in order as the single-threaded pass did.
class RowCounter {
 public:
  RowCounter() : owner_(std::this_thread::get_id()) {}
  // Counts one row; calls report(rows finished before this one) on the starting thread.
  template <typename Report>
  void Finish(const Report& report) {
    const std::int32_t before = done_.fetch_add(1, std::memory_order_relaxed);
    if (std::this_thread::get_id() == owner_) report(before);
  }

 private:
  std::thread::id owner_;
  std::atomic<std::int32_t> done_{0};
};

// Splits rows first .. end - 1 into bands of at least minRows rows and runs band(bandFirst,
// bandEnd) for the even bands together, then for the odd ones. A band that reads up to minRows
// rows beyond its own and writes only its own never meets a band running beside it, so a pass
// whose decisions do not depend on its neighbours' writes can run this way.
void RunAlternateRowBands(std::int32_t first, std::int32_t end, std::int32_t minRows,
                          const std::function<void(std::int32_t, std::int32_t)>& band);

// Splits rows first .. end - 1 of a resampling pass into bands whose target rows do not meet: a
// band owns every source row that lands on the same target row as its first one. target(y) must
// be monotonic. Runs band(bandFirst, bandEnd) on the shared pool.
void RunTargetRowBands(std::int32_t first, std::int32_t end, const std::function<std::int32_t(std::int32_t)>& target,
                       const std::function<void(std::int32_t, std::int32_t)>& band);

}  // namespace qv32::relief
