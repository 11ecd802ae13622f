// Voxel volumes: resampling a volume source, marking interior and halo voxels, and the surface
// normals with their direction codes.
#include <algorithm>
#include <cmath>

#include "render3d/ReliefDetail.h"
#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::RoundSat;
using relief::VoxelClassOf;
using relief::VoxelRows;

namespace {

// Reads element z of a cell as one byte or as two bytes with the second byte high; an element past
// the end of the cell, or any other element size, reads as 0.
std::uint32_t SourceElement(const TByteString& cell, std::int32_t z, std::int32_t elemSize) {
  const auto i = static_cast<std::size_t>(z);
  if (elemSize == 1) return i < cell.size() ? cell[i] : 0u;
  if (elemSize == 2) return 2 * i + 1 < cell.size() ? static_cast<std::uint32_t>(cell[2 * i] | (cell[2 * i + 1] << 8)) : 0u;
  return 0u;
}

// Halves all three components until none is above the limit; a vector that cannot shrink (an
// infinite or undefined one) counts as no direction.
void ShrinkTo(double& x, double& y, double& z, double limit) {
  // Halving never brings an infinite component under the limit, so the loop below would not end
  // without this check.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    x = y = z = 0.0;
    return;
  }
  // Halving all three together keeps their ratio. For example, (20, 4, -8) with limit 7 becomes
  // (10, 2, -4) and then (5, 1, -2).
  while (std::fabs(x) > limit || std::fabs(y) > limit || std::fabs(z) > limit) {
    x *= 0.5;
    y *= 0.5;
    z *= 0.5;
  }
}

}  // namespace

// ---- resampling ------------------------------------------------------------------------------

// Several source rows may land on one target row, where the last one written wins: the bands
// keep every target row to one band, which writes it in source order (RunTargetRowBands).

void TTransform::ResampleVolume(const TMem& source, TMem& target, const TVector4& step) const {
  // A source value above the target's range is cut to its largest value. For example, 300 becomes
  // 255 in a 1-byte target.
  const std::uint32_t maxValue = target.ElemSize() == 1 ? 255u : 65535u;
  const std::int32_t ty1 = target.Y() - 1, tx1 = target.X() - 1, tz1 = target.Z() - 1;
  // An empty target axis would make the upper bound of the ClampInt calls below lower than 0.
  if (ty1 < 0 || tx1 < 0 || tz1 < 0) return;
  // A source row maps to its row scaled by step.Y and rounded, held to the target's rows. For
  // example, with step.Y 0.5 source row 6 lands on target row 3.
  const auto targetRow = [&](std::int32_t y) { return ClampInt(RoundSat(y * double{step.Y}), 0, ty1); };
  relief::RunTargetRowBands(0, source.Y(), targetRow, [&](std::int32_t first, std::int32_t end) {
    VoxelRows out(target);
    for (std::int32_t y = first; y < end; ++y) {
      const std::int32_t ty = targetRow(y);
      for (std::int32_t x = 0; x < source.X(); ++x) {
        const std::int32_t tx = ClampInt(RoundSat(x * double{step.X}), 0, tx1);
        const TByteString cell = source.GetCell(y, x);
        for (std::int32_t z = 0; z < source.Z(); ++z) {
          const std::int32_t tz = ClampInt(RoundSat(z * double{step.Z}), 0, tz1);
          // When several source voxels land on one target voxel, the one visited last is kept.
          out.Set(ty, tx, tz, std::min(SourceElement(cell, z, source.ElemSize()), maxValue));
        }
      }
      // Target rows follow the source rows; those left behind are finished.
      if (step.Y > 0.0f) out.ReleaseBelow(ty);
    }
    out.Flush();
  });
}

