// The calculation: sampling step and working volumes, the pass for the source kind, and the
// buffered results that RedisplayBuffer draws again without recalculating.
#include <algorithm>
#include <cmath>
#include <new>

#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::RoundSat;

namespace {

// The working volumes follow the destination and the buffer scale; a volume beyond these sizes
// (an absurd scale) is not tried: it renders nothing instead of exhausting memory.
constexpr std::int32_t kMaxVolumeSide = 16384;
// At most 2^24 columns (X times Y) and 2^32 voxels in total.
constexpr std::int64_t kMaxVolumeColumns = std::int64_t{1} << 24;
constexpr std::int64_t kMaxVolumeVoxels = std::int64_t{1} << 32;

// For example, a scale that gives 16384 × 16384 columns makes 2^28 columns and is refused; a
// negative side is refused as well.
bool VolumeFits(std::int32_t x, std::int32_t y, std::int32_t z) {
  if (x < 0 || y < 0 || z < 0 || x > kMaxVolumeSide || y > kMaxVolumeSide || z > kMaxVolumeSide) return false;
  const std::int64_t columns = std::int64_t{x} * y;
  return columns <= kMaxVolumeColumns && columns * z <= kMaxVolumeVoxels;
}

}  // namespace

// Prepare(true) runs before the pass and Prepare(false) after it, even when the kind is refused,
// so the voxel buffers never outlive the call.
bool TTransform::Calculate() {
  // An object read from a file has no source: it can only be redisplayed.
  if (!SourceDesc.Buffer || !SourceDesc.Buffer->HasData() || !DestDesc.Buffer || !DestDesc.Buffer->HasData())
    return false;
  if (HasProgress) ProgressBox->SetFontColor(0x00FF0000);
  TVector4 step;
  Prepare(true, step);
  bool ok = true;
  switch (SourceDesc.Kind) {
    case kKindPlane:
    case kKindSphere:
      // Plane and sphere sources must carry indexes (ElemSize 0); any other element size sets
      // kTransformErrNotIndexes.
      if (SourceDesc.ElemSize > 0) {
        SetError(kTransformErrNotIndexes);
        ok = false;
      } else if (SourceDesc.Kind == kKindPlane) {
        PlateauPass(step);
      } else {
        SpherePass(step);
      }
      break;
    case kKindVolume:
      VolumePass(step);
      break;
    // An unknown kind fails without setting an error.
    default:
      ok = false;
      break;
  }
  // Only the voxel buffers are released; the display buffer stays for RedisplayBuffer.
  Prepare(false, step);
  return ok;
}

void TTransform::ClearDest() {
  // A destination on someone else's pixels (a bitmap) is left for its owner to clear.
  if (!DestDesc.Buffer || DestDesc.Buffer->External()) return;
  DestDesc.Buffer->Clear(static_cast<std::int32_t>(PixelOfIndex(OutsideColor)));
}

// Fills step and sizes the working volume; the volume size has to be stored before the voxel and
// display buffers are created, because both read VolumeDesc.
void TTransform::Prepare(bool create, TVector4& step) {
  if (!create) {
    CreateVoxelBuffers(false);
    return;
  }
  TVector4 s{}, ratio{};
  std::int32_t sx = 0, sy = 0, sz = 0;
  if (DisplayMode == kDisplayDirect) {
    // With shading on, the step is the voxel step; otherwise it is the view step.
    s = ShadingOn ? VoxelStep : ViewStep;
    ratio = Ratio;
    sx = DestDesc.X;
    sy = DestDesc.Y;
    sz = DestDesc.Z;
  } else if (DisplayMode >= kDisplayCoded && DisplayMode <= kDisplayPlain) {
    s = VoxelStep;
    ratio = relief::Scale(Ratio, BufferScale);
    // For example, a destination 640 wide at BufferScale 0.5 gives a volume 320 wide. Display
    // modes outside direct and buffered leave all sides 0.
    sx = RoundSat(DestDesc.X * double{BufferScale});
    sy = RoundSat(DestDesc.Y * double{BufferScale});
    sz = RoundSat(DestDesc.Z * double{BufferScale});
  }
  // A refused size zeroes all three sides, so the pass renders nothing rather than allocating.
  if (!VolumeFits(sx, sy, sz)) sx = sy = sz = 0;
  step = relief::MulComponents(s, ratio);
  StoreDims(VolumeDesc, Dim3(sx, sy, sz));
  ClearDest();
  // The z-buffer is reset to the same value RedisplayBuffer uses before it draws.
  std::fill(ZBuffer.begin(), ZBuffer.end(), 0x7F7F7F7F);
  CreateVoxelBuffers(true);
  CreateDisplayBuffer();
}

