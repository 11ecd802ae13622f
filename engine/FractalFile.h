#pragma once
// The 2D fractal file (".QVF" with image, ".QVR" without; tag "F002"): the fractal's fields from
// StepX to ShowProgress, its palette record (whose version word carries the caller's palette
// marker) and its bailout cell, then a flag byte and, optionally, the image.
//
// TFractal::SaveToFile, LoadFromFileEx and LoadFromFile are thin wrappers over these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv32 {

class TFractal;

namespace fractalfile {
inline constexpr std::size_t kOffsetVersionTag = 4;
inline constexpr std::size_t kOffsetFields = 8;  // 400 bytes: StepX .. ShowProgress, 3 zero bytes
inline constexpr std::size_t kFieldBytes = 400;
inline constexpr std::size_t kOffsetPalette = 408;
inline constexpr std::size_t kOffsetLimit = 1436;
inline constexpr std::size_t kOffsetImageFlag = 1468;
inline constexpr std::size_t kOffsetImage = 1469;
}  // namespace fractalfile

// The name with ".QVF" (with image) or ".QVR" appended when it has no extension (no '.' after
// the last '\\', '/' or ':').
[[nodiscard]] std::string FractalFileName(std::string_view name, bool withImage);

// Saves a calculated fractal. Not calculated (state 0 or 1): false, no error, no file touched.
// Calculated but not displayed: error 13, no file touched. A failed write: error 18, and any
// old file stays as it was (the file is written beside it and renamed over it when complete).
// The fractal is not changed.
bool SaveFractalFile(TFractal& fractal, std::string_view fileName, std::uint16_t paletteMarker, bool withImage);

// Loads a file into the fractal. The whole file is read, checked and parsed before anything is
// applied: on any failure the fractal keeps its parameters, palette and image. Errors: 8 a file
// that cannot be read, is shorter than its layout or holds values the engine cannot use;
// 20 no QV32 file; 21 not a 2D fractal file; 26 a file of the 16-bit edition ("QVR:", "QVF:").
// paletteMarker receives the stored palette version word when it is not 0x300, else -1.
// Without an image in the file (or an image whose size the fractal must round), the image is
// calculated when `calculate` is set. The image ends in the screen's colour mode, which the
// caller passes (the reader keeps no view of the display). A fractal with a paint box shows the
// result.
bool LoadFractalFile(TFractal& fractal, std::string_view fileName, std::int32_t& paletteMarker, bool calculate,
                     std::int32_t screenColorMode);

}  // namespace qv32
