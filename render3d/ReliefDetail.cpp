// The decoded band of voxel rows the marking, normal and shading passes read and write.
#include "render3d/ReliefDetail.h"

#include <algorithm>

#include "engine/kernels/JobPool.h"

namespace qv32::relief {

// Delegates for the sizing, then sets volume_. The read-only constructor leaves it null, so its
// Set and WriteBack do nothing.
VoxelRows::VoxelRows(TMem& volume) : VoxelRows(volume, false) { volume_ = &volume; }

// Negative sizes clamp to 0, giving an empty view where every Get returns 0. There is one unloaded
// Row per y.
VoxelRows::VoxelRows(const TMem& volume, bool /*readOnly*/)
    : volume_(nullptr), readVolume_(&volume), x_(std::max(volume.X(), 0)), y_(std::max(volume.Y(), 0)),
      z_(std::max(volume.Z(), 0)), elemSize_(volume.ElemSize()), rows_(static_cast<std::size_t>(y_)) {}

// y must lie in 0..Y()-1; Get and Set check this, and WriteBack is called only with such rows.
VoxelRows::Row& VoxelRows::Load(std::int32_t y) {
  Row& row = rows_[static_cast<std::size_t>(y)];
  if (row.loaded) return row;
  row.values.assign(static_cast<std::size_t>(x_) * static_cast<std::size_t>(z_), 0);
  row.dirty.assign(static_cast<std::size_t>(x_), false);
  // An element size of 2 means 16-bit little-endian voxels; any other size is read as one byte per
  // voxel.
  const auto size = static_cast<std::size_t>(elemSize_ == 2 ? 2 : 1);
  for (std::int32_t x = 0; x < x_; ++x) {
    // GetCell decodes in every storage mode.
    const TByteString cell = readVolume_->GetCell(y, x);
    std::uint32_t* out = row.values.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(z_);
    // A short cell fills only its length. For example, with z_ = 10, a 6-byte word cell gives 3
    // values and 7 zeros.
    const std::size_t n = std::min(cell.size() / size, static_cast<std::size_t>(z_));
    for (std::size_t z = 0; z < n; ++z) {
      // The low byte comes first: bytes 0x34 then 0x12 read as 0x1234.
      out[z] = size == 2 ? static_cast<std::uint32_t>(cell[2 * z] | (cell[2 * z + 1] << 8)) : cell[z];
    }
  }
  row.loaded = true;
  return row;
}

std::uint32_t VoxelRows::Get(std::int32_t y, std::int32_t x, std::int32_t z) {
  if (y < 0 || y >= y_ || x < 0 || x >= x_ || z < 0 || z >= z_) return 0;
  const Row& row = Load(y);
  return row.values[static_cast<std::size_t>(x) * static_cast<std::size_t>(z_) + static_cast<std::size_t>(z)];
}

void VoxelRows::Set(std::int32_t y, std::int32_t x, std::int32_t z, std::uint32_t value) {
  if (volume_ == nullptr || y < 0 || y >= y_ || x < 0 || x >= x_ || z < 0 || z >= z_) return;
  Row& row = Load(y);
  // Values are cut to the storage width, so 0x1FF on a byte volume stores 0xFF.
  const std::uint32_t mask = elemSize_ == 2 ? 0xFFFFu : 0xFFu;
  row.values[static_cast<std::size_t>(x) * static_cast<std::size_t>(z_) + static_cast<std::size_t>(z)] = value & mask;
  // Marks the whole cell, so WriteBack rewrites all of its z values.
  row.dirty[static_cast<std::size_t>(x)] = true;
}

void VoxelRows::WriteBack(std::int32_t y) {
  Row& row = rows_[static_cast<std::size_t>(y)];
  if (!row.loaded || volume_ == nullptr) return;
  const auto size = static_cast<std::size_t>(elemSize_ == 2 ? 2 : 1);
  // One buffer serves every cell, and the full z loop overwrites all its bytes before each
  // SetCell.
  TByteString cell(static_cast<std::size_t>(z_) * size);
  for (std::int32_t x = 0; x < x_; ++x) {
    if (!row.dirty[static_cast<std::size_t>(x)]) continue;
    const std::uint32_t* in = row.values.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(z_);
    for (std::size_t z = 0; z < static_cast<std::size_t>(z_); ++z) {
      if (size == 2) {
        cell[2 * z] = static_cast<std::uint8_t>(in[z]);
        cell[2 * z + 1] = static_cast<std::uint8_t>(in[z] >> 8);
      } else {
        cell[z] = static_cast<std::uint8_t>(in[z]);
      }
    }
    // A cell row shorter than RawLength (the packed bits of mode 3) is not one the voxel
    // volumes use; SetCell refuses it.
    volume_->SetCell(y, x, cell);
    // Cleared so that a later Flush does not write the same cell again.
    row.dirty[static_cast<std::size_t>(x)] = false;
  }
}

void VoxelRows::ReleaseBelow(std::int32_t y) {
  // Released rows go back to an empty Row; a later Get decodes them again from the volume, which
  // now holds their written-back values.
  for (std::int32_t r = 0; r < std::min(y, y_); ++r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    if (!row.loaded) continue;
    WriteBack(r);
    row = Row{};
  }
}

void VoxelRows::Flush() {
  // Writes back but keeps rows loaded; the destructor relies on it.
  for (std::int32_t r = 0; r < y_; ++r) WriteBack(r);
}

void RunAlternateRowBands(std::int32_t first, std::int32_t end, std::int32_t minRows,
                          const std::function<void(std::int32_t, std::int32_t)>& band) {
  const std::int32_t rows = end - first;
  if (rows <= 0) return;
  constexpr std::int32_t kBandsPerThread = 4;
  const std::int32_t threads = kernels::AvailableThreads();
  const std::int32_t count =
      threads <= 1 ? 1 : std::max(1, std::min(threads * kBandsPerThread, rows / std::max(minRows, 1)));
  const auto bandFirst = [&](std::int32_t k) {
    // The 64-bit product avoids overflow. With 100 rows in 12 bands, band 0 is rows 0..7 and band
    // 1 is rows 8..15.
    return static_cast<std::int32_t>(first + static_cast<std::int64_t>(rows) * k / count);
  };
  for (const std::int32_t parity : {0, 1}) {
    // Even bands number ceil(count / 2) and odd ones floor(count / 2): a count of 5 gives 3 and 2.
    const std::int32_t bands = (count - parity + 1) / 2;
    kernels::RunJobs(bands, threads, [&](std::int32_t i) {
      const std::int32_t k = 2 * i + parity;
      band(bandFirst(k), bandFirst(k + 1));
    });
  }
}

void RunTargetRowBands(std::int32_t first, std::int32_t end, const std::function<std::int32_t(std::int32_t)>& target,
                       const std::function<void(std::int32_t, std::int32_t)>& band) {
  if (end <= first) return;
  std::vector<std::int32_t> rows(static_cast<std::size_t>(end - first));
  // Targets are evaluated once per row, serially, before any band runs.
  for (std::int32_t y = first; y < end; ++y) rows[static_cast<std::size_t>(y - first)] = target(y);
  const auto sameAsBefore = [&](std::int32_t y) {
    // False at first and at end, so a band never extends past the range.
    return y > first && y < end && rows[static_cast<std::size_t>(y - first)] == rows[static_cast<std::size_t>(y - 1 - first)];
  };
  kernels::RunRowBands(first, end, [&](std::int32_t from, std::int32_t to) {
    // Rows continuing the previous band's target row are its; rows continuing this band's last
    // target row past its end are this band's.
    while (from < to && sameAsBefore(from)) ++from;
    // A band lying wholly inside an earlier band's target run does nothing. For example, targets
    // 0,0,1,1,1,2 split as 0..2 and 3..5 become rows 0..4 and row 5.
    if (from >= to) return;
    while (sameAsBefore(to)) ++to;
    band(from, to);
  });
}

}  // namespace qv32::relief
