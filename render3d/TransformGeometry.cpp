// Rotation, light direction, projection with the depth buffer, box tests, colour to pixel and
// the plotting routines every pass hands its points to.
#include <algorithm>
#include <cmath>
#include <new>

#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::RoundToInt;

namespace {

// Depth every cell of the depth buffer starts at, and the value ZBufferCell reports for cells
// outside the picture; Project keeps a point only when its rounded depth is strictly below the
// stored one.
constexpr std::int32_t kDepthFar = 0x7F7F7F7F;
// The largest picture whose depth buffer is allocated (4096 x 4096 pixels and then some).
constexpr std::int64_t kMaxZBufferCells = std::int64_t{1} << 26;

}  // namespace

// Caches the sine and cosine of each angle and builds the three matrix rows from them in double,
// rounding each entry to float once; Rotate reads only these rows, so a pass that changes Angles
// must call this before plotting. With all angles zero the rows come out as the identity: cy = cz
// = cx = 1 and the sines are 0, giving {1,0,0}, {0,1,0}, {0,0,1}.
void TTransform::SetRotation(const TVector4& angles) {
  Angles = angles;
  CosX = static_cast<float>(std::cos(double{angles.X}));
  SinX = static_cast<float>(std::sin(double{angles.X}));
  CosY = static_cast<float>(std::cos(double{angles.Y}));
  SinY = static_cast<float>(std::sin(double{angles.Y}));
  CosZ = static_cast<float>(std::cos(double{angles.Z}));
  SinZ = static_cast<float>(std::sin(double{angles.Z}));
  const double cx = CosX, sx = SinX, cy = CosY, sy = SinY, cz = CosZ, sz = SinZ;
  auto f = [](double v) { return static_cast<float>(v); };
  Matrix[0] = {f(cy * cz), f(cy * sz), f(-sy), 0.0f};
  Matrix[1] = {f(sx * sy * cz - cx * sz), f(cx * cz + sx * sy * sz), f(sx * cy), 0.0f};
  Matrix[2] = {f(cx * sy * cz + sx * sz), f(cx * sy * sz - sx * cz), f(cx * cy), 0.0f};
}

// Each coordinate is the dot product of one matrix row with the point, summed in double; the
// fourth entry of each row is never read and W passes through unchanged.
TVector4 TTransform::Rotate(const TVector4& p) const {
  auto row = [&](const std::array<float, 4>& m) {
    return static_cast<float>(double{m[0]} * p.X + double{m[1]} * p.Y + double{m[2]} * p.Z);
  };
  return {row(Matrix[0]), row(Matrix[1]), row(Matrix[2]), p.W};
}

// Keeps the light as given in Light and derives LightDir in destination axes, swapping and
// negating components by source kind (and by sphere mode for spheres). A W of zero makes the light
// a direction, used as is; any other W makes it a position pushed onto the border of the
// destination box.
void TTransform::SetLightPos(const TVector4& light) {
  Light = light;
  TVector4 v;
  switch (SourceDesc.Kind) {
    case kKindPlane: v = {light.X, -light.Z, -light.Y, light.W}; break;
    case kKindVolume: v = {light.X, light.Y, -light.Z, light.W}; break;
    case kKindSphere:
      v = SphereMode == kSphereWrap ? TVector4{light.Z, -light.X, light.Y, light.W}
                                    : TVector4{light.Y, light.X, light.Z, light.W};
      break;
    default: v = light; break;
  }
  // A direction is stored without normalising or clamping.
  if (light.W == 0.0f) {
    LightDir = v;
    return;
  }
  // A zero position gives no direction to push along, so LightDir keeps its previous value.
  if (v.X == 0.0f && v.Y == 0.0f && v.Z == 0.0f) return;
  // A position: pushed out of the destination box onto its border layer.
  const double hx = DestDesc.HalfX, hy = DestDesc.HalfY, hz = DestDesc.HalfZ;
  const TVector4 n = relief::Normalize(v);
  // The unit vector is scaled per axis by the half sizes: with halves 100, 50 and 10, the
  // direction (1,0,0) starts at (100,0,0), already on the border, and the loop below does not run.
  double x = n.X * hx, y = n.Y * hy, z = n.Z * hz;
  // Grows the point by 1% per step and stops as soon as any coordinate reaches its half size.
  while (std::fabs(x) < hx && std::fabs(y) < hy && std::fabs(z) < hz) {
    x *= 1.01;
    y *= 1.01;
    z *= 1.01;
  }
  // A box of one pixel has no border layer but the centre.
  auto clampRound = [](double c, double half) {
    // The limit is one inside the half size, so half 50 gives limit 49 and the light lands on the
    // outermost layer of cells; a half of 0 or 1 leaves only 0.
    const double limit = std::max(half - 1.0, 0.0);
    return std::clamp(relief::RoundEven(c), -limit, limit);
  };
  x = clampRound(x, hx);
  y = clampRound(y, hy);
  z = clampRound(z, hz);
  // A positive W scales the clamped border position, while a negative W leaves it unscaled; either
  // way W is kept in LightDir.W.
  if (light.W > 0.0f) {
    x *= light.W;
    y *= light.W;
    z *= light.W;
  }
  LightDir = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), light.W};
}

