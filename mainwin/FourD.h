#pragma once
// 4D mode of the main window: the quaternion panel's state, the 4D resolution table, the sizing
// of the two slice views and their polling loops (slice navigation and Julia picking). The
// slices are small 2D navigators that choose the area and the Julia constant of the quaternion
// box; the loops take the window's input through an InputPump, so tests drive them directly.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Fractal.h"
#include "mainwin/ViewLoop.h"
#include "platform/Input.h"
#include "render3d/QuatFrac.h"
#include "render3d/ReliefTypes.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace qv32 {

namespace platform {
class PaintBoxWidget;
}
class RadioGroup;
class TTransform;
class UpDown;

// ---- The 4D resolution table: volume width, height and depth before the source factor ----
struct QuatResolution {
  std::int32_t width;
  std::int32_t height;
  std::int32_t depth;
};
inline constexpr std::array<QuatResolution, 18> QuatResolutionTable{{{32, 24, 28},
                                                                     {24, 32, 28},
                                                                     {32, 32, 32},
                                                                     {64, 48, 56},
                                                                     {48, 64, 56},
                                                                     {64, 64, 64},
                                                                     {96, 72, 84},
                                                                     {72, 96, 84},
                                                                     {96, 96, 96},
                                                                     {128, 96, 112},
                                                                     {96, 128, 112},
                                                                     {128, 128, 128},
                                                                     {192, 144, 168},
                                                                     {144, 192, 168},
                                                                     {192, 192, 192},
                                                                     {256, 192, 224},
                                                                     {192, 256, 224},
                                                                     {256, 256, 256}}};
inline constexpr int kQuatResolutionStart = 5;
// The row of a combo item; items outside the table take the start row.
[[nodiscard]] const QuatResolution& QuatResolutionRow(int item);

// The slice and quaternion paint boxes are square.
inline constexpr std::int32_t kQuatBoxSize = 128;

struct QuatRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = kQuatBoxSize;
  std::int32_t height = kQuatBoxSize;
  friend bool operator==(const QuatRect&, const QuatRect&) = default;
};

// How a picture of the 4D resolution's aspect ratio lies in a slice box.
struct QuatSliceSizing {
  std::int32_t width = 0;   // the slice picture, a multiple of 4
  std::int32_t height = 0;
  QuatRect aspect;
  std::int32_t hint = 0;  // 0 none; 1 ratio below 0.7; 2 ratio above 1.4 (the picture keeps its size)
};
// `picture` is the main fractal's size, kept when the ratio is far from 4:3, 3:4 and 1:1.
[[nodiscard]] QuatSliceSizing QuatSliceSize(std::int32_t resWidth, std::int32_t resHeight, TSize picture);

inline constexpr std::string_view kQuatHint1Text =
    "Hint: you should use a resolution with ratio 3:4, 4:3, or 1:1 to gain best results.\n(This message will not "
    "appear again.)";
inline constexpr std::string_view kQuatHint2Text =
    "Hint: you should use a resolution with ratio 4:3, 3:4, or 1:1 to gain best results.\n(This message will not "
    "appear again.)";

// A slice's width or height after a left (larger) or right (smaller) double click.
[[nodiscard]] std::int32_t SliceEnlarged(std::int32_t v);
[[nodiscard]] std::int32_t SliceShrunk(std::int32_t v);

// Everything of 4D mode the main window keeps: the quaternion panel's controls, the three 4D
// objects (existing exactly while `objects` is set), the palette saved on entering, the rectangles.
struct QuatPanelState {
  // Quaternion box
  QFrame* mainPanel = nullptr;
  QTabWidget* paramsPG = nullptr;
  QLineEdit* xl = nullptr;
  QLineEdit* xr = nullptr;
  QLineEdit* yt = nullptr;
  QLineEdit* yb = nullptr;
  QLineEdit* zf = nullptr;
  QLineEdit* zb = nullptr;
  QLineEdit* w = nullptr;
  QLineEdit* jx = nullptr;
  QLineEdit* jy = nullptr;
  QLineEdit* jz = nullptr;
  QLineEdit* jw = nullptr;
  platform::PaintBoxWidget* mandPB = nullptr;
  platform::PaintBoxWidget* juliaPB = nullptr;
  platform::PaintBoxWidget* quatPB = nullptr;
  QLabel* panelCaption = nullptr;  // "Calculating ..." while the volume is computed
  QLabel* numericTypeLab = nullptr;  // never shown

