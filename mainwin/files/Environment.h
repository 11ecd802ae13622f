#pragma once
// The settings kept between runs in "QV32.QVE": a plain record and its byte layout. The record
// holds every stored field, so a file read and written again keeps them byte for byte.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv32 {

// Light and shading, shared by the 3D and the 4D view's settings. The two blocks store these
// fields in orders of their own (see Environment.cpp); the defaults are the 3D view's.
struct EnvLightShading {
  std::uint8_t perspective = 1;
  std::uint8_t shading = 0;
  std::string shadowing = "None";
  std::int16_t srcDst = 125;
  std::uint8_t shadowDisplacement = 3;
  std::uint8_t lightness = 0;
  std::uint8_t intensity = 80;
  std::uint8_t ambient = 20;
  std::uint8_t smoothness = 2;
  std::uint8_t accuracy = 2;
  std::string material = "1.0";
  std::string focus = "2.0";
  std::string lightX = "0.0";
  std::string lightY = "1.0";
  std::string lightZ = "-1.0";
  std::uint8_t palette = 0;
  std::string red = "0";
  std::string green = "0";
  std::string blue = "0";
  std::uint8_t surface = 1;
  std::uint8_t symmetric = 1;
  friend bool operator==(const EnvLightShading&, const EnvLightShading&) = default;
};

struct EnvThreeDSettings : EnvLightShading {
  std::uint8_t type = 0;
  std::uint8_t solid = 0;
  std::uint8_t display = 0;
  std::int16_t buffer = 125;
  std::string relief = "0.125";
  std::uint8_t outside = 0;
  std::uint8_t inside = 1;
  std::uint8_t solidStyle = 0;
  friend bool operator==(const EnvThreeDSettings&, const EnvThreeDSettings&) = default;
};

struct EnvFourDSettings : EnvLightShading {
  // The 4D view starts shaded, with a palette of its own.
  EnvFourDSettings() {
    shading = 1;
    palette = 4;
  }
  std::uint8_t paramsPage = 1;
  std::uint8_t optionsPage = 1;
  // Area x left/right, y top/bottom, z front/back, w; Julia x, y, z, w; limit; iterations.
  std::array<std::string, 13> numbers{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"};
  std::uint8_t type = 0;
  std::uint8_t typeGroup = 0;
  std::uint8_t resolution = 5;
  std::uint8_t magnification = 4;
  friend bool operator==(const EnvFourDSettings&, const EnvFourDSettings&) = default;
};

// Texts are UTF-8 here. The file holds them as single-byte Windows-1252 while every one fits,
// and as UTF-8 under a tag of its own when any does not.
struct EnvironmentRecord {
  std::uint8_t restore = 1;
  std::uint8_t sizeMode = 1;
  std::uint8_t wideView = 0;
  std::uint8_t matchRatio = 1;
  std::uint8_t keepAnimWindow = 0;
  std::int32_t maxWidth = 0;
  std::int32_t maxHeight = 0;
  std::int32_t zoomFactor = 25;
  std::int32_t threads = 0;
  std::int32_t jpegQuality = 100;
  std::uint8_t memoryMode = 1;
  std::uint8_t optionFlags = 0;
  std::string browserPath;  // directory (with its backslash) followed by the program name
  std::uint8_t fourDMode = 0;
  // Page numbers count from 1; 0 leaves a page control as it is.
  std::uint8_t viewsPage = 1;
  std::uint8_t histShowImage = 1;
  std::uint8_t histEntries = 1;
  std::uint8_t mainPage = 1;
  std::uint8_t paramsPage = 1;
  std::uint8_t threeDOptionsPage = 1;
  std::uint8_t infosPage = 1;
  std::uint8_t previewSize = 2;
  std::uint8_t searchSize = 2;
  std::uint8_t juliaSize = 2;
  std::uint8_t threeDSize = 2;
  std::uint8_t searchFactor = 2;
  std::uint8_t searchSpeed = 5;
  std::uint8_t searchAccel = 5;
  EnvThreeDSettings threeD;
  EnvFourDSettings fourD;
  // Count of every palette of the list, the built-in ones included; user palettes follow.
  std::int32_t paletteCount = 11;
  std::vector<std::pair<std::string, std::string>> userPalettes;  // name, definition
  std::vector<std::string> directories;
  friend bool operator==(const EnvironmentRecord&, const EnvironmentRecord&) = default;
};

inline constexpr std::int32_t kEnvBuiltinPalettes = 11;
inline constexpr std::int32_t kEnvMaxPalettes = 100;
inline constexpr std::size_t kEnvDirectoryCount = 7;

// The edition with the layout of "E011" whose texts are UTF-8: settings in any script come back
// as they were, while settings in Western letters still go to the edition older programs read.
inline constexpr std::string_view kEnvUtf8FileTag = "E012";

// The whole file in the current layout: "E011" when every text fits its single-byte letters,
// otherwise "E012".
[[nodiscard]] std::vector<std::uint8_t> EncodeEnvironment(const EnvironmentRecord& record);

enum class EnvReadStatus {
  Restored,      // every field of the file's version was read
  WrongProduct,  // not a file of this program: nothing restored, no message
  WrongKind,     // another kind of file of this program
  RestoreOff,    // the file asks not to be restored; only its flag counts
  Damaged,       // ends early or holds impossible counts or lengths: the blocks read whole before it
};

struct EnvReadResult {
  EnvReadStatus status = EnvReadStatus::Damaged;
  EnvironmentRecord record;  // the base with every field the file holds (when Damaged, as far as read whole)
};

// Reads a file of any layout from "E002" on, and the UTF-8 edition. Fields an older layout lacks
// keep the value of `base`. Of a damaged file, the blocks read whole before the damage are taken
// (the options, the 3D block, the 4D block, each palette, each directory), never a block read in
// part.
[[nodiscard]] EnvReadResult DecodeEnvironment(std::span<const std::uint8_t> bytes, const EnvironmentRecord& base);

// The two halves of a stored browser path: up to and including the last backslash (or
// slash), and the rest.
[[nodiscard]] std::pair<std::string, std::string> SplitBrowserPath(const std::string& path);

// A path of the Windows program (a drive letter or backslashes): it names no program here.
[[nodiscard]] bool IsWindowsPath(const std::string& path);

}  // namespace qv32
