// The 3D view: the pieces of a run (angles, scales, layout, file names), the loop driven by a
// scripted pump, and the view entered from the main window: its picture against a renderer set
// up here from the same options, the buffer file, and the full-size render into the main picture.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <unistd.h>

#include "MainFormFixture.h"
#include "mainwin/ThreeDFeature.h"
#include "mainwin/ThreeDOptions.h"
#include "mainwin/ThreeDView.h"
#include "numerics/Globals.h"
#include "numerics/PixelFormats.h"
#include "numerics/Utilities.h"
#include "platform/qt/QtInputPump.h"
#include "render3d/Transformation.h"
#include "tests/support/TranslucentPixels.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;
using platform::InputEvent;
using platform::InputKind;

// Half turns, pi/128 and pi/64, are the slow and fast turning steps the loop cases below expect;
// the spheres' starting third angle is written in the same units.
constexpr double kPi = 3.14159265358979323846;

// ---- The pieces of a run ----

TEST(ThreeDPiecesTest, TurningWrapsIntoOneTurnAroundZero) {
  // Each case sums angle and step and wraps into (-pi, pi]. For example, pi - 0.01 plus pi/128
  // (about 0.0245437) is pi + 0.0145437; less one full turn that is -pi + 0.0145436. The last case
  // stays inside and is not wrapped.
  const struct {
    double angle, step, expected;
  } cases[] = {{0.0, kPi / 128, kPi / 128},
               {kPi - 0.01, kPi / 128, -kPi + 0.0145436},
               {-kPi + 0.01, -kPi / 64, kPi - 0.0390874},
               {1.0, -kPi / 64, 1.0 - kPi / 64}};
  // TurnAngle takes floats, so the 1e-5 tolerance covers narrowing the double cases.
  for (const auto& c : cases)
    EXPECT_NEAR(TurnAngle(static_cast<float>(c.angle), static_cast<float>(c.step)), c.expected, 1e-5) << c.angle;
}

// The table's rule is that leaving out perspective multiplies the view step by 0.75. A sphere
// costs another 0.75: on the view step when shading is 0 and display direct, otherwise on the
// voxel step. Plane, perspective and direct gives 1 and 1; sphere, no perspective and direct gives
// 0.75 x 0.75 = 0.5625.
TEST(ThreeDPiecesTest, PresetScalesByKindDisplayShadingAndPerspective) {
  const struct {
    TSourceKind kind;
    TReliefDisplayMode display;
    TShadingKind shading;
    bool perspective;
    float voxel, view;
  } cases[] = {{kKindPlane, kDisplayDirect, 0, true, 1.0f, 1.0f},
               {kKindPlane, kDisplayLists, 2, false, 1.0f, 0.75f},
               {kKindSphere, kDisplayDirect, 0, true, 1.0f, 0.75f},
               {kKindSphere, kDisplayDirect, 0, false, 1.0f, 0.5625f},
               {kKindSphere, kDisplayDirect, 1, true, 0.75f, 1.0f},
               {kKindSphere, kDisplayDirect, 2, false, 0.75f, 0.75f},
               {kKindSphere, kDisplayCoded, 0, true, 0.75f, 1.0f},
               {kKindSphere, kDisplayLists, 0, false, 0.75f, 0.75f}};
  for (const auto& c : cases) {
    const ThreeDScales s = PresetThreeDScales(c.kind, c.display, c.shading, c.perspective);
    // Exact float equality holds because 1, 0.75 and 0.5625 are exact binary fractions.
    EXPECT_EQ(s.voxelStep, c.voxel) << int(c.kind) << int(c.display) << int(c.shading) << c.perspective;
    EXPECT_EQ(s.viewStep, c.view) << int(c.kind) << int(c.display) << int(c.shading) << c.perspective;
  }
}

// The picture is fitted into a 256-pixel box with its aspect kept. 512 x 256 gives a band 128
// high, starting at (256 - 128) / 2 = 64 and scaled to a 160 x 80 bitmap. 640 x 480 gives a band
// 192 high at top 32 and a 160 x 120 bitmap. A sphere takes the same band but keeps the 160 x 160
// bitmap.
TEST(ThreeDPiecesTest, PlateausNarrowTheBitmapSpheresKeepItSquare) {
  const struct {
    std::int32_t width, height;
    TSourceKind kind;
    ThreeDLayout expected;
  } cases[] = {{512, 256, kKindPlane, {0, 64, 256, 192, 160, 80}},
               {256, 512, kKindPlane, {64, 0, 192, 256, 80, 160}},
               {512, 512, kKindPlane, {0, 0, 256, 256, 160, 160}},
               {512, 256, kKindSphere, {0, 64, 256, 192, 160, 160}},
               {640, 480, kKindPlane, {0, 32, 256, 224, 160, 120}}};
  for (const auto& c : cases) {
    // The view is 160 x 160 in every case.
    const ThreeDLayout l = ThreeDDisplayLayout(c.width, c.height, 160, 160, c.kind);
    // Tying all six fields into one comparison prints the whole layout when any field differs.
    EXPECT_EQ(std::tie(l.left, l.top, l.right, l.bottom, l.bitmapWidth, l.bitmapHeight),
              std::tie(c.expected.left, c.expected.top, c.expected.right, c.expected.bottom, c.expected.bitmapWidth,
                       c.expected.bitmapHeight))
        << c.width << "x" << c.height;
  }
}

// Only the last extension counts, compared without regard to case. A .qvb in any case is kept. Any
// other extension is replaced by .QVB, and a name with none gets .QVB appended. A dot in a
// directory name, as in a.dir, is not an extension.
TEST(ThreeDPiecesTest, BufferFilesEndInQvb) {
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {{"/tmp/view.txt", "/tmp/view.QVB"},
               {"/tmp/view", "/tmp/view.QVB"},
               {"/tmp/view.qvb", "/tmp/view.qvb"},
               {"/tmp/view.QvB", "/tmp/view.QvB"},
               {"/tmp/a.dir/view", "/tmp/a.dir/view.QVB"},
               {"/tmp/view.qvb.bak", "/tmp/view.qvb.QVB"}};
  // The chosen name alone decides the saved name; nothing here touches the disk.
  for (const auto& c : cases) EXPECT_EQ(BufferFileName(c.chosen), c.saved) << c.chosen;
}

// ---- The loop with a scripted pump ----

