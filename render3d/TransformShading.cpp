// Light models, generated palettes and the shading pass that lights every surface voxel.
#include <algorithm>
#include <cmath>

#include "engine/kernels/JobPool.h"

#include "render3d/ReliefDetail.h"
#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::CosAngle;
using relief::Power;
using relief::RoundEven;
using relief::RoundSat;
using relief::VoxelClassOf;
using relief::VoxelRows;

// ---- light models ----------------------------------------------------------------------------

std::int32_t TTransform::ClampLevel(double level) const {
  // An undefined light (a zero cosine taken to a negative power) gets the ambient level.
  std::int32_t l = std::isnan(level) ? AmbientLevel : RoundSat(level);
  // Capped at the top level ColorCount - 1 and then raised to the ambient floor, so an ambient
  // above the top wins; with 64 colours and ambient 10, level 80.4 gives 63.
  if (l >= ColorCount) l = ColorCount - 1;
  if (l < AmbientLevel) l = AmbientLevel;
  // A level is a colour index: it stays inside the 256-entry table.
  return ClampInt(l, 0, 255);
}

// The base every model adds its light to. Summed in double, exactly: a file may hold any levels,
// and two large ones would overflow an int.
double TTransform::BaseLevel() const { return static_cast<double>(AmbientLevel) + LightnessLevel; }

std::int32_t TTransform::LightSimple(const TVector4& n) const {
  const double c = CosAngle(n, LightDir);
  return ClampLevel(BaseLevel() + IntensityLevel * c);
}

// Focused model: the cosine is raised to LightFocus and weighted by Material, and faces turned
// away add nothing.
std::int32_t TTransform::LightNormal(const TVector4& n) const {
  const double c = CosAngle(n, LightDir);
  const double p = c >= 0.0 ? Power(c, LightFocus) : 0.0;
  return ClampLevel(BaseLevel() + IntensityLevel * double{Material} * p);
}

// Like LightNormal, except that faces turned away subtract the same amount they would add, so the
// two sides are treated alike.
std::int32_t TTransform::LightSymmetric(const TVector4& n) const {
  const double c = CosAngle(n, LightDir);
  const double p = c >= 0.0 ? Power(c, LightFocus) : -Power(std::fabs(c), LightFocus);
  return ClampLevel(BaseLevel() + IntensityLevel * double{Material} * p);
}

// ---- palettes --------------------------------------------------------------------------------

std::uint32_t TTransform::ColorToPixel(const TPaletteEntry& c) {
  // Mode 2 packs the top 5 bits of red at bit 11, green at bit 6 and blue at bit 0; mode 4 packs 8
  // bits each, red high to blue low; any other mode returns the entry's packed value.
  switch (ScreenColorMode) {
    case 2: return (std::uint32_t{c.r} >> 3 << 11) | (std::uint32_t{c.g} >> 3 << 6) | (std::uint32_t{c.b} >> 3);
    case 4: return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    default: return c.value();
  }
}

namespace {

// Scales each channel and saturates at 255: 200 scaled by 1.5 gives 255.
TPaletteEntry ScaleColor(const TPaletteEntry& c, double f) {
  auto ch = [f](std::uint8_t v) { return static_cast<std::uint8_t>(ClampInt(RoundSat(v * f), 0, 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), c.flags};
}

}  // namespace

// Fills count entries from first with a linear blend that starts at from and stops one step short
// of to, where the next ramp begins. It writes both the palette entry and its pixel value, and an
// index past 255 ends the ramp. From 0 to 100 over 4 entries gives 0, 25, 50, 75; a count of 0
// writes nothing.
void TTransform::Ramp(TPaletteEntry from, TPaletteEntry to, std::int32_t first, std::int32_t count) {
  auto ch = [count](std::uint8_t f, std::uint8_t t, std::int32_t i) {
    return static_cast<std::uint8_t>(
        ClampInt(RoundSat(f + static_cast<double>(i) * (static_cast<double>(t) - f) / count), 0, 255));
  };
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t k = first + i;
    if (k < 0 || k > 255) break;
    const TPaletteEntry e{ch(from.r, to.r, i), ch(from.g, to.g, i), ch(from.b, to.b, i), 1};
    LogPalette->entries[static_cast<std::size_t>(k)] = e;
    (*ColorTable)[static_cast<std::size_t>(k)] = ColorToPixel(e);
  }
}

