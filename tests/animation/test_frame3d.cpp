// The 3D displays of the animation window: each frame turns, scales and raises the relief as
// its flag word says and shows what a renderer set up by hand shows for the same parameters;
// the navigation inputs reach the frame step; a ".QVB" buffer is shown and turned in the shaded
// mode; switching modes back and forth leaves nothing of the previous mode behind.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <span>
#include <utility>

#include "animation/Display3D.h"
#include "animation/core/ReliefSource.h"
#include "platform/qt/FileDialogs.h"
#include "platform/Bitmap.h"
#include "platform/FileIO.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "render3d/Transformation.h"
#include "tests/animation/AnimFixture.h"

namespace qv32::testing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::int32_t kSize = 96;       // the view's resolution in these tests
constexpr std::int32_t kSourceSize = 120;  // 125 % of it: the relief's source

using Bytes = std::vector<std::uint8_t>;

// The rotation step of step count P: P^1.5 x pi/1024.
float TurnOf(std::int32_t p) { return static_cast<float>(std::pow(static_cast<double>(p), 1.5) * kPi / 1024.0); }

Bytes DestOf(const TTransform& t) {
  const std::span<std::uint8_t> d = t.GetDestData();
  return {d.begin(), d.end()};
}

// How many different colours a true-colour picture has: a comparison of pictures means little
// when both are one colour.
std::size_t Colours(const Bytes& pixels) {
  std::set<std::uint32_t> seen;
  for (std::size_t i = 0; i + 4 <= pixels.size(); i += 4)
    seen.insert(pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16));
  return seen.size();
}

// The relief as a renderer set up by hand draws it: the 2D record's picture in 16-bit colour
// indexes at 125 %, drawn into the view's size as a plateau or a sphere.
struct ReliefReference {
  TFractal colours{TFractalKind::OffScreen};
  TFractal source{TFractalKind::OffScreen};
  TTransform t;

  ReliefReference(const TFracParams& record, std::int32_t item, std::int32_t boxWidth, std::int32_t boxHeight) {
    colours.SetParams(record);
    TFracParams p = record;
    p.Width = kSourceSize;
    p.Height = kSourceSize;
    p.ColorMode = 0;
    source.SetParams(p);
    source.Calculate();
    const bool sphere = item >= 2;
    EXPECT_TRUE(t.SetSource(sphere ? kKindSphere : kKindPlane,
                            {std::span<std::uint8_t>(source.GetBuffer(), std::size_t(source.GetBufferSize())), nullptr},
                            kMemBlock, 0, 0, Dim3(kSourceSize, kSourceSize, -100)));
    EXPECT_TRUE(t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(kSize, kSize, -100)));
    t.DisplayMode = kDisplayDirect;
    t.SphereMode = sphere ? static_cast<TSphereMode>(item - 1) : kSphereNone;
    t.SolidStyle = sphere ? 0 : 1;
    t.Perspective = true;
    // "0.125" scaled by how much the source is squeezed and the picture stretched.
    const double squeeze = double(kSourceSize) * boxWidth / kSize + double(kSourceSize) * boxHeight / kSize;
    t.Relief = sphere ? 0.125f : static_cast<float>(0.125f * 0.00066 * squeeze);
    t.SetOutsideColor(235);
    t.SetInsideColor(255);
    t.SetColorTable(colours.GetColorTable());
    t.SetLogPalette(colours.GetLogPalette());
    t.SetColorCount(colours.GetColorCount());
    t.VoxelStep = Vector4(1, 1, 1);
    // Perspective: the plateau at scale 1, a sphere without shading at 0.75.
    const float scale = sphere ? 0.75f : 1.0f;
    t.SetViewStep(Vector4(scale, scale, scale));
  }
  Bytes render(const TVector4& angles) {
    t.SetRotation(angles);
    t.Calculate();
    return DestOf(t);
  }
};

TVector4 StartOf(std::int32_t item) {
  switch (item) {
    case 2: return Vector4(kPi, 1.5f * kPi, kPi);
    case 3: return Vector4(kPi / 2, kPi, kPi / 2);
    case 4: return Vector4(0, 1.5f * kPi, 0);
    default: return Vector4(kPi / 4, 0, 0);
  }
}

class Frame3DTest : public AnimFormTest {
 public:
  TAnimForm& start(std::int32_t item, std::int32_t colorMode = 4) {
    AnimFormHost host;
    host.screenSize = [] { return QSize(800, 600); };
    host.input = &pump_;
    host.manualTimer = true;
    host.dialogs = &dialogs_;
    ScreenColorMode = colorMode;
    form_ = std::make_unique<TAnimForm>(host);
    record_ = records_.make(-2.0L, 0.5L, 1.25L, -1.25L, kSize, kSize);
    EXPECT_TRUE(form_->SetStartParams(record_, true));
    choose(item);
    return *form_;
  }
  // A point of the picture as a fraction of its size, in screen coordinates.
  platform::ScreenPoint at(double fx, double fy) {
    platform::PaintBoxWidget& box = form_->animPaintBox();
    const QPoint origin = box.mapToGlobal(QPoint(0, 0));
    return {origin.x() + static_cast<int>(fx * box.width()), origin.y() + static_cast<int>(fy * box.height())};
  }
  void choose(std::int32_t item) {
    form_->findChild<QComboBox*>("DisplayAsCB")->setCurrentIndex(item);
    form_->displayModes().DisplayAsCBChange();
  }
  // The relief's renderer and its 2D source. A relief the window refused has neither: the test
  // fails (once) naming the refusal, and goes on with empty stand-ins rather than crashing.
  TTransform& renderer() {
    if (TTransform* t = form_->display3D().transform(); t != nullptr) return *t;
    missing("renderer");
    return noRenderer_;
  }
  TFractal& source() {
    if (TFractal* f = form_->display3D().source3D(); f != nullptr) return *f;
    missing("relief source");
    return noSource_;
  }
  void missing(const char* what) {
    if (std::exchange(missingTold_, true)) return;
    ADD_FAILURE() << "no " << what << "; the window said: \"" << recorder_->lastText() << '"';
  }
  // The bitmap the picture was painted through, row by row as the renderer's destination holds it.
  Bytes shownPixels() {
    const platform::Bitmap& b = form_->display3D().bitmap3D();
    Bytes rows;
    for (std::int32_t y = 0; y < b.height(); ++y)
      rows.insert(rows.end(), b.scanLine(y), b.scanLine(y) + std::size_t(b.width()) * 4);
    return rows;
  }