class ThreeDLoopTest : public ::testing::Test {
 public:
  // The renderer starts with unit view steps, a fixed rotation and relief 1. Each action only
  // records its call, so the loop's effects can be counted.
  void SetUp() override {
    renderer_.SetViewStep(Vector4(1.0f, 1.0f, 1.0f));
    renderer_.SetRotation(Vector4(0.5f, -0.25f, 0.125f));
    renderer_.Relief = 1.0f;
    // Only the last render's angles and offset are kept, so cases check the state after their
    // final pass.
    actions_.render = [this](const TVector4& angles, const TVector4& offset) {
      ++renders_;
      lastAngles_ = angles;
      lastOffset_ = offset;
    };
    actions_.fullSize = [this] { ++fullSize_; };
    actions_.solidChanged = [this](bool solid) { solidShown_ = solid; };
    actions_.reliefChanged = [this] { ++reliefShown_; };
    settings_.boxOrigin = {1000, 500};
    // The cursor starts at the box centre, which the zone case below shows to be the still zone.
    at(128, 128);
  }
  // Cursor positions are given relative to the box and shifted by boxOrigin into screen
  // coordinates, as the pump reports them.
  void at(std::int32_t x, std::int32_t y) { pump_.setCursorPos({1000 + x, 500 + y}); }
  // Key and mouse events are queued in order. Mouse events always sit at 128,128, so only their
  // button mask matters.
  void key(std::int32_t code) { pump_.push({InputKind::KeyDown, code, 0, 0, 0, 0}); }
  void press(std::int32_t buttons) { pump_.push({InputKind::MouseDown, 0, 128, 128, buttons, 0}); }
  void release(std::int32_t buttons) { pump_.push({InputKind::MouseUp, 0, 128, 128, buttons, 0}); }
  // The loop is built and begun on first use, so a rotation or events set before the first call
  // are what the run starts from. Resetting loop_ starts a fresh run.
  ThreeDViewLoop& loop() {
    if (!loop_) {
      loop_.emplace(pump_, renderer_, settings_, actions_);
      loop_->begin();
    }
    return *loop_;
  }

  TTransform renderer_;
  platform::ScriptedInputPump pump_;
  ThreeDViewSettings settings_;
  ThreeDViewActions actions_;
  // Optional, so a case can destroy the loop and have loop() build a new one.
  std::optional<ThreeDViewLoop> loop_;
  int renders_ = 0;
  int fullSize_ = 0;
  int reliefShown_ = 0;
  // Unset until solidChanged fires, which tells "never reported" apart from false.
  std::optional<bool> solidShown_;
  TVector4 lastAngles_{};
  TVector4 lastOffset_{};
};

// The table shows the zones. x and y from 85 to 170 are still. 84 and 171, just outside, turn
// slowly. Near the border (2, 254, 0, 255) the turn is fast. x drives angle Z and y drives angle
// X, positive toward the left and top. A corner such as 40,40 turns both angles.
TEST_F(ThreeDLoopTest, TheCursorZoneTurnsFasterAtTheEdgeAndNotInTheCentre) {
  const float slow = static_cast<float>(kPi / 128);
  const float fast = static_cast<float>(kPi / 64);
  const struct {
    std::int32_t x, y;
    float dx, dz;  // turn of angle X and angle Z
  } cases[] = {{128, 128, 0, 0},     {85, 170, 0, 0},         {84, 128, 0, slow},      {171, 128, 0, -slow},
               {128, 84, slow, 0},   {128, 171, -slow, 0},    {2, 128, 0, fast},       {128, 254, -fast, 0},
               {40, 40, slow, slow}, {255, 0, fast, -fast}};
  for (const auto& c : cases) {
    // Each case runs one pass of a fresh loop, so the render count and pass result come from that
    // pass alone.
    loop_.reset();
    renders_ = 0;
    at(c.x, c.y);
    const TVector4 before = loop().angles();
    const ThreeDViewLoop::Pass pass = loop().step();
    EXPECT_NEAR(loop().angles().X - before.X, c.dx, 1e-6) << c.x << "," << c.y;
    EXPECT_NEAR(loop().angles().Z - before.Z, c.dz, 1e-6) << c.x << "," << c.y;
    // The cursor never touches the third angle Y; only the page keys do.
    EXPECT_EQ(loop().angles().Y, before.Y);
    const bool turned = c.dx != 0 || c.dz != 0;
    EXPECT_EQ(renders_, turned ? 1 : 0) << c.x << "," << c.y;
    // A pass that turns renders once and reports Busy; a still pass renders nothing and reports
    // Idle.
    EXPECT_EQ(pass, turned ? ThreeDViewLoop::Pass::Busy : ThreeDViewLoop::Pass::Idle) << c.x << "," << c.y;
  }
}

// Each held-left pass multiplies the view step by 1.05, so pass 1 gives 1.05. 1.05^21 x sqrt(3) is
// about 4.83, which stays within 5.0. 1.05^22 x sqrt(3) is about 5.07, so the renderer keeps
// 1.05^21 from pass 21 on. The pass still renders and stays Busy.
TEST_F(ThreeDLoopTest, HoldingLeftZoomsUntilTheRendererRefusesAndRightWithItEnds) {
  press(platform::kMouseLeft);
  std::vector<float> steps;
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(loop().step(), ThreeDViewLoop::Pass::Busy);
    steps.push_back(renderer_.GetViewStep().X);
  }
  // 1.05^21 x sqrt(3) is still within 5.0, the 22nd step would not be.
  EXPECT_NEAR(steps[0], 1.05f, 1e-6);
  EXPECT_NEAR(steps[20], std::pow(1.05, 21), 1e-4);
  // Steps 21 to 40 leave the value unchanged: the refused zoom does not stop the loop.
  EXPECT_EQ(steps[39], steps[20]);
  EXPECT_LE(std::sqrt(3.0) * steps[39], 5.0);
  EXPECT_EQ(renders_, 40);
  // Right is pressed while left is still held. Both buttons together end the run on the next pass.
  press(platform::kMouseRight);
  EXPECT_EQ(loop().step(), ThreeDViewLoop::Pass::Finished);
}

// Each held-right pass multiplies by 0.95. The pass that reads the release does not zoom, so two
// passes leave 0.95^2 = 0.9025.
TEST_F(ThreeDLoopTest, HoldingRightZoomsOutAndReleasingStops) {
  press(platform::kMouseRight);
  loop().step();
  loop().step();
  release(platform::kMouseRight);
  loop().step();
  EXPECT_NEAR(renderer_.GetViewStep().X, 0.95f * 0.95f, 1e-6);
  // Once no button is held and the cursor is centred, a pass has nothing to do.
  EXPECT_EQ(loop().step(), ThreeDViewLoop::Pass::Idle);
}

