// ".QVB" buffer files and the same block in streams: the parameter block field by field, then in
// list mode every pixel's surface list. Readers check every size before they trust it.
#include <cmath>
#include <new>
#include <optional>

#include "numerics/Globals.h"
#include "platform/FileIO.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// Largest side of any picture or volume a block may describe, and of a picture's pixel count.
constexpr std::int32_t kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 31;

void WriteDesc(platform::ByteWriter& out, const TBufferDesc& d) {
  out.u8(d.Kind);
  out.zeros(3);
  out.u32(0);  // the buffer object means nothing outside the running program
  for (const std::int32_t v : {d.X, d.Y, d.Z, d.HalfX, d.HalfY, d.HalfZ, d.ElemSize}) out.i32(v);
  out.u8(d.Ownership);
  out.u8(d.Role);
  out.zeros(2);
}

void WriteVector(platform::ByteWriter& out, const TVector4& v) {
  out.f32(v.X);
  out.f32(v.Y);
  out.f32(v.Z);
  out.f32(v.W);
}

// Reads a float and remembers whether every one read so far was a number.
struct FloatReader {
  platform::ByteReader& in;
  bool finite = true;
  float operator()() {
    const float v = in.f32();
    finite = finite && std::isfinite(v);
    return v;
  }
  TVector4 vector() {
    TVector4 v;
    v.X = (*this)();
    v.Y = (*this)();
    v.Z = (*this)();
    v.W = (*this)();
    return v;
  }
};

struct DescFields {
  TSourceKind Kind = 0;
  std::int32_t X = 0, Y = 0, Z = 0, HalfX = 0, HalfY = 0, HalfZ = 0, ElemSize = 0;
  std::uint8_t Ownership = 0, Role = 0;
  [[nodiscard]] bool Valid() const {
    auto axis = [](std::int32_t v, std::int32_t half) { return v >= 0 && v <= kMaxSide && half == (v >> 1); };
    return Kind <= kKindSphere && axis(X, HalfX) && axis(Y, HalfY) && axis(Z, HalfZ) &&
           std::int64_t{X} * Y <= kMaxPixels;
  }
  void To(TBufferDesc& d) const {
    d.Kind = Kind;
    d.X = X;
    d.Y = Y;
    d.Z = Z;
    d.HalfX = HalfX;
    d.HalfY = HalfY;
    d.HalfZ = HalfZ;
    d.ElemSize = ElemSize;
    d.Ownership = Ownership;
    d.Role = Role;
  }
};

DescFields ReadDesc(platform::ByteReader& in) {
  DescFields d;
  d.Kind = in.u8();
  in.skip(3 + 4);
  d.X = in.i32();
  d.Y = in.i32();
  d.Z = in.i32();
  d.HalfX = in.i32();
  d.HalfY = in.i32();
  d.HalfZ = in.i32();
  d.ElemSize = in.i32();
  d.Ownership = in.u8();
  d.Role = in.u8();
  in.skip(2);
  return d;
}

}  // namespace

void TTransform::WriteBlock(platform::ByteWriter& out) const {
  out.i32(LastError);
  WriteDesc(out, SourceDesc);
  WriteDesc(out, DestDesc);
  WriteDesc(out, VolumeDesc);

  out.f32(Focus);
  out.f32(Relief);
  out.f32(BufferScale);
  out.i32(Smoothing);
  out.i32(Accuracy);
  for (const std::uint8_t b : {std::uint8_t{Perspective}, std::uint8_t{Solid}, std::uint8_t{ShadingOn}, Reserved23,
                               SolidStyle, std::uint8_t{ByteVoxels}, std::uint8_t{ListMode}, VoxelCodec, DisplayMode,
                               SphereMode, Reserved30[0], Reserved30[1]})
    out.u8(b);

  for (const TVector4* v : {&Offset, &Angles, &LightDir, &Light, &ViewStep, &EyeOffset, &Eye, &VoxelStep, &Ratio,
                            &ReservedVector})
    WriteVector(out, *v);

  out.i32(ColorCount);
  out.u32(0);  // the colour table and palette references
  out.u32(0);
  out.i32(OutsideColor);
  out.i32(InsideColor);
  out.u8(BaseColor.r);
  out.u8(BaseColor.g);
  out.u8(BaseColor.b);
  out.u8(BaseColor.flags);
  out.u8(OwnPalette ? 1 : 0);
  out.zeros(3);
  for (const std::uint32_t v : *ColorTable) out.u32(v);
  LogPalette->write(out);

  for (const std::int32_t v : {AmbientLevel, LightnessLevel, IntensityLevel, ShadowLevel, ShadowDisplacement}) out.i32(v);
  out.f32(LightFocus);
  out.f32(Material);
  out.u8(Surface);
  out.u8(ShadingKind);
  out.u8(Symmetric ? 1 : 0);
  out.u8(ReservedFlag);
  for (const auto& row : Matrix)
    for (const float v : row) out.f32(v);
  out.i32(DisplayShift);
}