// The old buffers are always freed first, so create = false only releases them.
void TTransform::CreateVoxelBuffers(bool create) {
  VoxelMem.reset();
  Free2DBitsArray(VoxelBits);
  if (!create || !IsVoxelMode()) return;
  const TMemDims dims = Dim3(VolumeDesc.X, VolumeDesc.Y, VolumeDesc.Z);
  // When allocation fails, the bit array is left freed instead of letting the exception propagate.
  if (UsesLists()) {
    try {
      Create2DBitsArray(VoxelBits, dims.X, dims.Y, dims.Z);
    } catch (const std::bad_alloc&) {
      Free2DBitsArray(VoxelBits);
    }
    return;
  }
  // Codec 0 (never chosen) and unknown codecs keep the voxels sparse, the cheapest storage
  // that needs no codec.
  TMemMode mode = kMemSparse;
  std::uint8_t bits = 0;
  if (VoxelCodec == 1) {
    mode = kMemCoded;
    // Byte voxels get 6 run bits, matching the byte codec (1, 6); word voxels get 2 bits, which
    // fall to the generic codec.
    bits = ByteVoxels ? 6 : 2;
  } else if (VoxelCodec == 3) {
    mode = kMemSeparate;
  }
  VoxelMem = std::make_unique<T3DMem>();
  VoxelMem->Setup({}, mode, ByteVoxels ? 1 : 2, bits, dims);
}

void TTransform::CreateDisplayBuffer() {
  const bool buffered = DisplayMode >= kDisplayCoded && DisplayMode <= kDisplayPlain;
  // Modes that need no display buffer return before the existing buffers are touched.
  if (!buffered && !(DisplayMode == kDisplayDirect && IsVoxelMode() && ShadowLevel >= 0)) return;
  DisplayMem.reset();
  Lists.Clear();
  if (UsesLists()) {
    try {
      // Allocates one surface list per column, Y rows of X.
      Lists.Lists.resize(static_cast<std::size_t>(VolumeDesc.Y) * static_cast<std::size_t>(VolumeDesc.X));
      Lists.Rows = VolumeDesc.Y;
      Lists.Cols = VolumeDesc.X;
    } catch (const std::bad_alloc&) {
      Lists.Clear();
    }
    return;
  }
  TMemMode mode = kMemSparse;
  std::int32_t elemSize = 1;
  DisplayShift = 0;
  // The coded mode stores words shifted left by 8, the pair that SelectRleCodec matches with the
  // word codec (2, 8).
  if (DisplayMode == kDisplayCoded) {
    mode = kMemCoded;
    elemSize = 2;
    DisplayShift = 8;
  } else if (DisplayMode == kDisplayPlain) {
    mode = kMemSeparate;
  }
  DisplayMem = std::make_unique<T3DMem>();
  if (!DisplayMem->Setup({}, mode, elemSize, static_cast<std::uint8_t>(DisplayShift),
                         Dim3(VolumeDesc.X, VolumeDesc.Y, VolumeDesc.Z))) {
    // When setup fails the buffer is dropped, so DrawStored skips it.
    DisplayMem.reset();
    return;
  }
  // 0xFE is the value DrawStored leaves undrawn, so an uncalculated cell draws nothing.
  DisplayMem->Clear(0xFE << DisplayShift);
}

