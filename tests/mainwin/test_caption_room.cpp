// Every caption of the main window, its 4D panel and its dialogs is readable whole in each
// window-size mode, at the platform's default font and under a larger desktop font, and nothing
// the user needs lies off the screen or under another control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "mainwin/Colors.h"
#include "mainwin/ColorsDialogBox.h"
#include "mainwin/OptsDialog.h"
#include "mainwin/WindowLayout.h"
#include "tests/mainwin/MainFormFixture.h"
#include "tests/support/CutTexts.h"

namespace qv32 {
namespace {

using testing::cutTexts;

class CaptionRoomTest : public testing::MainFormTest, public ::testing::WithParamInterface<std::int32_t> {
 protected:
  TMainForm& showInMode(std::int32_t mode) {
    const SizeModeSpec* spec = sizeModeSpec(mode);
    TMainForm& form = create(32, QSize(spec->screenWidth, spec->screenHeight), mode);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }
};

TEST_P(CaptionRoomTest, MainWindowCutsNoCaption) {
  TMainForm& form = showInMode(GetParam());
  ASSERT_EQ(form.sizeMode(), GetParam());
  for (const auto& cut : cutTexts(&form)) ADD_FAILURE() << cut;
}

TEST_P(CaptionRoomTest, FourDPanelCutsNoCaption) {
  TMainForm& form = showInMode(GetParam());
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  ASSERT_TRUE(form.findChild<QWidget*>("QuatPanel")->isVisible());
  for (const auto& cut : cutTexts(&form)) ADD_FAILURE() << cut;
}

// Widths are not all: each control of the 4D option pages lies whole inside its page, so none is
// hidden below the page's lower edge, and whatever the 4D panel holds lies inside the panel.
TEST_P(CaptionRoomTest, FourDOptionPagesShowEveryControlWhole) {
  showInMode(GetParam());
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  const auto outside = [](const QWidget& area, const QWidget& child) {
    return !area.rect().contains(QRect(child.mapTo(&area, QPoint(0, 0)), child.size()));
  };
  auto* pages = find<QTabWidget>("QuatOptsPG");
  for (int index = 0; index < pages->count(); ++index) {
    pages->setCurrentIndex(index);
    QApplication::processEvents();
    const QWidget* page = pages->currentWidget();
    for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible() && outside(*page, *child))
        ADD_FAILURE() << child->objectName().toStdString() << " " << child->metaObject()->className() << " on page "
                      << index << " at y " << child->y() << " + " << child->height() << " of " << page->height();
  }
  const QWidget* panel = find<QWidget>("QuatMainPanel");
  for (const QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && outside(*panel, *child)) ADD_FAILURE() << child->objectName().toStdString();
  pages->setCurrentIndex(0);
  auto* perspective = find<QCheckBox>("QuatPerspectCB");
  ASSERT_TRUE(perspective->isVisible());
  QTest::mouseClick(perspective, Qt::LeftButton);
  EXPECT_FALSE(perspective->isChecked());
}

TEST_P(CaptionRoomTest, OptionsDialogCutsNoCaption) {
  TMainForm& form = showInMode(GetParam());
  TOptsDlg& dialog = form.options().optsDlg();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The directory browser lists whatever the file system holds.
  for (const auto& cut : cutTexts(&dialog, {"OptsDirLB", "OptsDriveCB"})) ADD_FAILURE() << cut;
  dialog.hide();
}

// A widget's rectangle in screen coordinates.
QRect globalRect(const QWidget& widget) { return {widget.mapToGlobal(QPoint(0, 0)), widget.size()}; }

std::string describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// On a screen of exactly its mode's size the window, its frame and every control it shows lie on
// the screen, and the picture's first column is the first inside the frame's left edge, which is
// the screen's: nothing hangs off an edge. (The headless platform draws a frame of two pixels.)
TEST_P(CaptionRoomTest, MainWindowLiesWholeOnItsScreen) {
  TMainForm& form = showInMode(GetParam());
  const SizeModeSpec* spec = sizeModeSpec(GetParam());
  const QRect screen(0, 0, spec->screenWidth, spec->screenHeight);
  EXPECT_TRUE(screen.contains(form.frameGeometry())) << describe(form.frameGeometry());
  EXPECT_EQ(form.frameGeometry().left(), screen.left());
  const int firstColumn = form.geometry().left();
  EXPECT_EQ(globalRect(*find<QWidget>("MainSB")).left(), firstColumn);
  EXPECT_EQ(globalRect(form.mainPaintBox()).left(), firstColumn);
  for (const QWidget* widget : form.findChildren<QWidget*>())
    if (widget->isVisible() && !screen.contains(globalRect(*widget)))
      ADD_FAILURE() << widget->objectName().toStdString() << " " << widget->metaObject()->className() << " at "
                    << describe(globalRect(*widget));
}

// The palette designer's grey and colour spaces lie whole in the dialog with no other control
// over any part of them, so each of their colours can be seen and picked.
TEST_P(CaptionRoomTest, PaletteDesignerLeavesItsSpacesUncovered) {
  showInMode(GetParam());
  TColsDlg& dialog = form_->options().colsDlg();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  for (const ColorsDialogBox* space : {dialog.GraySpacePB, dialog.ColorSpacePB}) {
    const QRect area(space->mapTo(&dialog, QPoint(0, 0)), space->size());
    EXPECT_TRUE(dialog.rect().contains(area)) << space->objectName().toStdString() << " at " << describe(area);
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
      if (widget == space || !widget->isVisible()) continue;
      const QRect place(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
      if (place.intersects(area))
        ADD_FAILURE() << widget->objectName().toStdString() << " " << widget->metaObject()->className() << " at "
                      << describe(place) << " lies over " << space->objectName().toStdString();
    }
  }
  for (const auto& cut : cutTexts(&dialog)) ADD_FAILURE() << cut;
  dialog.hide();
}

// The font size of every control by its name and its parent's; raising a widget reorders its
// siblings, so the list is sorted.
std::vector<std::pair<std::string, int>> fontSizes(const QWidget& window) {
  std::vector<std::pair<std::string, int>> sizes;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    const QWidget* parent = w->parentWidget();
    const QString place = w->objectName() + " in " + (parent != nullptr ? parent->objectName() : QString());
    sizes.emplace_back(place.toStdString(), w->font().pixelSize());
  }
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

// A window stepped up through the modes fits each mode's captions anew: what one mode shrank,
// the next does not keep, so it ends as a window started in the largest mode.
TEST_F(CaptionRoomTest, StepsThroughTheModesEndAsAWindowStartedInTheLast) {
  const SizeModeSpec* largest = sizeModeSpec(kMaxSizeMode);
  const QSize screen(largest->screenWidth, largest->screenHeight);
  create(32, screen, kMaxSizeMode).show();
  const auto startedLargest = fontSizes(*form_);

  TMainForm& form = create(32, screen, kMinSizeMode);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (std::int32_t mode = kMinSizeMode + 1; mode <= kMaxSizeMode; ++mode) {
    form.WMSysCommand(TMainForm::SystemCommand::Maximize);
    ASSERT_EQ(form.sizeMode(), mode);
    for (const auto& cut : cutTexts(&form)) ADD_FAILURE() << "mode " << mode << ": " << cut;
  }
  const auto stepped = fontSizes(form);
  ASSERT_EQ(stepped.size(), startedLargest.size());
  for (std::size_t i = 0; i < stepped.size(); ++i)
    EXPECT_EQ(stepped[i], startedLargest[i]) << "control " << i;
}

INSTANTIATE_TEST_SUITE_P(SizeModes, CaptionRoomTest, ::testing::Range(kMinSizeMode, kMaxSizeMode + 1),
                         [](const auto& mode) { return "Mode" + std::to_string(mode.param); });

// A desktop theme may set a larger font for every program (10 or 11 points, as qt6ct does): the
// dialogs, placed by fixed geometry as the main window is, still show every caption whole.
class DesktopFontTest : public testing::MainFormTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    MainFormTest::SetUp();
    QFont desktop = desktopFont_;
    desktop.setPointSize(GetParam());
    QApplication::setFont(desktop);
  }
  void TearDown() override {
    MainFormTest::TearDown();
    QApplication::setFont(desktopFont_);
  }
  // Shows the dialog over a main window in the largest mode and measures its captions.
  void expectWholeCaptions(QDialog& dialog, const QStringList& showsData = {}) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (const auto& cut : cutTexts(&dialog, showsData)) ADD_FAILURE() << cut;
    dialog.hide();
  }
  TMainForm& start() {
    const SizeModeSpec* spec = sizeModeSpec(kMaxSizeMode);
    TMainForm& form = create(32, QSize(spec->screenWidth, spec->screenHeight), kMaxSizeMode);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    return form;
  }

  const QFont desktopFont_ = QApplication::font();
};