// One key is consumed per pass, and each renders once. Left -1 and Right +2 leave X at +1; Down +2
// and Up -1 leave Y at +1. So Down raises Y.
TEST_F(ThreeDLoopTest, KeysMoveTurnAndChangeTheRelief) {
  key(platform::kKeyLeft);
  key(platform::kKeyDown);
  key(platform::kKeyDown);
  key(platform::kKeyRight);
  key(platform::kKeyRight);
  key(platform::kKeyUp);
  for (int i = 0; i < 6; ++i) loop().step();
  EXPECT_EQ(lastOffset_, Vector4(1.0f, 1.0f, 0.0f));
  EXPECT_EQ(renders_, 6);

  // Page Up turns by the step of the pass before: the edge's fast one here.
  at(1, 128);
  loop().step();  // turns Z fast and sets the fast step
  // Back to the centre, so the following passes turn only by key.
  at(128, 128);
  // Y is read after the fast pass, so the differences below come from the page keys alone.
  const float y = loop().angles().Y;
  key(platform::kKeyPageUp);
  loop().step();
  // The Page Up pass, at the centre, turns by the fast step of the pass before it. That pass's own
  // step is slow, so Page Down then takes back only pi/128.
  EXPECT_NEAR(loop().angles().Y - y, kPi / 64, 1e-6);
  key(platform::kKeyPageDown);
  loop().step();
  EXPECT_NEAR(loop().angles().Y - y, kPi / 64 - kPi / 128, 1e-6);

  // Plus from 9.6 would pass the limit, so relief stops at kThreeDMaxRelief. The Minus
  // expectation, 9.999 x 0.95, is what taking one 0.95 step from that limit gives.
  renderer_.Relief = 9.6f;
  key(platform::kKeyPlus);
  loop().step();
  EXPECT_EQ(renderer_.Relief, kThreeDMaxRelief);
  key(platform::kKeyMinus);
  loop().step();
  EXPECT_NEAR(renderer_.Relief, 9.999f * 0.95f, 1e-5);
  // Each relief key reports once through reliefChanged.
  EXPECT_EQ(reliefShown_, 2);
}

TEST_F(ThreeDLoopTest, PageKeysBringTheThirdAngleBackOnlyAcrossTheLimitTheyMoveToward) {
  // The spheres start with a third angle of 3pi/2, beyond pi: turned downward it stays there.
  const double step = kPi / 128;
  // Page Up moves toward +pi and Page Down toward -pi, and an angle is wrapped only when it
  // crosses the limit it moves toward. 1.5pi plus pi/128 lies beyond +pi, so one turn is taken
  // off: -0.5pi + pi/128. 1.5pi minus pi/128 moves away from -pi and stays. -1.5pi with Page Up
  // and -2.0 with Page Down also stay.
  const struct {
    double start;
    std::int32_t key;
    double expected;
  } cases[] = {{1.5 * kPi, platform::kKeyPageDown, 1.5 * kPi - step},
               {1.5 * kPi, platform::kKeyPageUp, -0.5 * kPi + step},
               {kPi - 0.005, platform::kKeyPageUp, -kPi - 0.005 + step},
               {-kPi + 0.005, platform::kKeyPageDown, kPi + 0.005 - step},
               {-1.5 * kPi, platform::kKeyPageUp, -1.5 * kPi + step},
               {-2.0, platform::kKeyPageDown, -2.0 - step}};
  for (const auto& c : cases) {
    loop_.reset();
    // The start angle is set before loop() builds the run, which takes it from the renderer.
    renderer_.SetRotation(Vector4(0.5f, static_cast<float>(c.start), 0.125f));
    key(c.key);
    loop().step();
    EXPECT_NEAR(loop().angles().Y, c.expected, 1e-5) << c.start << " key " << c.key;
    // The render receives the same wrapped angle the loop keeps.
    EXPECT_NEAR(lastAngles_.Y, c.expected, 1e-5) << c.start << " key " << c.key;
  }
}

// Enter flips the renderer's Solid, reports the new state and renders the view once. Space calls
// the full-size action instead and does not render the view. An unknown key such as 'Q' causes no
// render.
TEST_F(ThreeDLoopTest, EnterSwitchesSolidAndSpaceRendersAtFullSizeOnly) {
  renderer_.Solid = false;
  key(platform::kKeyReturn);
  loop().step();
  EXPECT_TRUE(renderer_.Solid);
  EXPECT_EQ(solidShown_, true);
  EXPECT_EQ(renders_, 1);
  key(platform::kKeySpace);
  EXPECT_EQ(loop().step(), ThreeDViewLoop::Pass::Busy);
  EXPECT_EQ(fullSize_, 1);
  EXPECT_EQ(renders_, 1);
  pump_.push({InputKind::KeyDown, 'Q', 0, 0, 0, 0});
  loop().step();
  EXPECT_EQ(renders_, 1);
}

// The keypad modifier is ignored for the arrow keys, and keypad Enter maps to Return. Plus from
// the keypad maps to 0, while Plus without it maps to kKeyPlus.
TEST(ThreeDKeysTest, TheViewsKeysHaveTheirVirtualCodes) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::int32_t code;
  } cases[] = {{Qt::Key_Left, Qt::NoModifier, platform::kKeyLeft},
               {Qt::Key_Right, Qt::NoModifier, platform::kKeyRight},
               {Qt::Key_Up, Qt::KeypadModifier, platform::kKeyUp},
               {Qt::Key_Down, Qt::NoModifier, platform::kKeyDown},
               {Qt::Key_PageUp, Qt::NoModifier, platform::kKeyPageUp},
               {Qt::Key_PageDown, Qt::NoModifier, platform::kKeyPageDown},
               {Qt::Key_Return, Qt::NoModifier, platform::kKeyReturn},
               {Qt::Key_Enter, Qt::KeypadModifier, platform::kKeyReturn},
               {Qt::Key_Space, Qt::NoModifier, platform::kKeySpace},
               {Qt::Key_Plus, Qt::NoModifier, platform::kKeyPlus},
               {Qt::Key_Plus, Qt::KeypadModifier, 0}};
  for (const auto& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    EXPECT_EQ(platform::virtualKeyOf(event), c.code) << c.key;
  }
}

// ---- The view from the main window ----

