// Palettes and colour tables of a fractal.
#include <algorithm>
#include <cstdint>

#include "engine/Fractal.h"
#include "engine/PaletteDef.h"

namespace qv32 {

// A text that fails to parse leaves the palette untouched and skips Changed. Otherwise the colours
// go into LogPalette, then into the pixel table, then to the auxiliary fractals.
void TFractal::SetPaletteDef(std::string_view text) {
  TPaletteEntries entries{};
  std::int32_t count = 0;
  if (!ParsePaletteDef(*this, text, entries, count)) return;
  ApplyPaletteColors(entries, count);
  BuildColorTable(count);
  PropagatePalette(count, LogPalette);
  Changed();
}

// A count of 0 or more sets ColorCount first. -1 and -2 keep the current count, and -2 also skips
// rebuilding the colour table. The auxiliary fractals receive the count exactly as passed.
void TFractal::SetPalette(std::int32_t count, const TPalette256* palette) {
  if (palette == nullptr) return;
  if (count >= 0) SetColorCount(count);
  LogPalette = *palette;
  RealizePalette(LogPalette);
  if (count != -2) BuildColorTable(ColorCount);
  PropagatePalette(count, LogPalette);
}

void TFractal::SetLogPalette(const TPalette256& palette) { SetPalette(ColorCount, &palette); }

void TFractal::GetPalette(std::int32_t& count, const TPalette256*& palette) const {
  count = ColorCount;
  palette = &LogPalette;
}

// Entries from count up to 254 become black, and entry 255 is always white. Entry 255 carries flag
// 0, while every other entry carries 1.
void TFractal::ApplyPaletteColors(const TPaletteEntries& entries, std::int32_t count) {
  SetColorCount(count);
  const std::int32_t n = std::clamp(count, 0, 255);
  for (std::int32_t i = 0; i < 255; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const TPaletteEntry& source = entries[index];
    LogPalette.entries[index] = i < n ? TPaletteEntry{source.r, source.g, source.b, 1} : TPaletteEntry{0, 0, 0, 1};
  }
  LogPalette.entries[255] = TPaletteEntry{255, 255, 255, 0};
  RealizePalette(LogPalette);
}

void TFractal::BuildColorTable(std::int32_t count) {
  if (count < 0) return;
  const std::int32_t n = std::min(count, 255);  // entry 255 is always white's own slot
  for (std::int32_t i = 0; i < 255; ++i) {
    const auto index = static_cast<std::size_t>(i);
    ColorTable[index] = i < n ? PaletteEntryToPixel(LogPalette.entries[index]) : 0;
  }
  ColorTable[255] = PaletteEntryToPixel(LogPalette.entries[255]);
}

// Mode 1 uses the entry's raw value, and mode 2 the 16-bit form. Any other mode packs 0xRRGGBB: r
// 255, g 128, b 0 gives 0xFF8000.
std::uint32_t TFractal::PaletteEntryToPixel(const TPaletteEntry& entry) {
  switch (ScreenColorMode) {
    case 1:
      return entry.value();
    case 2:
      return EntryTo16(entry);
    default:
      return (std::uint32_t{entry.r} << 16) | (std::uint32_t{entry.g} << 8) | entry.b;
  }
}

void TFractal::PropagatePalette(std::int32_t count, const TPalette256& palette) {
  for (TFractal* aux : {Aux1.get(), Aux2.get(), Aux3.get()})
    if (aux != nullptr) aux->SetPalette(count, &palette);
}

void TFractal::RealizePalette(const TPalette256& palette) {
  ReplacePalette(PaintBox, PaletteHandle, &palette);
  // The bitmap's colour table follows the palette handle only when both exist.
  if (Bitmap && PaletteHandle) Bitmap->colorTable() = *PaletteHandle;
}

}  // namespace qv32
