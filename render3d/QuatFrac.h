#pragma once
// A three-dimensional section (w fixed) of a four-dimensional quaternion fractal, computed as a
// volume of voxels: 64 solid, 0 empty, and after classification 128 interior and 192 halo.
// The scans and the magnified volume run their rows in bands on the shared job pool.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "numerics/PixelFormats.h"
#include "platform/PaintBox.h"
#include "render3d/Mem3D.h"
#include "render3d/QuatFracNumber.h"
#include "render3d/QuatKernels.h"

namespace qv32 {

extern const std::array<std::string_view, 15> QuatErrorMessages;

inline constexpr std::int32_t kQuatErrNoMemory = 1;
inline constexpr std::int32_t kQuatErrIterations = 4;
inline constexpr std::int32_t kQuatErrColors = 5;
inline constexpr std::int32_t kQuatErrCreate = 6;
inline constexpr std::int32_t kQuatErrFormula = 9;
inline constexpr std::int32_t kQuatErrSave = 10;
inline constexpr std::int32_t kQuatErrLoad = 11;
inline constexpr std::int32_t kQuatErrNotQuat = 12;
inline constexpr std::int32_t kQuatErrNotQV32 = 13;
inline constexpr std::int32_t kQuatErrPictureMemory = 14;

// Largest resolution per axis and in total that the object accepts; larger requests (a damaged
// file, say) are refused rather than tried.
inline constexpr std::int32_t kQuatMaxResolution = 4096;
inline constexpr std::int64_t kQuatMaxVoxels = std::int64_t{1} << 28;
// The resolution a volume is made at: each axis (1 to kQuatMaxResolution) rounded up to a
// multiple of 4. The voxel bound holds for this one.
[[nodiscard]] constexpr TMemDims RoundedQuatResolution(TMemDims dims) {
  const auto roundUp = [](std::int32_t v) { return (v + 3) / 4 * 4; };
  return MemDims(roundUp(dims.X), roundUp(dims.Y), roundUp(dims.Z));
}
// Whether the volume made for `dims` stays within the voxel bound.
[[nodiscard]] constexpr bool QuatVolumeFits(TMemDims dims) {
  const TMemDims rounded = RoundedQuatResolution(dims);
  return std::int64_t{rounded.X} * rounded.Y * rounded.Z <= kQuatMaxVoxels;
}
// The first iteration count SetIterations refuses; a file holding one is refused whole.
inline constexpr std::int32_t kQuatIterationLimit = 1000000;

// The colour of a button face, the background of an object without paint box.
inline constexpr std::uint32_t kQuatButtonFace = 0x00F0F0F0;

struct TQuatPictureSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Third = 0;
  friend bool operator==(const TQuatPictureSize&, const TQuatPictureSize&) = default;
};

class TQuatFrac {
 public:
  explicit TQuatFrac(platform::PaintBox* owner);
  TQuatFrac(const TQuatFrac&) = delete;
  TQuatFrac& operator=(const TQuatFrac&) = delete;
  ~TQuatFrac() = default;

  // False after a failed construction (error 6): such an object must not be calculated.
  [[nodiscard]] bool Usable() const { return usable_; }

  void SetArea(long double xl, long double xr, long double yt, long double yb, long double zf, long double zb,
               long double w);
  void SetAreaRaw(const TQuatArea& area);
  [[nodiscard]] TQuatArea GetAreaRaw() const { return area_; }
  // Only the two slots: no steps, no invalidation.
  void SetXRange(long double xl, long double xr);
  void SetYRange(long double yt, long double yb);
  void SetZRange(long double zf, long double zb);

  void SetJuliaConst(long double jx, long double jy, long double jz, long double jw);
  void SetJuliaConstRaw(const std::array<TQuatNumber, 4>& slots);
  [[nodiscard]] std::array<long double, 4> GetJuliaConst() const;
  [[nodiscard]] std::array<TQuatNumber, 4> GetJuliaConstRaw() const { return julia_; }

  // Types outside 0..2 are refused (false, nothing changes).
  bool SetNumericType(std::int32_t t);
  [[nodiscard]] std::int32_t GetNumericType() const { return numericType_; }
  bool SetFractalType(std::int32_t f);
  [[nodiscard]] std::int32_t GetFractalType() const { return formula_; }
  void SetLimit(long double r);
  [[nodiscard]] long double GetLimit() const;
  bool SetIterations(std::int32_t n);
  [[nodiscard]] std::int32_t GetIterations() const { return maxIterations_; }
  void SetJulia(std::uint8_t b);
  [[nodiscard]] std::uint8_t GetJulia() const { return juliaByte_; }
  void SetModes(std::uint8_t julia, std::uint8_t second, std::uint8_t reserved1, std::uint8_t reserved2);
  void SetModesPacked(std::uint32_t word);
  [[nodiscard]] std::array<std::uint8_t, 4> GetModes() const { return {juliaByte_, secondMode_, 0, 0}; }

  // Rounded up to multiples of 4; values below 1 or beyond the limits are refused (false).
  bool SetResolution(TMemDims dims);
  [[nodiscard]] std::int32_t GetResX() const { return resX_; }
  [[nodiscard]] std::int32_t GetResY() const { return resY_; }
  [[nodiscard]] std::int32_t GetResZ() const { return resZ_; }

