#pragma once
// The relief renderer: turns a 2-D picture of 16-bit colour indexes into a plateau or a sphere,
// or a voxel volume into a shaded solid, drawn into a destination picture. Buffered display
// modes keep a display volume or per-pixel surface lists from which the picture is drawn again
// for new angles, light and offset; the lists travel in ".QVB" buffer files and streams.
// How it works: render3d/Relief.md.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "numerics/PixelFormats.h"
#include "numerics/Utilities.h"
#include "platform/ByteIO.h"
#include "render3d/Mem2D.h"
#include "render3d/Mem3D.h"
#include "render3d/ReliefTypes.h"

namespace qv32 {

namespace relief {
class VoxelRows;
struct ParameterBlock;
}

// Bytes of the parameter block of a buffer file (tags included) and of a stream.
inline constexpr std::size_t kReliefFileHeaderBytes = 2488;
inline constexpr std::size_t kReliefStreamHeaderBytes = 2480;

class TTransform {
 public:
  TTransform();
  ~TTransform();
  TTransform(const TTransform&) = delete;
  TTransform& operator=(const TTransform&) = delete;

  // Copies the parameters and rebuilds source and destination as buffers of its own.
  void Assign(const TTransform& other);

  // ---- buffers ----
  // A negative Z is a percentage of the mean of X and Y. False when the buffer could not be set up.
  bool SetSource(TSourceKind kind, TExternalData data, TMemMode mode, std::int32_t elemSize,
                 std::uint8_t codecBits, TMemDims dims);
  bool SetDest(TSourceKind kind, std::span<std::uint8_t> data, TMemMode mode, std::int32_t elemSize,
               std::uint8_t codecBits, TMemDims dims);
  bool SetSourceMem(TExternalData data);
  bool SetDestData(std::span<std::uint8_t> data);
  [[nodiscard]] std::span<std::uint8_t> GetDestData() const;
  [[nodiscard]] std::int32_t GetDestDataSize() const;
  void SetSourceElemSize(std::int32_t size);
  void SetSourceSize(TMemDims dims);
  void SetDestSize(TMemDims dims);
  [[nodiscard]] const TBufferDesc& GetSourceDesc() const { return SourceDesc; }
  [[nodiscard]] const TBufferDesc& GetDestDesc() const { return DestDesc; }
  [[nodiscard]] const TBufferDesc& GetVolumeDesc() const { return VolumeDesc; }

