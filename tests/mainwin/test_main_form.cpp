#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <string>

#include "MainFormFixture.h"
#include "mainwin/Controls.h"
#include "mainwin/MainMessages.h"
#include "mainwin/ParameterSheets.h"
#include "numerics/QV32Glob.h"

namespace qv32::testing {
namespace {

// ---- Display depth ----

class AcceptedDepth : public MainFormTest, public ::testing::WithParamInterface<int> {};

TEST_P(AcceptedDepth, WindowIsCreatedAndShowsTheEnginesStartImage) {
  const int bpp = GetParam();
  TMainForm& form = create(bpp);
  ASSERT_TRUE(form.created());
  EXPECT_FALSE(ProgramEndRequested());
  EXPECT_EQ(ScreenColorMode, bpp / 8);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_EQ(environment_.loads, 1);

  // The engine's own picture of its defaults at 512 x 512, calculated without any window.
  TFractal reference(TFractalKind::OffScreen);
  reference.SetSizeRec(TSize{512, 512});
  reference.Calculate();
  ASSERT_EQ(reference.GetColorMode(), bpp / 8);
  const QImage picture = mainPicture();
  ASSERT_EQ(picture.size(), QSize(512, 512));
  EXPECT_EQ(mismatchesWithBuffer(picture, reference), 0);
  EXPECT_EQ(form.mainFractal().GetState(), fsDisplayed);

  // Colour cycling exists only in palette mode.
  EXPECT_EQ(find<QPushButton>("CycleBtn")->isEnabled(), bpp == 8);
  EXPECT_EQ(find<QSlider>("CycleDirSpeedTB")->isEnabled(), bpp == 8);

  form_.reset();
  EXPECT_EQ(environment_.saves, 1);
}

INSTANTIATE_TEST_SUITE_P(Depths, AcceptedDepth, ::testing::Values(8, 16, 32));

class RefusedDepth : public MainFormTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedDepth, ShowsTheDepthErrorAndEndsWithoutTouchingTheEnvironment) {
  TMainForm& form = create(GetParam());
  EXPECT_FALSE(form.created());
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->entries()[0].kind, platform::MessageKind::Error);
  EXPECT_EQ(recorder_->lastText(), kUnsupportedDepthText);
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_NE(ProgramExitStatus(), 0);
  form_.reset();
  EXPECT_EQ(environment_.loads, 0);
  EXPECT_EQ(environment_.saves, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, RefusedDepth, ::testing::Values(24, 15, 4, 0, 48));

// ---- Screen and window-size modes ----

TEST_F(MainFormTest, AScreenSmallerThanTheSmallestModeStopsCreationWithMessage14) {
  for (const QSize screen : {QSize(800, 480), QSize(799, 600), QSize(640, 480)}) {
    TMainForm& form = create(32, screen);
    EXPECT_FALSE(form.created()) << screen.width() << " x " << screen.height();
    EXPECT_EQ(form.lastError(), kMsgScreenTooSmall);
    EXPECT_EQ(recorder_->lastText(), "Screen size to small for selected resolution.");
    EXPECT_TRUE(ProgramEndRequested());
    EXPECT_NE(ProgramExitStatus(), 0);
    // Clicking Calculate on the half-made window does nothing.
    find<QPushButton>("CalcBtn")->click();
    form_.reset();
    EXPECT_EQ(environment_.saves, 0);
    ResetProgramEndRequest();
  }
}

// The screens of the mode table and today's common ones: the largest mode the screen holds, and
// the shown window with its frame whole on the screen.
TEST_F(MainFormTest, TheScreenChoosesTheLargestModeItHoldsAndTheWindowLiesWholeOnIt) {
  const struct {
    QSize screen;
    std::int32_t forced, mode;
    QSize picture;
  } cases[] = {
      {QSize(800, 600), 0, 1, QSize(512, 512)},      {QSize(1024, 768), 0, 2, QSize(736, 680)},
      {QSize(1152, 864), 0, 3, QSize(864, 776)},     {QSize(1280, 1024), 0, 4, QSize(992, 936)},
      {QSize(1600, 1200), 0, 5, QSize(1312, 1112)},  {QSize(1920, 1080), 0, 4, QSize(992, 936)},
      {QSize(2560, 1440), 0, 5, QSize(1312, 1112)},  {QSize(1366, 768), 0, 2, QSize(736, 680)},
      {QSize(1600, 900), 0, 3, QSize(864, 776)},     {QSize(1280, 800), 0, 2, QSize(736, 680)},
      {QSize(1024, 600), 0, 1, QSize(512, 512)},     {QSize(3840, 2160), 0, 5, QSize(1312, 1112)},
      {QSize(1600, 1200), 3, 3, QSize(864, 776)},
  };
  for (const auto& c : cases) {
    const std::string where = std::to_string(c.screen.width()) + " x " + std::to_string(c.screen.height());
    TMainForm& form = create(32, c.screen, c.forced);
    ASSERT_TRUE(form.created()) << where;
    EXPECT_EQ(form.sizeMode(), c.mode) << where;
    EXPECT_EQ(find<QScrollArea>("MainSB")->size(), c.picture) << where;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form)) << where;
    const QRect frame = form.frameGeometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), c.screen).contains(frame))
        << where << ": frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(recorder_->count(), 0u) << where;
  }
}

