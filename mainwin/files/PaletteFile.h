#pragma once
// Palette definition files (".QVC": product tag, version tag "P...", i32 line count, then per line
// an i32 length and that many bytes) and the palette files of the 16-bit edition ("QVC:", u16
// line count, then per line a u8 length and its bytes; read only). Lines are palette definition
// lines, handed out as UTF-8 and stored as platform/StoredText.h says.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv32 {

enum class PaletteLoadStatus {
  Ok,
  NoQV32File,      // neither our product tag nor the 16-bit edition's tag
  NoPaletteFile,   // our product tag, but another kind of file
  Damaged,         // shorter than its counts say, or a negative count or length
  CannotOpen,      // missing, unreadable or far too large to be a palette file
};

struct PaletteLoadResult {
  PaletteLoadStatus status = PaletteLoadStatus::CannotOpen;
  // The file's lines, in order; only filled when the status is Ok, so that a caller which
  // replaces its lines on Ok alone never ends up with half a palette.
  std::vector<std::string> lines;
};

// A message of the window's numbered table (number above 0) or a text of its own (number 0).
struct PaletteFileMessage {
  std::int32_t number = 0;
  std::string_view text;
};

// Message 11 "No QV32 file at all.", message 12 "No palette definition file.", and texts for
// the damaged and unreadable file; nothing (number 0, empty text) for Ok.
PaletteFileMessage MessageFor(PaletteLoadStatus status);

// More lines than the 16-bit edition could ever store mark a damaged file, not a palette; the
// writers refuse them too, so every file written can be read again.
inline constexpr std::int32_t kMaxPaletteFileLines = 65535;

PaletteLoadResult DecodePaletteFile(std::span<const std::uint8_t> bytes);
PaletteLoadResult LoadPaletteFile(const std::filesystem::path& path);

// The Colors sheet writes only lines that are not empty; the palette designer writes them all.
enum class PaletteLineFilter { SkipEmptyLines, AllLines };

std::vector<std::uint8_t> EncodePaletteFile(const std::vector<std::string>& lines, PaletteLineFilter filter);

enum class PaletteSaveStatus { Ok, TooManyLines, DirectoryMissing, WriteFailed };

// Written beside the target and renamed over it only when complete: a failed save leaves the old
// file as it was.
PaletteSaveStatus SavePaletteFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                  PaletteLineFilter filter);

// "Error while saving palette definition." for every failure; empty for Ok.
std::string_view MessageFor(PaletteSaveStatus status);

}  // namespace qv32
