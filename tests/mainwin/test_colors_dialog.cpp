// The palette designer: the pickers' colours, anchor handling, blending anchors into palette
// lines, and saving those lines as a palette file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "mainwin/Colors.h"
#include "mainwin/ColorsDialogBox.h"
#include "platform/qt/FileDialogs.h"
#include "mainwin/files/PaletteFile.h"
#include "numerics/QV32Glob.h"
#include "platform/Messages.h"
#include "tests/support/TranslucentPixels.h"

namespace qv32 {
namespace {

// Colour triple compared by value and printed through operator<< in failure messages.
struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << ' ' << c.g << ' ' << c.b; }

// Packs red into the low byte, then green, then blue. For example {255, 128, 1} becomes 0x0180FF.
// Callers pass components of 0..255, because they are not masked.
std::uint32_t anchor(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 | static_cast<std::uint32_t>(c.b) << 16;
}

// The alpha channel is dropped, so only the colour is compared.
Rgb pixelAt(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return {qRed(p), qGreen(p), qBlue(p)};
}

// Ties to even, like the processor's default rounding.
int roundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

// The blend written out plainly: per segment, single-precision steps from one anchor towards the
// next (the first again for a circular palette), `desired / segments` colours each.
std::vector<Rgb> referenceColors(const std::vector<Rgb>& anchors, int desired, bool circular) {
  std::vector<Rgb> colors;
  const int n = static_cast<int>(anchors.size());
  const int segments = circular ? n : n - 1;
  // Integer division drops the remainder: 3 anchors in a circle asked for 100 colours give 3
  // segments of 33, so 99 colours. With more segments than desired colours k is 0 and no colour is
  // produced.
  const int k = desired / segments;
  for (int s = 0; s < segments; ++s) {
    const Rgb a = anchors[static_cast<std::size_t>(s)];
    // The modulo wraps the last circular segment back to anchor 0. A non-circular palette never
    // reaches that index.
    const Rgb b = anchors[static_cast<std::size_t>((s + 1) % n)];
    // Each step is a k-th of the difference, and the loop stops after k colours. The end anchor
    // itself is therefore never emitted: black to white at 100 colours steps by 2.55 and ends at
    // 252.
    const float ir = static_cast<float>(b.r - a.r) / static_cast<float>(k);
    const float ig = static_cast<float>(b.g - a.g) / static_cast<float>(k);
    const float ib = static_cast<float>(b.b - a.b) / static_cast<float>(k);
    float r = static_cast<float>(a.r), g = static_cast<float>(a.g), bl = static_cast<float>(a.b);
    for (int j = 0; j < k; ++j) {
      // Each colour is rounded before the step is added, so a segment's first colour is exactly
      // its anchor.
      colors.push_back({roundEven(r), roundEven(g), roundEven(bl)});
      r += ir;
      g += ig;
      bl += ib;
    }
  }
  return colors;
}

// A name line "// name" followed by one "r g b" line per colour, the layout the dialog's memo is
// compared against.
std::vector<std::string> referenceLines(const std::string& name, const std::vector<Rgb>& colors) {
  std::vector<std::string> lines{"// " + name};
  for (const Rgb& c : colors)
    lines.push_back(std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b));
  return lines;
}

// Reads the whole file as raw bytes, so the length prefixes in a saved palette can be compared
// byte for byte.
std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ColorsDialogTest : public ::testing::Test {
 protected:
  // ScreenColorMode is set before the dialog is built, because the number of picker rows depends
  // on it when the dialog is constructed.
  void SetUp() override {
    savedColorMode_ = ScreenColorMode;
    savedDirectories_ = DirectoryList;
    ScreenColorMode = 4;
    dialog_ = std::make_unique<TColsDlg>();
    // Scripted file dialogs let the save tests answer or cancel without a real file dialog
    // opening.
    dialog_->setFileDialogs(&files_);
  }
  void TearDown() override {
    // The dialog goes before the globals are restored, so it never outlives the values it was
    // built with.
    dialog_.reset();
    ScreenColorMode = savedColorMode_;
    DirectoryList = savedDirectories_;
  }

  // Fills the three RGB edits and presses Take, as a user typing an exact colour would.
  void take(Rgb c) {
    dialog_->RedME->setText(QString::number(c.r));
    dialog_->GreenME->setText(QString::number(c.g));
    dialog_->BlueME->setText(QString::number(c.b));
    dialog_->TakeBtnClick();
  }
  void takeAll(const std::vector<Rgb>& colors) {
    for (const Rgb& c : colors) take(c);
  }
  // The desired count is written to the edit itself, not through its exit handler, before Create
  // is pressed.
  void create(int desired, bool circular) {
    dialog_->TotalColorsME->setText(QString::number(desired));
    dialog_->CircularPalCB->setChecked(circular);
    dialog_->PalCreateBtnClick();
  }
  // What the RGB fields hold.
  Rgb shown() const {
    // toInt yields 0 for text that is not a number.
    return {dialog_->RedME->text().toInt(), dialog_->GreenME->text().toInt(), dialog_->BlueME->text().toInt()};
  }
  // The chosen anchor slot is the one whose panel is drawn raised; no raised panel means that no
  // slot is chosen.
  bool raised(int slot) const { return dialog_->AnchPanels[static_cast<std::size_t>(slot)]->frameShadow() == QFrame::Raised; }

  platform::ScopedMessageRecorder messages_;
  platform::ScriptedFileDialogs files_;
  std::unique_ptr<TColsDlg> dialog_;

 private:
  // Saved in SetUp and written back in TearDown, because tests change these globals.
  std::int32_t savedColorMode_ = 0;
  std::vector<std::string> savedDirectories_;
};

