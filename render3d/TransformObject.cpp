// The renderer object: construction, copying, its buffers, its clamping setters and progress.
#include <algorithm>
#include <cmath>
#include <string>

#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::RoundEven;
using relief::RoundSat;

// The colour table and palette are allocated at once and the table zeroed, so PixelOfIndex and the
// palette builders always find them; each of the three descriptors gets its fixed role.
TTransform::TTransform()
    : ColorTable(std::make_unique<TColorTable>()), LogPalette(std::make_unique<TPalette256>()) {
  ColorTable->fill(0);
  SourceDesc.Role = kRoleSource;
  DestDesc.Role = kRoleDest;
  VolumeDesc.Role = kRoleVolume;
}

TTransform::~TTransform() = default;

// Copies another renderer's settings but not its memory. Plain fields are copied directly. Buffers
// are rebuilt with the same mode, element size, codec bits and dimensions, but with data of their
// own. The remaining settings go through their setters, so the light model, eye, light direction,
// palette and levels are derived again. Assigning an object to itself does nothing.
void TTransform::Assign(const TTransform& other) {
  if (&other == this) return;
  Offset = other.Offset;
  ViewStep = other.ViewStep;
  VoxelStep = other.VoxelStep;
  ShadowDisplacement = other.ShadowDisplacement;
  LightFocus = other.LightFocus;
  Material = other.Material;
  Reserved23 = other.Reserved23;
  Reserved30 = other.Reserved30;
  ReservedFlag = other.ReservedFlag;
  Perspective = other.Perspective;
  SolidStyle = other.SolidStyle;
  ListMode = other.ListMode;
  VoxelCodec = other.VoxelCodec;
  DisplayMode = other.DisplayMode;
  SphereMode = other.SphereMode;
  Relief = other.Relief;
  Smoothing = other.Smoothing;
  Accuracy = other.Accuracy;
  // Goes through the setter, which ignores the value while this object holds a display volume.
  SetBufferScale(other.BufferScale);

  // Buffers of its own in the other's layout: never the other's (or its caller's) memory.
  auto rebuild = [](const TBufferDesc& d, TMemMode& mode, std::int32_t& elemSize, std::uint8_t& bits) {
    // With no buffer the layout falls back to no data and an unset element size.
    mode = d.Buffer ? d.Buffer->Mode() : kMemNoData;
    elemSize = d.Buffer ? d.Buffer->ElemSize() : kElemSizeNotSet;
    bits = d.Buffer ? d.Buffer->CodecBits() : 0;
  };
  TMemMode mode = 0;
  std::int32_t elemSize = 0;
  std::uint8_t bits = 0;
  rebuild(other.SourceDesc, mode, elemSize, bits);
  // Empty external data makes SetupBuffer mark the new buffer as owning its memory.
  SetSource(other.SourceDesc.Kind, {}, mode, elemSize, bits, Dim3(other.SourceDesc.X, other.SourceDesc.Y, other.SourceDesc.Z));
  rebuild(other.DestDesc, mode, elemSize, bits);
  SetDest(other.DestDesc.Kind, {}, mode, elemSize, bits, Dim3(other.DestDesc.X, other.DestDesc.Y, other.DestDesc.Z));
  Solid = other.Solid;

  SetShadowing(other.ShadowLevel);
  SetOutsideColor(other.OutsideColor);
  SetInsideColor(other.InsideColor);
  SetByteVoxels(other.ByteVoxels);
  SetSymmetric(other.Symmetric);
  SetShading(other.ShadingKind);
  // The colour count is set before the percentages below, because they are turned into levels by
  // this object's ColorCount.
  SetColorCount(other.ColorCount);
  SetOwnPalette(other.OwnPalette);
  SetColorTable(*other.ColorTable);
  SetBaseColor(other.BaseColor.value());
  SetSurface(other.Surface);
  // Percentages are read from the other's levels and converted back, so rounding can move a level:
  // with 256 colours, level 1 reads as 0% and comes back as level 0.
  SetIntensity(other.GetIntensity());
  SetLightness(other.GetLightness());
  SetAmbient(other.GetAmbient());
  // Light and rotation come last, once the source kind, sphere mode and destination half sizes
  // that SetLightPos reads are in place.
  SetLightPos(other.Light);
  SetRotation(other.Angles);
  SetFocus(other.Focus);
  SetProgressLabel(other.ProgressBox);
}

// ---- buffers ---------------------------------------------------------------------------------

