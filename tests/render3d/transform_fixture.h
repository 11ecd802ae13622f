#pragma once
// Small scenes for the relief renderer's tests: a source picture of 16-bit colour indexes in the
// bitmap layout, a true-colour destination of the renderer's own, and a colour table whose pixel
// value names the colour index it came from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numerics/Globals.h"
#include "render3d/Mem3D.h"
#include "render3d/Transformation.h"

namespace qv32::testing {

// Pixel value of colour index i: easy to tell apart from 0 and from each other.
constexpr std::uint32_t Pix(std::int32_t i) { return 0x00100000u + static_cast<std::uint32_t>(i); }

inline TColorTable MarkedTable() {
  TColorTable t{};
  for (std::int32_t i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = Pix(i);
  return t;
}

// Rows of 2-byte elements padded to 4 bytes, as a colour-mode-0 fractal holds them.
inline std::vector<std::uint8_t> SourceBytes(std::int32_t w, std::int32_t h, const std::vector<std::uint16_t>& v) {
  const std::int32_t stride = (w * 2 + 3) & ~3;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride * h), 0);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint16_t e = v[static_cast<std::size_t>(y * w + x)];
      bytes[static_cast<std::size_t>(y * stride + 2 * x)] = static_cast<std::uint8_t>(e);
      bytes[static_cast<std::size_t>(y * stride + 2 * x + 1)] = static_cast<std::uint8_t>(e >> 8);
    }
  return bytes;
}

// The picture as text rows: '.' for the background (index 235), else the colour index in hex,
// '?' for anything else.
inline std::vector<std::string> PictureOf(const TTransform& t) {
  std::vector<std::string> rows;
  const TBufferDesc& d = t.GetDestDesc();
  for (std::int32_t y = 0; y < d.Y; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < d.X; ++x) {
      const std::uint32_t v = d.Buffer->GetValue2D(y, x);
      if (v == Pix(235)) {
        row += '.';
      } else if (v >= Pix(0) && v <= Pix(15)) {
        row += "0123456789ABCDEF"[v - Pix(0)];
      } else {
        row += '?';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// A filled volume of side^3 voxels in `mode` (with `codecBits`) drawn on a 4-byte plane of the
// same size, lit as the list, shadow and buffer tests light it: 16 colours of the marked table,
// full intensity, normal shading, solid, unit voxel steps, no turn. The caller chooses the
// display, the lists and the light.
inline void SetUpLitVolume(TTransform& t, T3DMem& volume, std::int32_t side, TMemMode mode, std::uint8_t codecBits) {
  t.SetSource(kKindVolume, {{}, &volume}, mode, 1, codecBits, Dim3(side, side, side));
  t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(side, side, side));
  t.SetColorTable(MarkedTable());
  t.SetColorCount(16);
  t.SetIntensity(100);
  t.SetShading(1);
  t.Solid = true;
  t.SetSmoothing(1);
  t.SetAccuracy(1);
  t.VoxelStep = Vector4(1, 1, 1);
  t.VoxelCodec = 2;
  t.SetRotation(Vector4(0, 0, 0));
}

struct Scene {
  std::vector<std::uint8_t> source;
  TTransform t;

  // A plane (or sphere) source of colour indexes and a 4-byte destination, drawn directly.
  Scene(TSourceKind kind, std::int32_t sw, std::int32_t sh, const std::vector<std::uint16_t>& values, std::int32_t dw,
        std::int32_t dh, std::int32_t dz, std::int32_t sz = -100) {
    source = SourceBytes(sw, sh, values);
    EXPECT_TRUE(t.SetSource(kind, {source, nullptr}, kMemBlock, 0, 0, Dim3(sw, sh, sz)));
    EXPECT_TRUE(t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(dw, dh, dz)));
    t.SetColorTable(MarkedTable());
    t.DisplayMode = kDisplayDirect;
  }

  [[nodiscard]] std::uint32_t Pixel(std::int32_t x, std::int32_t y) const {
    return t.GetDestDesc().Buffer->GetValue2D(y, x);
  }
  [[nodiscard]] std::vector<std::string> Picture() const;
};

inline std::vector<std::string> Scene::Picture() const { return PictureOf(t); }

// Sets the display's colour mode for one test and puts the old one back.
class ScreenModeScope {
 public:
  explicit ScreenModeScope(std::int32_t mode) : saved_(ScreenColorMode) { ScreenColorMode = mode; }
  ~ScreenModeScope() { ScreenColorMode = saved_; }
  ScreenModeScope(const ScreenModeScope&) = delete;
  ScreenModeScope& operator=(const ScreenModeScope&) = delete;

 private:
  std::int32_t saved_;
};

// Keeps every text the renderer reports.
class RecordingLabel final : public TProgressLabel {
 public:
  void SetFontColor(std::uint32_t rgb) override { color = rgb; }
  void DrawText(std::string_view text) override { texts.emplace_back(text); }
  std::uint32_t color = 0;
  std::vector<std::string> texts;
};

}  // namespace qv32::testing