// Shows every page once, outer page controls first, so that each has been given its size; then
// every placed control lies whole inside its parent.
void expectEveryControlInsideItsParent(TMainForm& form, std::int32_t mode) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  for (int pass = 0; pass < 2; ++pass)
    for (QTabWidget* pages : form.findChildren<QTabWidget*>())
      for (int page = pages->count() - 1; page >= 0; --page) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
      }
  for (std::size_t i = 0; i < kLayoutControlCount; ++i) {
    const auto c = static_cast<Ctl>(i);
    const QWidget* widget = form.control(c);
    if (widget == nullptr || c == Ctl::ViewPanel || widget->parentWidget() == nullptr) continue;
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QStackedWidget*>(parent) != nullptr) continue;  // a tab page: its page control sizes it
    // Pages not shown yet keep a default size; shown, every page of a page control gets its page area.
    const auto* pages = qobject_cast<const QStackedWidget*>(parent->parentWidget());
    const QRect inside(QPoint(0, 0), pages != nullptr ? pages->size() : parent->size());
    EXPECT_TRUE(inside.contains(widget->geometry())) << "mode " << mode << ": " << controlName(c) << " at "
                                                     << widget->x() << "," << widget->y() << " " << widget->width()
                                                     << "x" << widget->height() << " in " << inside.width() << "x"
                                                     << inside.height();
  }
}

TEST_F(MainFormTest, EveryControlFitsItsParentInEveryMode) {
  for (std::int32_t mode = 1; mode <= 5; ++mode) {
    TMainForm& form = create(32, QSize(1600, 1200), mode);
    ASSERT_TRUE(form.created());
    expectEveryControlInsideItsParent(form, mode);
  }
}

// The tab rows are as tall as their font's line, which differs between the serif fonts a desktop
// may give for the window's font: a taller one leaves the pages less room than the tables assume.
TEST_F(MainFormTest, EveryControlFitsItsParentUnderTallerTabRows) {
  constexpr int kTallerBy = 4;  // pixels of font size: a tab row some five pixels taller
  for (std::int32_t mode = 1; mode <= 5; ++mode) {
    TMainForm& form = create(32, QSize(1600, 1200), mode);
    ASSERT_TRUE(form.created());
    for (QTabWidget* pages : form.findChildren<QTabWidget*>()) {
      QFont taller = pages->font();
      taller.setPixelSize(taller.pixelSize() + kTallerBy);
      pages->tabBar()->setFont(taller);
    }
    form.setSizeMode(mode);
    expectEveryControlInsideItsParent(form, mode);
  }
}

TEST_F(MainFormTest, MaximiseAlternatesBetweenTheModesTheScreenHolds) {
  TMainForm& form = create(32, QSize(1024, 768));
  ASSERT_EQ(form.sizeMode(), 2);
  form.WMSysCommand(TMainForm::SystemCommand::Maximize);
  EXPECT_EQ(form.sizeMode(), 1);
  EXPECT_EQ(form.size(), QSize(802, 600));
  form.WMSysCommand(TMainForm::SystemCommand::Maximize);
  EXPECT_EQ(form.sizeMode(), 2);
  EXPECT_EQ(form.size(), QSize(1024, 768));
  form.WMSysCommand(TMainForm::SystemCommand::Size);
  EXPECT_EQ(form.size(), QSize(1024, 768));
  EXPECT_EQ(recorder_->count(), 0u);
}

