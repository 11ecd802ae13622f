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
// At most 2^26 pixels in a picture; kMaxFileBytes is the size limit handed to readWholeFile.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{1} << 31;

// Writes 40 bytes in the order ReadDesc skips and reads: kind, 3 padding bytes, a 4-byte zero,
// seven integers, ownership, role, 2 padding bytes.
void WriteDesc(platform::ByteWriter& out, const TBufferDesc& d) {
  out.u8(d.Kind);
  out.zeros(3);
  out.u32(0);  // the buffer object means nothing outside the running program
  for (const std::int32_t v : {d.X, d.Y, d.Z, d.HalfX, d.HalfY, d.HalfZ, d.ElemSize}) out.i32(v);
  out.u8(d.Ownership);
  out.u8(d.Role);
  out.zeros(2);
}

// Components are written in X, Y, Z, W order; FloatReader::vector reads them back in the same
// order.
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
  // Once a NaN or infinity is read, finite stays false for every later read.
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

}  // namespace

// Named outside this file: TTransform::TakeBlock takes a checked block whole.
namespace relief {

// Holds a descriptor's plain fields without its buffer, so a block can be read without touching
// any live object.
struct DescFields {
  TSourceKind Kind = 0;
  std::int32_t X = 0, Y = 0, Z = 0, HalfX = 0, HalfY = 0, HalfZ = 0, ElemSize = 0;
  std::uint8_t Ownership = 0, Role = 0;
  [[nodiscard]] bool Valid() const {
    // Each half size must equal the side shifted right by one: a side of 641 needs a half of 320.
    auto axis = [](std::int32_t v, std::int32_t half) { return v >= 0 && v <= kMaxSide && half == (v >> 1); };
    return Kind <= kKindSphere && axis(X, HalfX) && axis(Y, HalfY) && axis(Z, HalfZ) &&
           std::int64_t{X} * Y <= kMaxPixels;
  }
  // Leaves Buffer alone; TakeBlock resets or replaces it after each copy.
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

// The parameter block as a file holds it, read in full before anything of it is trusted.
struct ParameterBlock {
  std::int32_t lastError = 0;
  DescFields source, dest, volume;
  float focus = 0.0f, relief = 0.0f, bufferScale = 0.0f;
  std::int32_t smoothing = 0, accuracy = 0;
  // The reserved fields are read and copied back unchanged, so a load followed by a save keeps
  // them.
  std::uint8_t perspective = 0, solid = 0, shadingOn = 0, reserved23 = 0, solidStyle = 0, byteVoxels = 0,
               listMode = 0, voxelCodec = 0;
  TReliefDisplayMode displayMode = 0;
  TSphereMode sphereMode = 0;
  std::array<std::uint8_t, 2> reserved30{};
  TVector4 offset{}, angles{}, lightDir{}, light{}, viewStep{}, eyeOffset{}, eye{}, voxelStep{}, ratio{},
      reservedVector{};
  std::int32_t colorCount = 0, outsideColor = 0, insideColor = 0;
  TPaletteEntry baseColor;
  std::uint8_t ownPalette = 0;
  TColorTable colorTable{};
  TPalette256 palette;
  std::int32_t ambientLevel = 0, lightnessLevel = 0, intensityLevel = 0, shadowLevel = 0, shadowDisplacement = 0;
  float lightFocus = 0.0f, material = 0.0f;
  std::uint8_t surface = 0, shadingKind = 0, symmetric = 0, reservedFlag = 0;
  std::array<std::array<float, 4>, 3> matrix{};
  std::int32_t displayShift = 0;