TEST_F(ColorsDialogTest, StartsEmptyWithTheFirstAnchorChosen) {
  EXPECT_EQ(dialog_->windowTitle(), "Define color palette");
  EXPECT_EQ(dialog_->CurrentAnchor(), 0);
  EXPECT_EQ(dialog_->AnchorCount(), 0);
  EXPECT_EQ(dialog_->DesiredColors(), 100);
  EXPECT_EQ(dialog_->TotalColorsME->text(), "100");
  EXPECT_EQ(dialog_->CreatedColors(), 0);
  EXPECT_EQ(dialog_->GetPaletteName(), "Palette1");
  EXPECT_TRUE(dialog_->GetPaletteLines().empty());
  for (int slot = 0; slot < 8; ++slot) {
    // Each of the 8 empty slots shows the grey 0xC0C0C0.
    EXPECT_EQ(dialog_->Anchor(slot), 0xC0C0C0u) << slot;
    EXPECT_EQ(raised(slot), slot == 0) << slot;
  }
  const QImage& result = dialog_->ResultColsPB->image;
  // The result strip is 470 x 70 and starts entirely grey.
  EXPECT_EQ(result.size(), QSize(470, 70));
  for (int x : {0, 235, 469})
    for (int y : {0, 69}) {
      EXPECT_EQ(pixelAt(result, x, y), (Rgb{0xC0, 0xC0, 0xC0}));
    }
}