  bool SetPalette(std::int32_t count, const TPalette256* palette);
  struct PaletteRef {
    std::int32_t count;
    const TPalette256* palette;  // stays owned by the object
  };
  [[nodiscard]] PaletteRef GetPalette() const { return {colorCount_, &palette_}; }
  [[nodiscard]] const TPalette256& GetLogPalette() const { return palette_; }
  [[nodiscard]] std::int32_t GetColorCount() const { return colorCount_; }
  [[nodiscard]] const PaletteHandle& GetPaletteHandle() const { return paletteHandle_; }

  void SetState(std::int32_t s) { state_ = s; }
  [[nodiscard]] std::int32_t GetState() const { return state_; }
  void SetMagnification(std::int32_t m) { magnification_ = m; }
  [[nodiscard]] std::int32_t GetMagnification() const { return magnification_; }
  void SetAccuracy(std::int32_t radius) { accuracy_ = radius; }
  [[nodiscard]] std::int32_t GetAccuracy() const { return accuracy_; }
  [[nodiscard]] T3DMem& GetVolume() { return *volume_; }
  [[nodiscard]] const T3DMem& GetVolume() const { return *volume_; }
  [[nodiscard]] bool BigVolumeDone() const { return bigVolumeDone_; }
  [[nodiscard]] TQuatPictureSize GetPictureSize() const { return pictureSize_; }

  [[nodiscard]] std::int32_t GetError() const { return error_; }
  // Above 0 also shows the code's text in an error box.
  void SetError(std::int32_t code);

  [[nodiscard]] std::array<TQuatNumber, 3> GetStepsRaw() const { return steps_; }
  [[nodiscard]] TQuatNumber GetBailoutSquareRaw() const { return bailoutSquare_; }
  [[nodiscard]] long double NumberToFloat(const TQuatNumber& slot) const {
    return QuatNumberToFloat(slot, numericType_);
  }
  [[nodiscard]] TQuatNumber FloatToNumber(long double v) const { return QuatFloatToNumber(v, numericType_); }

  // Fills the whole volume, then classifies it with the accuracy when asked. False (nothing
  // computed) for an object that failed to build or has no volume.
  bool Calculate(bool classify);
  // Marks the interior (128) and the halo (192) of the solid within the radius.
  void Classify(std::int32_t radius);
  // Fills dest (resolution x magnification per axis, all 0) with the magnified volume, unless one
  // was already made since the last calculation. False when dest has other dimensions or the
  // magnification is below 1 (nothing happens then).
  bool CalcBigVolume(T3DMem& dest, TQuatPictureSize pictureSize, bool classify);
  void Invalidate();

  // ".QVQ" without picture, ".QVO" with one (rows of the display's colour mode); a name without
  // extension gets ".QVQ". False with error 10 when nothing could be written.
  bool SaveToFile(const std::filesystem::path& name, std::span<const std::uint8_t> picture, bool withPicture);
  // Reads the parameters into the object and hands out the picture (rows in ScreenColorMode):
  // the result is its byte size, 0 when there is none. A rejected file sets error 11, 12 or 13
  // and leaves the object as it was.
  std::int32_t LoadFromFile(const std::filesystem::path& name, std::vector<std::uint8_t>& picture,
                            TQuatPictureSize& size);

 private:
  void SelectRoutines();
  void ConvertNumbers(std::int32_t from, std::int32_t to);
  void ComputeSteps(bool choose);
  bool AllocateVolume(TMemDims dims);
  [[nodiscard]] TQuatScanInput ScanInput() const;
  // A child object computes the m x m x m sub-volume of one voxel.
  bool SetUpChild(TQuatFrac& child, std::int32_t m) const;
  bool FillMagnifiedColumns(T3DMem& dest, const TQuatArea& childArea, const TQuatArea& start, std::int32_t m);
  void FillMagnifiedRow(T3DMem& dest, TQuatFrac& child, const TQuatArea& start, long double y0, std::int32_t y,
                        std::int32_t m) const;

  std::int32_t error_ = 0;
  PaletteHandle paletteHandle_;
  TPalette256 palette_{};
  TQuatArea area_{};
  std::array<TQuatNumber, 4> julia_{};
  std::array<TQuatNumber, 3> steps_{};
  TQuatNumber bailoutSquare_{};
  std::int32_t resX_ = 0, resY_ = 0, resZ_ = 0;
  std::int32_t maxIterations_ = 64;
  std::unique_ptr<T3DMem> volume_;
  std::int32_t colorCount_ = 128;
  std::uint8_t juliaByte_ = 0;
  std::uint8_t secondMode_ = 1;
  std::int32_t formula_ = 1;
  std::int32_t numericType_ = kQuatSingle;
  platform::PaintBox* owner_ = nullptr;
  std::int32_t state_ = 1;
  TQuatScan scan_ = nullptr;
  TQuatKernel kernel_ = nullptr;
  std::uint32_t background_ = kQuatButtonFace;
  std::int32_t accuracy_ = 2;
  std::int32_t magnification_ = 4;
  bool bigVolumeDone_ = false;
  TQuatPictureSize pictureSize_{};
  bool usable_ = false;
};

// Single above 1e-5, Double above 1e-13, else Extended.
std::int32_t NumericTypeForStep(long double step);

}  // namespace qv32