  // ---- parameters; the setters clamp or ignore instead of failing ----
  void SetError(std::int32_t code) { LastError = code; }
  [[nodiscard]] std::int32_t GetError() const { return LastError; }
  void SetColorTable(const TColorTable& table) { *ColorTable = table; }
  [[nodiscard]] const TColorTable& GetColorTable() const { return *ColorTable; }
  void SetLogPalette(const TPalette256& palette) { *LogPalette = palette; }
  [[nodiscard]] const TPalette256& GetLogPalette() const { return *LogPalette; }
  void SetOutsideColor(std::int32_t index);
  [[nodiscard]] std::int32_t GetOutsideColor() const { return OutsideColor; }
  void SetInsideColor(std::int32_t index);
  [[nodiscard]] std::int32_t GetInsideColor() const { return InsideColor; }
  void SetLightPos(const TVector4& light);
  [[nodiscard]] const TVector4& GetLight() const { return Light; }
  [[nodiscard]] const TVector4& GetLightDir() const { return LightDir; }
  void SetRotation(const TVector4& angles);
  [[nodiscard]] const TVector4& GetAngles() const { return Angles; }
  [[nodiscard]] const std::array<std::array<float, 4>, 3>& GetMatrix() const { return Matrix; }
  void SetShading(TShadingKind kind);
  [[nodiscard]] TShadingKind GetShadingKind() const { return ShadingKind; }
  [[nodiscard]] bool GetShadingOn() const { return ShadingOn; }
  void SetSymmetric(bool symmetric);
  [[nodiscard]] bool GetSymmetric() const { return Symmetric; }
  void SelectLightModel();
  [[nodiscard]] bool IsVoxelMode() const { return Solid && ShadingOn; }
  // Lists hold the result only where they can be filled: a shaded solid in a buffered mode.
  [[nodiscard]] bool UsesLists() const {
    return ListMode && IsVoxelMode() && DisplayMode >= kDisplayCoded && DisplayMode <= kDisplayPlain;
  }
  void SetShadowing(std::int32_t level) { ShadowLevel = level; }
  [[nodiscard]] std::int32_t GetShadowing() const { return ShadowLevel; }
  void SetByteVoxels(bool byteVoxels);
  [[nodiscard]] bool GetByteVoxels() const { return ByteVoxels; }
  void SetFocus(float focus);
  [[nodiscard]] float GetFocus() const { return Focus; }
  void SetEye();
  [[nodiscard]] const TVector4& GetEye() const { return Eye; }
  [[nodiscard]] const TVector4& GetEyeOffset() const { return EyeOffset; }
  void SetBufferScale(float scale);
  [[nodiscard]] float GetBufferScale() const { return BufferScale; }
  void SetSmoothing(std::int32_t radius);
  [[nodiscard]] std::int32_t GetSmoothing() const { return Smoothing; }
  void SetAccuracy(std::int32_t radius);
  [[nodiscard]] std::int32_t GetAccuracy() const { return Accuracy; }
  void SetColorCount(std::int32_t n);
  [[nodiscard]] std::int32_t GetColorCount() const { return ColorCount; }
  void SetAmbient(std::int32_t percent);
  void SetLightness(std::int32_t percent);
  void SetIntensity(std::int32_t percent);
  [[nodiscard]] std::int32_t GetAmbient() const;
  [[nodiscard]] std::int32_t GetLightness() const;
  [[nodiscard]] std::int32_t GetIntensity() const;
  [[nodiscard]] std::int32_t GetAmbientLevel() const { return AmbientLevel; }
  [[nodiscard]] std::int32_t GetLightnessLevel() const { return LightnessLevel; }
  [[nodiscard]] std::int32_t GetIntensityLevel() const { return IntensityLevel; }
  void SetOwnPalette(bool own);
  [[nodiscard]] bool GetOwnPalette() const { return OwnPalette; }
  void SetBaseColor(std::uint32_t rgba);  // red, green, blue, flags from the low byte up
  [[nodiscard]] std::uint32_t GetBaseColor() const { return BaseColor.value(); }
  void SetSurface(TSurfaceKind surface);
  [[nodiscard]] TSurfaceKind GetSurface() const { return Surface; }
  void SetProgressLabel(TProgressLabel* label);
  // Taken only when its length (of X, Y, Z) is at most 5.0.
  void SetViewStep(const TVector4& step);
  [[nodiscard]] const TVector4& GetViewStep() const { return ViewStep; }
  [[nodiscard]] const TVector4& GetRatio() const { return Ratio; }
  [[nodiscard]] std::int32_t GetDisplayShift() const { return DisplayShift; }

  // ---- rendering ----
  // False with error 1 for a plane or sphere source that is not of colour indexes, and when
  // there is nothing to render from or into.
  bool Calculate();
  // True draws the stored result again (buffered modes); false releases it.
  void RedisplayBuffer(bool draw);
  [[nodiscard]] const TBufferArr& GetLists() const { return Lists; }
  [[nodiscard]] const T3DMem* GetDisplayMem() const { return DisplayMem.get(); }

  // ---- files and streams (".QVB", tag "Q004") ----
  bool SaveToFile(const std::filesystem::path& name);
  bool LoadFromFile(const std::filesystem::path& name);
  bool SaveToStream(platform::ByteWriter& out);
  bool LoadFromStream(platform::ByteReader& in);

