/*
 * Turns a bitmap into an 8-bit paletted copy. ReduceColors checks the arguments, reads the source
 * as 24-bit rows, builds the target palette, a colour lookup for it and a ditherer over the row
 * width. It then feeds every pixel through the ditherer into an 8-bit writer that carries the
 * palette. The ditherer's Column and Direction drive the walk, so each row is scanned in the
 * direction the previous NextLine chose. The Floyd-Steinberg ditherer keeps error state between
 * calls and relies on NextLine after each row to flush and reset it. Method 0 skips all of this
 * and returns a 24-bit copy.
 */
#include "gif/ColorReduction.h"

#include <algorithm>
#include <memory>

#include "gif/Dib.h"
#include "gif/Ditherers.h"
#include "gif/GifError.h"
#include "gif/Octree.h"
#include "gif/ReductionPalettes.h"

namespace qv32::gif {

const platform::ColorTable& CubePalette() {
  // Built once, on the first call. Channels pack as red in bits 16-23, green in 8-15 and blue in
  // 0-7, so r = 5, g = 0, b = 0 lands at index 180 as 0xFF0000.
  static const platform::ColorTable palette = [] {
    platform::ColorTable table{};
    for (std::uint32_t r = 0; r < 6; ++r)
      for (std::uint32_t g = 0; g < 6; ++g)
        for (std::uint32_t b = 0; b < 6; ++b) table[36 * r + 6 * g + b] = (51 * r << 16) | (51 * g << 8) | (51 * b);
    return table;
  }();
  return palette;
}

// Asks the lookup for the colour, then moves Column one step in the current direction.
// ReduceColors relies on that step to end its row loop once Column leaves 0..Width-1.
int TDitherEngine::Dither(int red, int green, int blue, int& R, int& G, int& B) {
  const int index = Lookup.Lookup(red, green, blue, R, G, B);
  Column += Direction;
  return index;
}

// A left-to-right row of width 4 ends with Column at 4, and the next row starts at Column 3 going
// left.
void TDitherEngine::NextLine() {
  Direction = -Direction;
  Column = Direction == 1 ? 0 : Width - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  for (auto& row : errors_) row.assign(static_cast<std::size_t>(width) + 2, 0);
}

int TFloydSteinbergDitherer::Dither(int red, int green, int blue, int& R, int& G, int& B) {
  const std::array<int, 3> input{red, green, blue};
  const auto step = static_cast<std::ptrdiff_t>(Direction);
  for (std::size_t c = 0; c < 3; ++c) {
    // The current column's error from the row above is one entry ahead of the write position.
    const std::int32_t above = errors_[c][static_cast<std::size_t>(static_cast<std::ptrdiff_t>(errorPos_[c]) + step)];
    current_[c] = input[c] + (current_[c] + above + 8) / 16;
    current_[c] = std::clamp(current_[c], 0, 255);
  }
  const int index = TDitherEngine::Dither(current_[0], current_[1], current_[2], R, G, B);
  const std::array<int, 3> chosen{R, G, B};
  for (std::size_t c = 0; c < 3; ++c) {
    const std::int32_t err = current_[c] - chosen[c];
    // The entry behind this pixel is now complete for the next row.
    errors_[c][errorPos_[c]] = bPrevErr_[c] + 3 * err;
    // With e(x) the error of pixel x, the entry written above now holds e(x-2) + 5e(x-1) + 3e(x),
    // which completes column x-1 of the next row. bPrevErr_ becomes e(x-1) + 5e(x), owed to the
    // column below this pixel and written one pixel later.
    bPrevErr_[c] = belowErr_[c] + 5 * err;
    // belowErr_ keeps e(x) for the 1/16 share it owes the column below and ahead.
    belowErr_[c] = err;
    // The next pixel of the row gets 7/16, stored undivided.
    current_[c] = 7 * err;
    errorPos_[c] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(errorPos_[c]) + step);
  }
  return index;
}

// Writes the last column's below-error, which no later pixel would store. It then clears the
// running sums so no error crosses into the next row. The position restarts at entry 0 for a
// left-to-right row or Width + 1 for a right-to-left one, so the first read lands on column 0 or
// column Width - 1.
void TFloydSteinbergDitherer::NextLine() {
  for (std::size_t c = 0; c < 3; ++c) {
    errors_[c][errorPos_[c]] = bPrevErr_[c];
    current_[c] = 0;
    belowErr_[c] = 0;
    bPrevErr_[c] = 0;
  }
  TDitherEngine::NextLine();
  const std::size_t start = Direction == 1 ? 0 : static_cast<std::size_t>(Width) + 1;
  errorPos_.fill(start);
}