  platform::ScriptedFileDialogs dialogs_;
  TFracParams record_;
  TTransform noRenderer_;
  TFractal noSource_{TFractalKind::OffScreen};
  bool missingTold_ = false;
};

// A ratio and a resolution each allowed alone can together ask for a relief source larger than
// the engine calculates: refused at the switch that would make it, with a message naming both,
// and the display stays as it was. Chosen with keys on the controls, as a user does.
TEST_F(Frame3DTest, ARatioAndResolutionTheEngineWouldRefuseAreNamedAndTheDisplayKept) {
  TAnimForm& form = start(0);
  form.show();
  auto* ratio = find<QLineEdit>("SrcDstME");
  auto* resolution = find<QComboBox>("ResolCB");
  auto* modes = find<QComboBox>("DisplayAsCB");
  const auto typeRatio = [ratio](const char* text) {
    ratio->setFocus();
    ratio->selectAll();
    QTest::keyClicks(ratio, text);
    QTest::keyClick(ratio, Qt::Key_Return);
  };
  // The ratio reads "999%" whether or not it was typed with its "%"; the source size and the
  // bound stay on lines of their own.
  const std::string refusal =
      "3D display not possible:\nRatio 999% with resolution 1024 * 1024\nneeds a source of 10230 * 10230 pixels,\n"
      "more than 4096 * 4096.\nLower the ratio or the resolution.";
  typeRatio("999%");

  // The relief first, at 64 * 64 (a source of 639 * 639); then 1024 * 1024 is refused.
  QTest::keyClick(resolution, Qt::Key_Home);
  ASSERT_EQ(resolution->currentText(), "64 * 64");
  QTest::keyClick(modes, Qt::Key_Down);
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  ASSERT_EQ(source().GetWidth(), 639);
  recorder_->clear();
  QTest::keyClick(resolution, Qt::Key_End);
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), refusal);
  EXPECT_EQ(resolution->currentText(), "64 * 64");
  EXPECT_EQ(form.view().GetWidth(), 64);
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_EQ(modes->currentText(), "3D plateau");
  EXPECT_EQ(source().GetWidth(), 639);

  // The plane at 1024 * 1024 is allowed; "3D plateau" is then refused and the plane stays.
  QTest::keyClick(modes, Qt::Key_Home);
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Plane);
  QTest::keyClick(resolution, Qt::Key_End);
  ASSERT_EQ(form.view().GetWidth(), 1024);
  ASSERT_GE(form.view().GetState(), fsCalculated);
  const Bytes plane = Pixels(form.view());
  typeRatio("999");
  ASSERT_EQ(ratio->text(), "999");
  recorder_->clear();
  QTest::keyClick(modes, Qt::Key_Down);
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), refusal);
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Plane);
  EXPECT_EQ(modes->currentText(), "2D plane");
  EXPECT_EQ(form.display3D().transform(), nullptr);
  EXPECT_GE(form.view().GetState(), fsCalculated);
  EXPECT_EQ(Pixels(form.view()), plane);
}

// The largest source the engine calculates is allowed: 400 % of 1024 * 1024 is exactly 4096 * 4096.
// The view lies outside the set, where every point escapes at once: the size is what counts.
TEST_F(Frame3DTest, ASourceOfExactlyTheLargestSizeMakesTheRelief) {
  TAnimForm& form = start(0);
  ASSERT_TRUE(form.SetStartParams(records_.make(2.0L, 3.0L, 0.5L, -0.5L, kSize, kSize), true));
  form.show();
  auto* ratio = find<QLineEdit>("SrcDstME");
  auto* resolution = find<QComboBox>("ResolCB");
  auto* modes = find<QComboBox>("DisplayAsCB");
  ratio->setFocus();
  ratio->selectAll();
  QTest::keyClicks(ratio, "400%");
  QTest::keyClick(ratio, Qt::Key_Return);
  QTest::keyClick(resolution, Qt::Key_End);
  ASSERT_EQ(resolution->currentText(), "1024 * 1024");
  recorder_->clear();
  QTest::keyClick(modes, Qt::Key_Down);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_EQ(modes->currentText(), "3D plateau");
  EXPECT_EQ(source().GetWidth(), 4096);
  EXPECT_EQ(source().GetHeight(), 4096);
  EXPECT_GE(source().GetState(), fsCalculated);
}

TEST_F(Frame3DTest, EachReliefViewStartsAndTurnsAsAHandMadeRendererDrawsIt) {
  for (std::int32_t item = 1; item <= 4; ++item) {
    SCOPED_TRACE(item);
    TAnimForm& form = start(item);
    ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
    ASSERT_EQ(form.display3D().subMode3D(), item);
    EXPECT_EQ(renderer().GetAngles(), StartOf(item));
    EXPECT_EQ(source().GetWidth(), kSourceSize);
    EXPECT_EQ(source().GetColorMode(), 0);

    ReliefReference reference(record_, item, form.animPaintBox().width(), form.animPaintBox().height());
    EXPECT_FLOAT_EQ(renderer().Relief, reference.t.Relief);
    const Bytes first = reference.render(StartOf(item));
    ASSERT_GT(Colours(first), 3u);
    EXPECT_EQ(DestOf(renderer()), first);
    EXPECT_EQ(shownPixels(), first);

    // "&7" at 12 steps turns Z and X forward by 12^1.5 x pi/1024 each.
    form.navigator().setStepsPosition(12);
    form.navigator().NavButtonClick(0);
    TVector4 turned = StartOf(item);
    turned.Z += TurnOf(12);
    turned.X += TurnOf(12);
    if (turned.Z > kPi) turned.Z -= 2 * kPi;
    if (turned.X > kPi) turned.X -= 2 * kPi;
    EXPECT_FLOAT_EQ(renderer().GetAngles().Z, turned.Z);
    EXPECT_FLOAT_EQ(renderer().GetAngles().X, turned.X);
    const Bytes second = reference.render(turned);
    EXPECT_NE(second, first);
    EXPECT_EQ(DestOf(renderer()), second);
    EXPECT_EQ(shownPixels(), second);
  }
}