  // ---- the steps the passes are made of ----
  [[nodiscard]] TVector4 Rotate(const TVector4& p) const;
  // The destination pixel a rotated point lands on when it passes the depth test, else empty.
  std::span<std::uint8_t> Project(const TVector4& p);
  bool InDestBox(TVector4& p) const;
  bool InBox(TVector4& p, const TBufferDesc& desc) const;
  // Colour index (0xFFFF for a set point) -> height; the colour becomes its pixel value.
  std::int32_t ColourToPixel(std::int32_t& colour) const;
  std::int32_t HeightOf(std::int32_t& colour) const;
  void PlotPoint(const TVector4& p, std::int32_t colour);
  void PlotDisplayPoint(const TVector4& p, std::int32_t colour);
  bool AllocZBuffer();
  [[nodiscard]] std::int32_t ZBufferCell(std::int32_t x, std::int32_t y) const;
  // The bound light model and normal method.
  [[nodiscard]] std::int32_t LightLevel(const TVector4& normal) const { return (this->*LightModel)(normal); }
  [[nodiscard]] std::int32_t LightSimple(const TVector4& n) const;
  [[nodiscard]] std::int32_t LightNormal(const TVector4& n) const;
  [[nodiscard]] std::int32_t LightSymmetric(const TVector4& n) const;
  [[nodiscard]] TVector4 SurfaceNormal(const TMem& volume, std::int32_t y, std::int32_t x, std::int32_t z) const;
  void BuildPalette(std::int32_t n, TPaletteEntry base, TSurfaceKind surface);
  [[nodiscard]] static std::uint32_t ColorToPixel(const TPaletteEntry& colour);
  [[nodiscard]] static std::uint32_t DirectionCode(const TVector4& v);
  [[nodiscard]] static std::int32_t ListDirectionCode(double x, double y, double z);
  // A volume source copied into a voxel volume or a bit volume at the given scale.
  void ResampleVolume(const TMem& source, TMem& target, const TVector4& step) const;
  void ResampleBits(const TMem& source, T3DBits& target, const TVector4& step) const;
  // The marking pass on a voxel volume of 1- or 2-byte voxels (by ByteVoxels).
  void Marking(TMem& volume, bool halo);
  // Shadow rays through a volume of occupied voxels, and through the lists.
  [[nodiscard]] bool InShadowList(const TVector4& p, const TVector4& light) const;

  // ---- fields the callers write directly ----
  bool Perspective = false;
  bool Solid = false;
  std::uint8_t SolidStyle = 0;  // 1 coloured columns, 0 one colour per column
  bool ListMode = false;
  std::uint8_t VoxelCodec = 0;  // 1 coded, 2 sparse, 3 one block per cell
  TReliefDisplayMode DisplayMode = 0;
  TSphereMode SphereMode = kSphereNone;
  float Relief = 0.0f;
  float LightFocus = 0.0f;
  float Material = 1.0f;
  std::int32_t ShadowDisplacement = 0;
  TVector4 Offset{};
  TVector4 VoxelStep{};
  std::uint8_t ReservedFlag = 0;  // the byte after Symmetric: stored and copied, no effect

 private:
  using LightModelFn = std::int32_t (TTransform::*)(const TVector4&) const;
  using NormalFn = TVector4 (TTransform::*)(relief::VoxelRows&, std::int32_t, std::int32_t, std::int32_t) const;

  bool SetupBuffer(TBufferDesc& desc, TExternalData data, TMemMode mode, std::int32_t elemSize,
                   std::uint8_t codecBits);
  void StoreDims(TBufferDesc& desc, TMemDims dims);
  void ComputeRatio();
  [[nodiscard]] double LevelPercent(std::int32_t level) const;
  std::int32_t PercentLevel(std::int32_t percent) const;
  void ReportProgress(std::string_view pass, std::int32_t done, std::int32_t total);
  void ClearProgress(std::int32_t spaces);

  // geometry and plotting
  void StoreVoxel(const TVector4& p, std::int32_t value);
  void StoreDisplayVoxel(const TVector4& p, std::int32_t value);
  [[nodiscard]] std::uint32_t PixelOfIndex(std::int32_t index) const;

