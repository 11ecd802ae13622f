#pragma once
// Process-wide settings and constant tables. The settings are plain globals read and written by
// their owners on the user-interface thread; worker threads only read ScreenColorMode, which does
// not change while they run. QV32GlobInitialize() sets the start-up values in one fixed order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/SysInfo.h"

namespace qv32 {

// Bytes per pixel of a buffer: -1 raw iteration counts (16 bits), 0 colour indexes (16 bits,
// 0xFFFF inside the set), 1 palette index, 2 high colour, 3 and 4 true colour. Any other value
// stands for ScreenColorMode.
using TColorMode = std::int32_t;

// 1 normal memory usage, 2 compressed 3D and 4D buffers.
using TMemoryMode = std::uint8_t;

// Pixel values of the 256 colour indexes, in the colour mode the table was built for.
using TColorTable = std::array<std::uint32_t, 256>;

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Bit value of OptionFlags: confine the cursor to the picture in the real-time loops.
inline constexpr std::uint8_t kOptionCaptureMouse = 2;

// ---- Settings ----
inline std::int32_t ScreenColorMode = 0;     // the display's bytes per pixel: 1, 2 or 4 once the main window exists
inline std::int32_t ScreenBitsPerPixel = 0;  // the raw depth ScreenColorMode is derived from
inline std::int32_t ScreenPlanes = 0;
inline std::int32_t MaxResolutionX = 4096;
inline std::int32_t MaxResolutionY = 4096;
inline std::int32_t MinResolutionX = 24;
inline std::int32_t MinResolutionY = 24;
inline std::int32_t ThreadCount = 0;  // worker threads of the main fractal: 0, 1, 2 or 4
inline std::int32_t JPEGQuality = 100;
inline TMemoryMode MemoryMode = 1;
inline std::uint8_t OptionFlags = kOptionCaptureMouse;
inline std::uint8_t SaveEnvOnExit = 0;
// Initial directories of the file dialogs; empty until the environment file or the options fill it.
inline std::vector<std::string> DirectoryList;
// The entries of DirectoryList, in the order the options dialog and the environment file keep them.
inline constexpr std::size_t k2DDirectory = 0;
inline constexpr std::size_t kQuaternionDirectory = 1;
inline constexpr std::size_t kAnimationsDirectory = 2;
inline constexpr std::size_t kTextsDirectory = 3;
inline constexpr std::size_t kPlaysDirectory = 4;
inline constexpr std::size_t kPaletteDirectory = 5;
inline constexpr std::size_t kBuffersDirectory = 6;
// An entry of the list, empty when the list is shorter: the dialog then starts where it likes.
[[nodiscard]] inline std::string DirectoryEntry(std::size_t entry) {
  return entry < DirectoryList.size() ? DirectoryList[entry] : std::string();
}
inline std::int32_t CpuType = 0;  // 386, 486, 586, 686, 786 or the raw type number
inline TSysInfo SysInfo;

// ---- Constant tables ----
// Smallest pixel steps that single, double and extended precision serve.
inline constexpr std::array<long double, 3> ExtendedThresholds{1e-5L, 1e-13L, 1e-17L};
// Stored instead of a number too large for single, double or extended (1e4930 is finite).
inline constexpr std::array<long double, 3> ExtendedMaxima{1e38L, 1e308L, 1e4930L};

// Four characters each; only these four reach a file.
inline constexpr std::string_view ProductTag = "QV32";
inline constexpr std::string_view PaletteFileTag = "P001";
inline constexpr std::string_view FractalFileTag = "F002";
inline constexpr std::string_view EnvFileTag = "E011";
inline constexpr std::string_view AnimFileTag = "A002";
inline constexpr std::string_view TextFileTag = "T001";
inline constexpr std::string_view QuatFileTag = "Q004";
inline constexpr std::string_view PlayFileTag = "Y001";
inline constexpr std::array<std::string_view, 8> FileTags{ProductTag,  PaletteFileTag, FractalFileTag,
                                                          EnvFileTag,  AnimFileTag,    TextFileTag,
                                                          QuatFileTag, PlayFileTag};

// Display names of colour modes 1 to 4: ColorModeNames[mode - 1], or ColorModeName(mode).
inline constexpr std::array<std::string_view, 4> ColorModeNames{"Palette", "High color", "True color", "True color"};
// The name of colour mode 1..4; empty for any other mode.
constexpr std::string_view ColorModeName(TColorMode mode) {
  return mode >= 1 && mode <= 4 ? ColorModeNames[static_cast<std::size_t>(mode - 1)] : std::string_view{};
}

// Names of the colour set modes 0 to 29.
extern const std::array<std::string_view, 30> ColorSetModeNames;

// The built-in palette definitions selected by "#0" to "#10".
extern const std::array<std::string_view, 11> BuiltinPalettes;

// Sets every start-up value (limits, options, processor and system information). Call once,
// after the fixed-point modules and before the fractal engine starts.
void QV32GlobInitialize();
// Releases what the start-up built (the directory list and the system texts).
void QV32GlobFinalize();

}  // namespace qv32