struct FlagCase {
  const char* name;
  TNavFlags flags;
  std::int32_t p;
  float dX, dY, dZ;      // in turns of P
  float scale;           // factor on the view step
  float relief;          // factor on the relief
};

TEST_F(Frame3DTest, FlagsTurnScaleAndRaiseWithTheFirstOfEachPairWinning) {
  const FlagCase cases[] = {
      {"Z forward", 0x0008, 3, 0, 0, 1, 1, 1},
      {"Z back", 0x0010, 3, 0, 0, -1, 1, 1},
      {"Z both: forward only", 0x0018, 3, 0, 0, 1, 1, 1},
      {"X forward", 0x0020, 5, 1, 0, 0, 1, 1},
      {"X back", 0x0040, 5, -1, 0, 0, 1, 1},
      {"X both: forward only", 0x0060, 5, 1, 0, 0, 1, 1},
      {"Y 0x80 turns back", 0x0080, 2, 0, -1, 0, 1, 1},
      {"Y 0x100 turns forward", 0x0100, 2, 0, 1, 0, 1, 1},
      {"Y both: back only", 0x0180, 2, 0, -1, 0, 1, 1},
      {"corner", 0x0028, 7, 1, 0, 1, 1, 1},
      {"scale up", 0x0002, 1, 0, 0, 0, 1.05f, 1},
      {"scale down", 0x0004, 1, 0, 0, 0, 0.95f, 1},
      {"scale both: up only", 0x0006, 1, 0, 0, 0, 1.05f, 1},
      {"relief up, no turn at P 0", 0x0200, 0, 0, 0, 0, 1, 1.05f},
      {"relief down", 0x0400, 0, 0, 0, 0, 1, 0.95f},
      {"relief both: up only", 0x0600, 0, 0, 0, 0, 1, 1.05f},
      {"turn with P 0 turns nothing", 0x0028, 0, 0, 0, 0, 1, 1},
  };
  TAnimForm& form = start(1);
  // Angles away from the wrap so that every change is seen as it is.
  renderer().SetRotation(Vector4(0.5f, -0.25f, 0.125f));
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TVector4 angles = renderer().GetAngles();
    const TVector4 step = renderer().GetViewStep();
    const float relief = renderer().Relief;
    const std::int32_t frames = form.session().FrameCount.load();
    form.frames().Frame3D(c.flags, c.p);
    const float s = TurnOf(c.p);
    EXPECT_FLOAT_EQ(renderer().GetAngles().X, angles.X + c.dX * s);
    EXPECT_FLOAT_EQ(renderer().GetAngles().Y, angles.Y + c.dY * s);
    EXPECT_FLOAT_EQ(renderer().GetAngles().Z, angles.Z + c.dZ * s);
    EXPECT_FLOAT_EQ(renderer().GetViewStep().X, step.X * c.scale);
    EXPECT_FLOAT_EQ(renderer().GetViewStep().Z, step.Z * c.scale);
    EXPECT_FLOAT_EQ(renderer().Relief, relief * c.relief);
    EXPECT_EQ(form.session().FrameCount.load(), frames + 1);
  }
  // A frame with 0x0800 sets the step count, as the trackbar shows it on its own.
  form.frames().Frame3D(kNavSetSteps3D, 9);
  EXPECT_EQ(form.frames().steps(), 9);
}

TEST_F(Frame3DTest, ReliefStopsBelowTenAndScaleAtLengthFive) {
  TAnimForm& form = start(1);
  auto* reliefEdit = form_->findChild<QLineEdit*>("ReliefME");
  for (int i = 0; i < 400; ++i) form.frames().Frame3D(kNavReliefUp, 0);
  EXPECT_FLOAT_EQ(renderer().Relief, 9.999f);
  EXPECT_EQ(reliefEdit->text().toFloat(), 9.999f);
  for (int i = 0; i < 400; ++i) form.frames().Frame3D(kNavReliefDown, 0);
  EXPECT_GT(renderer().Relief, 0.0f);
  EXPECT_LT(renderer().Relief, 9.999f * std::pow(0.95f, 399));
  EXPECT_EQ(reliefEdit->text().toDouble(), static_cast<double>(renderer().Relief));

  for (int i = 0; i < 100; ++i) form.frames().Frame3D(kNavZoomIn, 1);
  const TVector4 v = renderer().GetViewStep();
  const float length = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  EXPECT_LE(length, 5.0f);
  EXPECT_GT(length * 1.05f, 5.0f);  // the next step would have passed 5
  form.frames().Frame3D(kNavZoomOut, 1);
  EXPECT_FLOAT_EQ(renderer().GetViewStep().X, v.X * 0.95f);
}