// What a test reads while the dialog is open: the 3D bitmap as the run shows it.
class SnapshotDialogs final : public platform::FileDialogs {
 public:
  // open always declines. save is reached during a right-click run; it records the request, copies
  // the 3D bitmap and counts the translucent pixels of the ThreeDPB box as they are at that
  // moment.
  explicit SnapshotDialogs(TMainForm& form) : form_(form) {}
  std::optional<platform::FileDialogAnswer> open(const platform::FileDialogRequest&) override { return std::nullopt; }
  std::optional<platform::FileDialogAnswer> save(const platform::FileDialogRequest& request) override {
    request_ = request;
    bitmap_ = form_.views().threeDBitmap();
    translucentShown_ = translucentPixels(*FindNamed<platform::PaintBoxWidget>(form_, "ThreeDPB"));
    ++calls_;
    // With answer_ left empty the dialog is cancelled, so cases that only need the snapshot save
    // no file.
    if (answer_.isEmpty()) return std::nullopt;
    return platform::FileDialogAnswer{answer_, 1};
  }
  TMainForm& form_;
  QString answer_;
  std::optional<platform::FileDialogRequest> request_;
  std::optional<platform::Bitmap> bitmap_;
  int translucentShown_ = -1;  // of the view's box while the dialog is open
  int calls_ = 0;
};

// The options a reference render is made from, as the renderer takes them.
struct ReferenceOptions {
  // The defaults are the options a freshly created form starts with, as the "defaults" case
  // expects them to render.
  TSourceKind kind = kKindPlane;
  TSphereMode sphere = kSphereNone;
  TReliefDisplayMode display = kDisplayDirect;
  std::uint8_t codec = 2;
  float bufferScale = 1.0f;
  bool solid = false;
  std::uint8_t solidStyle = 1;
  bool perspective = true;
  std::int32_t outside = 235;
  std::int32_t inside = 255;
  bool symmetric = true;
  std::int32_t intensity = 80, lightness = 0, ambient = 20;
  bool ownPalette = false;
  std::uint32_t baseColor = 0;
  TSurfaceKind surface = 2;
  TVector4 light = Vector4W(0.0f, 1.0f, -1.0f, 1000000.0f);
  // The default pi/4 about X is also what the saved buffer file carries back.
  TVector4 angles = Vector4(static_cast<float>(kPi / 4), 0.0f, 0.0f);
  float voxelStep = 1.0f, viewStep = 1.0f;
};

class ThreeDViewTest : public MainFormTest {
 public:
  // Each process gets its own temporary directory, which TearDown removes after the base fixture
  // has finished. MemoryMode 1 and kOptionCaptureMouse are the global settings every run here
  // starts from.
  void SetUp() override {
    MainFormTest::SetUp();
    dir_ = fs::temp_directory_path() / ("qv32_threed_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    MemoryMode = 1;
    OptionFlags = kOptionCaptureMouse;
  }
  void TearDown() override {
    MainFormTest::TearDown();
    fs::remove_all(dir_);
  }
  // Controls are looked up by object name on the current form.
  QComboBox* combo(const char* name) { return find<QComboBox>(name); }
  QLineEdit* edit(const char* name) { return find<QLineEdit>(name); }
  // Left, then right, are queued last, so the keys queued before them are handled first and both
  // buttons then end the run.
  void pushBothButtons() {
    pump_.push({InputKind::MouseDown, 0, 128, 128, platform::kMouseLeft, 0});
    pump_.push({InputKind::MouseDown, 0, 128, 128, platform::kMouseRight, 0});
  }

  // A 160 x 160 view of the main fractal rendered here, step by step as the options say.
  std::vector<std::uint8_t> referenceView(const ReferenceOptions& o) {
    // A 200 x 200 off-screen copy of the main fractal, with the same parameters and colour mode 0,
    // is the relief source.
    TFractal& main = form_->mainFractal();
    TFractal source(TFractalKind::OffScreen);
    TFracParams params;
    main.GetParams(params);
    source.SetParams(params);
    source.SetSizeRec(TSize{200, 200});  // 125 % of 160
    source.SetColorMode(0);
    source.Calculate();
    TTransform r;
    r.DisplayMode = o.display;
    r.VoxelCodec = o.codec;
    r.SetBufferScale(o.bufferScale);
    r.SetSource(o.kind, TExternalData{{source.GetBuffer(), static_cast<std::size_t>(source.GetBufferSize())}, nullptr},
                kMemBlock, 0, 0, Dim3(200, 200, -100));
    // The destination is the 160 x 160 plane the view shows.
    r.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(160, 160, -100));
    r.SphereMode = o.sphere;
    r.Solid = o.solid;
    r.SolidStyle = o.solidStyle;
    r.SetShadowing(-1);
    r.ShadowDisplacement = 3;
    r.Perspective = o.perspective;
    r.SetOutsideColor(o.outside);
    r.SetInsideColor(o.inside);
    r.SetSmoothing(2);
    r.Material = 1.0f;
    r.LightFocus = 2.0f;
    // 0.125 for the 256-pixel view, squeezed from 200 source pixels into 160.
    r.Relief = o.kind == kKindPlane ? static_cast<float>(0.125 * 0.0024 * (2.0 * 256.0 / 160.0 * 200.0)) : 0.125f;
    // The plane's relief set above works out as 0.125 x 0.0024 x (2 x 256 / 160 x 200 = 640) =
    // 0.192. Spheres keep 0.125.
    r.ReservedFlag = 1;
    r.SetAccuracy(2);
    r.SetSymmetric(o.symmetric);
    r.SetShading(0);
    r.SetColorCount(main.GetColorCount());
    r.SetOwnPalette(o.ownPalette);
    // An own palette uses only the base colour; otherwise the main fractal's colour table is used.
    if (o.ownPalette) {
      r.SetBaseColor(o.baseColor);
    } else {
      r.SetColorTable(main.GetColorTable());
    }
    r.SetSurface(o.surface);
    r.SetIntensity(o.intensity);
    r.SetLightness(o.lightness);
    r.SetAmbient(o.ambient);
    r.SetLightPos(o.light);
    r.SetRotation(o.angles);
    r.VoxelStep = Vector4(o.voxelStep, o.voxelStep, o.voxelStep);
    r.SetViewStep(Vector4(o.viewStep, o.viewStep, o.viewStep));
    // The first Calculate builds the picture. The angles the renderer reports are then set back
    // and the offset cleared. The picture the comparison uses comes from the second pass:
    // recalculated for direct display, redrawn from the buffer otherwise.
    r.Calculate();
    r.SetRotation(r.GetAngles());
    r.Offset = Vector4(0.0f, 0.0f, 0.0f);
    if (o.display == kDisplayDirect) {
      r.Calculate();
    } else {
      r.RedisplayBuffer(true);
    }
    // Only GetDestDataSize bytes of the destination are copied, so the row size below is derived
    // from that count.
    const std::span<std::uint8_t> data = r.GetDestData();
    return {data.begin(), data.begin() + r.GetDestDataSize()};
  }