// Turns a rotated object-space point into a destination pixel. It shifts by Offset and the half
// sizes so the box centre falls on the picture centre, applies perspective towards Eye when set,
// rounds, and runs the depth test. Only a point that is inside the picture and nearer than the
// cell's stored depth updates that depth and gets the pixel's bytes; an empty span means nothing
// is drawn.
std::span<std::uint8_t> TTransform::Project(const TVector4& p) {
  // Without a destination buffer nothing is drawn and the depth buffer is left untouched.
  if (!DestDesc.Buffer) return {};
  const double x = double{p.X} + Offset.X + DestDesc.HalfX;
  const double y = double{p.Y} + Offset.Y + DestDesc.HalfY;
  const double z = double{p.Z} + Offset.Z + DestDesc.HalfZ;
  std::int32_t sx = 0, sy = 0, depth = 0;
  bool ok = false;
  if (!Perspective) {
    // Parallel view: the shifted x and y are the screen position, and a coordinate that fails
    // RoundToInt drops the point.
    ok = RoundToInt(x, sx) && RoundToInt(y, sy) && RoundToInt(z, depth);
  } else {
    // A point exactly on the eye's plane gets a large fixed factor instead of a division by zero.
    const double d = z - Eye.Z;
    const double w = d == 0.0 ? 1000000.0 : 1.0 / d;
    // Intersects the line from the eye through the point with the plane z = 0: with Eye (cx, cy,
    // ez), sx = (cx*z - x*ez) / (z - ez), so a point at z = 0 keeps its own x.
    ok = RoundToInt((Eye.X * z - x * Eye.Z) * w, sx) && RoundToInt((Eye.Y * z - y * Eye.Z) * w, sy) &&
         RoundToInt(z, depth);
  }
  if (!ok || sx < 0 || sx >= DestDesc.X || sy < 0 || sy >= DestDesc.Y) return {};
  const std::size_t cell = static_cast<std::size_t>(sy) * static_cast<std::size_t>(DestDesc.X) + static_cast<std::size_t>(sx);
  // Strictly less wins, so of two points at equal depth the first one plotted stays; if the depth
  // buffer failed to allocate it is empty and every point is dropped here.
  if (cell >= ZBuffer.size() || ZBuffer[cell] <= depth) return {};
  ZBuffer[cell] = depth;
  return DestDesc.Buffer->GetPointer2D(sy, sx);
}

// On success, p is overwritten with its cell indexes and keeps its W; on failure p is left
// unchanged. With X = 10, HalfX is 5, so x = -5 maps to column 0, x = 4 to column 9, and x = 5 is
// rejected.
bool TTransform::InBox(TVector4& p, const TBufferDesc& desc) const {
  std::int32_t ix = 0, iy = 0, iz = 0;
  if (!RoundToInt(desc.HalfX + double{p.X}, ix) || !RoundToInt(desc.HalfY + double{p.Y}, iy) ||
      !RoundToInt(desc.HalfZ + double{p.Z}, iz))
    return false;
  if (ix < 0 || ix >= desc.X || iy < 0 || iy >= desc.Y || iz < 0 || iz >= desc.Z) return false;
  p = {static_cast<float>(ix), static_cast<float>(iy), static_cast<float>(iz), p.W};
  return true;
}

bool TTransform::InDestBox(TVector4& p) const { return InBox(p, DestDesc); }

// Only the code 0xFFFF is special: colour is replaced by InsideColor and the height becomes
// ColorCount, or -1 when InsideColor is negative so that callers skip the point. Any other colour
// is its own height.
std::int32_t TTransform::HeightOf(std::int32_t& colour) const {
  if (colour == 0xFFFF) {
    colour = InsideColor;
    if (InsideColor < 0) return -1;
    return ColorCount;
  }
  return colour;
}

// Maps a colour index to the value the destination stores: the low 16 bits of its table entry for
// 2-byte elements, the whole entry for 4-byte elements, and the index itself for any other size, a
// missing buffer counting as size 1.
std::uint32_t TTransform::PixelOfIndex(std::int32_t index) const {
  const std::int32_t size = DestDesc.Buffer ? DestDesc.Buffer->ElemSize() : 1;
  // Indexes beyond the 256-entry table (a damaged source, an odd light level) take its ends.
  const auto entry = static_cast<std::size_t>(ClampInt(index, 0, 255));
  switch (size) {
    case 2: return (*ColorTable)[entry] & 0xFFFFu;
    case 4: return (*ColorTable)[entry];
    default: return static_cast<std::uint32_t>(index);  // palette mode: the index itself
  }
}

