#include "render3d/VoxelClass.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/kernels/JobPool.h"

#include "render3d/QuatFrac.h"

namespace qv32 {
namespace {

// The whole volume as one row-major byte block (y, x, z), so the neighbourhood walk reads and
// marks voxels without decoding a cell per neighbour.
class VolumeBlock {
 public:
  VolumeBlock(const T3DMem& volume, std::int32_t resX, std::int32_t resY, std::int32_t resZ)
      : resX_(resX), resY_(resY), resZ_(resZ),
        bytes_(static_cast<std::size_t>(resX) * static_cast<std::size_t>(resY) * static_cast<std::size_t>(resZ)),
        dirty_(static_cast<std::size_t>(resX) * static_cast<std::size_t>(resY), false) {
    for (std::int32_t y = 0; y < resY_; ++y) {
      for (std::int32_t x = 0; x < resX_; ++x) {
        // GetCell decodes in every storage mode (ReadCell copies plain cells only).
        const TByteString cell = volume.GetCell(y, x);
        const auto column = Column(y, x);
        std::copy_n(cell.begin(), std::min(cell.size(), column.size()), column.begin());
      }
    }
  }

  std::uint8_t& at(std::int32_t y, std::int32_t x, std::int32_t z) {
    return bytes_[Offset(y, x) + static_cast<std::size_t>(z)];
  }
  void MarkChanged(std::int32_t y, std::int32_t x) { dirty_[static_cast<std::size_t>(y) * resX_ + x] = true; }

  void WriteBack(T3DMem& volume) {
    for (std::int32_t y = 0; y < resY_; ++y) {
      for (std::int32_t x = 0; x < resX_; ++x) {
        if (dirty_[static_cast<std::size_t>(y) * resX_ + x]) volume.SetCell(y, x, Column(y, x));
      }
    }
  }

 private:
  [[nodiscard]] std::size_t Offset(std::int32_t y, std::int32_t x) const {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(resX_) + static_cast<std::size_t>(x)) *
           static_cast<std::size_t>(resZ_);
  }
  std::span<std::uint8_t> Column(std::int32_t y, std::int32_t x) {
    return {bytes_.data() + Offset(y, x), static_cast<std::size_t>(resZ_)};
  }

  std::int32_t resX_, resY_, resZ_;
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> dirty_;
};

}  // namespace

void TQuatFrac::Classify(std::int32_t radius) {
  if (radius <= 0 || !volume_->HasData()) return;
  const std::int32_t d = radius;
  VolumeBlock block(*volume_, resX_, resY_, resZ_);
  for (std::int32_t y = d; y <= resY_ - 1 - d; ++y) {
    for (std::int32_t x = d; x <= resX_ - 1 - d; ++x) {
      for (std::int32_t z = d; z <= resZ_ - 1 - d; ++z) {
        if (VoxelClass(block.at(y, x, z)) != 1) continue;
        bool interior = true;
        for (std::int32_t b = -d; b <= d; ++b) {
          for (std::int32_t a = -d; a <= d; ++a) {
            for (std::int32_t c = -d; c <= d; ++c) {
              std::uint8_t& neighbour = block.at(y + b, x + a, z + c);
              const std::uint8_t cls = VoxelClass(neighbour);
              if (cls == 0) {
                neighbour = kVoxelHalo;
                block.MarkChanged(y + b, x + a);
              }
              interior = interior && (cls == 1 || cls == 2);
            }
          }
        }
        if (interior) {
          block.at(y, x, z) = kVoxelInterior;
          block.MarkChanged(y, x);
        }
      }
    }
  }
  block.WriteBack(*volume_);
}

bool TQuatFrac::CalcBigVolume(T3DMem& dest, TQuatPictureSize pictureSize, bool classify) {
  if (bigVolumeDone_) return true;
  const std::int32_t m = magnification_;
  if (!usable_ || m < 1 || m > 64 || dest.ElemSize() != 1 ||
      dest.GetDims() != MemDims(resX_ * m, resY_ * m, resZ_ * m)) {
    return false;
  }
  if (classify) Classify(accuracy_);

  TQuatFrac probe(nullptr);
  if (!SetUpChild(probe, m)) return false;
  const long double stepX = NumberToFloat(steps_[0]);
  const long double stepY = NumberToFloat(steps_[1]);
  const long double stepZ = NumberToFloat(steps_[2]);
  TQuatArea start = area_;
  start.XL = FloatToNumber(NumberToFloat(area_.XL) - stepX / 2);
  start.YB = FloatToNumber(NumberToFloat(area_.YB) - stepY / 2);
  start.ZF = FloatToNumber(NumberToFloat(area_.ZF) - stepZ / 2);
  // The child's box is one voxel wide per m sub-voxels: when its resolution was rounded up to a
  // multiple of 4, its first m samples still span exactly the voxel.
  const long double spread = static_cast<long double>(probe.resX_) / m;
  TQuatArea childArea = start;
  childArea.XR = FloatToNumber(NumberToFloat(start.XL) + stepX * spread);
  childArea.YT = FloatToNumber(NumberToFloat(start.YB) + stepY * spread);
  childArea.ZB = FloatToNumber(NumberToFloat(start.ZF) + stepZ * spread);

  if (!FillMagnifiedColumns(dest, childArea, start, m)) return false;
  pictureSize_ = {pictureSize.Width, pictureSize.Height, 0};
  bigVolumeDone_ = true;
  return true;
}

