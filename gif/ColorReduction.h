#pragma once
// Reduces a picture deeper than 8 bits to an 8-bit picture with a palette: a fixed palette, a
// lookup that picks a palette entry for a colour, and a ditherer that walks the rows in
// serpentine order and may spread each pixel's error to its neighbours.
#include <memory>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/Bitmap.h"

namespace qv32::gif {

// The 216-colour cube: entry 36r + 6g + b is (51r, 51g, 51b), the other 40 entries black.
[[nodiscard]] const platform::ColorTable& CubePalette();
constexpr int CubeColors = 216;

class TColorLookup {
 public:
  virtual ~TColorLookup() = default;
  // The palette index for a colour; R, G, B receive the palette's colour.
  virtual int Lookup(int red, int green, int blue, int& R, int& G, int& B) = 0;
  // How many palette entries the lookup can return; 0 means it is unusable.
  int Count = 0;
};

// Each channel to level (v + 3) div 51 of 0..5: 0..47 give level 0, 48..98 level 1, ...,
// 252..255 level 5.
class TNetscapeColorLookup final : public TColorLookup {
 public:
  TNetscapeColorLookup() { Count = CubeColors; }
  int Lookup(int red, int green, int blue, int& R, int& G, int& B) override {
    const int r = (red + 3) / 51;
    const int g = (green + 3) / 51;
    const int b = (blue + 3) / 51;
    R = 51 * r;
    G = 51 * g;
    B = 51 * b;
    return 36 * r + 6 * g + b;
  }
};

// Nearest colour without diffusion; also the base of every ditherer.
class TDitherEngine {
 public:
  TDitherEngine(int width, TColorLookup& lookup) : Width(width), Lookup(lookup) {}
  virtual ~TDitherEngine() = default;
  TDitherEngine(const TDitherEngine&) = delete;
  TDitherEngine& operator=(const TDitherEngine&) = delete;

  virtual int Dither(int red, int green, int blue, int& R, int& G, int& B);
  // Reverses the direction: rows alternate left to right and right to left.
  virtual void NextLine();

  int Direction = 1;
  int Column = 0;
  const int Width;

 protected:
  TColorLookup& Lookup;
};

// Floyd-Steinberg: 7/16 of a pixel's error to the next pixel of the row, 3/16 below and behind,
// 5/16 below, 1/16 below and ahead. Errors are kept in sixteenths and rounded once per pixel,
// dividing with truncation toward zero.
class TFloydSteinbergDitherer final : public TDitherEngine {
 public:
  TFloydSteinbergDitherer(int width, TColorLookup& lookup);
  int Dither(int red, int green, int blue, int& R, int& G, int& B) override;
  void NextLine() override;

 private:
  // Width + 2 entries per channel: entry x + 1 holds column x; entries 0 and Width + 1 only
  // catch what spills past the row's ends.
  std::array<std::vector<std::int32_t>, 3> errors_;
  std::array<std::size_t, 3> errorPos_{};
  std::array<std::int32_t, 3> current_{};
  std::array<std::int32_t, 3> belowErr_{};
  std::array<std::int32_t, 3> bPrevErr_{};
};

// Returns a new 8-bit bitmap (24-bit for method 0) and leaves the source as it was.
// Methods: 0 a 24-bit copy, 1 the 20 static colours, 2 the halftone palette, 3 four greys,
// 4 black and white, 5 256 greys, 6 the 216-colour cube, 7 an octree palette of 2^bits colours
// of the picture itself, 8 236 octree colours between the 20 static ones, 9 the first
// paletteCount entries of `palette`. Dither modes: 0 nearest, 1 Floyd-Steinberg, 2 Stucki,
// 3 Sierra, 4 Jarvis-Judice-Ninke, 5 Stevenson-Arce, 6 Burkes.
// Rather than hand back an empty picture it raises EGifError: "Unsupported color reduction
// method" and "Unsupported dither mode" for values outside those lists, "Color table is empty"
// for method 9 without palette entries, "Invalid color depth" for method 7 with bits outside
// 1..8.
[[nodiscard]] platform::Bitmap ReduceColors(const platform::Bitmap& source, int method, int ditherMode, int bits,
                                            const platform::ColorTable* palette = nullptr, int paletteCount = 256);

// The error diffusion of a dither mode (0 none, 1 Floyd-Steinberg, 2 Stucki, 3 Sierra, 4 Jarvis-
// Judice-Ninke, 5 Stevenson-Arce, 6 Burkes) over rows of the given width.
std::unique_ptr<TDitherEngine> MakeDitherer(int ditherMode, int width, TColorLookup& lookup);

}  // namespace qv32::gif