  // passes
  void PlateauPass(const TVector4& step);
  void SpherePass(const TVector4& step);
  void SolidColumn(const TVector4& base, const TVector4& top, std::int32_t colour);
  void SphereColumn(const TVector4& p, std::int32_t colour);
  void VolumePass(const TVector4& step);
  void ShadingPassVoxels();
  void ShadingPassBits();
  void RunShadingPass();
  void DrawVolume(const TVector4& q, const T3DMem& volume);
  void ShadowPassVolume();
  void ShadowPassLists();
  [[nodiscard]] TVector4 NormalBySpace(relief::VoxelRows& v, std::int32_t y, std::int32_t x, std::int32_t z) const;
  [[nodiscard]] TVector4 NormalByCodes(relief::VoxelRows& v, std::int32_t y, std::int32_t x, std::int32_t z) const;
  [[nodiscard]] std::int32_t ClampLevel(double level) const;
  [[nodiscard]] double BaseLevel() const;
  void Ramp(TPaletteEntry from, TPaletteEntry to, std::int32_t first, std::int32_t count);

  // calculation and redisplay
  void Prepare(bool create, TVector4& step);
  void ClearDest();
  void CreateVoxelBuffers(bool create);
  void CreateDisplayBuffer();
  void DrawStored();
  [[nodiscard]] std::uint32_t DisplayValue(std::uint32_t stored) const;

  // files
  void WriteBlock(platform::ByteWriter& out) const;
  void WriteLists(platform::ByteWriter& out) const;
  // Reads the block into the object, or leaves it as it was and returns false.
  bool ReadBlock(platform::ByteReader& in);
  // The object takes a block that has passed every check.
  void TakeBlock(const relief::ParameterBlock& block, TBufferArr&& lists);

  std::int32_t LastError = 0;
  TBufferDesc SourceDesc;
  TBufferDesc DestDesc;
  TBufferDesc VolumeDesc;
  float Focus = 1.0f;
  float BufferScale = 1.0f;
  std::int32_t Smoothing = 0;
  std::int32_t Accuracy = 0;
  bool ShadingOn = false;
  std::uint8_t Reserved23 = 0;
  bool ByteVoxels = true;
  std::array<std::uint8_t, 2> Reserved30{};
  TVector4 Angles{};
  TVector4 LightDir{};
  TVector4 Light{};
  TVector4 ViewStep{1.0f, 1.0f, 1.0f, 1.0f};
  TVector4 EyeOffset{};
  TVector4 Eye{};
  TVector4 Ratio{1.0f, 1.0f, 1.0f, 1.0f};
  TVector4 ReservedVector{};
  float CosX = 0.0f, SinX = 0.0f, CosY = 0.0f, SinY = 0.0f, CosZ = 0.0f, SinZ = 0.0f;
  std::int32_t ColorCount = 0;
  std::unique_ptr<TColorTable> ColorTable;
  std::unique_ptr<TPalette256> LogPalette;
  std::int32_t OutsideColor = 235;
  std::int32_t InsideColor = 255;
  TPaletteEntry BaseColor{};
  bool OwnPalette = false;
  std::int32_t AmbientLevel = 0;
  std::int32_t LightnessLevel = 0;
  std::int32_t IntensityLevel = 0;
  std::int32_t ShadowLevel = -1;
  TSurfaceKind Surface = 0;
  TShadingKind ShadingKind = 0;
  bool Symmetric = false;
  std::vector<std::int32_t> ZBuffer;
  std::int32_t ZRowBytes = 0;
  std::int32_t ZBytes = 0;
  LightModelFn LightModel = &TTransform::LightNormal;
  NormalFn Normal = &TTransform::NormalBySpace;
  alignas(16) std::array<std::array<float, 4>, 3> Matrix{};
  std::unique_ptr<T3DMem> VoxelMem;
  T3DBits VoxelBits;
  std::unique_ptr<T3DMem> DisplayMem;
  TBufferArr Lists;
  std::int32_t DisplayShift = 0;
  TProgressLabel* ProgressBox = nullptr;
  bool HasProgress = false;
};

// Draws the renderer's progress on a paint box: red text at the top left, shown at once.
class TPaintBoxProgress final : public TProgressLabel {
 public:
  explicit TPaintBoxProgress(platform::PaintBox& box) : box_(box) {}
  void SetFontColor(std::uint32_t rgb) override { color_ = rgb; }
  void DrawText(std::string_view text) override {
    box_.drawText(0, 0, text, color_);
    box_.flush();
  }

 private:
  platform::PaintBox& box_;
  std::uint32_t color_ = 0;
};

}  // namespace qv32