// The relief is held in single precision, but 1.05 and 0.95 are not: each frame rounds the exact
// product once. Factors rounded to single first land one unit lower or higher for these values.
// An angle stored as single pi lies above pi and is turned back by 2 pi, single -pi forward.
TEST_F(Frame3DTest, ReliefFactorsAndTheWrapAreExactBeforeTheRoundingToSingle) {
  struct ReliefCase {
    float before;
    TNavFlags flags;
    float after;  // the single nearest to before x 1.05 or before x 0.95
  };
  const ReliefCase cases[] = {
      {0.2f, kNavReliefUp, 0.210000008f},  {0.7f, kNavReliefUp, 0.735000014f},
      {3.0f, kNavReliefUp, 3.1500001f},    {0.3f, kNavReliefDown, 0.285000026f},
      {1.1f, kNavReliefDown, 1.04500008f},
  };
  TAnimForm& form = start(1);
  for (const ReliefCase& c : cases) {
    SCOPED_TRACE(c.before);
    renderer().Relief = c.before;
    form.frames().Frame3D(c.flags, 0);
    EXPECT_EQ(renderer().Relief, c.after);
  }

  renderer().SetRotation(Vector4(0.5f, -kPi, kPi));
  form.frames().Frame3D(0x0008 | 0x0100, 0);  // no turn at P 0, but both angles are stored again
  EXPECT_EQ(renderer().GetAngles().Z, -3.1415925f);
  EXPECT_EQ(renderer().GetAngles().Y, 3.1415925f);  // single -pi lies below -pi as well
  EXPECT_EQ(renderer().GetAngles().X, 0.5f);
}

TEST_F(Frame3DTest, AnglesWrapIntoMinusPiToPiAndTwelveStepsTurnOnceInFortyNineFrames) {
  TAnimForm& form = start(3);
  renderer().SetRotation(Vector4(0, 0, 0));
  const float s = TurnOf(12);
  float previous = 0.0f;
  int wraps = 0;
  int framesToTurn = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    form.frames().Frame3D(0x0008, 12);
    const float z = renderer().GetAngles().Z;
    EXPECT_GE(z, -kPi);
    EXPECT_LE(z, kPi);
    if (z < previous) {
      ++wraps;
      EXPECT_NEAR(z, previous + s - 2 * kPi, 1e-4f);  // past pi on the same frame
    }
    if (framesToTurn == 0 && wraps == 1 && z >= 0.0f) framesToTurn = frame;
    previous = z;
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(framesToTurn, 50);  // 49 frames short of a full turn, the 50th completes it

  // A parameter far beyond the trackbar (an edited record) turns by several turns at once and
  // still lands inside.
  for (const std::int32_t p : {100, 255}) {
    renderer().SetRotation(Vector4(0, 0, 3.0f));
    form.frames().Frame3D(0x0008 | 0x0040, p);
    const TVector4 a = renderer().GetAngles();
    EXPECT_GE(a.Z, -kPi) << p;
    EXPECT_LE(a.Z, kPi) << p;
    EXPECT_GE(a.X, -kPi) << p;
    EXPECT_LE(a.X, kPi) << p;
    EXPECT_NEAR(std::remainder(a.Z - (3.0f + TurnOf(p)), 2 * kPi), 0.0, 1e-3) << p;
  }
}

struct OptionsCase {
  const char* name;
  std::int32_t item;
  bool solid;
  const char* style;
  bool perspective;
  const char* inside;
  const char* outside;
  const char* relief;
  // expected
  std::uint8_t solidStyle;
  float viewStep, voxelStep;
  std::int32_t insideColour, outsideColour;  // -2: the last colour
  float reliefFactor;                          // of the plateau's scaled 0.125
};

TEST_F(Frame3DTest, TheOptionsSheetSetsUpTheRenderer) {
  const OptionsCase cases[] = {
      {"plateau, defaults", 1, false, "Colored", true, "White", "Black", "0.125", 1, 1.0f, 1.0f, 255, 235, 1.0f},
      {"plateau, flat and monochrome", 1, true, "Monochrome", false, "No pixel", "First color", " 0.2 5",
       0, 0.75f, 1.0f, -1, 0, 2.0f},
      {"sphere, no perspective", 3, true, "Colored", false, "Last color", "White", "1.0", 0, 0.5625f, 1.0f, -2, 255,
       8.0f},
      {"sphere, perspective", 4, false, "Monochrome", true, "First color", "Last color", "0.125", 0, 0.75f, 1.0f, 0,
       -2, 1.0f},
  };
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAnimForm& form = start(0);
    form_->findChild<QCheckBox*>("SolidCB")->setChecked(c.solid);
    form_->findChild<QComboBox*>("SolidStyleCB")->setCurrentText(c.style);
    form_->findChild<QCheckBox*>("PerspectCB")->setChecked(c.perspective);
    form_->findChild<QComboBox*>("InsideCB")->setCurrentText(c.inside);
    form_->findChild<QComboBox*>("OutsideCB")->setCurrentText(c.outside);
    form_->findChild<QLineEdit*>("ReliefME")->setText(c.relief);
    choose(c.item);
    const std::int32_t last = form.view().GetColorCount() - 1;
    EXPECT_EQ(renderer().Solid, c.solid);
    EXPECT_EQ(renderer().SolidStyle, c.solidStyle);
    EXPECT_EQ(renderer().Perspective, c.perspective);
    EXPECT_EQ(renderer().GetViewStep(), Vector4(c.viewStep, c.viewStep, c.viewStep));
    EXPECT_EQ(renderer().VoxelStep, Vector4(c.voxelStep, c.voxelStep, c.voxelStep));
    EXPECT_EQ(renderer().GetInsideColor(), c.insideColour == -2 ? last : c.insideColour);
    EXPECT_EQ(renderer().GetOutsideColor(), c.outsideColour == -2 ? last : c.outsideColour);
    EXPECT_EQ(renderer().GetColorCount(), form.view().GetColorCount());
    // The plateau's relief is scaled for a 120-pixel source in a 96-pixel picture on a 600-pixel box.
    const float typed = 0.125f * c.reliefFactor;
    const float expected = c.item == 1 ? static_cast<float>(typed * 0.00066 * (120.0 * 600 / 96 * 2)) : typed;
    EXPECT_FLOAT_EQ(renderer().Relief, expected);
  }
}

