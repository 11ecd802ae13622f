// Shadows: a ray from every lit voxel towards the light; meeting another voxel on the way puts
// the voxel in shadow. Display volumes are darkened at once, list entries only flagged.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/kernels/JobPool.h"

#include "render3d/ReliefDetail.h"
#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::RoundSat;

namespace {

// Walks the ray from p towards the light L through the box of the given halves and asks `hit`
// about every position after the displacement. A voxel on the border layer starts outside the
// tested box and may walk into it during the displacement, so the displacement is walked in
// full; it only ends early once the ray can never get inside: outside on an axis and not moving
// back along it (a displacement longer than the box then costs nothing).
template <typename Hit>
bool WalkRay(const TVector4& p, const TVector4& light, std::int32_t displacement, double hx, double hy, double hz,
             Hit hit) {
  double dx = double{light.X} - p.X, dy = double{light.Y} - p.Y, dz = double{light.Z} - p.Z;
  const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (len == 0.0 || !std::isfinite(len)) return false;
  dx /= len;
  dy /= len;
  dz /= len;
  double x = p.X, y = p.Y, z = p.Z;
  auto inside = [&] { return std::fabs(x) < hx - 1 && std::fabs(y) < hy - 1 && std::fabs(z) < hz - 1; };
  auto lost = [](double c, double d, double limit) {
    if (limit <= 0.0) return true;  // no position lies inside
    if (std::fabs(c) < limit) return false;
    return d == 0.0 || (c > 0.0) == (d > 0.0);
  };
  for (std::int32_t i = 0; i < displacement; ++i) {
    if (lost(x, dx, hx - 1) || lost(y, dy, hy - 1) || lost(z, dz, hz - 1)) return false;
    x += dx;
    y += dy;
    z += dz;
  }
  while (inside()) {
    if (hit(x, y, z)) return true;
    x += dx;
    y += dy;
    z += dz;
  }
  return false;
}

}  // namespace

bool TTransform::InShadowList(const TVector4& p, const TVector4& light) const {
  const double hx = VolumeDesc.HalfX, hy = VolumeDesc.HalfY, hz = VolumeDesc.HalfZ;
  return WalkRay(p, light, ShadowDisplacement, hx, hy, hz, [&](double x, double y, double z) {
    const std::int32_t row = RoundSat(hy + y), col = RoundSat(hx + x), depth = RoundSat(hz + z);
    if (row < 0 || row >= Lists.Rows || col < 0 || col >= Lists.Cols) return false;
    const TBufIntArr& list = Lists.At(row, col);
    return std::any_of(list.begin(), list.end(), [depth](std::int32_t e) { return ((e >> 16) & 0x7FFF) == depth; });
  });
}

