#pragma once
// TAnimObj: one animation record, everything needed to replay a recorded zoom animation or to
// show a picture or a text page from a stored starting state. The same byte layout serves the
// animation file and every item of a play list, so WriteRecord/ReadRecord are a file format.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FracParams.h"
#include "numerics/PixelFormats.h"
#include "platform/ByteIO.h"
#include "render3d/ReliefTypes.h"  // TVector4: the renderer's angles and scale travel in the record

namespace qv32 {

enum TAnimObjKind : std::uint8_t {
  akEmpty = 0,
  ak2D = 1,
  ak3DRelief = 2,
  ak3DShaded = 3,
  akPicture = 4,
  akTextPage = 5,
};

struct TAnimTxtPars {
  static constexpr std::size_t kFixedByteSize = 36;  // the part stored behind the two strings

  std::string Text;  // lines separated by '|'
  std::string FontName;
  std::uint8_t Style = 0;  // 1 bold, 2 italic, 4 underline
  std::int32_t FontHeight = 0;
  std::int32_t TextColor = 0;  // 0x00BBGGRR
  std::int32_t Effect = 0;
  std::int32_t EffectMode = 0;
  std::uint8_t Alignment = 2;  // 0 left, 1 right, 2 centre
  std::int32_t TextPause = 0;  // -1: until Escape
  std::int32_t TextSpeed = 0;
  float LineDistance = 0.0F;

  friend bool operator==(const TAnimTxtPars&, const TAnimTxtPars&) = default;
};

struct TAnimPars {
  static constexpr std::size_t k3DBlockByteSize = 52;

  TFracParams Params;  // Params.Palette points at Palette once the record was read
  TPalette256 Palette;
  std::int32_t Steps = 0;
  std::int32_t Pause = 0;  // seconds after the replay; -1: until Escape
  // The cached initial image (kinds 1, 2), the relief buffer stream (kind 3) or the picture's
  // pixels (kind 4); empty stands for no image at all.
  std::vector<std::uint8_t> Image;
  std::int32_t ZoomQuality = 0;
  // The 3D options block.
  std::uint8_t Solid = 0;
  std::uint8_t SolidStyle = 0;
  std::uint8_t Perspective = 0;
  std::uint8_t Reserved3D = 0;
  std::int32_t InsideColor = 0;
  std::int32_t OutsideColor = 0;
  float Relief = 0.0F;
  std::int32_t Ratio = 0;
  TVector4 Rotation;
  TVector4 Scale;
  TAnimTxtPars TxtPars;

  [[nodiscard]] std::int32_t ImageSize() const { return static_cast<std::int32_t>(Image.size()); }
};

class TAnimObj {
 public:
  TAnimObj() { Clear(); }
  // A copy owns its own image; its palette reference points at its own palette when the
  // original's pointed at the original's.
  TAnimObj(const TAnimObj& other);
  TAnimObj& operator=(const TAnimObj& other);
  TAnimObj(TAnimObj&& other) noexcept;
  TAnimObj& operator=(TAnimObj&& other) noexcept;
  ~TAnimObj() = default;

  std::uint8_t Kind = akEmpty;
  std::uint8_t SubMode = 0;  // kind 2: 1 plateau, 2..4 spheres
  std::string Name;
  std::uint8_t FullSize = 0;
  std::uint8_t Aspect43 = 0;
  std::int8_t InfoCorner = 0;  // -1 keeps the window's setting
  std::int8_t ResolIndex = 0;  // -1 keeps the window's resolution
  std::int8_t CyclingSpeed = 0;
  TAnimPars Pars;
  std::vector<std::uint8_t> Instructions;

  void Clear();
  // Points the palette reference inside Params at this record's own palette.
  void RepointPalette() { Pars.Params.Palette = &Pars.Palette; }

  void WriteRecord(platform::ByteWriter& out) const;
  // Reads one record. On failure (short or inconsistent data) returns false and leaves this
  // record exactly as it was; the reader's position is then unspecified.
  bool ReadRecord(platform::ByteReader& in);

  // Recorder appends (raw instruction code).
  void AppendFrame2D(std::uint16_t flags, std::uint8_t parameter);
  void AppendFrame3D(std::uint16_t flags, std::uint8_t parameter);
  void AppendSpecial(std::uint8_t type, std::uint8_t parameter);
  // Replaces the raw code by its run-length compressed form.
  bool CompressInstructions();

 private:
  void copyFrom(const TAnimObj& other);
};

// A length-prefixed string: signed 32-bit length n, then n bytes (nothing when n <= 0); the
// text is stored as platform/StoredText.h says.
void WriteRecString(platform::ByteWriter& out, const std::string& text);
void WriteRecBytes(platform::ByteWriter& out, const std::vector<std::uint8_t>& bytes);
// False when the length runs past the data; a length <= 0 reads as empty.
bool ReadRecString(platform::ByteReader& in, std::string& text);
bool ReadRecBytes(platform::ByteReader& in, std::vector<std::uint8_t>& bytes);

}  // namespace qv32