  fs::path dir_;
  platform::ScriptedInputPump pump_;
};

// Each case sets controls on a fresh form and opens the view with a right click, whose save dialog
// captures the bitmap. Every row of that bitmap must match the reference renderer built from the
// expected options.
TEST_F(ThreeDViewTest, TheViewShowsWhatARendererSetUpFromTheSameOptionsDraws) {
  struct Case {
    const char* what;
    std::function<void(TMainForm&)> choose;
    ReferenceOptions expected;
  };
  ReferenceOptions sphere;
  sphere.kind = kKindSphere;
  sphere.sphere = kSphereHole;
  sphere.solidStyle = 0;
  sphere.perspective = false;
  sphere.outside = 0;  // set below: the last colour
  sphere.inside = -1;
  sphere.symmetric = false;
  sphere.intensity = 64;
  sphere.lightness = 0;  // not symmetric: the lightness field is not used
  sphere.ambient = 30;
  sphere.ownPalette = true;
  sphere.baseColor = MakeRGBA(0, 128, 128, 0);
  sphere.surface = 3;
  sphere.light = Vector4W(1.5f, 2.0f, -3.0f, 1000000.0f);
  sphere.angles = Vector4(0.0f, static_cast<float>(1.5 * kPi), 0.0f);
  // 0.5625 is PresetThreeDScales' view step for a sphere with direct display, shading 0 and no
  // perspective.
  sphere.viewStep = 0.5625f;
  ReferenceOptions plateau;
  plateau.display = kDisplayLists;
  // The buffer scale of 1.5 comes from the "150%" typed into ThreeDBufferME.
  plateau.bufferScale = 1.5f;
  plateau.solid = true;
  plateau.solidStyle = 0;
  plateau.ownPalette = true;
  plateau.baseColor = MakeRGBA(10, 20, 30, 0);
  plateau.lightness = 40;
  const Case cases[] = {
      {"defaults", [](TMainForm&) {}, ReferenceOptions{}},
      {"sphere hole, turquoise",
       [this](TMainForm& form) {
         // With these indices the form must yield kKindSphere with kSphereHole, no perspective,
         // surface 3 and the base colour 0,128,128, as the sphere expectation lists them.
         combo("ThreeDTypeCB")->setCurrentIndex(3);
         find<QCheckBox>("ThreeDPerspectCB")->setChecked(false);
         combo("ThreeDOutsideCB")->setCurrentIndex(3);
         combo("ThreeDInsideCB")->setCurrentIndex(4);
         find<QCheckBox>("ThreeDSymmCB")->setChecked(false);
         edit("ThreeDLightnME")->setText("70%");
         edit("ThreeDIntensME")->setText("64%");
         edit("ThreeDAmbientME")->setText("30%");
         combo("ThreeDPaletteCB")->setCurrentIndex(5);
         combo("ThreeDSurfaceCB")->setCurrentIndex(2);
         edit("ThreeDLightXME")->setText("1.5");
         edit("ThreeDLightYME")->setText("2.0");
         edit("ThreeDLightZME")->setText("-3.0");
         (void)form;
       },
       sphere},
      {"buffered monochrome plateau, base colour",
       [this](TMainForm& form) {
         // Buffered display, solid style 1 and palette index 1 must give kDisplayLists, solidStyle
         // 0 and an own palette, as plateau states.
         combo("ThreeDDisplayCB")->setCurrentIndex(1);
         form.threeD().ThreeDDisplayCBChange();
         edit("ThreeDBufferME")->setText("150%");
         find<QCheckBox>("ThreeDSolidCB")->setChecked(true);
         combo("ThreeDSolidStyleCB")->setCurrentIndex(1);
         combo("ThreeDPaletteCB")->setCurrentIndex(1);
         form.threeD().ThreeDPaletteCBChange();
         // The red, green and blue fields give MakeRGBA(10, 20, 30, 0) in the expectation.
         edit("ThreeDRedME")->setText("10");
         edit("ThreeDGreenME")->setText("20");
         edit("ThreeDBlueME")->setText("30");
         edit("ThreeDLightnME")->setText("40%");
       },
       plateau},
  };
  // A new form per case keeps one case's control changes from reaching the next, and form_ is
  // reset at the end.
  for (const Case& c : cases) {
    TMainForm& form = create();
    c.choose(form);
    ReferenceOptions expected = c.expected;
    // For the sphere, the outside colour is the main fractal's last colour index, known only once
    // the form exists.
    if (expected.kind == kKindSphere) expected.outside = form.mainFractal().GetColorCount() - 1;
    SnapshotDialogs dialogs(form);
    form.files().setFileDialogs(&dialogs);
    form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
    ASSERT_EQ(dialogs.calls_, 1) << c.what;
    ASSERT_TRUE(dialogs.bitmap_.has_value());
    const platform::Bitmap& shown = *dialogs.bitmap_;
    ASSERT_EQ(shown.width(), 160) << c.what;
    ASSERT_EQ(shown.height(), 160) << c.what;
    const std::vector<std::uint8_t> reference = referenceView(expected);
    ASSERT_EQ(reference.size() % 160, 0u);
    // Rows may carry more bytes than 160 pixels, so each row is located by the reference's own row
    // size. Only 160 x 4 bytes of each row are compared.
    const std::size_t rowBytes = reference.size() / 160;
    int differingRows = 0;
    // Counting distinct colours keeps two equally blank pictures from passing as equal.
    std::set<std::uint32_t> colours;
    for (std::int32_t y = 0; y < 160; ++y) {
      if (std::memcmp(shown.scanLine(y), reference.data() + y * rowBytes, 160 * 4) != 0) ++differingRows;
      for (std::int32_t x = 0; x < 160; ++x) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, shown.scanLine(y) + 4 * x, 4);
        colours.insert(pixel);
      }
    }
    EXPECT_EQ(differingRows, 0) << c.what;
    // A picture, not an empty frame.
    EXPECT_GT(colours.size(), 3u) << c.what;
    // Shown opaque, though its pixels carry 0 in their top byte.
    EXPECT_EQ(dialogs.translucentShown_, 0) << c.what;
    // No message may be raised by any case.
    EXPECT_EQ(recorder_->count(), 0u) << c.what << ": " << recorder_->lastText();
    form.files().setFileDialogs(nullptr);
    form_.reset();
  }
}