// Spreads the levels below m = n - 1 over two, three or five ramps from black through versions of
// the base colour, sets level m and entry 255 to full white and blanks the levels between. Fewer
// than two colours or an unknown surface leave the palette alone.
void TTransform::BuildPalette(std::int32_t n, TPaletteEntry base, TSurfaceKind surface) {
  if (n <= 1 || surface < 1 || surface > 3) return;
  const std::int32_t m = std::min(n, 256) - 1;  // the last level is white
  constexpr TPaletteEntry black{0, 0, 0, 0};
  constexpr TPaletteEntry white{250, 250, 250, 0};
  if (surface == 1) {
    // With n = 256, m is 255 and h is 127: entries 0..126 blend black to base and 127..254 blend
    // base to white.
    const std::int32_t h = m / 2;
    Ramp(black, base, 0, h);
    Ramp(base, white, h, h + m % 2);
  } else if (surface == 2) {
    // With m = 255, q is 85 and r is 0, giving three ramps of 85; a remainder adds one entry to
    // the middle ramp and, when it is 2, one to the last.
    const std::int32_t q = m / 3, r = m % 3;
    const TPaletteEntry b05 = ScaleColor(base, 0.5), b15 = ScaleColor(base, 1.5);
    const std::int32_t c2 = q + (r != 0 ? 1 : 0);
    Ramp(black, b05, 0, q);
    Ramp(b05, b15, q, c2);
    Ramp(b15, white, q + c2, q + (r == 2 ? 1 : 0));
  } else {
    const std::int32_t q = m / 5, r = m % 5;
    const TPaletteEntry b05 = ScaleColor(base, 0.5), b10 = ScaleColor(base, 1.0), b15 = ScaleColor(base, 1.5),
                        b175 = ScaleColor(base, 1.75);
    TPaletteEntry t5 = ScaleColor(base, 2.0);
    // The top colour keeps zero channels at zero and sets the others to 250.
    for (std::uint8_t* ch : {&t5.r, &t5.g, &t5.b}) {
      if (*ch != 0) *ch = 250;
    }
    // The remainder adds one entry each to the second ramp onwards; with m = 255, q is 51 and r is
    // 0, giving five ramps of 51.
    const std::int32_t c2 = q + (r >= 1 ? 1 : 0), c3 = q + (r >= 2 ? 1 : 0), c4 = q + (r >= 3 ? 1 : 0),
                       c5 = q + (r == 4 ? 1 : 0);
    Ramp(black, b05, 0, q);
    Ramp(b05, b10, q, c2);
    Ramp(b10, b15, q + c2, c3);
    Ramp(b15, b175, q + c2 + c3, c4);
    Ramp(b175, t5, q + c2 + c3 + c4, c5);
  }
  constexpr TPaletteEntry full{255, 255, 255, 1};
  LogPalette->entries[static_cast<std::size_t>(m)] = full;
  (*ColorTable)[static_cast<std::size_t>(m)] = ColorToPixel(full);
  // Levels above the top are black, with pixel value 0.
  for (std::int32_t k = m + 1; k <= 254; ++k) {
    LogPalette->entries[static_cast<std::size_t>(k)] = black;
    (*ColorTable)[static_cast<std::size_t>(k)] = 0;
  }
  LogPalette->entries[255] = full;
  (*ColorTable)[255] = ColorToPixel(full);
}

// ---- the shading pass ------------------------------------------------------------------------

void TTransform::RunShadingPass() {
  // Lists are used first; with neither lists nor VoxelMem data, nothing happens.
  if (UsesLists()) {
    ShadingPassBits();
  } else if (VoxelMem && VoxelMem->HasData()) {
    ShadingPassVoxels();
  }
}