// The relief as a user types it, whatever decimal sign the desktop's language uses: a number with a
// point is what the sphere is raised by, an emptied field its default; any other text is refused
// with a word before the display changes or a recording stores it, and a comma is told to be a point.
TEST_F(Frame3DTest, ATypedReliefIsUsedOrRefusedWithAWord) {
  const std::string refused = "Wrong numeric value in Relief.";
  const std::string usePoint = refused + "\nUse a point as the decimal separator.";
  const struct {
    const char* typed;
    float relief;             // used by the sphere; 0: refused
    const std::string* said;  // the refusal's text
  } cases[] = {
      {"0.5", 0.5f, nullptr},  {"0,5", 0.0f, &usePoint}, {"-1,5", 0.0f, &usePoint}, {"1,2,3", 0.0f, &usePoint},
      {"-1.5", -1.5f, nullptr}, {"", 0.125f, nullptr},     {"0.5x", 0.0f, &refused},   {"1.2.3", 0.0f, &refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    recorder_->clear();
    TAnimForm& form = start(0);
    auto* edit = form_->findChild<QLineEdit*>("ReliefME");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, c.typed);
    ASSERT_EQ(edit->text(), c.typed);
    choose(2);
    if (c.said == nullptr) {
      EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
      EXPECT_FLOAT_EQ(renderer().Relief, c.relief);
      continue;
    }
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), *c.said);
    EXPECT_EQ(form.display3D().transform(), nullptr);
    EXPECT_EQ(form_->findChild<QComboBox*>("DisplayAsCB")->currentIndex(), 0);
    // A recording would carry the field's text to its replay: it is not started either.
    form.recorder().RecAnimSBClick();
    EXPECT_EQ(recorder_->count(), 2u);
    EXPECT_EQ(recorder_->lastText(), *c.said);
    EXPECT_FALSE(form.session().Recording.load());
  }
}

// The ratio as a user types it: a whole percent, with or without its "%", of a relief source
// from 25 % to 999 % of the view. A number with a point is rounded to the whole percent and held
// to that range, an emptied field is 125 %, and the field then shows the percent used, as its spin
// box does. Any other text is refused with a word before a display or a recording uses it, and a
// comma is told to be a point; the field keeps it for the user to mend.
TEST_F(Frame3DTest, ATypedRatioIsUsedOrRefusedWithAWord) {
  const std::string refused = "Wrong numeric value in Ratio.";
  const std::string usePoint = refused + "\nUse a point as the decimal separator.";
  const struct {
    const char* typed;
    std::int32_t percent;     // used; 0: refused
    const char* shown;        // the field's text once left
    const std::string* said;  // the refusal's text
  } cases[] = {
      {"125%", 125, "125%", nullptr},  {"50", 50, "50", nullptr},        {" 80 %", 80, " 80 %", nullptr},
      {"12.5%", 25, "25%", nullptr},   {"112.5%", 113, "113%", nullptr}, {"-300%", 300, "300%", nullptr},
      {"5000", 999, "999%", nullptr},  {"", 125, "125%", nullptr},       {"0,5", 0, "0,5", &usePoint},
      {"12,5%", 0, "12,5%", &usePoint}, {"1,5", 0, "1,5", &usePoint},    {"abc", 0, "abc", &refused},
      {"12%x", 0, "12%x", &refused},   {"%", 125, "125%", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + '"');
    recorder_->clear();
    TAnimForm& form = start(0);
    form.show();
    auto* edit = find<QLineEdit>("SrcDstME");
    auto* spin = find<QSpinBox>("SrcDstUD");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, c.typed);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text().toStdString(), c.shown);
    choose(2);
    if (c.said == nullptr) {
      EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
      EXPECT_EQ(spin->value(), c.percent);
      EXPECT_EQ(edit->text().toStdString(), c.shown);
      EXPECT_EQ(source().GetWidth(), ReliefSourceAtPercent(kSize, kSize, c.percent).Width);
      continue;
    }
    EXPECT_EQ(spin->value(), 125);  // as before the text that cannot be used
    ASSERT_EQ(recorder_->count(), 1u);
    EXPECT_EQ(recorder_->lastText(), *c.said);
    EXPECT_EQ(form.display3D().transform(), nullptr);
    EXPECT_EQ(find<QComboBox>("DisplayAsCB")->currentIndex(), 0);
    // A recording would carry the ratio to its replay: it is not started either.
    form.recorder().RecAnimSBClick();
    EXPECT_EQ(recorder_->count(), 2u);
    EXPECT_EQ(recorder_->lastText(), *c.said);
    EXPECT_FALSE(form.session().Recording.load());
  }
}

TEST_F(Frame3DTest, CyclingInPaletteModeTurnsTheRenderersColoursNotItsRecord) {
  TAnimForm& form = start(2, 1);
  ASSERT_EQ(form.display3D().bitmap3D().bitsPerPixel(), 8);
  const std::int32_t n = renderer().GetColorCount();
  ASSERT_GT(n, 2);
  const platform::ColorTable original = CreatePalette(renderer().GetLogPalette()).value();
  EXPECT_EQ(form.display3D().bitmap3D().colorTable(), original);
  form.navigator().setCyclingPosition(2);
  form.infoPanel().AnimTimerTick();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.session().CyclePosition.load(), n - 1);
  EXPECT_EQ(form.display3D().bitmap3D().colorTable()[0], original[std::size_t(n - 1)]);
  EXPECT_EQ(form.display3D().bitmap3D().colorTable()[1], original[0]);
  form.navigator().setCyclingPosition(-1);  // the other way, from the record's own colours again
  form.infoPanel().AnimTimerTick();
  QCoreApplication::processEvents();
  EXPECT_EQ(form.session().CyclePosition.load(), 1);
  EXPECT_EQ(form.display3D().bitmap3D().colorTable()[0], original[1]);
  EXPECT_EQ(CreatePalette(renderer().GetLogPalette()).value(), original);
  // A frame keeps showing the turned colours.
  form.frames().Frame3D(0x0008, 2);
  form.AnimPBPaint();
  EXPECT_EQ(form.display3D().bitmap3D().colorTable()[0], original[1]);
}

// ---- The navigation loop in the 3D modes ----

class Navigation3DTest : public Frame3DTest {};

struct ZoneCase {
  const char* name;
  TDisplayMode mode;
  double fx, fy;
  bool left;
  std::int32_t key;  // 0: none
  float dX, dY, dZ;  // in turns of the step count
  float scale, relief;
};