std::int32_t TTransform::ColourToPixel(std::int32_t& colour) const {
  // Decided before HeightOf rewrites colour to InsideColor, after which the 0xFFFF can no longer
  // be seen.
  const bool hidden = colour == 0xFFFF && InsideColor < 0;
  const std::int32_t height = HeightOf(colour);
  if (hidden) return -1;
  colour = static_cast<std::int32_t>(PixelOfIndex(colour));
  return height;
}

// Draws one point straight into the picture: the colour is converted, then the point is rotated,
// projected with the depth test and written.
void TTransform::PlotDisplayPoint(const TVector4& p, std::int32_t colour) {
  // The colour first: a point that draws nothing must not hide what lies behind it.
  if (colour == 0xFFFF && InsideColor < 0) return;
  ColourToPixel(colour);
  const std::span<std::uint8_t> pixel = Project(Rotate(p));
  if (!pixel.empty()) DestDesc.Buffer->WriteElement(pixel, static_cast<std::uint32_t>(colour));
}

// Routes a point by mode. In voxel mode only occupancy is stored (value 0x40, colour dropped); in
// direct display mode the point is drawn at once; otherwise its colour index, with 0xFFFF replaced
// by InsideColor, goes into the display volume.
void TTransform::PlotPoint(const TVector4& p, std::int32_t colour) {
  if (IsVoxelMode()) {
    StoreVoxel(p, 0x40);
  } else if (DisplayMode == kDisplayDirect) {
    PlotDisplayPoint(p, colour);
  } else {
    if (colour == 0xFFFF && InsideColor < 0) return;
    // Called only for its rewrite of 0xFFFF to InsideColor; the returned height is not needed.
    HeightOf(colour);
    StoreDisplayVoxel(p, colour);
  }
}

// Writes at the point's cell in the volume box. With lists it stores one bit, set for any nonzero
// value, and checks every index. Otherwise it writes into VoxelMem: the value itself for byte
// voxels, or the value shifted down four bits, so 0x40 becomes 4.
void TTransform::StoreVoxel(const TVector4& p, std::int32_t value) {
  TVector4 q = p;
  if (!InBox(q, VolumeDesc)) return;
  const auto y = static_cast<std::int32_t>(q.Y), x = static_cast<std::int32_t>(q.X), z = static_cast<std::int32_t>(q.Z);
  if (UsesLists()) {
    if (static_cast<std::size_t>(y) < VoxelBits.size() && static_cast<std::size_t>(x) < VoxelBits[static_cast<std::size_t>(y)].size()) {
      auto& bits = VoxelBits[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
      if (static_cast<std::size_t>(z) < bits.size()) bits[static_cast<std::size_t>(z)] = value != 0;
    }
  } else if (VoxelMem) {
    VoxelMem->SetValue3D(y, x, z, static_cast<std::uint32_t>(ByteVoxels ? value : value >> 4));
  }
}

// Shifts the value up by DisplayShift, which DisplayValue undoes; points outside the volume box,
// or with no display volume, are dropped.
void TTransform::StoreDisplayVoxel(const TVector4& p, std::int32_t value) {
  TVector4 q = p;
  if (!DisplayMem || !InBox(q, VolumeDesc)) return;
  DisplayMem->SetValue3D(static_cast<std::int32_t>(q.Y), static_cast<std::int32_t>(q.X), static_cast<std::int32_t>(q.Z),
                         static_cast<std::uint32_t>(value) << DisplayShift);
}

// Rebuilds the depth buffer for the current destination size with every cell at kDepthFar,
// counting negative sizes as zero. Above kMaxZBufferCells, or when allocation throws, the buffer
// stays empty with zero byte counts, and Project then draws nothing.
bool TTransform::AllocZBuffer() {
  ZBuffer.clear();
  ZRowBytes = ZBytes = 0;
  const std::int64_t cells = std::int64_t{std::max(DestDesc.X, 0)} * std::max(DestDesc.Y, 0);
  if (cells > kMaxZBufferCells) return false;
  try {
    ZBuffer.assign(static_cast<std::size_t>(cells), kDepthFar);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Four bytes per cell; cells is capped at 2^26, so ZBytes is at most 2^28 and fits in 32 bits.
  ZRowBytes = 4 * std::max(DestDesc.X, 0);
  ZBytes = static_cast<std::int32_t>(cells * 4);
  return true;
}

// Depth at a pixel, or kDepthFar for a position outside the picture or beyond a buffer that is
// empty.
std::int32_t TTransform::ZBufferCell(std::int32_t x, std::int32_t y) const {
  if (x < 0 || x >= DestDesc.X || y < 0 || y >= DestDesc.Y) return kDepthFar;
  const std::size_t cell = static_cast<std::size_t>(y) * static_cast<std::size_t>(DestDesc.X) + static_cast<std::size_t>(x);
  return cell < ZBuffer.size() ? ZBuffer[cell] : kDepthFar;
}

}  // namespace qv32