// Marks the volume, then gives every voxel of class 0x40 that lies at least Smoothing cells from
// each face a light level from its normal. Without shadows in direct mode the level is drawn at
// once. Otherwise it is stored in the display volume, which the shadow pass then uses and, in
// direct mode, draws and frees.
void TTransform::ShadingPassVoxels() {
  ClearProgress(80);
  Marking(*VoxelMem, false);
  const std::int32_t r = Smoothing;
  const std::int32_t X = VoxelMem->X(), Y = VoxelMem->Y(), Z = VoxelMem->Z();
  const bool direct = DisplayMode == kDisplayDirect && ShadowLevel < 0;
  if (direct) {
    // Drawn straight into the picture: the depth test keeps the first of equal depths, so the
    // order of the points is part of the result and the pass stays on one thread.
    VoxelRows voxels(*VoxelMem);
    for (std::int32_t y = r; y <= Y - r - 1; ++y) {
      for (std::int32_t x = r; x <= X - r - 1; ++x) {
        for (std::int32_t z = r; z <= Z - r - 1; ++z) {
          if (VoxelClassOf(voxels.Get(y, x, z), ByteVoxels) != 0x40u) continue;
          const std::int32_t level = LightLevel((this->*Normal)(voxels, y, x, z));
          // Cell indexes go back to object space, centred by the volume halves and spaced by
          // ViewStep.
          const TVector4 p{static_cast<float>((x - VolumeDesc.HalfX) * double{ViewStep.X}),
                           static_cast<float>((y - VolumeDesc.HalfY) * double{ViewStep.Y}),
                           static_cast<float>((z - VolumeDesc.HalfZ) * double{ViewStep.Z}), 0.0f};
          PlotDisplayPoint(p, level);
        }
      }
      // No later row reads rows below y - r for its normals, so they are released.
      voxels.ReleaseBelow(y - r);
      ReportProgress("Shading (", y - r, Y - 2 * r);
    }
  } else if (DisplayMem && DisplayMem->HasData()) {
    // Into the display volume: a row's light depends only on the marked voxels, which no longer
    // change, and lands in the row's own cells, so the rows run in bands, each reading the
    // voxels through a band of decoded rows of its own.
    relief::RowCounter finished;
    // The bands together cover rows r up to Y - r.
    kernels::RunRowBands(r, Y - r, [&](std::int32_t first, std::int32_t end) {
      const TMem& marked = *VoxelMem;
      VoxelRows voxels(marked, true);
      VoxelRows display(*DisplayMem);
      for (std::int32_t y = first; y < end; ++y) {
        for (std::int32_t x = r; x <= X - r - 1; ++x) {
          for (std::int32_t z = r; z <= Z - r - 1; ++z) {
            if (VoxelClassOf(voxels.Get(y, x, z), ByteVoxels) != 0x40u) continue;
            const std::int32_t level = LightLevel((this->*Normal)(voxels, y, x, z));
            display.Set(y, x, z, static_cast<std::uint32_t>(level) << DisplayShift);
          }
        }
        voxels.ReleaseBelow(y - r);
        display.ReleaseBelow(y);
        // Progress counts finished rows across all bands rather than row indexes, since bands
        // finish in any order.
        finished.Finish([&](std::int32_t done) { ReportProgress("Shading (", done, Y - 2 * r); });
      }
    });
  }
  // Without shadows the levels stay in the display volume, and in direct mode they were already
  // drawn above.
  if (ShadowLevel < 0 || !DisplayMem) return;
  ShadowPassVolume();
  if (DisplayMode == kDisplayDirect) {
    DrawVolume(ViewStep, *DisplayMem);
    // Freed once drawn; from then on SetBufferScale takes effect again.
    DisplayMem.reset();
  }
}