TEST_F(Navigation3DTest, CursorZonesButtonsAndKeysTurnScaleAndRaise) {
  const ZoneCase cases[] = {
      {"relief: left edge turns Z forward", TDisplayMode::Relief, 0.05, 0.5, false, 0, 0, 0, 1, 1, 1},
      {"relief: right edge turns Z back", TDisplayMode::Relief, 0.95, 0.5, false, 0, 0, 0, -1, 1, 1},
      {"relief: top edge turns X forward", TDisplayMode::Relief, 0.5, 0.05, false, 0, 1, 0, 0, 1, 1},
      {"relief: bottom-right corner", TDisplayMode::Relief, 0.95, 0.95, false, 0, -1, 0, -1, 1, 1},
      {"relief: left button scales up", TDisplayMode::Relief, 0.5, 0.5, true, 0, 0, 0, 0, 1.05f, 1},
      {"relief: page up turns Y forward", TDisplayMode::Relief, 0.5, 0.5, false, platform::kKeyPageUp, 0, 1, 0, 1, 1},
      {"relief: plus raises", TDisplayMode::Relief, 0.5, 0.5, false, platform::kKeyPlus, 0, 0, 0, 1, 1.05f},
      {"relief: minus lowers", TDisplayMode::Relief, 0.5, 0.5, false, platform::kKeyMinus, 0, 0, 0, 1, 0.95f},
      {"shaded: left edge turns Y back", TDisplayMode::Shaded, 0.05, 0.5, false, 0, 0, -1, 0, 1, 1},
      {"shaded: top edge turns Z forward", TDisplayMode::Shaded, 0.5, 0.05, false, 0, 0, 0, 1, 1, 1},
      {"shaded: page up turns X forward", TDisplayMode::Shaded, 0.5, 0.5, false, platform::kKeyPageUp, 1, 0, 0, 1, 1},
      {"shaded: corner and button", TDisplayMode::Shaded, 0.95, 0.95, true, 0, 0, 1, -1, 1.05f, 1},
  };
  TAnimForm& form = start(1);
  form.navigator().setStepsPosition(6);
  const float s = TurnOf(6);
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    renderer().SetRotation(Vector4(0.5f, -0.25f, 0.125f));
    renderer().SetViewStep(Vector4(1, 1, 1));
    renderer().Relief = 0.5f;
    const TVector4 a = renderer().GetAngles();
    NavigationLoop loop(form, pump_, c.mode);
    loop.begin();
    pump_.setCursorPos(at(c.fx, c.fy));
    if (c.left) pump_.push({platform::InputKind::MouseDown, 0, 0, 0, platform::kMouseLeft});
    if (c.key != 0) pump_.push({platform::InputKind::KeyDown, c.key});
    EXPECT_EQ(loop.step(), NavigationLoop::Pass::Busy);
    loop.end();
    EXPECT_FLOAT_EQ(renderer().GetAngles().X, a.X + c.dX * s);
    EXPECT_FLOAT_EQ(renderer().GetAngles().Y, a.Y + c.dY * s);
    EXPECT_FLOAT_EQ(renderer().GetAngles().Z, a.Z + c.dZ * s);
    EXPECT_FLOAT_EQ(renderer().GetViewStep().X, c.scale);
    EXPECT_FLOAT_EQ(renderer().Relief, 0.5f * c.relief);
  }
}

TEST_F(Navigation3DTest, TheWheelSetsTheStepsAndTheNavigatorButtonsTurnAndScaleTheRelief) {
  TAnimForm& form = start(1);
  {
    NavigationLoop loop(form, pump_, TDisplayMode::Relief);
    loop.begin();
    pump_.setCursorPos(at(0.5, 0.5));
    pump_.push({platform::InputKind::Wheel, 0, 0, 0, 0, 1});
    const std::int32_t frames = form.session().FrameCount.load();
    EXPECT_EQ(loop.step(), NavigationLoop::Pass::Busy);
    EXPECT_EQ(loop.lastFlags3D(), kNavSetSteps3D);
    EXPECT_EQ(form.frames().steps(), 2);
    EXPECT_EQ(form.session().FrameCount.load(), frames + 2);  // the trackbar's frame and the loop's
    loop.end();
  }
  // On the relief "&8" turns X forward as the top edge does, at the new step count.
  renderer().SetRotation(Vector4(0, 0, 0));
  form.navigator().NavButtonClick(1);
  EXPECT_FLOAT_EQ(renderer().GetAngles().X, TurnOf(2));
  EXPECT_FLOAT_EQ(renderer().GetAngles().Z, 0.0f);
  form.navigator().NavZoomSBMouseDown(Qt::RightButton);
  EXPECT_FLOAT_EQ(renderer().GetViewStep().X, 0.95f);
}

// ---- The shaded display of a stored buffer ----

// A shaded solid in list mode, 32 x 24 (a 4:3 picture), saved as a buffer file.
struct ShadedBuffer {
  T3DMem volume;
  TTransform t;
  ShadedBuffer() {
    volume.Setup({}, kMemSparse, 1, 0, Dim3(24, 24, 24));
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x)
        for (int z = 0; z < 24; ++z) {
          const int dx = x - 12, dy = y - 12, dz = z - 12;
          if (dx * dx + dy * dy + dz * dz <= 64 || (std::abs(dx) <= 2 && std::abs(dz) <= 10 && std::abs(dy) <= 10))
            volume.SetValue3D(y, x, z, 0x40);
        }
    t.SetSource(kKindVolume, {{}, &volume}, kMemSparse, 1, 0, Dim3(24, 24, 24));
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(32, 24, 24));
    TPalette256 p;
    for (std::size_t i = 0; i < 256; ++i) p.entries[i] = {std::uint8_t(i), std::uint8_t(255 - i), 0x40, 0};
    t.SetLogPalette(p);
    TColorTable table{};
    for (std::size_t i = 0; i < 256; ++i) table[i] = 0x00400000u + std::uint32_t(i);
    t.SetColorTable(table);
    t.SetColorCount(64);
    t.SetIntensity(100);
    t.SetShading(1);
    t.Solid = true;
    t.Perspective = true;
    t.SetSmoothing(1);
    t.SetAccuracy(1);
    t.VoxelCodec = 2;  // the sparse volume's own codec
    t.VoxelStep = Vector4(1, 1, 1);
    t.DisplayMode = kDisplayLists;
    t.ListMode = true;
    t.SetRotation(Vector4(0.25f, 0.5f, 0));
    t.SetLightPos(Vector4W(0, 0, 1, 0));
    EXPECT_TRUE(t.Calculate());
  }
};