void TTransform::WriteLists(platform::ByteWriter& out) const {
  for (std::int32_t y = 0; y < VolumeDesc.Y; ++y) {
    for (std::int32_t x = 0; x < VolumeDesc.X; ++x) {
      const bool held = y < Lists.Rows && x < Lists.Cols;
      const TBufIntArr* list = held ? &Lists.At(y, x) : nullptr;
      const std::size_t n = list ? list->size() : 0;
      out.i32(static_cast<std::int32_t>(n) - 1);
      for (std::size_t i = 0; i < n; ++i) out.i32((*list)[i]);
    }
  }
}

bool TTransform::ReadBlock(platform::ByteReader& in) {
  FloatReader f{in};
  const std::int32_t lastError = in.i32();
  const DescFields source = ReadDesc(in), dest = ReadDesc(in), volume = ReadDesc(in);

  const float focus = f(), relief = f(), bufferScale = f();
  const std::int32_t smoothing = in.i32(), accuracy = in.i32();
  std::array<std::uint8_t, 12> o{};
  for (std::uint8_t& b : o) b = in.u8();

  std::array<TVector4, 10> vectors{};
  for (TVector4& v : vectors) v = f.vector();

  const std::int32_t colorCount = in.i32();
  in.skip(8);
  const std::int32_t outside = in.i32(), inside = in.i32();
  TPaletteEntry base;
  base.r = in.u8();
  base.g = in.u8();
  base.b = in.u8();
  base.flags = in.u8();
  const std::uint8_t ownPalette = in.u8();
  in.skip(3);
  TColorTable table{};
  for (std::uint32_t& v : table) v = in.u32();
  TPalette256 palette;
  if (!palette.read(in)) return false;

  std::array<std::int32_t, 5> levels{};
  for (std::int32_t& v : levels) v = in.i32();
  const float lightFocus = f(), material = f();
  const std::uint8_t surface = in.u8(), shadingKind = in.u8(), symmetric = in.u8(), reservedFlag = in.u8();
  std::array<std::array<float, 4>, 3> matrix{};
  for (auto& row : matrix)
    for (float& v : row) v = f();
  const std::int32_t displayShift = in.i32();
  if (!in.ok()) return false;

  const bool listMode = o[6] != 0;
  const TReliefDisplayMode displayMode = o[8];
  const TSphereMode sphereMode = o[9];
  if (!f.finite || focus == 0.0f || !source.Valid() || !dest.Valid() || !volume.Valid() || smoothing < 0 ||
      smoothing > 7 || accuracy < 0 || accuracy > smoothing || displayMode > kDisplayPlain || sphereMode > kSphereHole ||
      colorCount < 0 || colorCount > 256 || outside < 0 || outside > 255 || inside < -1 || inside > 255 || surface > 3 ||
      shadingKind > 2 || (displayShift != 0 && displayShift != 8))
    return false;

  // Every list takes at least its 4-byte length, so the file's size bounds how many there are.
  TBufferArr lists;
  if (listMode) {
    const std::int64_t count = std::int64_t{volume.X} * volume.Y;
    if (static_cast<std::uint64_t>(count) * 4 > in.remaining()) return false;
    try {
      lists.Lists.resize(static_cast<std::size_t>(count));
      lists.Rows = volume.Y;
      lists.Cols = volume.X;
      for (TBufIntArr& list : lists.Lists) {
        const std::int32_t h = in.i32();
        if (!in.ok()) return false;
        if (h < 0) continue;
        if ((static_cast<std::uint64_t>(h) + 1) * 4 > in.remaining()) return false;
        list.resize(static_cast<std::size_t>(h) + 1);
        for (std::int32_t& e : list) e = in.i32();
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (!in.ok()) return false;
  }

  // Everything checked: now the object takes it.
  LastError = lastError;
  source.To(SourceDesc);
  SourceDesc.Buffer.reset();
  dest.To(DestDesc);
  DestDesc.Buffer = std::make_unique<T2DMem>();
  volume.To(VolumeDesc);
  VolumeDesc.Buffer.reset();
  Focus = focus;
  Relief = relief;
  BufferScale = bufferScale;
  Smoothing = smoothing;
  Accuracy = accuracy;
  Perspective = o[0] != 0;
  Solid = o[1] != 0;
  ShadingOn = o[2] != 0;
  Reserved23 = o[3];
  SolidStyle = o[4];
  ByteVoxels = o[5] != 0;
  ListMode = listMode;
  VoxelCodec = o[7];
  DisplayMode = displayMode;
  SphereMode = sphereMode;
  Reserved30 = {o[10], o[11]};
  Offset = vectors[0];
  Angles = vectors[1];
  LightDir = vectors[2];
  Light = vectors[3];
  ViewStep = vectors[4];
  EyeOffset = vectors[5];
  Eye = vectors[6];
  VoxelStep = vectors[7];
  Ratio = vectors[8];
  ReservedVector = vectors[9];
  ColorCount = colorCount;
  OutsideColor = outside;
  InsideColor = inside;
  BaseColor = base;
  OwnPalette = ownPalette != 0;
  *ColorTable = table;
  *LogPalette = palette;
  // The pixel values follow the display this runs on, not the one the file was written on; all
  // 256 entries, so the background (235) and white (255) change depth as well.
  if (ScreenColorMode == 1 || ScreenColorMode == 2 || ScreenColorMode == 4)
    PaletteToPixelValues(256, ScreenColorMode, *LogPalette, *ColorTable);
  AmbientLevel = levels[0];
  LightnessLevel = levels[1];
  IntensityLevel = levels[2];
  ShadowLevel = levels[3];
  ShadowDisplacement = levels[4];
  LightFocus = lightFocus;
  Material = material;
  Surface = surface;
  ShadingKind = shadingKind;
  Symmetric = symmetric != 0;
  ReservedFlag = reservedFlag;
  Matrix = matrix;
  DisplayShift = displayShift;
  Lists = std::move(lists);
  DisplayMem.reset();
  CreateVoxelBuffers(false);
  AllocZBuffer();
  SelectLightModel();
  SetByteVoxels(ByteVoxels);
  return true;
}

bool TTransform::SaveToStream(platform::ByteWriter& out) {
  try {
    WriteBlock(out);
    if (!ListMode) return false;
    if (Lists.Empty()) {
      SetError(kTransformErrNoBuffer);
      return false;
    }
    WriteLists(out);
    return true;
  } catch (const std::bad_alloc&) {
    SetError(kTransformErrWriteStream);
    return false;
  }
}

bool TTransform::LoadFromStream(platform::ByteReader& in) {
  if (ReadBlock(in)) return true;
  SetError(kTransformErrReadStream);
  return false;
}

bool TTransform::SaveToFile(const std::filesystem::path& name) {
  std::filesystem::path target = name;
  if (!target.has_extension()) target += ".QVB";
  platform::ByteWriter out;
  bool result = false;
  try {
    out.fixedText(ProductTag, 4);
    out.fixedText(QuatFileTag, 4);
    WriteBlock(out);
    if (ListMode) {
      if (Lists.Empty()) {
        SetError(kTransformErrNoBuffer);
      } else {
        WriteLists(out);
        result = true;
      }
    }
  } catch (const std::bad_alloc&) {
    SetError(kTransformErrSaveFile);
    return false;
  }
  if (!platform::writeFileAtomically(target, out.bytes())) {
    SetError(kTransformErrSaveFile);
    return false;
  }
  return result;
}

bool TTransform::LoadFromFile(const std::filesystem::path& name) {
  const std::optional<std::vector<std::uint8_t>> bytes = platform::readWholeFile(name, kMaxFileBytes);
  if (!bytes) {
    SetError(kTransformErrLoadFile);
    return false;
  }
  platform::ByteReader in(*bytes);
  const std::string product = in.fixedText(4);
  if (!in.ok()) {
    SetError(kTransformErrLoadFile);
    return false;
  }
  if (product != ProductTag) {
    SetError(kTransformErrNotQV32);
    return false;
  }
  const std::string version = in.fixedText(4);
  if (!in.ok()) {
    SetError(kTransformErrLoadFile);
    return false;
  }
  if (version[0] != 'Q') {
    SetError(kTransformErrNotBuffer);
    return false;
  }
  if (ReadBlock(in)) return true;
  SetError(kTransformErrLoadFile);
  return false;
}

}  // namespace qv32