void TTransform::StoreDims(TBufferDesc& desc, TMemDims dims) {
  // A negative depth is resolved before it is stored: X 200, Y 100 and Z -50 give 50% of 150, so Z
  // is 75 and HalfZ is 37. Each half is the size shifted right once, so odd sizes round down.
  if (dims.Z < 0) {
    // A negative depth is a percentage of the mean of width and height.
    const double mean = (static_cast<double>(dims.X) + static_cast<double>(dims.Y)) * 0.5;
    dims.Z = RoundSat(mean * std::fabs(static_cast<double>(dims.Z)) * 0.01);
  }
  desc.X = dims.X;
  desc.Y = dims.Y;
  desc.Z = dims.Z;
  desc.HalfX = dims.X >> 1;
  desc.HalfY = dims.Y >> 1;
  desc.HalfZ = dims.Z >> 1;
}

// Destination size over source size per axis, or 1 when the source axis is zero; a destination of
// 400 over a source of 200 gives 2.
void TTransform::ComputeRatio() {
  auto ratio = [](std::int32_t dest, std::int32_t source) {
    return source == 0 ? 1.0f : static_cast<float>(static_cast<double>(dest) / static_cast<double>(source));
  };
  Ratio.X = ratio(DestDesc.X, SourceDesc.X);
  Ratio.Y = ratio(DestDesc.Y, SourceDesc.Y);
  Ratio.Z = ratio(DestDesc.Z, SourceDesc.Z);
}

// Empty external data means the buffer owns its memory. A shared volume is taken over through
// Assign and marked external; anything else goes to the buffer's Setup with the descriptor's
// dimensions, so StoreDims must run first.
bool TTransform::SetupBuffer(TBufferDesc& desc, TExternalData data, TMemMode mode, std::int32_t elemSize,
                             std::uint8_t codecBits) {
  desc.Ownership = data.Empty() ? kOwnData : kCallerData;
  if (data.Volume != nullptr) {
    // A shared volume: the same cells, which only their owner releases.
    if (!desc.Buffer) desc.Buffer = std::make_unique<T3DMem>();
    desc.Buffer->Assign(*data.Volume);
    desc.Buffer->MarkExternal();
    return desc.Buffer->HasData();
  }
  return desc.Buffer->Setup(data.Bytes, mode, elemSize, codecBits, Dim3(desc.X, desc.Y, desc.Z));
}

// The buffer is replaced only when the kind changes or none exists: a 3D buffer for a volume, a 2D
// one otherwise. Dimensions and ratios are updated before setup so the buffer is built at the new
// size.
bool TTransform::SetSource(TSourceKind kind, TExternalData data, TMemMode mode, std::int32_t elemSize,
                           std::uint8_t codecBits, TMemDims dims) {
  if (kind != SourceDesc.Kind || !SourceDesc.Buffer) {
    SourceDesc.Buffer.reset();
    if (kind == kKindVolume) {
      SourceDesc.Buffer = std::make_unique<T3DMem>();
    } else {
      SourceDesc.Buffer = std::make_unique<T2DMem>();
    }
  }
  SourceDesc.Kind = kind;
  SourceDesc.ElemSize = elemSize;
  StoreDims(SourceDesc, dims);
  ComputeRatio();
  // Only a volume source shares another buffer; a plane takes bytes.
  if (kind != kKindVolume) data.Volume = nullptr;
  return SetupBuffer(SourceDesc, data, mode, elemSize, codecBits);
}

bool TTransform::SetDest(TSourceKind kind, std::span<std::uint8_t> data, TMemMode mode, std::int32_t elemSize,
                         std::uint8_t codecBits, TMemDims dims) {
  // The destination is always a 2D buffer, whatever its kind.
  if (kind != DestDesc.Kind || !DestDesc.Buffer) DestDesc.Buffer = std::make_unique<T2DMem>();
  DestDesc.Kind = kind;
  DestDesc.ElemSize = elemSize;
  StoreDims(DestDesc, dims);
  // The light's border position and the eye both depend on the destination half sizes, so both are
  // derived again.
  SetLightPos(Light);
  SetEye();
  ComputeRatio();
  const bool ok = SetupBuffer(DestDesc, TExternalData{data, nullptr}, mode, elemSize, codecBits);
  // The depth buffer is rebuilt even when buffer setup failed; true needs both to succeed.
  return AllocZBuffer() && ok;
}