// What a renderer that loads the file itself shows: the stored angles at the shaded view's
// scale (1.2 with perspective for a list buffer).
struct ShadedReference {
  TTransform t;
  explicit ShadedReference(const std::filesystem::path& file) {
    EXPECT_TRUE(t.LoadFromFile(file));
    t.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(32, 24, -100));
    t.VoxelStep = Vector4(1, 1, 1);
    t.SetViewStep(Vector4(1.2f, 1.2f, 1.2f));
  }
  Bytes show(const TVector4& angles) {
    t.SetRotation(angles);
    t.RedisplayBuffer(true);
    return DestOf(t);
  }
};

class ShadedTest : public Frame3DTest {
 public:
  void SetUp() override {
    Frame3DTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("qv32_frame3d_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "solid.QVB";
    ShadedBuffer buffer;
    ASSERT_TRUE(buffer.t.SaveToFile(file_));
  }
  void TearDown() override {
    Frame3DTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, file_;
};

TEST_F(ShadedTest, ALoadedBufferIsShownAndTurnedAsItsOwnRendererShowsIt) {
  dialogs_.answer(QString::fromStdString(file_.string()));
  const std::vector<std::string> savedDirectories = DirectoryList;
  DirectoryList.assign(7, "elsewhere");
  DirectoryList[6] = dir_.string();  // the buffers' entry
  TAnimForm& form = start(kShadedItem);
  DirectoryList = savedDirectories;
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Shaded);
  ASSERT_EQ(dialogs_.calls(), 1);
  EXPECT_EQ(dialogs_.lastRequest()->initialDirectory, QString::fromStdString(dir_.string()));
  EXPECT_EQ(dialogs_.lastRequest()->filters.front().patterns, "*.QVB");
  EXPECT_EQ(form.display3D().source3D(), nullptr);
  EXPECT_EQ(form.display3D().bitmap3D().width(), 32);
  EXPECT_EQ(form.display3D().bitmap3D().height(), 24);
  EXPECT_TRUE(form.displayModes().is4x3());
  EXPECT_EQ(form.animPaintBox().width(), 800);  // 4:3 at maximum size: the whole screen

  ShadedReference reference(file_);
  const TVector4 stored = reference.t.GetAngles();
  EXPECT_EQ(stored, Vector4(0.25f, 0.5f, 0));
  const Bytes first = reference.show(stored);
  ASSERT_GT(Colours(first), 3u);
  EXPECT_EQ(DestOf(renderer()), first);
  EXPECT_EQ(shownPixels(), first);

  // "&4" in the shaded view turns Y back; the frame only redisplays the lists.
  form.navigator().setStepsPosition(8);
  form.navigator().NavButtonClick(3);
  TVector4 turned = stored;
  turned.Y -= TurnOf(8);
  EXPECT_FLOAT_EQ(renderer().GetAngles().Y, turned.Y);
  const Bytes second = reference.show(turned);
  EXPECT_NE(second, first);
  EXPECT_EQ(DestOf(renderer()), second);
  EXPECT_EQ(shownPixels(), second);
}

TEST_F(ShadedTest, AReplayLoadsTheRecordsStreamAndAResolutionChangeKeepsTheBuffersSize) {
  TAnimForm& form = start(0);
  ShadedBuffer buffer;
  platform::ByteWriter out;
  ASSERT_TRUE(buffer.t.SaveToStream(out));
  form.session().AnimRecord.Pars.Image = out.bytes();
  EXPECT_TRUE(form.displayModes().SwitchDisplay(kShadedItem, false, true));
  EXPECT_EQ(dialogs_.calls(), 0);  // no dialog: the record buffer holds the buffer
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Shaded);
  EXPECT_EQ(form.display3D().bitmap3D().width(), 32);

  // The replay's first frame draws it, turned from the angles of the renderer that wrote it.
  // Set up without the dialog the renderer keeps the stored scale, not the shaded view's.
  form.frames().Frame3D(0x0100, 5);
  TTransform stored;
  ASSERT_TRUE(stored.LoadFromFile(file_));
  stored.SetDest(kKindPlane, {}, kMemBlock, 4, 0, Dim3(32, 24, -100));
  TVector4 turned = stored.GetAngles();
  turned.Y += TurnOf(5);
  stored.SetRotation(turned);
  stored.RedisplayBuffer(true);
  ASSERT_GT(Colours(DestOf(stored)), 3u);
  EXPECT_EQ(DestOf(renderer()), DestOf(stored));

  // A new resolution resizes the view, not the buffer's picture.
  auto* resolution = form_->findChild<QComboBox*>("ResolCB");
  resolution->setCurrentIndex(10);  // 300 * 300
  form.displayModes().ResolCBChange();
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Shaded);
  EXPECT_EQ(form.view().GetWidth(), 300);
  EXPECT_EQ(form.display3D().bitmap3D().width(), 32);
  EXPECT_EQ(form.display3D().bitmap3D().height(), 24);
  EXPECT_EQ(shownPixels(), DestOf(stored));
}