// The smallest size has narrower sheets and buttons, and one wider options column: its captions
// change with the mode, and change back.
TEST_F(MainFormTest, TheSmallestSizeShortensTheCaptionsItHasNoRoomFor) {
  TMainForm& form = create(32, QSize(1024, 768));
  struct Case {
    std::int32_t mode;
    const char *calculate, *perspective, *resolutionX, *optimisations, *integer128;
  };
  const Case cases[] = {
      {2, "&Calculate", "Perspectiv.", "ResolutionX:", "Optimizations while calculating:", "Integer 128"},
      {1, "&Calcul.", "Perspective", "ResX:", "Optimiz.:", "I128"},
      {2, "&Calculate", "Perspectiv.", "ResolutionX:", "Optimizations while calculating:", "Integer 128"},
  };
  for (const Case& c : cases) {
    if (form.sizeMode() != c.mode) form.WMSysCommand(TMainForm::SystemCommand::Maximize);
    ASSERT_EQ(form.sizeMode(), c.mode);
    EXPECT_EQ(find<QPushButton>("CalcBtn")->text().toStdString(), c.calculate) << c.mode;
    EXPECT_EQ(find<QCheckBox>("ThreeDPerspectCB")->text().toStdString(), c.perspective) << c.mode;
    EXPECT_EQ(find<QLabel>("XSizeLab")->text().toStdString(), c.resolutionX) << c.mode;
    EXPECT_EQ(find<QLabel>("OptimizLab")->text().toStdString(), c.optimisations) << c.mode;
    EXPECT_EQ(find<RadioGroup>("NumTypeRG")->itemText(3).toStdString(), c.integer128) << c.mode;
  }
}

// On a full-HD screen the command alternates between the largest mode it holds and the one
// below, and never asks for the mode it cannot hold.
TEST_F(MainFormTest, MaximiseOnAFullHdScreenAlternatesBetweenModesFourAndThree) {
  TMainForm& form = create(32, QSize(1920, 1080));
  ASSERT_EQ(form.sizeMode(), 4);
  const struct {
    std::int32_t mode;
    QSize window;
  } steps[] = {{3, QSize(1154, 864)}, {4, QSize(1282, 1024)}, {3, QSize(1154, 864)}, {4, QSize(1282, 1024)}};
  for (const auto& step : steps) {
    form.WMSysCommand(TMainForm::SystemCommand::Maximize);
    EXPECT_EQ(form.sizeMode(), step.mode);
    EXPECT_EQ(form.size(), step.window) << step.mode;
  }
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_EQ(form.lastError(), 0);
}

TEST_F(MainFormTest, F1TogglesTheWideViewOverTheWholeWindowWidth) {
  TMainForm& form = create();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QWidget* target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
  QTest::keyClick(target, Qt::Key_F1);
  EXPECT_TRUE(form.wideView());
  // Over the right panel up to its far edge.
  const QWidget* right = find<QWidget>("RightPanel");
  EXPECT_EQ(find<QScrollArea>("MainSB")->width(), right->x() + right->width());
  target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
  QTest::keyClick(target, Qt::Key_F1);
  EXPECT_FALSE(form.wideView());
  EXPECT_EQ(find<QScrollArea>("MainSB")->width(), 512);
}

TEST_F(MainFormTest, WideViewIsReappliedAfterMaximise) {
  TMainForm& form = create(32, QSize(1024, 768));
  form.SetWideView(true);
  form.WMSysCommand(TMainForm::SystemCommand::Maximize);
  ASSERT_EQ(form.sizeMode(), 1);
  EXPECT_TRUE(form.wideView());
  EXPECT_EQ(find<QScrollArea>("MainSB")->width(), 802 - 8);
  form.SetWideView(false);
  EXPECT_EQ(find<QScrollArea>("MainSB")->width(), 512);
}

// ---- Activation ----