void TTransform::ResampleBits(const TMem& source, T3DBits& target, const TVector4& step) const {
  // Indexing element 0 of an empty target would be out of range.
  if (target.empty() || target[0].empty() || target[0][0].empty()) return;
  const auto ty1 = static_cast<std::int32_t>(target.size()) - 1;
  const auto tx1 = static_cast<std::int32_t>(target[0].size()) - 1;
  const auto tz1 = static_cast<std::int32_t>(target[0][0].size()) - 1;
  const auto targetRow = [&](std::int32_t y) { return ClampInt(RoundSat(y * double{step.Y}), 0, ty1); };
  relief::RunTargetRowBands(0, source.Y(), targetRow, [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y) {
      const auto ty = static_cast<std::size_t>(targetRow(y));
      for (std::int32_t x = 0; x < source.X(); ++x) {
        const auto tx = static_cast<std::size_t>(ClampInt(RoundSat(x * double{step.X}), 0, tx1));
        const TByteString cell = source.GetCell(y, x);
        auto& bits = target[ty][tx];
        for (std::int32_t z = 0; z < source.Z(); ++z) {
          const auto tz = static_cast<std::size_t>(ClampInt(RoundSat(z * double{step.Z}), 0, tz1));
          // A bit is set only for a source element exactly 0x40; any other value clears it, even
          // one set by an earlier source voxel mapped to the same place.
          bits[tz] = SourceElement(cell, z, source.ElemSize()) == 0x40u;
        }
      }
    }
  });
}

// ---- marking ---------------------------------------------------------------------------------

void TTransform::Marking(TMem& volume, bool halo) {
  ClearProgress(64);
  const bool bytes = volume.ElemSize() != 2;
  const std::int32_t X = volume.X(), Y = volume.Y(), Z = volume.Z();
  const std::int32_t r = Smoothing;
  auto cls = [bytes](std::uint32_t v) { return VoxelClassOf(v, bytes); };
  // A solid voxel becomes interior when no neighbour is empty; interior and solid count alike, so
  // a neighbour marked before or after does not change the decision, and the rows run in bands
  // (alternate ones at a time, so no band reads a row another is writing).
  {
    relief::RowCounter finished;
    // Rows 1 to Y-2 only, since every voxel examined reads all 26 neighbours.
    relief::RunAlternateRowBands(1, Y - 1, 1, [&](std::int32_t first, std::int32_t end) {
      VoxelRows rows(volume);
      for (std::int32_t y = first; y < end; ++y) {
        for (std::int32_t x = 1; x <= X - 2; ++x) {
          for (std::int32_t z = 1; z <= Z - 2; ++z) {
            const std::uint32_t v = rows.Get(y, x, z);
            if (cls(v) != 0x40u) continue;
            bool inner = true;
            for (std::int32_t dy = -1; dy <= 1 && inner; ++dy)
              for (std::int32_t dx = -1; dx <= 1 && inner; ++dx)
                for (std::int32_t dz = -1; dz <= 1 && inner; ++dz) {
                  const std::uint32_t c = cls(rows.Get(y + dy, x + dx, z + dz));
                  // The voxel itself is in the cube too. The loops stop at the first cell of any
                  // other class.
                  inner = c == 0x40u || c == 0x80u;
                }
            // Word voxels keep their other bits and get 2 in bits 2–3. For example, 0x7774 becomes
            // 0x7778.
            if (inner) rows.Set(y, x, z, bytes ? 0x80u : ((v & ~0xCu) | 0x8u));
          }
        }
        // The next row only reads from row y upward.
        rows.ReleaseBelow(y - 1);
        finished.Finish([&](std::int32_t done) { ReportProgress("Marking I (", done, Y - 2); });
      }
    });
  }
  // Runs on one thread because each solid voxel writes empty cells up to r rows away on both
  // sides.
  if (halo) {
    VoxelRows rows(volume);
    for (std::int32_t y = r; y <= Y - r - 1; ++y) {
      for (std::int32_t x = r; x <= X - r - 1; ++x) {
        for (std::int32_t z = r; z <= Z - r - 1; ++z) {
          // Interior voxels were renamed above, so only solid voxels still of class 0x40 spread a
          // halo.
          if (cls(rows.Get(y, x, z)) != 0x40u) continue;
          for (std::int32_t dy = -r; dy <= r; ++dy)
            for (std::int32_t dx = -r; dx <= r; ++dx)
              for (std::int32_t dz = -r; dz <= r; ++dz) {
                if (cls(rows.Get(y + dy, x + dx, z + dz)) == 0u) rows.Set(y + dy, x + dx, z + dz, bytes ? 0xC0u : 0xCu);
              }
        }
      }
      // The next row reaches down only to row y+1-r.
      rows.ReleaseBelow(y - r);
      ReportProgress("Marking II (", y - r, Y - 2 * r);
    }
  }
  // Only 2-byte voxels have room for a direction code.
  if (!bytes) {
    // The normal counts the empty neighbours, and a code never empties a voxel: the same bands.
    relief::RowCounter finished;
    relief::RunAlternateRowBands(r, Y - r, r, [&](std::int32_t first, std::int32_t end) {
      VoxelRows rows(volume);
      for (std::int32_t y = first; y < end; ++y) {
        for (std::int32_t x = r; x <= X - r - 1; ++x) {
          for (std::int32_t z = r; z <= Z - r - 1; ++z) {
            const std::uint32_t w = rows.Get(y, x, z);
            // Only a bare solid (4) or interior (8) voxel gets a code, so a voxel that already
            // carries code bits is left as it is.
            if (w != 4u && w != 8u) continue;
            // Calls NormalBySpace directly rather than through Normal, because the codes that
            // NormalByCodes sums are what this pass writes.
            rows.Set(y, x, z, DirectionCode(NormalBySpace(rows, y, x, z)) | w);
          }
        }
        rows.ReleaseBelow(y - r);
        finished.Finish([&](std::int32_t done) { ReportProgress("Marking III (", done, Y - 2 * r); });
      }
    });
  }
}