TEST_F(ShadedTest, ACancelledDialogKeepsTheModeAndARejectedFileShowsNothing) {
  dialogs_.cancel();
  TAnimForm& form = start(kShadedItem);
  auto* modes = form_->findChild<QComboBox*>("DisplayAsCB");
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Plane);
  EXPECT_EQ(modes->currentIndex(), 0);
  EXPECT_EQ(form.display3D().transform(), nullptr);
  EXPECT_EQ(recorder_->count(), 0u);

  // From a relief, a cancel keeps the relief and its renderer.
  choose(3);
  TTransform* relief = form.display3D().transform();
  ASSERT_NE(relief, nullptr);
  choose(kShadedItem);
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_EQ(modes->currentIndex(), 3);
  EXPECT_EQ(form.display3D().transform(), relief);
  const QImage& shown = form.animPaintBox().surface();
  const QPoint middle(shown.width() / 2, shown.height() / 2);
  ASSERT_NE(shown.pixel(middle) & 0xFFFFFFu, 0u);  // the sphere is in the middle

  // A file that is no buffer: the message says so and the picture goes black, not stale.
  const std::filesystem::path junk = dir_ / "junk.QVB";
  ASSERT_TRUE(platform::writeFileAtomically(junk, Bytes(100, 0x41)));
  dialogs_.answer(QString::fromStdString(junk.string()));
  recorder_->clear();
  choose(kShadedItem);
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Shaded);
  ASSERT_NE(form.display3D().transform(), nullptr);
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), TransformErrorMessages[kTransformErrNotQV32]);
  form.frames().Frame3D(0x0188, 4);  // nothing to turn: no crash
  form.AnimPBPaint();
  EXPECT_EQ(form.animPaintBox().surface().pixel(middle) & 0xFFFFFFu, 0u);
}

// Without a loaded buffer there is nothing to raise: a "+" in navigation must not write the
// empty renderer's relief into the user's field, which the next relief view would start from.
TEST_F(ShadedTest, AfterARejectedBufferPlusKeepsTheUsersRelief) {
  TAnimForm& form = start(0);
  auto* reliefEdit = form_->findChild<QLineEdit*>("ReliefME");
  reliefEdit->setText("0.5");
  const std::filesystem::path junk = dir_ / "junk.QVB";
  ASSERT_TRUE(platform::writeFileAtomically(junk, Bytes(100, 0x41)));
  dialogs_.answer(QString::fromStdString(junk.string()));
  choose(kShadedItem);
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Shaded);

  NavigationLoop loop(form, pump_, TDisplayMode::Shaded);
  loop.begin();
  pump_.setCursorPos(at(0.5, 0.5));
  pump_.push({platform::InputKind::KeyDown, platform::kKeyPlus});
  EXPECT_EQ(loop.step(), NavigationLoop::Pass::Busy);
  loop.end();
  EXPECT_EQ(reliefEdit->text(), "0.5");

  choose(1);  // "3D plateau" starts from the field
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_GT(renderer().Relief, 0.0f);
}

TEST_F(ShadedTest, SwitchingModesBackAndForthLeavesNothingBehind) {
  dialogs_.answer(QString::fromStdString(file_.string()));
  TAnimForm& form = start(0);
  const Bytes plane = Calculated(record_);
  const std::int32_t sequence[] = {1, 3, kShadedItem, 0, 4, kShadedItem, 2, 0, kShadedItem, 1, 0};
  for (const std::int32_t item : sequence) {
    SCOPED_TRACE(item);
    choose(item);
    if (item == 0) {
      EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Plane);
      EXPECT_EQ(form.display3D().transform(), nullptr);
      EXPECT_EQ(form.display3D().source3D(), nullptr);
      EXPECT_EQ(form.display3D().bitmap3D().width(), 1);
      EXPECT_EQ(form.view().GetWidth(), kSize);
      EXPECT_EQ(Pixels(form.view()), plane);
      EXPECT_FALSE(form.displayModes().is4x3());
    } else if (item == kShadedItem) {
      EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Shaded);
      EXPECT_EQ(form.display3D().source3D(), nullptr);
      EXPECT_EQ(form.display3D().bitmap3D().width(), 32);
      EXPECT_TRUE(form.displayModes().is4x3());
    } else {
      EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
      EXPECT_EQ(form.display3D().subMode3D(), item);
      ASSERT_NE(form.display3D().source3D(), nullptr);
      // Each relief starts at its own angles, never at those the previous mode left.
      EXPECT_EQ(renderer().GetAngles(), StartOf(item));
      EXPECT_EQ(form.display3D().bitmap3D().width(), kSize);
      EXPECT_FALSE(form.displayModes().is4x3());
      ReliefReference reference(record_, item, form.animPaintBox().width(), form.animPaintBox().height());
      EXPECT_EQ(DestOf(renderer()), reference.render(StartOf(item)));
    }
    form.frames().Frame3D(0x0128, 3);
  }
}

TEST_F(Frame3DTest, AResolutionChangeKeepsTheUsersTurnAndRatioSetsTheSourceSize) {
  TAnimForm& form = start(3);
  renderer().SetRotation(Vector4(0.3f, 0.2f, 0.1f));
  renderer().SetViewStep(Vector4(1.5f, 1.5f, 1.5f));
  auto* resolution = form_->findChild<QComboBox*>("ResolCB");
  resolution->setCurrentIndex(kDefaultResolutionItem);  // 200 * 200
  form.displayModes().ResolCBChange();
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_EQ(form.view().GetWidth(), 200);
  EXPECT_EQ(source().GetWidth(), 250);
  EXPECT_EQ(renderer().GetDestDesc().X, 200);
  EXPECT_EQ(renderer().GetAngles(), Vector4(0.3f, 0.2f, 0.1f));
  EXPECT_EQ(renderer().GetViewStep().X, 1.5f);

  // Another ratio, typed out of range, is clamped and sizes the next source.
  auto* ratio = form_->findChild<QLineEdit*>("SrcDstME");
  ratio->setText("5%");
  choose(4);
  EXPECT_EQ(ratio->text(), "25%");
  EXPECT_EQ(source().GetWidth(), 50);
  EXPECT_EQ(renderer().GetAngles(), StartOf(4));
}

}  // namespace
}  // namespace qv32::testing