// For each set bit at least Smoothing cells from the faces, checks whether any bit within Accuracy
// is clear. Each such surface voxel gets an entry in its row and column list, holding z in the
// high bits and a code of the summed offsets to its clear neighbours. The shadow pass then runs
// for display modes from coded to plain.
void TTransform::ShadingPassBits() {
  ClearProgress(80);
  const std::int32_t r = Smoothing, a = Accuracy;
  const auto Y = static_cast<std::int32_t>(VoxelBits.size());
  const std::int32_t X = Y > 0 ? static_cast<std::int32_t>(VoxelBits[0].size()) : 0;
  const std::int32_t Z = X > 0 ? static_cast<std::int32_t>(VoxelBits[0][0].size()) : 0;
  auto bit = [&](std::int32_t y, std::int32_t x, std::int32_t z) {
    return VoxelBits[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)][static_cast<std::size_t>(z)];
  };
  // The lists must match the bit grid, or no entries are made.
  const bool listsFit = Lists.Rows == Y && Lists.Cols == X && !Lists.Empty();
  // Every row reads the bits only and fills its own lists: the rows run in bands.
  relief::RowCounter finished;
  kernels::RunRowBands(r, Y - r, [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y) {
      for (std::int32_t x = r; x <= X - r - 1; ++x) {
        for (std::int32_t z = r; z <= Z - r - 1; ++z) {
          // In direct display mode, too, no entries are made.
          if (!bit(y, x, z) || DisplayMode == kDisplayDirect || !listsFit) continue;
          bool surface = false;
          for (std::int32_t dy = -a; dy <= a && !surface; ++dy)
            for (std::int32_t dx = -a; dx <= a && !surface; ++dx)
              for (std::int32_t dz = -a; dz <= a && !surface; ++dz) surface = !bit(y + dy, x + dx, z + dz);
          if (!surface) continue;
          std::int32_t sx = 0, sy = 0, sz = 0;
          for (std::int32_t dy = -r; dy <= r; ++dy)
            for (std::int32_t dx = -r; dx <= r; ++dx)
              for (std::int32_t dz = -r; dz <= r; ++dz) {
                if (bit(y + dy, x + dx, z + dz)) continue;
                sx += dx;
                sy += dy;
                sz += dz;
              }
          // z = 12 is stored as 12 << 16 = 786432, combined with the direction code.
          Lists.At(y, x).push_back((z << 16) | ListDirectionCode(sx, sy, sz));
        }
      }
      finished.Finish([&](std::int32_t done) { ReportProgress("Shading (", done, Y - 2 * r); });
    }
  });
  if (ShadowLevel >= 0 && DisplayMode >= kDisplayCoded && DisplayMode <= kDisplayPlain) ShadowPassLists();
}

// Undoes the shift that StoreDisplayVoxel applies.
std::uint32_t TTransform::DisplayValue(std::uint32_t stored) const { return stored >> DisplayShift; }

// Draws every stored cell of a volume as a point, centred by the half sizes and spaced by q, from
// the highest z down, so within a column the higher z is plotted first and wins equal depths.
// 2-byte elements are read low byte first and shifted down by the codec bits. Cells whose data is
// shorter than the depth are skipped, as is the value 0xFE.
void TTransform::DrawVolume(const TVector4& q, const T3DMem& volume) {
  const std::int32_t hx = volume.X() >> 1, hy = volume.Y() >> 1, hz = volume.Z() >> 1;
  const std::int32_t shift = volume.CodecBits();
  const bool words = volume.ElemSize() == 2;
  for (std::int32_t y = 0; y < volume.Y(); ++y) {
    for (std::int32_t x = 0; x < volume.X(); ++x) {
      const TByteString cell = volume.GetCell(y, x);
      for (std::int32_t z = volume.Z() - 1; z >= 0; --z) {
        const auto i = static_cast<std::size_t>(z);
        std::uint32_t v = 0;
        if (words) {
          if (2 * i + 1 >= cell.size()) continue;
          v = static_cast<std::uint32_t>(cell[2 * i] | (cell[2 * i + 1] << 8)) >> shift;
        } else {
          if (i >= cell.size()) continue;
          v = cell[i];
        }
        if (v == 0xFEu) continue;
        PlotDisplayPoint({static_cast<float>((x - hx) * double{q.X}), static_cast<float>((y - hy) * double{q.Y}),
                          static_cast<float>((z - hz) * double{q.Z}), 0.0f},
                         static_cast<std::int32_t>(v));
      }
    }
  }
}

}  // namespace qv32