// ---- normals ---------------------------------------------------------------------------------

TVector4 TTransform::NormalBySpace(VoxelRows& v, std::int32_t y, std::int32_t x, std::int32_t z) const {
  const std::int32_t r = Smoothing;
  // Sums the offsets of the neighbours within r that hold 0, so the result points towards empty
  // space. For example, with r 1 and only the nine cells at dx +1 empty, the sum is (9, 0, 0).
  std::int32_t sx = 0, sy = 0, sz = 0;
  for (std::int32_t dy = -r; dy <= r; ++dy)
    for (std::int32_t dx = -r; dx <= r; ++dx)
      for (std::int32_t dz = -r; dz <= r; ++dz) {
        // Compares the raw value and not its class, so a halo voxel does not count as empty.
        if (v.Get(y + dy, x + dx, z + dz) != 0u) continue;
        sx += dx;
        sy += dy;
        sz += dz;
      }
  return Vector4(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz));
}

TVector4 TTransform::NormalByCodes(VoxelRows& v, std::int32_t y, std::int32_t x, std::int32_t z) const {
  const std::int32_t r = Smoothing;
  std::int32_t sx = 0, sy = 0, sz = 0;
  for (std::int32_t dy = -r; dy <= r; ++dy)
    for (std::int32_t dx = -r; dx <= r; ++dx)
      for (std::int32_t dz = -r; dz <= r; ++dz) {
        const std::uint32_t w = v.Get(y + dy, x + dx, z + dz);
        // Bits 2–3 hold the class, and only classes 1 and 2 add their codes.
        const std::uint32_t c = (w >> 2) & 3u;
        if (c != 1u && c != 2u) continue;
        // Each nibble stores a component plus 7, which is undone here to give -7..7.
        sx += static_cast<std::int32_t>((w >> 12) & 15u) - 7;
        sy += static_cast<std::int32_t>((w >> 8) & 15u) - 7;
        sz += static_cast<std::int32_t>((w >> 4) & 15u) - 7;
      }
  return Vector4(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz));
}

TVector4 TTransform::SurfaceNormal(const TMem& volume, std::int32_t y, std::int32_t x, std::int32_t z) const {
  VoxelRows rows(volume, true);
  // Uses whichever normal method Normal is bound to.
  return (this->*Normal)(rows, y, x, z);
}

std::uint32_t TTransform::DirectionCode(const TVector4& n) {
  double x = n.X, y = n.Y, z = n.Z;
  // Fits the vector into -7..7 so each component fills a nibble. For example, (20, 4, -8) shrinks
  // to (5, 1, -2) and codes as 0xC850. The low nibble stays zero for the class bits that Marking
  // ORs in.
  ShrinkTo(x, y, z, 7.0);
  auto part = [](double c) { return static_cast<std::uint32_t>(ClampInt(RoundSat(c), -7, 7) + 7); };
  return (part(x) << 12) | (part(y) << 8) | (part(z) << 4);
}

std::int32_t TTransform::ListDirectionCode(double x, double y, double z) {
  ShrinkTo(x, y, z, 15.0);
  // Each component becomes 0..30 in five bits, at bits 11–15, 6–10 and 1–5. Bit 0 stays free for
  // the shadow flag that ShadowPassLists sets. For example, (0, 0, 0) codes as 31710.
  auto part = [](double c) { return ClampInt(RoundSat(c), -15, 15) + 15; };
  return (part(x) << 11) | (part(y) << 6) | (part(z) * 2);
}

}  // namespace qv32