void TTransform::ShadowPassVolume() {
  ClearProgress(64);
  T3DMem& volume = *DisplayMem;
  const std::int32_t X = volume.X(), Y = volume.Y(), Z = volume.Z();
  const bool words = volume.ElemSize() == 2;
  const std::int32_t shift = volume.CodecBits();
  auto valueOf = [&](const TByteString& cell, std::size_t z) -> std::uint32_t {
    if (words) return 2 * z + 1 < cell.size() ? static_cast<std::uint32_t>(cell[2 * z] | (cell[2 * z + 1] << 8)) >> shift : 0xFEu;
    return z < cell.size() ? cell[z] : 0xFEu;
  };
  // What casts shadows never changes during the pass (a darkened voxel is still there), so it
  // is read once instead of decoding a cell at every step of every ray.
  relief::Occupancy occupied(X, Y, Z);
  kernels::RunRowBands(0, Y, [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y)
      for (std::int32_t x = 0; x < X; ++x) {
        const TByteString cell = volume.GetCell(y, x);
        for (std::int32_t z = 0; z < Z; ++z)
          if (valueOf(cell, static_cast<std::size_t>(z)) != 0xFEu) occupied.Set(y, x, z);
      }
  });
  // Percent of the brightness kept: more than all of it is all of it.
  const double factor = std::clamp(ShadowLevel / 100.0, 0.0, 1.0);
  const double hx = VolumeDesc.HalfX, hy = VolumeDesc.HalfY, hz = VolumeDesc.HalfZ;
  const std::int32_t r = Smoothing;
  // A ray reads only the occupancy and every row darkens only its own cells: the rows run in bands.
  relief::RowCounter finished;
  kernels::RunRowBands(r, Y - r, [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y) {
      for (std::int32_t x = r; x <= X - r - 1; ++x) {
        TByteString cell = volume.GetCell(y, x);
        bool changed = false;
        for (std::int32_t z = r; z <= Z - r - 1; ++z) {
          const std::uint32_t v = valueOf(cell, static_cast<std::size_t>(z));
          if (v == 0xFEu) continue;
          const TVector4 p{static_cast<float>(x - hx), static_cast<float>(y - hy), static_cast<float>(z - hz), 0.0f};
          const bool shadow = WalkRay(p, LightDir, ShadowDisplacement, hx, hy, hz, [&](double px, double py, double pz) {
            return occupied.Get(RoundSat(hy + py), RoundSat(hx + px), RoundSat(hz + pz));
          });
          if (!shadow) continue;
          auto dark = static_cast<std::uint32_t>(RoundSat(v * factor));
          if (dark == 0xFEu) dark = 0xFDu;  // still a voxel, not the empty mark
          const std::uint32_t stored = dark << shift;
          const auto i = static_cast<std::size_t>(z);
          if (words) {
            cell[2 * i] = static_cast<std::uint8_t>(stored);
            cell[2 * i + 1] = static_cast<std::uint8_t>(stored >> 8);
          } else {
            cell[i] = static_cast<std::uint8_t>(stored);
          }
          changed = true;
        }
        if (changed) volume.SetCell(y, x, cell);
      }
      finished.Finish([&](std::int32_t done) { ReportProgress("Shadowing (", done, Y - 2 * r); });
    }
  });
}

void TTransform::ShadowPassLists() {
  ClearProgress(64);
  const std::int32_t r = Smoothing;
  const double hx = VolumeDesc.HalfX, hy = VolumeDesc.HalfY, hz = VolumeDesc.HalfZ;
  // The rays read the depths of every list while the flags are found; the flags (bit 0, which no
  // ray reads) are set once all rays have run, so the rows can run in bands.
  const std::int32_t first = r, end = Lists.Rows - r;
  // Per row: the column and list index of every entry in shadow.
  std::vector<std::vector<std::int32_t>> shadowed(static_cast<std::size_t>(std::max(end - first, 0)));
  relief::RowCounter finished;
  kernels::RunRowBands(first, end, [&](std::int32_t bandFirst, std::int32_t bandEnd) {
    for (std::int32_t y = bandFirst; y < bandEnd; ++y) {
      std::vector<std::int32_t>& row = shadowed[static_cast<std::size_t>(y - first)];
      for (std::int32_t x = r; x <= Lists.Cols - r - 1; ++x) {
        const TBufIntArr& list = Lists.At(y, x);
        for (std::size_t k = 0; k < list.size(); ++k) {
          const std::int32_t depth = (list[k] >> 16) & 0x7FFF;
          const TVector4 p{static_cast<float>(x - hx), static_cast<float>(y - hy), static_cast<float>(depth - hz), 0.0f};
          if (!InShadowList(p, LightDir)) continue;
          row.push_back(x);
          row.push_back(static_cast<std::int32_t>(k));
        }
      }
      finished.Finish([&](std::int32_t done) { ReportProgress("Shadowing (", done, Lists.Rows - 2 * r); });
    }
  });
  for (std::int32_t y = first; y < end; ++y) {
    const std::vector<std::int32_t>& row = shadowed[static_cast<std::size_t>(y - first)];
    for (std::size_t i = 0; i + 1 < row.size(); i += 2) Lists.At(y, row[i])[static_cast<std::size_t>(row[i + 1])] |= 1;
  }
}

}  // namespace qv32