// Swaps only the data under the existing source buffer and keeps its layout; a shared volume is
// taken only for a volume source, otherwise the bytes are handed over.
bool TTransform::SetSourceMem(TExternalData data) {
  if (!SourceDesc.Buffer) return false;
  SourceDesc.Ownership = data.Empty() ? kOwnData : kCallerData;
  if (SourceDesc.Kind == kKindVolume && data.Volume != nullptr) {
    SourceDesc.Buffer->Assign(*data.Volume);
    SourceDesc.Buffer->MarkExternal();
    return SourceDesc.Buffer->HasData();
  }
  return SourceDesc.Buffer->SetExternalData(data.Bytes);
}

bool TTransform::SetDestData(std::span<std::uint8_t> data) {
  if (!DestDesc.Buffer) return false;
  // A null span hands ownership back to the buffer.
  DestDesc.Ownership = data.data() == nullptr ? kOwnData : kCallerData;
  return DestDesc.Buffer->SetExternalData(data);
}

std::span<std::uint8_t> TTransform::GetDestData() const {
  return DestDesc.Buffer ? DestDesc.Buffer->Data() : std::span<std::uint8_t>{};
}

std::int32_t TTransform::GetDestDataSize() const { return DestDesc.Buffer ? DestDesc.Buffer->GetDataSize() : 0; }

void TTransform::SetSourceElemSize(std::int32_t size) {
  SourceDesc.ElemSize = size;
  if (SourceDesc.Buffer) SourceDesc.Buffer->SetElemSize(size);
}

// Unlike SetSource, this keeps the existing buffer and only resizes it.
void TTransform::SetSourceSize(TMemDims dims) {
  StoreDims(SourceDesc, dims);
  ComputeRatio();
  if (SourceDesc.Buffer) SourceDesc.Buffer->SetDims(Dim3(SourceDesc.X, SourceDesc.Y, SourceDesc.Z));
}

// Follows the same chain as SetDest without setting up data; the result of the depth buffer
// allocation is ignored, so a picture that is too large leaves Project drawing nothing.
void TTransform::SetDestSize(TMemDims dims) {
  StoreDims(DestDesc, dims);
  ComputeRatio();
  SetLightPos(Light);
  SetEye();
  if (DestDesc.Buffer) DestDesc.Buffer->SetDims(Dim3(DestDesc.X, DestDesc.Y, DestDesc.Z));
  AllocZBuffer();
}

// ---- parameters ------------------------------------------------------------------------------

void TTransform::SetOutsideColor(std::int32_t index) { OutsideColor = ClampInt(index, 0, 255); }

// Any negative index becomes -1, which the plotting routines read as not drawing 0xFFFF; larger
// indexes stop at 255.
void TTransform::SetInsideColor(std::int32_t index) { InsideColor = index < 0 ? -1 : std::min(index, 255); }

void TTransform::SetShading(TShadingKind kind) {
  ShadingKind = kind;
  // Kinds other than 1 and 2 still switch shading on, but SelectLightModel leaves LightModel
  // unchanged for them.
  ShadingOn = kind != 0;
  SelectLightModel();
}

void TTransform::SetSymmetric(bool symmetric) {
  Symmetric = symmetric;
  SelectLightModel();
}

// Kind 1 takes the plain cosine model and kind 2 the focused one, symmetric when Symmetric is set;
// both SetShading and SetSymmetric call this, so either order of the two gives the same model.
void TTransform::SelectLightModel() {
  if (ShadingKind == 1) {
    LightModel = &TTransform::LightSimple;
  } else if (ShadingKind == 2) {
    LightModel = Symmetric ? &TTransform::LightSymmetric : &TTransform::LightNormal;
  }
}

// Picks the routine the shading passes call through Normal, according to how voxels are stored.
void TTransform::SetByteVoxels(bool byteVoxels) {
  ByteVoxels = byteVoxels;
  Normal = byteVoxels ? &TTransform::NormalBySpace : &TTransform::NormalByCodes;
}

// Zero and non-finite values are ignored because SetEye divides by Focus.
void TTransform::SetFocus(float focus) {
  if (focus == 0.0f || !std::isfinite(focus)) return;
  Focus = focus;
  SetEye();
}

// The eye sits over the picture centre at z = -2 * Z / Focus; a depth of 100 with focus 2 puts it
// at z = -100.
void TTransform::SetEye() {
  const auto z = static_cast<float>((-2.0 / static_cast<double>(Focus)) * DestDesc.Z);
  Eye = Vector4(static_cast<float>(DestDesc.HalfX), static_cast<float>(DestDesc.HalfY), z);
  EyeOffset = Vector4(0.0f, 0.0f, z);
}

// The scale is frozen while a display volume exists.
void TTransform::SetBufferScale(float scale) {
  if (!DisplayMem) BufferScale = scale;
}