// The saved name follows BufferFileName. The file must load back into a renderer with buffered
// lists at the run's sizes and colours.
TEST_F(ThreeDViewTest, RightClickSavesABufferFileTheRendererReadsBack) {
  const struct {
    const char* chosen;
    const char* saved;
  } cases[] = {{"view.txt", "view.QVB"}, {"plain", "plain.QVB"}, {"lower.qvb", "lower.qvb"}};
  for (const auto& c : cases) {
    TMainForm& form = create();
    // Shaded solid columns, which takes buffered display: the per-pixel lists travel in the file.
    combo("ThreeDShadingCB")->setCurrentIndex(1);
    // Choosing shaded columns switches display to buffered, index 1, which the next line checks.
    form.threeD().ThreeDShadingCBChange();
    ASSERT_EQ(combo("ThreeDDisplayCB")->currentIndex(), 1);
    MemoryMode = 2;  // a view would use the coded volume; saving takes the lists all the same
    SnapshotDialogs dialogs(form);
    dialogs.answer_ = QString::fromStdString((dir_ / c.chosen).string());
    form.files().setFileDialogs(&dialogs);
    form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
    // MemoryMode goes back to the value SetUp sets once the save has been made.
    MemoryMode = 1;
    ASSERT_TRUE(dialogs.request_.has_value());
    EXPECT_EQ(dialogs.request_->title, "Save 4D buffer");
    ASSERT_EQ(dialogs.request_->filters.size(), 1u);
    EXPECT_EQ(dialogs.request_->filters[0].patterns, "*.QVB");
    EXPECT_TRUE(dialogs.request_->initialDirectory.isEmpty());
    const fs::path saved = dir_ / c.saved;
    ASSERT_TRUE(fs::exists(saved)) << c.saved;
    // When the name was changed, no file may appear under the chosen name as well.
    if (std::string(c.chosen) != c.saved) {
      EXPECT_FALSE(fs::exists(dir_ / c.chosen)) << c.chosen;
    }
    TTransform back;
    ASSERT_TRUE(back.LoadFromFile(saved)) << c.saved << " error " << back.GetError();
    EXPECT_EQ(back.DisplayMode, kDisplayLists);
    EXPECT_TRUE(back.ListMode);
    // The buffer's 125 % of the 160-pixel view.
    EXPECT_EQ(back.GetLists().Rows, 200);
    EXPECT_EQ(back.GetLists().Cols, 200);
    // The destination is the 160-pixel view and the source the 200-pixel buffer.
    EXPECT_EQ(back.GetDestDesc().X, 160);
    EXPECT_EQ(back.GetDestDesc().Y, 160);
    EXPECT_EQ(back.GetSourceDesc().X, 200);
    EXPECT_EQ(back.GetIntensity(), 80);
    EXPECT_NEAR(back.GetAngles().X, kPi / 4, 1e-6);
    // "Main palette": the file carries the main fractal's colours.
    EXPECT_EQ(back.GetLogPalette().entries, form.mainFractal().GetLogPalette().entries);
    EXPECT_EQ(find<QLabel>("ThreeDPanel")->text(), "Click left to start, both to end");
    form.files().setFileDialogs(nullptr);
    form_.reset();
  }
}

// Against a 512 x 256 picture, the bitmap captured during the run is 160 x 80, as in the first
// layout case. After the run the bitmap is back to 160 x 160.
TEST_F(ThreeDViewTest, AWidePlateauNarrowsTheBitmapForTheRunOnly) {
  TMainForm& form = create();
  ASSERT_TRUE(form.mainFractal().SetSizeRec(TSize{512, 256}));
  form.mainFractal().Calculate();
  SnapshotDialogs dialogs(form);
  form.files().setFileDialogs(&dialogs);
  form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
  ASSERT_TRUE(dialogs.bitmap_.has_value());
  EXPECT_EQ(dialogs.bitmap_->width(), 160);
  EXPECT_EQ(dialogs.bitmap_->height(), 80);
  EXPECT_EQ(form.views().threeDBitmap().width(), 160);
  EXPECT_EQ(form.views().threeDBitmap().height(), 160);
  // The source keeps the size it was given at the start: 125 % of the square view.
  EXPECT_EQ(form.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource).GetWidth(), 200);
  // The picture lies in the band 64..192 of the box; the box is erased after the run.
  form.files().setFileDialogs(nullptr);
}

// A fixed-point picture is refused with a message, before any dialog or cursor clipping. A picture
// that has not been calculated starts nothing and shows no message.
TEST_F(ThreeDViewTest, NothingRunsWithoutAPictureOrWithFixedPoint) {
  TMainForm& form = create();
  SnapshotDialogs dialogs(form);
  form.files().setFileDialogs(&dialogs);
  form.mainFractal().SetNumericType(ntInt128);
  form.mainFractal().SetState(fsDisplayed);  // as if calculated in fixed point
  form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
  EXPECT_EQ(recorder_->lastText(), "Use fractal with numeric type Single, Double, or Extended.");
  EXPECT_EQ(dialogs.calls_, 0);
  EXPECT_TRUE(pump_.clipCalls().empty());
  // Messages are cleared, so the second check sees only what the left click produces.
  recorder_->clear();
  form.mainFractal().SetNumericType(ntDouble);
  form.mainFractal().Invalidate();  // changed: nothing calculated
  form.threeD().ThreeDPBMouseDown(Qt::LeftButton, &pump_);
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_EQ(dialogs.calls_, 0);
  form.files().setFileDialogs(nullptr);
}

TEST_F(ThreeDViewTest, SphereNormWithBufferedDisplayIsRefusedAtTheStart) {
  TMainForm& form = create();
  // Only a damaged settings file gets here: the interlocks keep the controls from it.
  setComboItem(*combo("ThreeDTypeCB"), 1);
  // Sphere index 1 with buffered display must be refused before any dialog. The panel is left
  // showing its idle caption.
  setComboItem(*combo("ThreeDDisplayCB"), 1);
  SnapshotDialogs dialogs(form);
  form.files().setFileDialogs(&dialogs);
  form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
  EXPECT_EQ(dialogs.calls_, 0);
  EXPECT_EQ(recorder_->lastText(),
            "The combination Sphere=`Norm\u00B4 and Displaying=`Buffered\u00B4 is not possible.\nChange Sphere mode "
            "to `Wrap\u00B4/`Hole\u00B4 or Displaying to `Direct\u00B4.");
  EXPECT_EQ(find<QLabel>("ThreeDPanel")->text(), "Click left to start, both to end");
  form.files().setFileDialogs(nullptr);
}

