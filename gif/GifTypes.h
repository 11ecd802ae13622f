#pragma once
// Small types shared by the GIF library's object model: colours, events and progress.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qv32::gif {

class TGifPicture;
class TGifFrame;

// A colour value with red in the lowest byte, then green, then blue.
using TColor = std::uint32_t;

constexpr TColor MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
}

// A logical palette: 0x00RRGGBB entries; empty means none.
using TGifPalette = std::vector<std::uint32_t>;

// Non-fatal problems: sender, severity (1 for every warning of the library), message.
using TGifWarningEvent = std::function<void(const void* sender, int severity, std::string_view message)>;

enum class TProgressStage : std::uint8_t { Starting = 0, Running = 1, Ending = 2 };

// Long operations report every 32 rows or once per frame: sender, stage, percent, redraw, text.
using TGifProgressEvent =
    std::function<void(const void* sender, TProgressStage stage, int percent, bool redraw, std::string_view message)>;

}  // namespace qv32::gif