TEST_P(DesktopFontTest, OptionsDialogCutsNoCaption) {
  expectWholeCaptions(start().options().optsDlg(), {"OptsDirLB", "OptsDriveCB"});
}

TEST_P(DesktopFontTest, PaletteDesignerCutsNoCaption) { expectWholeCaptions(start().options().colsDlg()); }

TEST_P(DesktopFontTest, MainWindowCutsNoCaption) {
  for (const auto& cut : cutTexts(&start())) ADD_FAILURE() << cut;
}

INSTANTIATE_TEST_SUITE_P(PointSizes, DesktopFontTest, ::testing::Values(10, 11),
                         [](const auto& size) { return std::to_string(size.param) + "pt"; });

// In the wide view the bottom panel lies over the lower end of the right panel: that end must not
// show through the panel's empty part.
TEST_F(CaptionRoomTest, WideViewBottomPanelHidesTheRightPanel) {
  TMainForm& form = showInMode(1);
  form.SetWideView(true);
  QApplication::processEvents();
  auto* bottom = find<QWidget>("BottomPanel");
  const QWidget* right = find<QWidget>("RightPanel");
  ASSERT_EQ(bottom->width(), right->x() + right->width());
  const QImage picture = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb background = bottom->palette().window().color().rgb();
  constexpr int kFrameInset = 4;
  // Right of the buttons, where the right panel lay before the bottom panel grew over it.
  const QRect empty(find<QWidget>("RightPanel")->x() + kFrameInset, bottom->y() + kFrameInset,
                    bottom->width() - find<QWidget>("RightPanel")->x() - 2 * kFrameInset,
                    bottom->height() - 2 * kFrameInset);
  int foreign = 0;
  for (int y = empty.top(); y <= empty.bottom(); ++y)
    for (int x = empty.left(); x <= empty.right(); ++x) foreign += picture.pixel(x, y) != background ? 1 : 0;
  EXPECT_EQ(foreign, 0) << "of " << empty.width() * empty.height() << " pixels";
}

}  // namespace
}  // namespace qv32