// Enter and both buttons are queued before the left click, so the run handles them and returns by
// itself.
TEST_F(ThreeDViewTest, TheLoopRunsUntilBothButtonsAndFreesTheCursor) {
  TMainForm& form = create();
  pump_.push({InputKind::KeyDown, platform::kKeyReturn, 0, 0, 0, 0});
  pushBothButtons();
  form.threeD().ThreeDPBMouseDown(Qt::LeftButton, &pump_);
  EXPECT_EQ(pump_.pending(), 0u);
  // Confined to the box while it ran, freed at its end.
  ASSERT_EQ(pump_.clipCalls().size(), 2u);
  ASSERT_TRUE(pump_.clipCalls()[0].has_value());
  EXPECT_EQ(pump_.clipCalls()[0]->right - pump_.clipCalls()[0]->left, 256);
  EXPECT_FALSE(pump_.clip().has_value());
  // Enter turned solid on; the box shows it.
  EXPECT_TRUE(find<QCheckBox>("ThreeDSolidCB")->isChecked());
  EXPECT_FALSE(form.foreignPicture());
  EXPECT_EQ(find<QLabel>("ThreeDPanel")->text(), "Click left to start, both to end");
}

// Space renders the relief into the main picture, which the form then marks foreign until the next
// calculation.
TEST_F(ThreeDViewTest, SpaceRendersIntoTheMainPictureWhichThenRefusesZooming) {
  TMainForm& form = create();
  TFractal& main = form.mainFractal();
  const std::vector<std::uint8_t> flat(main.GetBuffer(), main.GetBuffer() + main.GetBufferSize());
  TFracArea before;
  main.GetArea(before);
  pump_.push({InputKind::KeyDown, platform::kKeySpace, 0, 0, 0, 0});
  pushBothButtons();
  form.threeD().ThreeDPBMouseDown(Qt::LeftButton, &pump_);
  ASSERT_TRUE(form.foreignPicture());
  const std::vector<std::uint8_t> relief(main.GetBuffer(), main.GetBuffer() + main.GetBufferSize());
  EXPECT_NE(relief, flat);
  // Cleared to black first: the background around the relief stays black.
  std::uint32_t corner = 0;
  std::memcpy(&corner, relief.data(), 4);
  EXPECT_EQ(corner & 0xFFFFFFu, 0u);
  // The title ends with the elapsed time of the full-size render.
  EXPECT_TRUE(form.windowTitle().endsWith(" sec)")) << form.windowTitle().toStdString();
  EXPECT_EQ(mismatchesWithBuffer(mainPicture(), main), 0);
  // The source is back at the view's size.
  EXPECT_EQ(form.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource).GetWidth(), 200);
  EXPECT_EQ(form.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource).GetColorMode(), 0);

  // Zooming would change the area; on the relief it is refused.
  form.zoom().MainPBMouseDown(Qt::LeftButton, Qt::AltModifier, 256, 256);
  TFracArea after;
  main.GetArea(after);
  EXPECT_EQ(main.NumberToFloat(after.XL), main.NumberToFloat(before.XL));
  EXPECT_EQ(main.NumberToFloat(after.XR), main.NumberToFloat(before.XR));
  EXPECT_EQ(form.zoom().zoomRectPhase(), 0);
  // A calculation shows the fractal again, which zooms.
  clickCalculate();
  // Calculating again shows the fractal, and the same click then changes the area's width.
  EXPECT_FALSE(form.foreignPicture());
  form.zoom().MainPBMouseDown(Qt::LeftButton, Qt::AltModifier, 256, 256);
  main.GetArea(after);
  EXPECT_NE(main.NumberToFloat(after.XR) - main.NumberToFloat(after.XL),
            main.NumberToFloat(before.XR) - main.NumberToFloat(before.XL));
}

// Three Right presses move the view by 3 pixels and Space renders at full size. The main picture
// must equal a renderer set up here at 512 x 512 from a 640 x 640 source, with the offset scaled
// to 3 x 512 / 160 = 9.6.
TEST_F(ThreeDViewTest, TheFullSizePictureIsTheViewAtTheMainSizeWithItsOffsetScaledUp) {
  TMainForm& form = create();
  TFractal& main = form.mainFractal();
  // Three pixels to the right in the 160-pixel view.
  for (int i = 0; i < 3; ++i) pump_.push({InputKind::KeyDown, platform::kKeyRight, 0, 0, 0, 0});
  // Space comes after the moves, so the full-size render uses the moved offset.
  pump_.push({InputKind::KeyDown, platform::kKeySpace, 0, 0, 0, 0});
  pushBothButtons();
  form.threeD().ThreeDPBMouseDown(Qt::LeftButton, &pump_);
  ASSERT_TRUE(form.foreignPicture());

  // The same relief rendered here at 512 x 512 from a 640 x 640 source (125 %).
  TFractal source(TFractalKind::OffScreen);
  // 640 is 125 % of the 512-pixel main picture, as 200 is of the 160-pixel view.
  TFracParams params;
  main.GetParams(params);
  source.SetParams(params);
  source.SetSizeRec(TSize{640, 640});
  source.SetColorMode(0);
  source.Calculate();
  TTransform r;
  r.DisplayMode = kDisplayDirect;
  r.VoxelCodec = 2;
  r.SetSource(kKindPlane, TExternalData{{source.GetBuffer(), static_cast<std::size_t>(source.GetBufferSize())}, nullptr},
              kMemBlock, 0, 0, Dim3(640, 640, -100));
  r.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(512, 512, -100));
  r.SolidStyle = 1;
  r.SetShadowing(-1);
  r.ShadowDisplacement = 3;
  r.Perspective = true;
  r.SetSmoothing(2);
  r.Material = 1.0f;
  r.LightFocus = 2.0f;
  // The relief factor of the view: the same squeeze, 200 source pixels into 160.
  r.Relief = static_cast<float>(0.125 * 0.0024 * (2.0 * 256.0 / 160.0 * 200.0));
  // The remaining settings are the form's defaults, the same as ReferenceOptions' defaults.
  r.ReservedFlag = 1;
  r.SetAccuracy(2);
  r.SetSymmetric(true);
  r.SetShading(0);
  r.SetColorCount(main.GetColorCount());
  r.SetColorTable(main.GetColorTable());
  r.SetSurface(2);
  r.SetIntensity(80);
  r.SetLightness(0);
  r.SetAmbient(20);
  r.SetLightPos(Vector4W(0.0f, 1.0f, -1.0f, 1000000.0f));
  r.SetRotation(Vector4(static_cast<float>(kPi / 4), 0.0f, 0.0f));
  r.VoxelStep = Vector4(1.0f, 1.0f, 1.0f);
  r.SetViewStep(Vector4(1.0f, 1.0f, 1.0f));
  // 3 pixels of the 160-pixel view are 9.6 of the 512-pixel picture.
  r.Offset = Vector4(3.0f * 512.0f / 160.0f, 0.0f, 0.0f);
  // Direct display renders in one Calculate.
  r.Calculate();
  const std::span<std::uint8_t> expected = r.GetDestData();
  // The sizes must agree before the comparison, which goes four bytes, one pixel, at a time.
  ASSERT_EQ(static_cast<std::int32_t>(expected.size()), main.GetBufferSize());
  std::int32_t differing = 0;
  for (std::int32_t i = 0; i < main.GetBufferSize(); i += 4)
    if (std::memcmp(main.GetBuffer() + i, expected.data() + i, 4) != 0) ++differing;
  EXPECT_EQ(differing, 0);
}