  // Ranges the renderer relies on; a focus of 0 would divide by zero.
  [[nodiscard]] bool Valid() const {
    // Accuracy may not exceed smoothing (0 to 7), an inside colour of -1 is allowed, and the
    // display shift may only be 0 or 8, the two shifts CreateDisplayBuffer uses.
    return focus != 0.0f && source.Valid() && dest.Valid() && volume.Valid() && smoothing >= 0 && smoothing <= 7 &&
           accuracy >= 0 && accuracy <= smoothing && displayMode <= kDisplayPlain && sphereMode <= kSphereHole &&
           colorCount >= 0 && colorCount <= 256 && outsideColor >= 0 && outsideColor <= 255 && insideColor >= -1 &&
           insideColor <= 255 && surface <= 3 && shadingKind <= 2 && (displayShift == 0 || displayShift == 8);
  }
};

}  // namespace relief

namespace {

using relief::DescFields;
using relief::ParameterBlock;

DescFields ReadDesc(platform::ByteReader& in) {
  DescFields d;
  d.Kind = in.u8();
  // Skips the 3 padding bytes and the 4-byte zero that WriteDesc puts in place of the buffer.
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

// The buffers, the view and its flags, then the ten vectors.
void ReadGeometry(platform::ByteReader& in, FloatReader& f, ParameterBlock& b) {
  // Fields are read in the order WriteBlock writes them.
  b.lastError = in.i32();
  b.source = ReadDesc(in);
  b.dest = ReadDesc(in);
  b.volume = ReadDesc(in);
  b.focus = f();
  b.relief = f();
  b.bufferScale = f();
  b.smoothing = in.i32();
  b.accuracy = in.i32();
  // These twelve bytes follow WriteBlock's byte list one for one.
  for (std::uint8_t* v : {&b.perspective, &b.solid, &b.shadingOn, &b.reserved23, &b.solidStyle, &b.byteVoxels,
                          &b.listMode, &b.voxelCodec, &b.displayMode, &b.sphereMode, &b.reserved30[0],
                          &b.reserved30[1]})
    *v = in.u8();
  for (TVector4* v : {&b.offset, &b.angles, &b.lightDir, &b.light, &b.viewStep, &b.eyeOffset, &b.eye, &b.voxelStep,
                      &b.ratio, &b.reservedVector})
    *v = f.vector();
}

// False when the palette record is short.
bool ReadColours(platform::ByteReader& in, ParameterBlock& b) {
  b.colorCount = in.i32();
  // These are the two zero words that WriteBlock writes.
  in.skip(8);  // the colour table and palette references
  b.outsideColor = in.i32();
  b.insideColor = in.i32();
  b.baseColor.r = in.u8();
  b.baseColor.g = in.u8();
  b.baseColor.b = in.u8();
  b.baseColor.flags = in.u8();
  b.ownPalette = in.u8();
  in.skip(3);
  for (std::uint32_t& v : b.colorTable) v = in.u32();
  // The palette record is the only read here whose shortness is reported at once.
  return b.palette.read(in);
}

void ReadLighting(platform::ByteReader& in, FloatReader& f, ParameterBlock& b) {
  for (std::int32_t* v : {&b.ambientLevel, &b.lightnessLevel, &b.intensityLevel, &b.shadowLevel, &b.shadowDisplacement})
    *v = in.i32();
  b.lightFocus = f();
  b.material = f();
  for (std::uint8_t* v : {&b.surface, &b.shadingKind, &b.symmetric, &b.reservedFlag}) *v = in.u8();
  // The matrix is read row by row, 3 rows of 4 floats, as WriteBlock writes it.
  for (auto& row : b.matrix)
    for (float& v : row) v = f();
  b.displayShift = in.i32();
}

// The whole block, every float a number and every field in range; false otherwise.
bool ReadParameterBlock(platform::ByteReader& in, ParameterBlock& b) {
  // One FloatReader spans geometry and lighting, so a single non-finite float anywhere rejects the
  // block.
  FloatReader f{in};
  ReadGeometry(in, f, b);
  if (!ReadColours(in, b)) return false;
  ReadLighting(in, f, b);
  // Shortness of the stream is judged once, after every field has been read, and nothing is
  // trusted until then.
  return in.ok() && f.finite && b.Valid();
}

// One list per pixel of the volume: its highest index (-1 for none), then its entries. Every
// list takes at least its 4-byte length, so the file's size bounds how many there are.
bool ReadSurfaceLists(platform::ByteReader& in, const DescFields& volume, TBufferArr& lists) {
  const std::int64_t count = std::int64_t{volume.X} * volume.Y;
  // For example, a 1000 × 1000 volume needs at least 4,000,000 bytes left before anything is
  // allocated; Valid() has already capped X × Y at 2^26.
  if (static_cast<std::uint64_t>(count) * 4 > in.remaining()) return false;
  try {
    lists.Lists.resize(static_cast<std::size_t>(count));
    lists.Rows = volume.Y;
    lists.Cols = volume.X;
    for (TBufIntArr& list : lists.Lists) {
      const std::int32_t highest = in.i32();
      if (!in.ok()) return false;
      // Any negative highest index, not only -1, gives an empty list.
      if (highest < 0) continue;
      // Checking the remaining bytes before resizing keeps each allocation bounded by what the
      // stream actually holds.
      if ((static_cast<std::uint64_t>(highest) + 1) * 4 > in.remaining()) return false;
      list.resize(static_cast<std::size_t>(highest) + 1);
      for (std::int32_t& e : list) e = in.i32();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return in.ok();
}

}  // namespace

// The layout must match ReadParameterBlock field for field; changing either side alone breaks
// every file.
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
  // Flags are written as 0 or 1.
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

// Writes one list for every pixel of VolumeDesc, so the count matches what ReadSurfaceLists
// expects; pixels outside Lists are written as empty.
void TTransform::WriteLists(platform::ByteWriter& out) const {
  for (std::int32_t y = 0; y < VolumeDesc.Y; ++y) {
    for (std::int32_t x = 0; x < VolumeDesc.X; ++x) {
      const bool held = y < Lists.Rows && x < Lists.Cols;
      const TBufIntArr* list = held ? &Lists.At(y, x) : nullptr;
      const std::size_t n = list ? list->size() : 0;
      // An empty list is written as -1.
      out.i32(static_cast<std::int32_t>(n) - 1);
      for (std::size_t i = 0; i < n; ++i) out.i32((*list)[i]);
    }
  }
}

// The object changes only once both the block and the lists have been read in full.
bool TTransform::ReadBlock(platform::ByteReader& in) {
  ParameterBlock block;
  if (!ReadParameterBlock(in, block)) return false;
  TBufferArr lists;
  // Surface lists follow the block only in list mode.
  if (block.listMode != 0 && !ReadSurfaceLists(in, block.volume, lists)) return false;
  TakeBlock(block, std::move(lists));
  return true;
}

// The source buffer is dropped, so Calculate refuses from then on; the destination gets a fresh,
// empty T2DMem.
void TTransform::TakeBlock(const relief::ParameterBlock& b, TBufferArr&& lists) {
  LastError = b.lastError;
  b.source.To(SourceDesc);
  SourceDesc.Buffer.reset();
  b.dest.To(DestDesc);
  DestDesc.Buffer = std::make_unique<T2DMem>();
  b.volume.To(VolumeDesc);
  VolumeDesc.Buffer.reset();
  Focus = b.focus;
  Relief = b.relief;
  BufferScale = b.bufferScale;
  Smoothing = b.smoothing;
  Accuracy = b.accuracy;
  Perspective = b.perspective != 0;
  Solid = b.solid != 0;
  ShadingOn = b.shadingOn != 0;
  Reserved23 = b.reserved23;
  SolidStyle = b.solidStyle;
  ByteVoxels = b.byteVoxels != 0;
  ListMode = b.listMode != 0;
  VoxelCodec = b.voxelCodec;
  DisplayMode = b.displayMode;
  SphereMode = b.sphereMode;
  Reserved30 = b.reserved30;
  Offset = b.offset;
  Angles = b.angles;
  LightDir = b.lightDir;
  Light = b.light;
  ViewStep = b.viewStep;
  EyeOffset = b.eyeOffset;
  Eye = b.eye;
  VoxelStep = b.voxelStep;
  Ratio = b.ratio;
  ReservedVector = b.reservedVector;
  ColorCount = b.colorCount;
  OutsideColor = b.outsideColor;
  InsideColor = b.insideColor;
  BaseColor = b.baseColor;
  OwnPalette = b.ownPalette != 0;
  *ColorTable = b.colorTable;
  *LogPalette = b.palette;
  // The pixel values follow the display this runs on, not the one the file was written on; all
  // 256 entries, so the background (235) and white (255) change depth as well.
  if (ScreenColorMode == 1 || ScreenColorMode == 2 || ScreenColorMode == 4)
    PaletteToPixelValues(256, ScreenColorMode, *LogPalette, *ColorTable);
  AmbientLevel = b.ambientLevel;
  LightnessLevel = b.lightnessLevel;
  IntensityLevel = b.intensityLevel;
  ShadowLevel = b.shadowLevel;
  ShadowDisplacement = b.shadowDisplacement;
  LightFocus = b.lightFocus;
  Material = b.material;
  Surface = b.surface;
  ShadingKind = b.shadingKind;
  Symmetric = b.symmetric != 0;
  ReservedFlag = b.reservedFlag;
  Matrix = b.matrix;
  DisplayShift = b.displayShift;
  Lists = std::move(lists);
  // The display volume is dropped, so RedisplayBuffer can draw a loaded object only from its
  // lists.
  DisplayMem.reset();
  CreateVoxelBuffers(false);
  // The derived state is rebuilt only after every field is in place.
  AllocZBuffer();
  SelectLightModel();
  SetByteVoxels(ByteVoxels);
}

bool TTransform::SaveToStream(platform::ByteWriter& out) {
  try {
    WriteBlock(out);
    // Outside list mode the block is still written, but the call reports false without setting an
    // error.
    if (!ListMode) return false;
    // In list mode with no lists, the block has already been written when kTransformErrNoBuffer is
    // set.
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
  // ".QVB" is added only when the name has no extension.
  if (!target.has_extension()) target += ".QVB";
  platform::ByteWriter out;
  bool result = false;
  try {
    // The two 4-byte tags that LoadFromFile checks before the block.
    out.fixedText(ProductTag, 4);
    out.fixedText(QuatFileTag, 4);
    WriteBlock(out);
    // Outside list mode, or when there are no lists, the block alone is still written to the file,
    // but the call returns false.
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
  // The whole file is read at once, with kMaxFileBytes as its size limit.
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
  // Only the first byte of the second tag is checked.
  if (version[0] != 'Q') {
    SetError(kTransformErrNotBuffer);
    return false;
  }
  if (ReadBlock(in)) return true;
  SetError(kTransformErrLoadFile);
  return false;
}

}  // namespace qv32