void TTransform::SetSmoothing(std::int32_t radius) {
  // A negative radius would walk the passes outside the volume.
  Smoothing = ClampInt(radius, 0, 7);
  // Accuracy never exceeds Smoothing, so the surface test in ShadingPassBits reads no farther from
  // a voxel than its normal sum does.
  Accuracy = std::min(Accuracy, Smoothing);
}

// Clamped to 0 through Smoothing.
void TTransform::SetAccuracy(std::int32_t radius) { Accuracy = std::max(0, std::min(radius, Smoothing)); }

// Level 64 of 256 colours is 25%; with no colours every level reads as 0%.
double TTransform::LevelPercent(std::int32_t level) const {
  return ColorCount <= 0 ? 0.0 : RoundEven(static_cast<double>(level) / ColorCount * 100.0);
}

// The inverse: 25% of 256 colours is level 64.
std::int32_t TTransform::PercentLevel(std::int32_t percent) const {
  return RoundSat(static_cast<double>(ColorCount) * percent / 100.0);
}

std::int32_t TTransform::GetAmbient() const { return static_cast<std::int32_t>(LevelPercent(AmbientLevel)); }
std::int32_t TTransform::GetLightness() const { return static_cast<std::int32_t>(LevelPercent(LightnessLevel)); }
std::int32_t TTransform::GetIntensity() const { return static_cast<std::int32_t>(LevelPercent(IntensityLevel)); }
void TTransform::SetAmbient(std::int32_t percent) { AmbientLevel = PercentLevel(percent); }
void TTransform::SetLightness(std::int32_t percent) { LightnessLevel = PercentLevel(percent); }
void TTransform::SetIntensity(std::int32_t percent) { IntensityLevel = PercentLevel(percent); }

// The three light settings survive the change as percentages: they are read before the count
// changes and set again after, so an ambient of 25% is level 16 of 64 and becomes level 64 of 256.
void TTransform::SetColorCount(std::int32_t n) {
  // The colour table and the palette have 256 entries: no count may reach past them.
  n = ClampInt(n, 0, 256);
  if (n == ColorCount) return;
  const std::int32_t ambient = GetAmbient();
  const std::int32_t lightness = GetLightness();
  const std::int32_t intensity = GetIntensity();
  ColorCount = n;
  SetAmbient(ambient);
  SetLightness(lightness);
  SetIntensity(intensity);
  if (OwnPalette) BuildPalette(ColorCount, BaseColor, Surface);
}

// The palette is built only when switching to an own palette; switching back leaves the table as
// it is.
void TTransform::SetOwnPalette(bool own) {
  const bool changed = own != OwnPalette;
  OwnPalette = own;
  if (OwnPalette && changed) BuildPalette(ColorCount, BaseColor, Surface);
}

// The packed value is split low byte first into the entry's four fields.
void TTransform::SetBaseColor(std::uint32_t rgba) {
  BaseColor = {static_cast<std::uint8_t>(rgba), static_cast<std::uint8_t>(rgba >> 8),
               static_cast<std::uint8_t>(rgba >> 16), static_cast<std::uint8_t>(rgba >> 24)};
  if (OwnPalette) BuildPalette(ColorCount, BaseColor, Surface);
}

void TTransform::SetSurface(TSurfaceKind surface) {
  const bool changed = surface != Surface;
  Surface = surface;
  if (OwnPalette && changed) BuildPalette(ColorCount, BaseColor, Surface);
}

void TTransform::SetProgressLabel(TProgressLabel* label) {
  ProgressBox = label;
  HasProgress = label != nullptr;
}

// Steps longer than 5 are ignored.
void TTransform::SetViewStep(const TVector4& step) {
  if (relief::Length(step) <= 5.0) ViewStep = step;
}

// ---- progress --------------------------------------------------------------------------------

void TTransform::ReportProgress(std::string_view pass, std::int32_t done, std::int32_t total) {
  // Nothing is formatted when there is no label.
  if (!HasProgress) return;
  // A pass of a single row (or none) is done when it reports.
  const std::int32_t percent =
      total <= 0 ? 100 : RoundSat(static_cast<double>(done) * 100.0 / static_cast<double>(total));
  // Done 49 of total 99 gives 49.49, rounded to 49, shown as the pass text followed by "49%)".
  std::string text(pass);
  text += std::to_string(percent);
  text += "%)";
  ProgressBox->DrawText(text);
}

// Overwrites the label with the given number of spaces.
void TTransform::ClearProgress(std::int32_t spaces) {
  if (HasProgress) ProgressBox->DrawText(std::string(static_cast<std::size_t>(spaces), ' '));
}

}  // namespace qv32
