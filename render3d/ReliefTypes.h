#pragma once
// Value types the relief renderer shares with its callers: the four-component vector, the buffer
// descriptors, the small enumerations, the error texts and the progress label the renderer
// writes its pass names and percentages to.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "render3d/Mem.h"

namespace qv32 {

// Four Singles; W = 0 marks a direction. Only X, Y and Z take part in the vector operations.
struct TVector4 {
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
  float W = 0.0f;
  friend bool operator==(const TVector4&, const TVector4&) = default;
};

constexpr TVector4 Vector4(float x, float y, float z) { return {x, y, z, 0.0f}; }
constexpr TVector4 Vector4W(float x, float y, float z, float w) { return {x, y, z, w}; }
constexpr TMemDims Dim3(std::int32_t x, std::int32_t y, std::int32_t z) { return {x, y, z}; }
constexpr std::int32_t ClampInt(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

using TSourceKind = std::uint8_t;
inline constexpr TSourceKind kKindNone = 0;
inline constexpr TSourceKind kKindPlane = 1;   // a 2-D source drawn as a plateau
inline constexpr TSourceKind kKindVolume = 2;  // a 3-D voxel source
inline constexpr TSourceKind kKindSphere = 3;  // a 2-D source wrapped onto a sphere

using TReliefDisplayMode = std::uint8_t;
inline constexpr TReliefDisplayMode kDisplayDirect = 1;
inline constexpr TReliefDisplayMode kDisplayCoded = 2;
inline constexpr TReliefDisplayMode kDisplayLists = 3;
inline constexpr TReliefDisplayMode kDisplayPlain = 4;

using TSphereMode = std::uint8_t;
inline constexpr TSphereMode kSphereNone = 0;
inline constexpr TSphereMode kSphereNorm = 1;
inline constexpr TSphereMode kSphereWrap = 2;
inline constexpr TSphereMode kSphereHole = 3;

using TSurfaceKind = std::uint8_t;  // 1 Dull, 2 Bright, 3 Shiny
using TShadingKind = std::uint8_t;  // 0 none, 1 simple, 2 normal

inline constexpr std::uint8_t kOwnData = 1;       // the buffer owns its data
inline constexpr std::uint8_t kCallerData = 2;    // the data belongs to the caller
inline constexpr std::uint8_t kRoleVolume = 0;
inline constexpr std::uint8_t kRoleSource = 1;
inline constexpr std::uint8_t kRoleDest = 2;

// One buffer the renderer works on, with the size the caller asked for.
struct TBufferDesc {
  TSourceKind Kind = kKindNone;
  std::unique_ptr<TMem> Buffer;
  std::int32_t X = 0, Y = 0, Z = 0;
  std::int32_t HalfX = 0, HalfY = 0, HalfZ = 0;
  std::int32_t ElemSize = kElemSizeNotSet;  // as the caller passed it: 0 = 16-bit colour indexes
  std::uint8_t Ownership = 0;
  std::uint8_t Role = 0;
};

// What a caller hands over as outside data: a picture's pixels (plane and sphere sources, the
// destination) or a volume to share (volume sources). Empty means the renderer's own memory.
struct TExternalData {
  std::span<std::uint8_t> Bytes;
  const TMem* Volume = nullptr;
  [[nodiscard]] bool Empty() const { return Bytes.data() == nullptr && Volume == nullptr; }
};

// Per-pixel surface lists of list mode: Rows x Cols lists of entries (depth shl 16) or a
// direction code (bits 1-15) or a shadow flag (bit 0).
using TBufIntArr = std::vector<std::int32_t>;
struct TBufferArr {
  std::int32_t Rows = 0;
  std::int32_t Cols = 0;
  std::vector<TBufIntArr> Lists;  // row-major
  [[nodiscard]] bool Empty() const { return Lists.empty(); }
  [[nodiscard]] TBufIntArr& At(std::int32_t y, std::int32_t x) {
    return Lists[static_cast<std::size_t>(y) * static_cast<std::size_t>(Cols) + static_cast<std::size_t>(x)];
  }
  [[nodiscard]] const TBufIntArr& At(std::int32_t y, std::int32_t x) const {
    return Lists[static_cast<std::size_t>(y) * static_cast<std::size_t>(Cols) + static_cast<std::size_t>(x)];
  }
  void Clear() {
    Lists.clear();
    Lists.shrink_to_fit();
    Rows = Cols = 0;
  }
};

// Where the renderer reports its progress: a font colour, then texts drawn at the top left.
class TProgressLabel {
 public:
  virtual ~TProgressLabel() = default;
  virtual void SetFontColor(std::uint32_t rgb) = 0;  // 0x00RRGGBB
  virtual void DrawText(std::string_view text) = 0;
};

inline constexpr std::int32_t kTransformOk = 0;
inline constexpr std::int32_t kTransformErrNotIndexes = 1;
inline constexpr std::int32_t kTransformErrNoBuffer = 2;
inline constexpr std::int32_t kTransformErrSaveFile = 3;
inline constexpr std::int32_t kTransformErrNotBuffer = 4;
inline constexpr std::int32_t kTransformErrNotQV32 = 5;
inline constexpr std::int32_t kTransformErrLoadFile = 6;
inline constexpr std::int32_t kTransformErrWriteStream = 7;
inline constexpr std::int32_t kTransformErrReadStream = 8;

inline constexpr std::array<std::string_view, 9> TransformErrorMessages{
    "No error occured.",
    "You must use the iteration mode with fractals to transform 2D to 3D/Sphere.",
    "No buffer memory available to be saved.",
    "Error while saving buffer to QVB file.",
    "No file with 3D/4D buffer information (*.QVB).",
    "No QV32 file at all.",
    "Error while loading buffer information from QVB file.",
    "Error while writing buffer information to stream.",
    "Error while reading buffer information from stream.",
};

}  // namespace qv32