// The whole colour picker against a plain reference: 25 rows of 8 pixels brightened by
// (row - 12 + brightness) x 8, twelve hue segments of four 8-pixel cells blended in single
// precision.
TEST_F(ColorsDialogTest, ColorSpaceMatchesTheHueBlendAtEachBrightness) {
  // Thirteen entries, the last repeating the first, so 12 segments of 32 pixels fill the 384
  // columns and the hue circle closes on red.
  constexpr std::array<Rgb, 13> hues{{{128, 0, 0},
                                      {192, 128, 0},
                                      {255, 255, 0},
                                      {128, 192, 0},
                                      {0, 128, 0},
                                      {0, 192, 128},
                                      {0, 255, 255},
                                      {0, 128, 192},
                                      {0, 0, 128},
                                      {128, 0, 192},
                                      {255, 0, 255},
                                      {192, 0, 128},
                                      {128, 0, 0}}};
  // Example: row 0 at brightness 0 has an offset of -12, so red 128 becomes 128 - 96 = 32.
  const auto bright = [](int c, int offset) { return std::clamp(c + offset * 8, 0, 255); };
  const auto check = [&](int brightness) {
    EXPECT_EQ(dialog_->Brightness(), brightness);
    const QImage& image = dialog_->ColorSpacePB->image;
    ASSERT_EQ(image.size(), QSize(384, 200));
    int mismatches = 0;
    for (int row = 0; row < 25; ++row) {
      // Row 12 at brightness 0 has an offset of 0 and shows the hue table unchanged.
      const int offset = row - 12 + brightness;
      for (int s = 0; s < 12; ++s) {
        // Both ends of a segment are brightened and clamped before the blend runs between them.
        const std::array<float, 3> from{static_cast<float>(bright(hues[s].r, offset)),
                                        static_cast<float>(bright(hues[s].g, offset)),
                                        static_cast<float>(bright(hues[s].b, offset))};
        const std::array<float, 3> to{static_cast<float>(bright(hues[s + 1].r, offset)),
                                      static_cast<float>(bright(hues[s + 1].g, offset)),
                                      static_cast<float>(bright(hues[s + 1].b, offset))};
        std::array<float, 3> c = from;
        for (int j = 0; j < 4; ++j) {
          const Rgb expected{roundEven(c[0]), roundEven(c[1]), roundEven(c[2])};
          // Each cell is 8 x 8 pixels. Only the first four mismatches are reported, while all of
          // them are counted.
          for (int y = row * 8; y < row * 8 + 8; ++y)
            for (int x = s * 32 + j * 8; x < s * 32 + j * 8 + 8; ++x)
              if (pixelAt(image, x, y) != expected && ++mismatches < 5)
                ADD_FAILURE() << "brightness " << brightness << " at " << x << "," << y << ": " << pixelAt(image, x, y)
                              << " instead of " << expected;
          // A quarter of the segment's difference per cell, clamped to 0..255 after each step. The
          // fourth cell sits at three quarters, so the next segment starts on the next hue.
          for (int k = 0; k < 3; ++k) c[k] = std::min(std::max(c[k] + (to[k] - from[k]) / 4.0f, 0.0f), 255.0f);
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  };
  check(0);
  // Each More adds 2 to the brightness (0 to 4) and each Less takes 2 away (4 to -2). Zero returns
  // it to 0.
  dialog_->MoreBtnClick();
  dialog_->MoreBtnClick();
  check(4);
  dialog_->LessBtnClick();
  dialog_->LessBtnClick();
  dialog_->LessBtnClick();
  check(-2);
  dialog_->ZeroBtnClick();
  check(0);
}

TEST_F(ColorsDialogTest, ColorSpaceMiddleRowIsTheHueTableAndTheTopRowIsDarker) {
  const QImage& image = dialog_->ColorSpacePB->image;
  // Row 12, pixels 96..103, is unshifted: x 0 is red, x 64 starts segment 2 at yellow and x 192
  // starts segment 6 at cyan.
  EXPECT_EQ(pixelAt(image, 0, 96), (Rgb{128, 0, 0}));
  EXPECT_EQ(pixelAt(image, 64, 100), (Rgb{255, 255, 0}));
  EXPECT_EQ(pixelAt(image, 192, 103), (Rgb{0, 255, 255}));
  // Row 0 is darkened by 96: 128 becomes 32, and yellow at x 64 becomes 159.
  EXPECT_EQ(pixelAt(image, 0, 0), (Rgb{32, 0, 0}));
  EXPECT_EQ(pixelAt(image, 64, 7), (Rgb{159, 159, 0}));
  // Row 24 is brightened by 96: red 128 becomes 224, and its zero components become 96.
  EXPECT_EQ(pixelAt(image, 0, 199), (Rgb{224, 96, 96}));
}

// A palette display has room for three rows of 67 pixels only, at offsets -3, -1 and 1.
TEST_F(ColorsDialogTest, PaletteDisplaysShowThreeRows) {
  // This value is changed before the second dialog is built, and TearDown restores it.
  ScreenColorMode = 1;
  const TColsDlg paletteDialog;
  EXPECT_EQ(paletteDialog.Rows(), 3);
  const QImage& image = paletteDialog.ColorSpacePB->image;
  struct Case {
    int y;
    Rgb firstCell;
  };
  // Rows of 67 pixels: 0..66 at offset -3 (128 - 24 = 104), 67..133 at -1 (120), and 134..199 at
  // +1 (136, with 0 + 8 = 8).
  for (const Case c : {Case{0, {104, 0, 0}}, Case{66, {104, 0, 0}}, Case{67, {120, 0, 0}}, Case{133, {120, 0, 0}},
                       Case{134, {136, 8, 8}}, Case{199, {136, 8, 8}}}) {
    EXPECT_EQ(pixelAt(image, 0, c.y), c.firstCell) << "row " << c.y;
  }
  // Segment 2 starts at yellow, darkened by 24 in the top row.
  EXPECT_EQ(pixelAt(image, 64, 0), (Rgb{231, 231, 0}));
}

TEST_F(ColorsDialogTest, GreySpaceRisesInThreeRowSteps) {
  const QImage& image = dialog_->GraySpacePB->image;
  ASSERT_EQ(image.size(), QSize(78, 200));
  // 259 / 67 is about 3.87 per level. By level 66 the running value passes 255 and is capped, so
  // the last rows are white.
  const float step = 259.0f / 67.0f;  // 67 levels of three rows on 200 pixels
  float g = 0;
  for (int level = 0; level < 67; ++level) {
    const int grey = roundEven(g);
    // The last level has only two rows left, 198 and 199, within the 200 pixels.
    for (int y = level * 3; y < std::min(level * 3 + 3, 200); ++y)
      for (int x : {0, 77}) {
        ASSERT_EQ(pixelAt(image, x, y), (Rgb{grey, grey, grey})) << "row " << y;
      }
    g += step;
    if (g >= 255) g = 255;
  }
  EXPECT_EQ(pixelAt(image, 0, 199), (Rgb{255, 255, 255}));
}

TEST_F(ColorsDialogTest, HoveringShowsTheColourAndClickingPicksIt) {
  ColorsDialogBox& space = *dialog_->ColorSpacePB;
  const Rgb under = pixelAt(space.image, 70, 100);
  // Hovering only shows the colour, in the edits and in the preview; nothing is picked yet.
  dialog_->SpaceMouseMove(space, {70, 100});
  EXPECT_EQ(dialog_->RedME->text(), QString::number(under.r));
  EXPECT_EQ(dialog_->GreenME->text(), QString::number(under.g));
  EXPECT_EQ(dialog_->BlueME->text(), QString::number(under.b));
  EXPECT_EQ(dialog_->AnchColPB->color(), QColor(under.r, under.g, under.b));

  // A left click stores the colour in the chosen slot and moves the choice to the next slot.
  dialog_->SpaceMouseDown(space, Qt::LeftButton, {70, 100});
  EXPECT_EQ(dialog_->Anchor(0), anchor(under));
  EXPECT_EQ(dialog_->AnchorCount(), 1);
  EXPECT_EQ(dialog_->CurrentAnchor(), 1);
  EXPECT_FALSE(raised(0));
  EXPECT_TRUE(raised(1));

  dialog_->SpaceMouseDown(*dialog_->GraySpacePB, Qt::LeftButton, {10, 199});
  EXPECT_EQ(dialog_->Anchor(1), 0xFFFFFFu);
  // Outside the picture, or with the right button, nothing is picked.
  dialog_->SpaceMouseDown(space, Qt::LeftButton, {400, 10});
  dialog_->SpaceMouseMove(space, {-1, 300});
  dialog_->SpaceMouseDown(space, Qt::RightButton, {10, 10});
  EXPECT_EQ(dialog_->AnchorCount(), 2);
  EXPECT_EQ(dialog_->CurrentAnchor(), 2);
}

// The mouse reaches the colour space through the dialog's window, so whatever control lies on top
// at a spot gets it: the last columns of the hue range, where the circle closes on red, must be
// shown and picked like the rest.
TEST_F(ColorsDialogTest, TheLastHueColumnsAreHoveredAndPickedByMouse) {
  dialog_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
  QWindow* window = dialog_->windowHandle();
  const ColorsDialogBox& space = *dialog_->ColorSpacePB;
  // Spots in the last hue columns, up to the bottom-right pixel 383,199.
  const std::array<QPoint, 4> spots{{{360, 82}, {383, 130}, {371, 194}, {383, 199}}};
  for (std::size_t i = 0; i < spots.size(); ++i) {
    const QPoint spot = spots[i];
    const Rgb under = pixelAt(space.image, spot.x(), spot.y());
    // Picker coordinates are mapped into the dialog, because events are sent to the dialog's
    // window, not to the picker.
    const QPoint inWindow = space.mapTo(dialog_.get(), spot);
    QTest::mouseMove(window, inWindow);
    EXPECT_EQ((Rgb{dialog_->RedME->text().toInt(), dialog_->GreenME->text().toInt(), dialog_->BlueME->text().toInt()}),
              under)
        << "hovering " << spot.x() << "," << spot.y();
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
    // The chosen slot advances after each pick, so spot i lands in slot i.
    EXPECT_EQ(dialog_->Anchor(static_cast<std::int32_t>(i)), anchor(under)) << "clicking " << spot.x() << "," << spot.y();
  }
  EXPECT_EQ(dialog_->AnchorCount(), static_cast<std::int32_t>(spots.size()));
}

// A right click on a picker leads to typing an exact colour. Where the pointer may not be moved
// onto Take (Wayland) it stays over the picker, and wherever the hand takes it on the way to Take,
// what was typed is what Take picks.
TEST_F(ColorsDialogTest, AColourTypedAfterARightClickReachesTakeWhateverPathThePointerTakes) {
  dialog_->show();
  // The dialog must be active, because the test checks keyboard focus and sends key clicks.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  QWindow* window = dialog_->windowHandle();
  const auto inWindow = [this](const QWidget* widget, QPoint at) { return widget->mapTo(dialog_.get(), at); };
  const ColorsDialogBox* colour = dialog_->ColorSpacePB;
  const ColorsDialogBox* grey = dialog_->GraySpacePB;
  const Rgb typed{10, 20, 30};
  const struct {
    const char* name;
    const ColorsDialogBox* clicked;
    std::vector<std::pair<const ColorsDialogBox*, QPoint>> path;  // the pointer's way to Take
  } cases[] = {
      {"straight to Take", colour, {}},
      {"across the colour space", colour, {{colour, {70, 100}}, {colour, {200, 30}}, {colour, {383, 150}}}},
      {"across the grey space", grey, {{grey, {10, 10}}, {grey, {40, 190}}}},
      {"out of the colour space and back", colour, {{colour, {300, 50}}, {grey, {20, 100}}, {colour, {5, 5}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New empties the anchors, so every case writes slot 0 and then slot 1.
    dialog_->NewBtnClick();
    QTest::mouseMove(window, inWindow(c.clicked, {60, 120}));
    QTest::mouseClick(window, Qt::RightButton, {}, inWindow(c.clicked, {60, 120}));
    // The right click must hand the focus to the red edit so that typing can start there.
    ASSERT_EQ(QApplication::focusWidget(), dialog_->RedME);
    // Ctrl+A selects the edit's old text so that the typed digits replace it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog_->RedME, QString::number(typed.r));
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClicks(dialog_->GreenME, QString::number(typed.g));
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClicks(dialog_->BlueME, QString::number(typed.b));
    // None of these moves may overwrite the typed values in the edits before Take is pressed.
    for (const auto& [space, at] : c.path) QTest::mouseMove(window, inWindow(space, at));
    EXPECT_EQ(shown(), typed);
    const QPoint take = inWindow(dialog_->TakeBtn, dialog_->TakeBtn->rect().center());
    QTest::mouseMove(window, take);
    QTest::mouseClick(window, Qt::LeftButton, {}, take);
    EXPECT_EQ(dialog_->Anchor(0), anchor(typed));
    EXPECT_EQ(dialog_->AnchorCount(), 1);

    // Once taken, the picker shows the colour under the pointer again and a left click picks.
    const QPoint spot(c.clicked->width() / 2, 60);
    QTest::mouseMove(window, inWindow(c.clicked, spot));
    // After Take, hovering updates the edits again from the picture.
    EXPECT_EQ(shown(), pixelAt(c.clicked->image, spot.x(), spot.y()));
    QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(c.clicked, spot));
    EXPECT_EQ(dialog_->Anchor(1), anchor(pixelAt(c.clicked->image, spot.x(), spot.y())));
  }
}

// A left click on a picker, not Take, may end the typing too: it picks, and moves show again.
TEST_F(ColorsDialogTest, ALeftClickAfterARightClickPicksAndShowsAgain) {
  dialog_->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
  QWindow* window = dialog_->windowHandle();
  const ColorsDialogBox& space = *dialog_->ColorSpacePB;
  const auto inWindow = [&](QPoint at) { return space.mapTo(dialog_.get(), at); };
  QTest::mouseClick(window, Qt::RightButton, {}, inWindow({60, 120}));
  // Typing has begun in the red edit, but the left click below ends it by picking instead of
  // taking.
  QTest::keyClicks(dialog_->RedME, "7");
  const QPoint spot(200, 30), next(300, 180);
  QTest::mouseMove(window, inWindow(spot));
  QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(spot));
  EXPECT_EQ(dialog_->Anchor(0), anchor(pixelAt(space.image, spot.x(), spot.y())));
  QTest::mouseMove(window, inWindow(next));
  EXPECT_EQ(shown(), pixelAt(space.image, next.x(), next.y()));
}

TEST_F(ColorsDialogTest, TakeReadsTheEditsAsLowBytes) {
  struct Case {
    const char *red, *green, *blue;
    std::uint32_t expected;
  };
  // Only the low byte of each number is kept: 300 becomes 0x2C, 256 becomes 0 and 511 becomes
  // 0xFF. Empty or non-numeric text gives 0, while " 7 " is read as 7.
  for (const Case c : {Case{"255", "128", "1", 0x0180FFu}, Case{"300", "256", "511", 0xFF002Cu},
                       Case{"", "x", " 7 ", 0x070000u}}) {
    dialog_->NewBtnClick();
    dialog_->RedME->setText(c.red);
    dialog_->GreenME->setText(c.green);
    dialog_->BlueME->setText(c.blue);
    dialog_->TakeBtnClick();
    EXPECT_EQ(dialog_->Anchor(0), c.expected) << c.red << "/" << c.green << "/" << c.blue;
  }
}

TEST_F(ColorsDialogTest, EightAnchorsEndPickingUntilABoxIsChosen) {
  for (int i = 0; i < 8; ++i) take({i * 10, 0, 0});
  EXPECT_EQ(dialog_->AnchorCount(), 8);
  // With all 8 slots full none is chosen, and Take is ignored until a box is clicked.
  EXPECT_EQ(dialog_->CurrentAnchor(), -1);
  for (int slot = 0; slot < 8; ++slot) EXPECT_FALSE(raised(slot)) << slot;

  take({1, 2, 3});  // refused
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dialog_->Anchor(i), anchor({i * 10, 0, 0}));

  dialog_->AnchorMouseDown(3, Qt::LeftButton);
  EXPECT_EQ(dialog_->CurrentAnchor(), 3);
  EXPECT_TRUE(raised(3));
  take({1, 2, 3});
  EXPECT_EQ(dialog_->Anchor(3), anchor({1, 2, 3}));
  EXPECT_EQ(dialog_->AnchorCount(), 8);
  // Filling a chosen slot while all 8 are defined leaves no free slot, so the choice ends again.
  EXPECT_EQ(dialog_->CurrentAnchor(), -1);
  EXPECT_FALSE(raised(3));
}

TEST_F(ColorsDialogTest, RedefiningAnAnchorMovesOnToTheNextFreeSlot) {
  takeAll({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  dialog_->AnchorMouseDown(1, Qt::LeftButton);
  EXPECT_FALSE(raised(3));
  EXPECT_TRUE(raised(1));
  take({9, 9, 9});
  EXPECT_EQ(dialog_->Anchor(1), anchor({9, 9, 9}));
  EXPECT_EQ(dialog_->AnchorCount(), 3);
  // After a redefinition the choice goes to the first free slot, 3, not to slot 2.
  EXPECT_EQ(dialog_->CurrentAnchor(), 3);
  // Boxes of undefined anchors do not react.
  dialog_->AnchorMouseDown(5, Qt::LeftButton);
  // A right click on slot 3 hits an undefined anchor and deletes nothing.
  dialog_->AnchorMouseDown(3, Qt::RightButton);
  EXPECT_EQ(dialog_->CurrentAnchor(), 3);
  EXPECT_EQ(dialog_->AnchorCount(), 3);
}

TEST_F(ColorsDialogTest, DeletingAnAnchorMovesTheOthersDown) {
  takeAll({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  // A right click deletes the anchor, moves the later ones down and leaves no slot chosen.
  dialog_->AnchorMouseDown(0, Qt::RightButton);
  EXPECT_EQ(dialog_->AnchorCount(), 2);
  EXPECT_EQ(dialog_->CurrentAnchor(), -1);
  EXPECT_EQ(dialog_->Anchor(0), anchor({2, 2, 2}));
  EXPECT_EQ(dialog_->Anchor(1), anchor({3, 3, 3}));
  EXPECT_EQ(dialog_->Anchor(2), 0xC0C0C0u);
  EXPECT_EQ(dialog_->AnchPBs[2]->color(), QColor(0xC0, 0xC0, 0xC0));
  // With no slot chosen, Take is ignored.
  take({5, 5, 5});  // no slot chosen
  EXPECT_EQ(dialog_->AnchorCount(), 2);

  // The last of eight: the spare slot beyond them moves into slot 7.
  dialog_->NewBtnClick();
  for (int i = 0; i < 8; ++i) take({i, i, i});
  dialog_->AnchorMouseDown(7, Qt::RightButton);
  EXPECT_EQ(dialog_->AnchorCount(), 7);
  EXPECT_EQ(dialog_->Anchor(7), 0xC0C0C0u);
  EXPECT_EQ(dialog_->Anchor(6), anchor({6, 6, 6}));
}

TEST_F(ColorsDialogTest, CreatingBlendsTheAnchorsIntoLines) {
  struct Case {
    const char* what;
    std::vector<Rgb> anchors;
    int desired;
    bool circular;
    int created;
  };
  // The created counts follow from the integer division, e.g. eight circular at 235 gives 8 x 29 =
  // 232, and four non-circular gives 3 x 78 = 234.
  const std::vector<Case> cases{
      {"black to white", {{0, 0, 0}, {255, 255, 255}}, 100, false, 100},
      {"three circular", {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 100, true, 99},
      {"four, most colours", {{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {10, 200, 30}}, 235, false, 234},
      {"eight circular", {{0, 0, 0}, {9, 99, 199}, {255, 1, 2}, {3, 4, 5}, {60, 70, 80}, {250, 250, 250},
                          {128, 64, 32}, {17, 34, 51}},
       235, true, 232},
      {"falling", {{250, 200, 150}, {3, 2, 1}}, 7, false, 7},
      {"two, two colours: 127.5 rounds to even", {{0, 0, 0}, {255, 255, 255}}, 2, false, 2},
  };
  for (const Case& c : cases) {
    dialog_->NewBtnClick();
    dialog_->PalNameEdit->setText("Blend");
    takeAll(c.anchors);
    create(c.desired, c.circular);
    const std::vector<Rgb> colors = referenceColors(c.anchors, c.desired, c.circular);
    EXPECT_EQ(dialog_->GetPaletteLines(), referenceLines("Blend", colors)) << c.what;
    EXPECT_EQ(dialog_->CreatedColors(), c.created) << c.what;
    EXPECT_EQ(dialog_->CreatedColsLab->text(), QString::number(c.created)) << c.what;

    // Each colour fills two columns of the strip; the rest stays grey.
    const QImage& strip = dialog_->ResultColsPB->image;
    ASSERT_EQ(static_cast<int>(colors.size()), c.created) << c.what;
    for (int i = 0; i < c.created; ++i) {
      for (int x : {2 * i, 2 * i + 1}) {
        ASSERT_EQ(pixelAt(strip, x, 35), colors[static_cast<std::size_t>(i)]) << c.what << " column " << x;
      }
    }
    // Only when room is left is the first column after the colours checked to be still grey.
    if (2 * c.created < 470) {
      EXPECT_EQ(pixelAt(strip, 2 * c.created, 0), (Rgb{0xC0, 0xC0, 0xC0})) << c.what;
    }
  }
  EXPECT_TRUE(messages_->entries().empty());
}

// The designer draws its colour spaces and the blended strip into pictures of its own: they
// reach the window system opaque, like everything else.
TEST_F(ColorsDialogTest, TheDialogWithItsPicturesIsOpaque) {
  takeAll({{0, 0, 0}, {255, 128, 0}, {0, 0, 255}});
  create(100, false);
  ASSERT_EQ(dialog_->CreatedColors(), 100);
  EXPECT_EQ(testing::translucentPixels(*dialog_), 0);
}

TEST_F(ColorsDialogTest, BlackToWhiteRisesBy255Hundredths) {
  takeAll({{0, 0, 0}, {255, 255, 255}});
  create(100, false);
  const std::vector<std::string> lines = dialog_->GetPaletteLines();
  // 101 lines: the name line and 100 colours.
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[0], "// Palette1");
  EXPECT_EQ(lines[1], "0 0 0");
  EXPECT_EQ(lines[10], "23 23 23");  // Round(9 x 2.55 = 22.95)
  EXPECT_EQ(lines[100], "252 252 252");  // the white end anchor itself is never emitted
}

TEST_F(ColorsDialogTest, CreatingRefusesTooFewAnchorsOrColours) {
  take({1, 2, 3});
  // Text set in the memo stands in for an earlier result. GetPaletteLines reads the memo, so a
  // refusal must leave this text in place.
  dialog_->ResultColsMemo->setPlainText("kept");
  create(100, false);
  EXPECT_EQ(messages_->lastText(), "Please define at least two anchor colors.");
  EXPECT_EQ(messages_->entries().back().kind, platform::MessageKind::Information);
  EXPECT_EQ(dialog_->GetPaletteLines(), std::vector<std::string>{"kept"});

  take({4, 5, 6});
  // A desired count of 1, 0 or -3 is refused with the same message, whatever the anchors are.
  for (const char* desired : {"1", "0", "-3"}) {
    dialog_->TotalColorsME->setText(desired);
    dialog_->PalCreateBtnClick();
    EXPECT_EQ(messages_->lastText(), "At least two colors must be desired.") << desired;
    EXPECT_EQ(messages_->entries().back().kind, platform::MessageKind::Information);
    EXPECT_EQ(dialog_->GetPaletteLines(), std::vector<std::string>{"kept"}) << desired;
  }
  EXPECT_EQ(dialog_->CreatedColors(), 0);
}

TEST_F(ColorsDialogTest, DesiredColoursAreCappedAt235) {
  struct Case {
    const char* typed;
    std::int32_t value;
    const char* shown;
  };
  // A blank or non-numeric entry falls back to 100, not to the 50 entered just before.
  for (const Case c : {Case{"300", 235, "235"}, Case{"235", 235, "235"}, Case{"50", 50, "50"}, Case{"", 100, "100"},
                       Case{"ab", 100, "100"}}) {
    dialog_->TotalColorsME->setText(c.typed);
    dialog_->TotalColorsMEExit();
    EXPECT_EQ(dialog_->DesiredColors(), c.value) << c.typed;
    EXPECT_EQ(dialog_->TotalColorsME->text(), c.shown) << c.typed;
  }
  // Create reads the edit itself, so the cap holds without leaving it.
  takeAll({{0, 0, 0}, {255, 255, 255}});
  create(999, false);
  EXPECT_EQ(dialog_->CreatedColors(), 235);
  // 236 lines: the name line and 235 colours, since 2 anchors form one segment.
  EXPECT_EQ(dialog_->GetPaletteLines().size(), 236u);
}

// More segments than desired colours leave no colour per segment: only the name line.
TEST_F(ColorsDialogTest, FewerColoursThanSegmentsCreateNothing) {
  takeAll({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
  // Four circular anchors form 4 segments, and 3 / 4 is 0 colours per segment.
  create(3, true);
  EXPECT_EQ(dialog_->CreatedColors(), 0);
  EXPECT_EQ(dialog_->GetPaletteLines(), std::vector<std::string>{"// Palette1"});
  dialog_->ColsSaveBtnClick();
  EXPECT_EQ(messages_->lastText(), "Please define a color palette first.");
  // The save is refused before any file dialog is opened.
  EXPECT_EQ(files_.calls(), 0);
}

TEST_F(ColorsDialogTest, NewStartsOver) {
  takeAll({{0, 0, 0}, {255, 255, 255}, {1, 2, 3}});
  // New resets everything, even with slot 1 chosen and a palette created.
  dialog_->AnchorMouseDown(1, Qt::LeftButton);
  create(100, false);
  dialog_->NewBtnClick();
  EXPECT_EQ(dialog_->AnchorCount(), 0);
  EXPECT_EQ(dialog_->CurrentAnchor(), 0);
  EXPECT_EQ(dialog_->CreatedColors(), 0);
  EXPECT_EQ(dialog_->CreatedColsLab->text(), "0");
  EXPECT_TRUE(dialog_->GetPaletteLines().empty());
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(dialog_->Anchor(slot), 0xC0C0C0u) << slot;
    EXPECT_EQ(raised(slot), slot == 0) << slot;
  }
  EXPECT_EQ(pixelAt(dialog_->ResultColsPB->image, 0, 0), (Rgb{0xC0, 0xC0, 0xC0}));
}

TEST_F(ColorsDialogTest, SavingWritesThePaletteFileLayout) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The initial directory of the save request is the entry at index 5 of this list.
  DirectoryList = {"/0/", "/1/", "/2/", "/3/", "/4/", "/pal/", "/6/"};
  dialog_->PalNameEdit->setText("Grey");
  takeAll({{0, 0, 0}, {255, 255, 255}});
  // Two colours, 0 and 127.5, where 127.5 rounds to the even 128.
  create(2, false);
  const QString path = dir.filePath("GREY.QVC");
  files_.answer(path);
  dialog_->ColsSaveBtnClick();

  ASSERT_TRUE(files_.lastRequest().has_value());
  const platform::FileDialogRequest& request = *files_.lastRequest();
  EXPECT_EQ(request.title, "Save color palette definition");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].description, "*.QVC (Color palette definition)");
  EXPECT_EQ(request.filters[0].patterns, "*.QVC");
  EXPECT_EQ(request.defaultSuffix, "QVC");
  EXPECT_EQ(request.initialDirectory, "/pal/");

  std::vector<std::uint8_t> expected;
  const auto text = [&expected](std::string_view s) { expected.insert(expected.end(), s.begin(), s.end()); };
  // Writes a 32-bit value low byte first.
  const auto i32 = [&expected](std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) expected.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  text("QV32");
  text("P001");
  // The file holds header text, the line count (here 3), and then each line's length followed by
  // its text, with no line ends.
  i32(3);
  i32(7);
  text("// Grey");
  i32(5);
  text("0 0 0");
  i32(11);
  text("128 128 128");
  EXPECT_EQ(readFile(path.toStdString()), expected);
  EXPECT_TRUE(messages_->entries().empty());
}

TEST_F(ColorsDialogTest, SavedLinesLoadBackAsTheyWereIncludingEmptyOnes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  takeAll({{10, 20, 30}, {200, 100, 0}, {0, 255, 0}});
  create(40, true);
  // A user's edit of the memo, blank line included, is saved as shown.
  dialog_->ResultColsMemo->appendPlainText("");
  dialog_->ResultColsMemo->appendPlainText("// tail");
  const std::vector<std::string> lines = dialog_->GetPaletteLines();
  // Three circular anchors asked for 40 colours give 3 x 13 = 39 colours, plus the name line and
  // the two added lines.
  ASSERT_EQ(lines.size(), 1u + 39u + 2u);
  const QString path = dir.filePath("MIX.QVC");
  files_.answer(path);
  dialog_->ColsSaveBtnClick();
  const PaletteLoadResult loaded = LoadPaletteFile(path.toStdString());
  ASSERT_EQ(loaded.status, PaletteLoadStatus::Ok);
  EXPECT_EQ(loaded.lines, lines);
}

TEST_F(ColorsDialogTest, SavingNeedsAPaletteAndReportsWriteFailures) {
  dialog_->ColsSaveBtnClick();
  EXPECT_EQ(messages_->lastText(), "Please define a color palette first.");
  EXPECT_EQ(messages_->entries().back().kind, platform::MessageKind::Error);
  EXPECT_EQ(files_.calls(), 0);

  takeAll({{0, 0, 0}, {255, 255, 255}});
  create(10, false);
  messages_->clear();
  // A cancelled file dialog counts as one call and raises no message.
  files_.cancel();
  dialog_->ColsSaveBtnClick();
  EXPECT_EQ(files_.calls(), 1);
  EXPECT_TRUE(messages_->entries().empty());

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The subdirectory does not exist, so writing fails and an error is reported.
  files_.answer(dir.filePath("missing/P.QVC"));
  dialog_->ColsSaveBtnClick();
  EXPECT_EQ(messages_->lastText(), "Error while saving palette definition.");
  EXPECT_EQ(messages_->entries().back().kind, platform::MessageKind::Error);
}

TEST_F(ColorsDialogTest, OkReportsAcceptanceAndCloseDoesNot) {
  takeAll({{0, 0, 0}, {255, 255, 255}});
  create(4, false);
  // The zero-delay timer runs the click inside ShowModal's event loop. Ok makes ShowModal return
  // true, and Close makes it return false.
  QTimer::singleShot(0, dialog_.get(), [this] { dialog_->OkBtn->click(); });
  EXPECT_TRUE(dialog_->ShowModal());
  EXPECT_EQ(dialog_->GetPaletteLines(), referenceLines("Palette1", referenceColors({{0, 0, 0}, {255, 255, 255}}, 4, false)));
  QTimer::singleShot(0, dialog_.get(), [this] { dialog_->CloseBtn->click(); });
  EXPECT_FALSE(dialog_->ShowModal());
  // Values persist between showings; showing resets only the brightness.
  EXPECT_EQ(dialog_->AnchorCount(), 2);
  EXPECT_EQ(dialog_->Brightness(), 0);
}

}  // namespace
}  // namespace qv32