// With an 8-bit screen the 3D bitmap uses 8 bits per pixel, and its colour table is the main
// fractal's palette. The full-size picture is then cleared to entry 235, not 0.
TEST_F(ThreeDViewTest, InPaletteModeTheViewTakesThePaletteAndTheFullSizePictureStartsBlack) {
  TMainForm& form = create(8);
  ASSERT_EQ(ScreenColorMode, 1);
  TFractal& main = form.mainFractal();
  pump_.push({InputKind::KeyDown, platform::kKeySpace, 0, 0, 0, 0});
  pushBothButtons();
  SnapshotDialogs dialogs(form);
  form.files().setFileDialogs(&dialogs);
  form.threeD().ThreeDPBMouseDown(Qt::RightButton, &pump_);
  ASSERT_TRUE(dialogs.bitmap_.has_value());
  EXPECT_EQ(dialogs.bitmap_->bitsPerPixel(), 8);
  // The main palette, realised: entry i of the record as 0x00RRGGBB.
  const TPalette256& palette = main.GetLogPalette();
  for (int i : {0, 17, 235, 255}) {
    const TPaletteEntry& e = palette.entries[static_cast<std::size_t>(i)];
    EXPECT_EQ(dialogs.bitmap_->colorTable()[static_cast<std::size_t>(i)] & 0xFFFFFFu,
              (std::uint32_t{e.r} << 16) | (std::uint32_t{e.g} << 8) | e.b)
        << i;
  }
  // The queued Space and both buttons are handled by this left-click run; the right click before
  // it only captured the bitmap.
  form.threeD().ThreeDPBMouseDown(Qt::LeftButton, &pump_);
  ASSERT_TRUE(form.foreignPicture());
  // The relief stands on the black of the palette (index 235), not on colour 0.
  EXPECT_EQ(main.GetBuffer()[0], 235);
  EXPECT_EQ(mismatchesWithBuffer(mainPicture(), main), 0);
  form.files().setFileDialogs(nullptr);
}

TEST_F(ThreeDViewTest, AFullSizeSourceLargerThanAnyPictureRendersNothingAndSaysNothing) {
  TMainForm& form = create();
  TFractal& main = form.mainFractal();
  const std::vector<std::uint8_t> flat(main.GetBuffer(), main.GetBuffer() + main.GetBufferSize());
  // 999 % of the 512-pixel main picture is more than the largest picture of 4096.
  edit("ThreeDSrcDstME")->setText("999%");
  pump_.push({InputKind::KeyDown, platform::kKeySpace, 0, 0, 0, 0});
  pushBothButtons();
  form.threeD().ThreeDPBMouseDown(Qt::LeftButton, &pump_);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_FALSE(form.foreignPicture());
  const TFractal& source = form.views().viewFractal(ViewsFeature::ViewFractal::ThreeDSource);
  EXPECT_EQ(source.GetError(), 0);
  // 999 % of 160 is 1598.4; the tolerance covers the engine's rounding.
  EXPECT_NEAR(source.GetWidth(), 1598, 8);  // 999 % of the 160-pixel view, as the engine rounds it
  EXPECT_EQ(std::vector<std::uint8_t>(main.GetBuffer(), main.GetBuffer() + main.GetBufferSize()), flat);
}

// Real Qt events drive this run. The press on the panel returns only when the run ends. A timer 30
// ms in checks the caption, then sends Enter and both buttons through the box. A second timer at 5
// s ends the run anyway, and it must not have fired.
TEST_F(ThreeDViewTest, APressOnTheBoxRunsTheViewOnTheWindowsOwnInput) {
  TMainForm& form = create();
  auto* box = find<platform::PaintBoxWidget>("ThreeDPB");
  bool captionSeen = false;
  bool safetyFired = false;
  const auto pressBoth = [box] {
    QTest::mousePress(box, Qt::LeftButton);
    QTest::mousePress(box, Qt::RightButton);
  };
  QTimer during;
  during.setSingleShot(true);
  QObject::connect(&during, &QTimer::timeout, [&] {
    // Inside the run the panel still says what its start did.
    captionSeen = find<QLabel>("ThreeDPanel")->text() == "Calculating ..." && !box->isHidden();
    QTest::keyClick(box, Qt::Key_Return);
    pressBoth();
  });
  during.start(30);
  QTimer safety;
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [&] {
    safetyFired = true;
    pressBoth();
  });
  safety.start(5000);
  // Between runs the box is hidden and the panel's caption shows; a press there starts the view.
  EXPECT_TRUE(box->isHidden());
  QTest::mousePress(find<QLabel>("ThreeDPanel"), Qt::LeftButton);
  EXPECT_FALSE(safetyFired);
  EXPECT_TRUE(captionSeen);
  // Enter reached the loop, not the focused control.
  EXPECT_TRUE(find<QCheckBox>("ThreeDSolidCB")->isChecked());
  EXPECT_FALSE(form.foreignPicture());
  EXPECT_EQ(find<QLabel>("ThreeDPanel")->text(), "Click left to start, both to end");
  EXPECT_TRUE(box->isHidden());
}

}  // namespace
}  // namespace qv32::testing