// With draw false, both stored forms are freed.
void TTransform::RedisplayBuffer(bool draw) {
  if (!draw) {
    DisplayMem.reset();
    Lists.Clear();
    return;
  }
  const bool stored = (ListMode && !Lists.Empty()) || DisplayMem;
  // Direct display keeps nothing to redraw, so only the buffered modes redraw.
  if (DisplayMode < kDisplayCoded || !stored) return;
  ClearDest();
  std::fill(ZBuffer.begin(), ZBuffer.end(), 0x7F7F7F7F);
  DrawStored();
}

// The rotation is adjusted to suit the source kind only for the duration of the drawing and
// restored at the end.
void TTransform::DrawStored() {
  const TVector4 saved = Angles;
  switch (SourceDesc.Kind) {
    case kKindPlane: SetRotation({Angles.X, Angles.Y, -Angles.Z, Angles.W}); break;
    case kKindVolume: SetRotation(Angles); break;
    case kKindSphere:
      if (SphereMode == kSphereHole) SetRotation({Angles.X, -Angles.Z, -Angles.Y, Angles.W});
      break;
    default: break;
  }
  // Maps buffer coordinates back to view units: BufferScale 0.5 gives s = 2. A scale of 0 is
  // treated as 1 to avoid dividing by zero.
  const double s = BufferScale == 0.0f ? 1.0 : 1.0 / BufferScale;
  const double qx = s * ViewStep.X, qy = s * ViewStep.Y, qz = s * ViewStep.Z;
  const std::int32_t hx = VolumeDesc.HalfX, hy = VolumeDesc.HalfY, hz = VolumeDesc.HalfZ;
  // Coordinates are centred on the volume's half sizes before scaling.
  auto point = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
    return TVector4{static_cast<float>((x - hx) * qx), static_cast<float>((y - hy) * qy),
                    static_cast<float>((z - hz) * qz), 0.0f};
  };
  if (ListMode && !Lists.Empty()) {
    // Shadows switched off since the calculation leave the flagged entries unchanged; a level
    // above 100 % cannot brighten them past the lit ones.
    const bool shadows = ShadowLevel >= 0;
    const double f = std::clamp(ShadowLevel / 100.0, 0.0, 1.0);
    for (std::int32_t y = 0; y < Lists.Rows; ++y) {
      for (std::int32_t x = 0; x < Lists.Cols; ++x) {
        for (const std::int32_t e : Lists.At(y, x)) {
          // Each entry packs the depth in bits 16 to 30, three 5-bit normal components at bits 11,
          // 6 and 1 stored with an offset of 15 (a field of 20 gives 5), and a flag in bit 0.
          const std::int32_t depth = (e >> 16) & 0x7FFF;
          const TVector4 n = Vector4(static_cast<float>(((e >> 11) & 31) - 15), static_cast<float>(((e >> 6) & 31) - 15),
                                     static_cast<float>(((e >> 1) & 31) - 15));
          std::int32_t level = LightLevel(n);
          if ((e & 1) != 0 && shadows) level = RoundSat(level * f);
          PlotDisplayPoint(point(x, y, depth), level);
        }
      }
    }
  } else if (DisplayMem) {
    const T3DMem& volume = *DisplayMem;
    const bool words = volume.ElemSize() == 2;
    for (std::int32_t y = 0; y < volume.Y(); ++y) {
      for (std::int32_t x = 0; x < volume.X(); ++x) {
        const TByteString cell = volume.GetCell(y, x);
        for (std::int32_t z = 0; z < volume.Z(); ++z) {
          const auto i = static_cast<std::size_t>(z);
          // A cell shorter than the volume's depth reads as 0xFE, so the missing positions draw
          // nothing.
          std::uint32_t v = 0xFE;
          if (words && 2 * i + 1 < cell.size()) {
            // Word cells are assembled little-endian from two bytes.
            v = DisplayValue(static_cast<std::uint32_t>(cell[2 * i] | (cell[2 * i + 1] << 8)));
          } else if (!words && i < cell.size()) {
            v = cell[i];
          }
          if (v != 0xFEu) PlotDisplayPoint(point(x, y, z), static_cast<std::int32_t>(v));
        }
      }
    }
  }
  SetRotation(saved);
}

}  // namespace qv32
