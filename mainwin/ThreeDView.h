#pragma once
// The 3D view's interactive loop: the cursor in the outer thirds of the 256 x 256 view turns the
// relief (twice as fast within 3 pixels of the edge), the left button zooms in and the right one
// out, the arrow keys move it, Page Up/Down turn it about the third axis, plus and minus change
// the relief height, Enter switches the solid columns and Space renders the view at full size.
// Holding both buttons ends it. One pass renders at most one frame.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "mainwin/ViewLoop.h"
#include "platform/Input.h"
#include "render3d/ReliefTypes.h"

namespace qv32 {

class TTransform;

inline constexpr float kThreeDPi = 3.14159265358979323846f;
// The view is 256 pixels square whatever its box measures; its thirds end at 85 and 170.
inline constexpr std::int32_t kThreeDZoneLow = 256 / 3;
inline constexpr std::int32_t kThreeDZoneHigh = 2 * kThreeDZoneLow;
inline constexpr float kThreeDMaxRelief = 9.999f;

// Base colours of the generated palettes, from the palette item "Grey" on; the 4D view's list
// of palettes has the same items.
struct BaseColour {
  std::uint8_t r, g, b;
};
inline constexpr std::array<BaseColour, 10> kPaletteBaseColours{{{128, 128, 128},
                                                                 {128, 128, 0},
                                                                 {128, 0, 128},
                                                                 {0, 128, 128},
                                                                 {120, 0, 0},
                                                                 {0, 128, 0},
                                                                 {0, 0, 128},
                                                                 {192, 64, 0},
                                                                 {128, 64, 0},
                                                                 {192, 0, 64}}};

// angle + step, brought back into -pi..pi by one turn when it leaves it.
[[nodiscard]] float TurnAngle(float angle, float step);
// The arrow keys move the picture by a pixel; false for any other key.
bool MoveByArrowKey(std::int32_t key, TVector4& offset);

// The page keys' turns: brought back by one turn only across the limit they move toward, so a
// preset beyond pi (the spheres' 3pi/2) turned downward stays where it is.
[[nodiscard]] float TurnAngleUp(float angle, float step);
[[nodiscard]] float TurnAngleDown(float angle, float step);

// The scales a run starts with: VoxelStep and ViewStep (X, Y and Z equal).
struct ThreeDScales {
  float voxelStep;
  float viewStep;
};
[[nodiscard]] ThreeDScales PresetThreeDScales(TSourceKind kind, TReliefDisplayMode displayMode,
                                              TShadingKind shading, bool perspective);
// The starting angles of a plateau and of the three sphere modes.
[[nodiscard]] TVector4 ThreeDRotationPreset(TSourceKind kind, TSphereMode sphereMode);

// Where the picture lies in the 256 x 256 box, by its edges, and the 3D bitmap's size for it.
struct ThreeDLayout {
  std::int32_t left, top, right, bottom;
  std::int32_t bitmapWidth, bitmapHeight;
};
// A plateau narrows the bitmap to the picture's aspect ratio; a sphere keeps it square.
[[nodiscard]] ThreeDLayout ThreeDDisplayLayout(std::int32_t mainWidth, std::int32_t mainHeight,
                                               std::int32_t bitmapWidth, std::int32_t bitmapHeight, TSourceKind kind);

// A buffer file name ends in ".QVB": any other extension is replaced, none is added to.
[[nodiscard]] std::string BufferFileName(const std::string& chosen);

struct ThreeDViewSettings {
  platform::ScreenPoint boxOrigin{};  // screen position of the view's client origin
  std::int32_t boxWidth = 256;
  std::int32_t boxHeight = 256;
};

// What the loop asks of the window around it.
struct ThreeDViewActions {
  // Turns the renderer to the angles, moves it by the offset, renders and shows the frame.
  std::function<void(const TVector4& angles, const TVector4& offset)> render;
  std::function<void()> fullSize;               // Space
  std::function<void(bool solid)> solidChanged;  // Enter switched the renderer's solid columns
  std::function<void()> reliefChanged;           // plus or minus changed the relief
};

class ThreeDViewLoop final : public TurnViewLoop {
 public:
  ThreeDViewLoop(platform::InputPump& pump, TTransform& renderer, ThreeDViewSettings settings,
                 ThreeDViewActions actions);

 private:
  void zoom(bool in) override;
  bool otherKey(std::int32_t key) override;

  ThreeDViewActions actions_;
};

}  // namespace qv32