namespace {

// Valid values are 0..MethodCount-1 and 0..DitherModeCount-1; CheckArguments and MakeDitherer
// raise for anything else.
constexpr int MethodCount = 10;
constexpr int DitherModeCount = 7;


TReductionPalette CubeReductionPalette() {
  TReductionPalette palette;
  palette.entries = CubePalette();
  palette.count = CubeColors;
  return palette;
}

TReductionPalette CallerPalette(const platform::ColorTable* palette, int paletteCount) {
  if (palette == nullptr || paletteCount < 1) throw EGifError("Color table is empty");
  TReductionPalette copy;
  // A paletteCount above 256 is cut to 256.
  copy.count = std::min(paletteCount, 256);
  std::copy_n(palette->begin(), copy.count, copy.entries.begin());
  return copy;
}

// Methods 1..9; the octree methods read the picture itself.
TReductionPalette MakeReductionPalette(int method, const TDIBReader& reader, int bits,
                                       const platform::ColorTable* palette, int paletteCount) {
  // Method 9 falls to default. Method 0 and out-of-range methods never get here, because
  // ReduceColors handles them first.
  switch (method) {
    case 1:
      return DefaultPalette();
    case 2:
      return HalftonePalette();
    case 3:
      return FourGreyPalette();
    case 4:
      return MonochromePalette();
    case 5:
      return GreyScalePalette();
    case 6:
      return CubeReductionPalette();
    case 7:
      // Method 7 asks the octree for 2^bits colours, so bits 4 gives 16. Method 8 asks for 256
      // minus SystemColorCount.
      return QuantizeColors(reader, 1 << bits, TColorQuantizer::MaxColorBits, false);
    case 8:
      return QuantizeColors(reader, 256 - SystemColorCount, TColorQuantizer::MaxColorBits, true);
    default:
      return CallerPalette(palette, paletteCount);
  }
}

// Methods 4, 5 and 6 get lookups built without the palette. Every other method gets one built from
// the palette's entries and count.
std::unique_ptr<TColorLookup> MakeLookup(int method, const TReductionPalette& palette) {
  switch (method) {
    case 4:
      return std::make_unique<TMonochromeLookup>();
    case 5:
      return std::make_unique<TGrayScaleLookup>();
    case 6:
      return std::make_unique<TNetscapeColorLookup>();
    default:
      return std::make_unique<TFastColorLookup>(palette.entries, palette.count);
  }
}

// Runs before the source is read, so a bad argument raises before any work is done.
void CheckArguments(int method, int ditherMode, int bits, const platform::ColorTable* palette, int paletteCount) {
  if (method < 0 || method >= MethodCount) throw EGifError("Unsupported color reduction method");
  if (ditherMode < 0 || ditherMode >= DitherModeCount) throw EGifError("Unsupported dither mode");
  // 2^bits colours must fit a GIF colour table.
  if (method == 7 && (bits < 1 || bits > TColorQuantizer::MaxColorBits)) throw EGifError("Invalid color depth");
  if (method == 9 && (palette == nullptr || paletteCount < 1)) throw EGifError("Color table is empty");
}

// Converts any source to 24 bits through the reader and copies only width * 3 pixel bytes per row.
// An empty source gives an empty bitmap.
platform::Bitmap TrueColorCopy(const platform::Bitmap& source) {
  platform::Bitmap result;
  if (source.empty()) return result;
  const TDIBReader reader(source, 24);
  TDIBWriter writer(result, 24, source.width(), source.height());
  const std::size_t rowBytes = static_cast<std::size_t>(source.width()) * 3;
  for (int y = 0; y < source.height(); ++y) std::copy_n(reader.ScanLine(y), rowBytes, writer.ScanLine(y));
  return result;
}

}  // namespace

// Every ditherer holds the lookup by reference, so the lookup must outlive it.
std::unique_ptr<TDitherEngine> MakeDitherer(int ditherMode, int width, TColorLookup& lookup) {
  switch (ditherMode) {
    case 0:
      return std::make_unique<TDitherEngine>(width, lookup);
    case 1:
      return std::make_unique<TFloydSteinbergDitherer>(width, lookup);
    case 2:
      return std::make_unique<TStuckiDitherer>(width, lookup);
    case 3:
      return std::make_unique<TSierraDitherer>(width, lookup);
    case 4:
      return std::make_unique<TJaJuNiDitherer>(width, lookup);
    case 5:
      return std::make_unique<TSteveArcheDitherer>(width, lookup);
    case 6:
      return std::make_unique<TBurkesDitherer>(width, lookup);
    default:
      throw EGifError("Unsupported dither mode");
  }
}

platform::Bitmap ReduceColors(const platform::Bitmap& source, int method, int ditherMode, int bits,
                              const platform::ColorTable* palette, int paletteCount) {
  // Method 0 returns before CheckArguments, so its dither mode and bits are never checked.
  if (method == 0) return TrueColorCopy(source);
  CheckArguments(method, ditherMode, bits, palette, paletteCount);
  platform::Bitmap result;
  // Arguments are checked even for an empty source, which then yields an empty bitmap.
  if (source.empty()) return result;

  const TDIBReader reader(source, 24);
  const TReductionPalette reductionPalette = MakeReductionPalette(method, reader, bits, palette, paletteCount);
  const std::unique_ptr<TColorLookup> lookup = MakeLookup(method, reductionPalette);
  const std::unique_ptr<TDitherEngine> ditherer = MakeDitherer(ditherMode, source.width(), *lookup);
  {
    TDIBWriter writer(result, 8, source.width(), source.height(), &reductionPalette.entries,
                      reductionPalette.count);
    // R, G and B receive the chosen colour. The ditherers read them back to work out each pixel's
    // error.
    int R = 0;
    int G = 0;
    int B = 0;
    for (int y = 0; y < source.height(); ++y) {
      const std::uint8_t* in = reader.ScanLine(y);
      std::uint8_t* out = writer.ScanLine(y);
      // Each Dither call moves Column one step, so this loop visits every column once, in the
      // ditherer's direction. It stops when Column steps off either end, and NextLine then turns
      // it around.
      while (ditherer->Column >= 0 && ditherer->Column < ditherer->Width) {
        const int x = ditherer->Column;
        const std::uint8_t* bgr = in + 3 * x;
        // Source rows are stored blue, green, red, so the bytes are passed in reverse to give red
        // first.
        out[x] = static_cast<std::uint8_t>(ditherer->Dither(bgr[2], bgr[1], bgr[0], R, G, B));
      }
      ditherer->NextLine();
    }
  }
  return result;
}

}  // namespace qv32::gif