TEST_F(MainFormTest, ActivationLowersTheModeOnlyWhenTheScreenNoLongerHoldsIt) {
  TMainForm& form = create(32, QSize(1920, 1080));
  ASSERT_EQ(form.sizeMode(), 4);
  form.AppOnActivate();
  EXPECT_EQ(form.size(), QSize(1282, 1024)) << "a full-HD screen holds mode 4";
  // The screen shrinks: the mode it holds is shown, the stored one stays.
  screen_ = QSize(1024, 768);
  form.AppOnActivate();
  EXPECT_EQ(form.sizeMode(), 4);
  EXPECT_EQ(form.size(), QSize(1024, 768));
  // A screen that holds the shown mode leaves it alone, and the picture stays.
  form.setForeignPicture(true);
  screen_ = QSize(1366, 768);
  form.AppOnActivate();
  EXPECT_EQ(form.size(), QSize(1024, 768));
  EXPECT_TRUE(form.foreignPicture()) << "the mode was applied again";
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_FALSE(ProgramEndRequested());
}

// The offscreen platform never takes the focus away from a shown window, so the test announces
// the activation as the application does after a focus change: the window hears it as it would.
void announceActivation() { emit qApp->applicationStateChanged(Qt::ApplicationActive); }

// A smaller mode the user stepped down to stays at every focus change: only a screen that no
// longer holds the shown mode changes it.
TEST_F(MainFormTest, ActivationKeepsASmallerModeTheUserChose) {
  const struct {
    QSize screen;
    std::int32_t largest, chosen;
  } cases[] = {{QSize(1920, 1080), 4, 3}, {QSize(2560, 1440), 5, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.width());
    TMainForm& form = create(32, c.screen);
    ASSERT_EQ(form.sizeMode(), c.largest);
    form.WMSysCommand(TMainForm::SystemCommand::Maximize);
    ASSERT_EQ(form.sizeMode(), c.chosen);
    const QSize chosenSize = form.size();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    announceActivation();
    EXPECT_EQ(form.sizeMode(), c.chosen);
    EXPECT_EQ(form.size(), chosenSize) << "the activation raised the shown mode to the largest the screen holds";
    // A screen that holds only the smallest mode: the window shrinks, the choice is kept.
    screen_ = QSize(800, 600);
    announceActivation();
    EXPECT_EQ(form.sizeMode(), c.chosen);
    EXPECT_LT(form.size().height(), chosenSize.height()) << "the activation did not reach the window";
    EXPECT_EQ(recorder_->count(), 0u);
    form_.reset();
  }
}

TEST_F(MainFormTest, ActivationAfterADepthChangeAsksForARestart) {
  TMainForm& form = create(16);
  form.AppOnActivate();
  EXPECT_EQ(recorder_->count(), 0u);
  bitsPerPixel_ = 32;
  form.AppOnActivate();
  ASSERT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->entries()[0].kind, platform::MessageKind::Information);
  EXPECT_EQ(recorder_->lastText(), kColorModeChangedText);
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_NE(ProgramExitStatus(), 0);
}

// ---- The end of the program ----

TEST_F(MainFormTest, ExitBeforeTheEventLoopIsRememberedWithStatusZero) {
  create();
  find<QPushButton>("ExitBtn")->click();
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_EQ(ProgramExitStatus(), 0);
}

TEST_F(MainFormTest, FirstReasonToEndDecidesTheStatus) {
  RequestProgramEnd(1);
  RequestProgramEnd(0);
  EXPECT_EQ(ProgramExitStatus(), 1);
}

// ---- Defaults ----