  // Options
  QTabWidget* optsPG = nullptr;
  QComboBox* typeCB = nullptr;
  RadioGroup* typeRG = nullptr;
  QLineEdit* limit = nullptr;
  QLineEdit* iter = nullptr;
  QComboBox* shadingCB = nullptr;
  QComboBox* shadowingCB = nullptr;
  QLineEdit* srcDst = nullptr;
  UpDown* srcDstUD = nullptr;
  QLineEdit* shadDispl = nullptr;
  UpDown* shadDisplUD = nullptr;
  QCheckBox* perspectCB = nullptr;
  QLineEdit* lightness = nullptr;
  UpDown* lightnessUD = nullptr;
  QLineEdit* intensity = nullptr;
  UpDown* intensityUD = nullptr;
  QLineEdit* ambient = nullptr;
  UpDown* ambientUD = nullptr;
  QLineEdit* smoothness = nullptr;
  UpDown* smoothnessUD = nullptr;
  QLineEdit* material = nullptr;
  QLineEdit* accuracy = nullptr;
  UpDown* accuracyUD = nullptr;
  QLineEdit* focussing = nullptr;
  QLineEdit* lightX = nullptr;
  QLineEdit* lightY = nullptr;
  QLineEdit* lightZ = nullptr;
  QComboBox* paletteCB = nullptr;
  QLineEdit* red = nullptr;
  QLineEdit* green = nullptr;
  QLineEdit* blue = nullptr;
  std::array<QLabel*, 3> baseColorLabs{};
  QCheckBox* symmCB = nullptr;
  QComboBox* surfaceCB = nullptr;
  QComboBox* resolCB = nullptr;
  QLineEdit* magn = nullptr;
  UpDown* magnUD = nullptr;

  // Objects of the mode
  bool objects = false;
  std::unique_ptr<TFractal> mandSlice;
  std::unique_ptr<TFractal> juliaSlice;
  std::unique_ptr<TQuatFrac> quat;
  std::int32_t savedColorCount = 0;
  TPalette256 savedPalette{};
  QuatRect aspect;
  QuatRect mandView;
  QuatRect juliaView;
  bool hint1Shown = false;
  bool hint2Shown = false;
};

// ---- Slice navigation: zoom and pan one slice fractal ----
struct SliceViewSettings {
  platform::ScreenPoint boxOrigin{};  // screen position of the slice box's client origin
  std::int32_t zoneWidth = kQuatBoxSize;   // the quaternion box's size gives the zone limits
  std::int32_t zoneHeight = kQuatBoxSize;
  QuatRect aspect;  // whose edge pixels pan two steps
  QuatRect view;    // where the picture is drawn
};

class SliceViewLoop final : public ViewLoop {
 public:
  // `display` draws the slice into its view; `resetBox` sizes the slice box to 128 x 128 again.
  SliceViewLoop(platform::InputPump& pump, TFractal& slice, SliceViewSettings settings, std::function<void()> display,
                std::function<void()> resetBox = {});

  void begin();
  // One pass: at most one input event, panning by the cursor's zone, zooming by held buttons,
  // a new picture when anything changed.
  Pass step();
  void end();

  // The height-to-width ratio the zoom keeps, in the slice's numeric type.
  [[nodiscard]] const TFracNumber& aspectRatio() const { return ratio_; }

 private:
  bool handle(const platform::InputEvent& event);
  void resize(bool larger);
  void keepSliceAspect(TFracArea& area) const;
  void retypeRatio(TNumericType to);

  TFractal& slice_;
  const SliceViewSettings settings_;
  std::function<void()> display_;
  std::function<void()> resetBox_;
  TFracNumber ratio_{};
  bool drawn_ = false;
};

// ---- Julia picking: the cursor over the Mandelbrot slice sets the Julia slice's constant ----
class JuliaPickLoop final : public ViewLoop {
 public:
  JuliaPickLoop(platform::InputPump& pump, TFractal& mandSlice, TFractal& juliaSlice, platform::ScreenPoint mandOrigin,
                std::function<void()> display);
  // Buttons released; the first pass shows the constant under the cursor.
  void begin();
  // One pass: at most one input event, then a new Julia slice when the cursor moved.
  Pass step();
  void end() {}

 private:
  TFractal& julia_;
  platform::ScreenPoint origin_;
  std::function<void()> display_;
  long double xl_ = 0, yt_ = 0, sx_ = 0, sy_ = 0;
  std::optional<platform::ScreenPoint> shown_;  // the cursor position of the picture on show
};

// ---- The 4D view: turn, move and zoom the rendered volume ----
struct QuatViewSettings {
  platform::ScreenPoint boxOrigin{};  // screen position of the quaternion box's client origin
  std::int32_t boxWidth = kQuatBoxSize;
  std::int32_t boxHeight = kQuatBoxSize;
};

struct QuatViewActions {
  // Turns the renderer to the angles, moves it by the offset, re-projects and shows the frame.
  std::function<void(const TVector4& angles, const TVector4& offset)> render;
  std::function<void()> fullSize;  // Space: the magnified render into the main picture
};

// The cursor in the outer thirds of the box turns the volume (twice as fast within 3 pixels of
// the edge), the arrow keys move it, Page Up/Down turn it about the X axis, the left button zooms
// in and the right one out. Holding both buttons ends it. One pass renders at most one frame.
class QuatViewLoop final : public TurnViewLoop {
 public:
  QuatViewLoop(platform::InputPump& pump, TTransform& renderer, QuatViewSettings settings, QuatViewActions actions);

 private:
  void zoom(bool in) override;
  bool otherKey(std::int32_t) override { return false; }
};

}  // namespace qv32
