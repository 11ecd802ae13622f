#pragma once
// TFracParams: everything another TFractal needs to compute the same image, as one 300-byte
// record. Animation and play-list files store it byte for byte, so its stored form is a file
// format: little-endian, no gaps, the palette reference as 4 meaningless bytes at offset 296.
// In memory the palette is a plain pointer beside the record's fields; it is never stored.
//
// TFractal::GetParams and TFractal::SetParams (FracParams.cpp) export and apply it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/FracNumber.h"
#include "numerics/PixelFormats.h"
#include "platform/ByteIO.h"

namespace qv32 {

struct TFracParams {
  static constexpr std::size_t kByteSize = 300;
  // Byte offsets of the stored form.
  static constexpr std::size_t kOffsetCells = 0;  // XL, XR, YT, YB, JuliaRe, JuliaIm, Limit, Optim
  static constexpr std::size_t kOffsetWidth = 256;
  static constexpr std::size_t kOffsetFlags = 264;  // Julia, ColorSetMode, PrecisionMode, ColorMode
  static constexpr std::size_t kOffsetFractalType = 268;
  static constexpr std::size_t kOffsetPalette = 296;

  TFracNumber XL;
  TFracNumber XR;
  TFracNumber YT;
  TFracNumber YB;
  TFracNumber JuliaRe;  // zero for a Mandelbrot image
  TFracNumber JuliaIm;
  TFracNumber Limit;  // the bailout value itself, not its square
  TFracNumber Optim;  // negative: the receiver chooses the tolerance automatically
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::uint8_t Julia = 0;
  std::uint8_t ColorSetMode = 0;
  std::uint8_t PrecisionMode = 0;
  std::int8_t ColorMode = 0;  // outside -1..4: the receiver keeps its own colour mode
  std::int32_t FractalType = 1;
  TNumericType NumericType = ntSingle;  // the type all eight cells are held in
  std::int32_t Iterations = 0;          // negative: automatic, its magnitude the limit in force
  std::int32_t OptimPercentage = 0;
  std::int32_t IterAddition = 0;
  std::int32_t BlockSize = 0;
  std::int32_t ColorCount = 0;
  // Not owned. A holder that outlives the source fractal's changes points this at its own copy.
  const TPalette256* Palette = nullptr;
  // The 4 bytes found at offset 296 when the record was read; written back unchanged so that a
  // stored record survives a round trip byte for byte. They mean nothing.
  std::uint32_t StoredPaletteRef = 0;

  // The Julia flag, colour set mode, precision mode and colour mode as one dword, lowest byte
  // first, as SetFlagsPacked takes them.
  [[nodiscard]] std::uint32_t PackedFlags() const;

  void write(platform::ByteWriter& out) const;
  // Reads 300 bytes; false when the reader runs short (the record is then left unchanged).
  // Palette becomes nullptr: the reader points it at the palette it read beside the record.
  bool read(platform::ByteReader& in);
  [[nodiscard]] std::vector<std::uint8_t> toBytes() const;
  // Nothing unless exactly 300 bytes are given.
  [[nodiscard]] static std::optional<TFracParams> fromBytes(std::span<const std::uint8_t> bytes);
};

// True when every field lies where the kernel table, the colour tables and the size arithmetic
// need it: fractal type 1..8, numeric type 0..4, Julia 0/1, colour set mode 0..29, precision
// mode 0..2, colour count 1..235, block size 1..kMaxBlockSize, size within the resolution
// limits, iterations up to 1000000, percentage 0..100, finite cells and a window whose right
// edge lies right of its left and whose top lies above its bottom. Records the program makes
// always pass.
[[nodiscard]] bool IsValidRecord(const TFracParams& record);
// True when a picture of `width` x `height` pixels lies within the resolution limits the engine
// calculates (MaxResolutionX, MaxResolutionY): the size part of IsValidRecord.
[[nodiscard]] bool IsCalculableSize(std::int32_t width, std::int32_t height);

inline constexpr std::int32_t kMaxBlockSize = 64;

// ---- Cells in stored form (shared with the 2D fractal file) ----

// The cell's value in the type's width, little-endian (a TInt128/TInt256 word by word, word 0
// first), followed by the rest of the cell as it lies. An invalid type writes the 32 bytes raw.
void WriteCell(platform::ByteWriter& out, const TFracNumber& cell, TNumericType type);
// The inverse: decodes the value of a stored 32-byte cell in the given type; the rest of the
// returned cell is zero. An invalid type keeps the 32 bytes as they are.
[[nodiscard]] TFracNumber DecodeCell(std::span<const std::uint8_t, 32> stored, TNumericType type);

// A floating-point cell that holds no infinity or NaN; fixed-point cells always qualify.
[[nodiscard]] bool IsFiniteCell(const TFracNumber& cell, TNumericType type);
// Sign of a - b for two cells of one valid type (-1, 0, 1); compares as numbers, so +0 = -0.
[[nodiscard]] std::int32_t CompareCells(const TFracNumber& a, const TFracNumber& b, TNumericType type);

}  // namespace qv32