TEST_F(MainFormTest, FirstStartShowsTheDefaultsOnTheSheets) {
  TMainForm& form = create();
  ASSERT_TRUE(form.created());
  EXPECT_EQ(form.historySheet().history().capacity(), 64u);
  EXPECT_EQ(form.historySheet().history().count(), 0u);
  EXPECT_EQ(find<QComboBox>("PreviewSizeCB")->currentText(), QString::fromUtf8("160\xC2\xB2"));
  EXPECT_EQ(find<QComboBox>("SearchFactorCB")->currentIndex(), 2);
  EXPECT_EQ(find<QSlider>("SearchSpeedTB")->value(), 5);
  EXPECT_EQ(find<RadioGroup>("HistEntriesRG")->itemIndex(), 1);
  EXPECT_EQ(find<QListWidget>("FracTypeLB")->currentRow(), 0);
  EXPECT_EQ(find<RadioGroup>("FracTypeRG")->itemIndex(), 0);
  EXPECT_EQ(find<RadioGroup>("IterModeRG")->itemIndex(), 0);
  EXPECT_EQ(find<StringGrid>("ResolutionSG")->cell(0, 0), "Self defined");
  EXPECT_EQ(find<StringGrid>("ResolutionSG")->cell(2, 4), "1024 * 1024");
  EXPECT_EQ(find<StringGrid>("ResolutionSG")->selectedColumn(), 1);  // 512 * 512
  EXPECT_EQ(find<StringGrid>("ResolutionSG")->selectedRow(), 4);
  EXPECT_EQ(find<StringGrid>("ColorModeSG")->cell(0, 0), "Standard");
  EXPECT_EQ(DirectoryList.size(), 7u);
  EXPECT_TRUE(form.windowTitle().startsWith("QuivaView32 v4.01"));
  EXPECT_TRUE(form.windowTitle().endsWith(" sec)"));
}

TEST_F(MainFormTest, SystemSheetNamesTheColourModeAndTheScreen) {
  const struct {
    int bpp;
    const char* name;
  } cases[] = {{8, "Palette"}, {16, "High color"}, {32, "True color"}};
  for (const auto& c : cases) {
    create(c.bpp, QSize(1024, 768));
    EXPECT_EQ(find<QLabel>("ColorsLabel")->text(), "Color mode:");
    EXPECT_EQ(find<QLabel>("ColorsLab")->text(), c.name);
    EXPECT_EQ(find<QLabel>("ScreenSizeLab")->text(), "1024*768");
  }
}

TEST_F(MainFormTest, DoubleClickOnAFractalTypeFillsItsDefaultsWithoutCalculating) {
  TMainForm& form = create();
  auto* types = find<QListWidget>("FracTypeLB");
  find<RadioGroup>("IterModeRG")->setItemIndex(1);
  find<RadioGroup>("NumTypeRG")->setItemIndex(3);
  find<QLineEdit>("JuliaXME")->setText("0.25");
  types->setCurrentRow(4);  // Z^2+C*: the area -4..4
  form.sheets().FracTypeLBDblClick();
  const QString expected[][2] = {{"XLeftME", "-4"}, {"XRightME", "4"}, {"YTopME", "4"}, {"YBottomME", "-4"},
                                 {"LimitME", "2"},  {"IterME", "128"}};
  for (const auto& [field, value] : expected) {
    const QString shown = find<QLineEdit>(field.toUtf8().constData())->text();
    // Written without exponent; a trailing ".0" may follow.
    EXPECT_TRUE(shown == value || shown == value + ".0") << field.toStdString() << ": " << shown.toStdString();
  }
  EXPECT_EQ(find<QLineEdit>("JuliaXME")->text(), "0.25");
  EXPECT_EQ(find<RadioGroup>("IterModeRG")->itemIndex(), 0);
  EXPECT_EQ(find<RadioGroup>("NumTypeRG")->itemIndex(), 0);
  EXPECT_EQ(form.mainFractal().GetFractalType(), 1);
  EXPECT_EQ(form.mainFractal().GetState(), fsDisplayed);
}

TEST_F(MainFormTest, OptimisationSheetShowsTheAutomaticModeWithoutItsSign) {
  TMainForm& form = create();
  std::string optim;
  form.mainFractal().GetOptimStr(optim);
  ASSERT_FALSE(optim.empty());
  ASSERT_EQ(optim.front(), '-');  // automatic after start
  EXPECT_EQ(find<RadioGroup>("OptimModeRG")->itemIndex(), 0);
  EXPECT_EQ(find<QLineEdit>("OptimME")->text().toStdString(), optim.substr(1));
  EXPECT_EQ(find<QLineEdit>("OptRelME")->text(), QString::number(form.mainFractal().GetOptimPercentage()));
  EXPECT_EQ(find<QLineEdit>("IterPlusME")->text(), QString::number(form.mainFractal().GetIterAddition()));
}

}  // namespace
}  // namespace qv32::testing