bool TQuatFrac::SetUpChild(TQuatFrac& child, std::int32_t m) const {
  if (!child.Usable()) return false;
  child.SetNumericType(numericType_);
  child.SetFractalType(formula_);
  const auto jc = GetJuliaConst();
  child.SetJuliaConst(jc[0], jc[1], jc[2], jc[3]);
  child.SetLimit(GetLimit());
  // Copied as it lies: a count taken from a file may be above the setter's limit.
  child.maxIterations_ = maxIterations_;
  const auto modes = GetModes();
  child.SetModes(modes[0], modes[1], modes[2], modes[3]);
  return child.SetResolution(MemDims(m, m, m)) && child.volume_->HasData();
}

// Every voxel row of the source fills its own m destination rows, and every sub-volume is a scan
// of its own: the rows run in bands on the shared pool, each band with a child object of its own.
// The rows' y edges are summed in order first, as one walk over the rows gives them.
bool TQuatFrac::FillMagnifiedColumns(T3DMem& dest, const TQuatArea& childArea, const TQuatArea& start,
                                     std::int32_t m) {
  const long double stepY = NumberToFloat(steps_[1]);
  std::vector<long double> rowY(static_cast<std::size_t>(std::max(resY_, 0)));
  long double y0 = NumberToFloat(start.YB);
  for (long double& row : rowY) {
    row = y0;
    y0 += stepY;
  }
  std::atomic<bool> childrenMade{true};
  kernels::RunRowBands(0, resY_, [&](std::int32_t first, std::int32_t end) {
    TQuatFrac child(nullptr);
    if (!SetUpChild(child, m)) {
      childrenMade = false;
      return;
    }
    child.SetAreaRaw(childArea);
    for (std::int32_t y = first; y < end; ++y) FillMagnifiedRow(dest, child, start, rowY[static_cast<std::size_t>(y)], y, m);
  });
  return childrenMade;
}

void TQuatFrac::FillMagnifiedRow(T3DMem& dest, TQuatFrac& child, const TQuatArea& start, long double y0,
                                 std::int32_t y, std::int32_t m) const {
  const long double stepX = NumberToFloat(steps_[0]);
  const long double stepY = NumberToFloat(steps_[1]);
  const long double stepZ = NumberToFloat(steps_[2]);
  const auto mz = static_cast<std::size_t>(m);
  // The m x m destination columns behind one voxel column, built whole and stored once each.
  std::vector<TByteString> columns(mz * mz);
  long double x0 = NumberToFloat(start.XL);
  for (std::int32_t x = 0; x < resX_; ++x, x0 += stepX) {
    for (std::int32_t i = 0; i < m; ++i) {
      for (std::int32_t j = 0; j < m; ++j) {
        TByteString& column = columns[static_cast<std::size_t>(i) * mz + static_cast<std::size_t>(j)];
        column = dest.GetCell(y * m + i, x * m + j);
        column.resize(static_cast<std::size_t>(resZ_) * mz, 0);
      }
    }
    const TByteString cell = volume_->GetCell(y, x);
    long double z0 = NumberToFloat(start.ZF);
    for (std::int32_t z = 0; z < resZ_ && static_cast<std::size_t>(z) < cell.size(); ++z, z0 += stepZ) {
      const std::uint8_t cls = VoxelClass(cell[static_cast<std::size_t>(z)]);
      if (cls == 0) continue;
      const auto depth = static_cast<std::size_t>(z) * mz;
      if (cls == 2) {
        for (TByteString& column : columns) std::fill_n(column.begin() + static_cast<std::ptrdiff_t>(depth), m, kVoxelSurface);
        continue;
      }
      child.SetXRange(x0, x0 + stepX);
      child.SetYRange(y0 + stepY, y0);
      child.SetZRange(z0, z0 + stepZ);
      child.Calculate(false);
      for (std::int32_t i = 0; i < m; ++i) {
        for (std::int32_t j = 0; j < m; ++j) {
          const TByteString sub = child.volume_->GetCell(i, j);
          TByteString& column = columns[static_cast<std::size_t>(i) * mz + static_cast<std::size_t>(j)];
          std::copy_n(sub.begin(), std::min<std::size_t>(mz, sub.size()), column.begin() + static_cast<std::ptrdiff_t>(depth));
        }
      }
    }
    for (std::int32_t i = 0; i < m; ++i) {
      for (std::int32_t j = 0; j < m; ++j) {
        dest.SetCell(y * m + i, x * m + j, columns[static_cast<std::size_t>(i) * mz + static_cast<std::size_t>(j)]);
      }
    }
  }
}

}  // namespace qv32
