// The main window's animation button with the real animation window: the view handed over at
// the animation's own size, taken back only with the bookmark, the kept window resumed as it
// was left, and the ratio refusal.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "animation/AnimSession.h"
#include "animation/AnimationEntry.h"
#include "animation/Navigator.h"
#include "animation/Recorder.h"
#include "mainwin/OptsDialog.h"
#include "numerics/Globals.h"
#include "numerics/SysInfo.h"
#include "tests/mainwin/MainFormFixture.h"

namespace qv32::testing {
namespace {

// Collects the text of each row of a list widget in row order, so tests can check which names the
// composer's file list shows; an empty list gives an empty QStringList.
QStringList Texts(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts.push_back(list.item(i)->text());
  return texts;
}

// Fixture whose main window opens the real animation window through a shared AnimationHandOver;
// each test passes a visit callback that drives the animation window while it is open, then checks
// the main window once the button press returns.
class HandOverTest : public MainFormTest {
 public:
  // Builds the window pair once per test: the animation host gets an 800x600 screen, the scripted
  // input pump, a manual timer and the scripted file dialogs, and the main host a 1024x768, 32-bit
  // display. handOver_ stays in the fixture so tests can ask for the kept window and how many
  // windows were created.
  TMainForm& createWith(AnimationHandOver::Visit visit) {
    AnimFormHost animHost;
    animHost.screenSize = [] { return QSize(800, 600); };
    animHost.input = &pump_;
    animHost.manualTimer = true;
    animHost.dialogs = &dialogs_;
    handOver_ = std::make_shared<AnimationHandOver>(std::move(visit), animHost);
    MainFormHost host;
    host.displayBitsPerPixel = [] { return 32; };
    host.screenSize = [] { return QSize(1024, 768); };
    host.environment = &environment_;
    host.animationWindow = AnimationWindowEntry(handOver_);
    form_ = std::make_unique<TMainForm>(host);
    EXPECT_TRUE(form_->created());
    return *form_;
  }
  // Switches on keeping the animation window by applying an edited environment record, the same
  // path the options use, and asserts the option reads back set; tests call it before the first
  // button press.
  void keepWindow(TMainForm& form) {
    EnvironmentRecord record = form.options().environmentRecord();
    record.keepAnimWindow = 1;
    form.options().applyEnvironment(record);
    ASSERT_TRUE(form.options().keepAnimWindow());
  }
  // IsNT is global state, so it is saved here and restored in TearDown for the tests that follow.
  void SetUp() override {
    MainFormTest::SetUp();
    savedIsNT_ = SysInfo.IsNT;
    SysInfo.IsNT = true;  // every thread choice offered
  }
  void TearDown() override {
    MainFormTest::TearDown();
    SysInfo.IsNT = savedIsNT_;
    // ThreadCount is global and changed through the options dialog by chooseThreads, so it is
    // reset to 0 after each test.
    ThreadCount = 0;
  }
  // Chooses a thread button of the options dialog and closes it with OK, as a user does.
  void chooseThreads(TMainForm& form, int button) {
    TOptsDlg& dialog = form.options().optsDlg();
    // The clicks are queued with a zero-delay timer before the options button is pressed, so they
    // run from the event loop after the dialog has been opened; dialog is captured by reference
    // and lives inside form.
    QTimer::singleShot(0, &dialog, [&dialog, button] {
      dialog.ThreadsRG->button(button)->click();
      dialog.OkBtnClick();
    });
    QTest::mouseClick(find<QPushButton>("OptsBtn"), Qt::LeftButton);
  }
  // Returns a fresh copy of a fractal's parameters, so before and after snapshots can be compared.
  static TFracParams paramsOf(TFractal& f) {
    TFracParams p;
    f.GetParams(p);
    return p;
  }

  platform::ScriptedInputPump pump_;
  platform::ScriptedFileDialogs dialogs_;
  std::shared_ptr<AnimationHandOver> handOver_;
  bool savedIsNT_ = false;
};

// The visit records the parameters it is handed, zooms once, records again and clicks the
// bookmark, which is what makes the main window take the zoomed view back.
TEST_F(HandOverTest, BookmarkHandsTheAnimationsViewBack) {
  TFracParams handed, zoomed;
  TMainForm& form = createWith([&](TAnimForm& anim) {
    anim.GetCurrentParams(handed);
    anim.navigator().NavZoomSBMouseDown(Qt::LeftButton);
    anim.GetCurrentParams(zoomed);
    anim.BookmarkOffSBClick();
  });
  const TFracParams before = paramsOf(form.mainFractal());
  // The main fractal is 512 wide, while the handed parameters are 200x200, which shows the
  // handover resizes to the animation's size but keeps the main window's corner.
  ASSERT_EQ(before.Width, 512);
  const std::size_t history = form.historySheet().history().count();

  form.options().AnimBtnMouseDown(Qt::LeftButton);

  // Handed over at the animation's size, in the main window's window.
  EXPECT_EQ(handed.Width, 200);
  EXPECT_EQ(handed.Height, 200);
  EXPECT_EQ(handed.XL, before.XL);
  EXPECT_EQ(handed.YT, before.YT);
  // Taken back: the zoomed view becomes the main fractal's, calculated and shown.
  const TFracParams after = paramsOf(form.mainFractal());
  EXPECT_EQ(after.XL, zoomed.XL);
  EXPECT_EQ(after.XR, zoomed.XR);
  EXPECT_EQ(after.YT, zoomed.YT);
  EXPECT_NE(after.XL, before.XL);
  EXPECT_EQ(form.mainFractal().GetState(), fsDisplayed);
  // Taking the view back adds one history entry, and the newest entry holds the view from before
  // the handover, since its XL equals before.XL.
  EXPECT_EQ(form.historySheet().history().count(), history + 1);
  EXPECT_EQ(form.historySheet().history().entry(form.historySheet().history().count() - 1).params.XL, before.XL);
  EXPECT_EQ(handOver_->window(), nullptr);  // not kept
  // recorder_ collects messages raised during the run; none are expected, and lastText is printed
  // on failure.
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

// Zooming and then pressing navigation button 0 without the bookmark leaves the main fractal's
// area, width and history unchanged, and no window is kept.
TEST_F(HandOverTest, WithoutBookmarkTheMainWindowStaysAsItWas) {
  TMainForm& form = createWith([](TAnimForm& anim) {
    anim.navigator().NavZoomSBMouseDown(Qt::LeftButton);
    anim.navigator().NavButtonClick(0);
  });
  const TFracParams before = paramsOf(form.mainFractal());
  const std::size_t history = form.historySheet().history().count();
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  const TFracParams after = paramsOf(form.mainFractal());
  EXPECT_EQ(after.XL, before.XL);
  EXPECT_EQ(after.YB, before.YB);
  EXPECT_EQ(after.Width, before.Width);
  EXPECT_EQ(form.historySheet().history().count(), history);
  EXPECT_EQ(handOver_->window(), nullptr);
}

TEST_F(HandOverTest, AKeptWindowResumesOnOtherButtonsAndTakesNewParametersOnTheLeft) {
  std::vector<TFracParams> seen;
  TMainForm& form = createWith([&](TAnimForm& anim) {
    TFracParams p;
    anim.GetCurrentParams(p);
    seen.push_back(p);
    anim.navigator().NavZoomSBMouseDown(Qt::LeftButton);
  });
  keepWindow(form);
  const TFracParams main = paramsOf(form.mainFractal());
  // Cycling is on before the first press to show that creating a window stops it; it is switched
  // on again afterwards to show that resuming the kept window leaves it alone.
  form.palettes().SetCycling(true);
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  ASSERT_NE(handOver_->window(), nullptr);
  EXPECT_FALSE(form.palettes().cycling()) << "a new window stops the cycling";
  form.palettes().SetCycling(true);
  TFracParams left;
  // Read after the first visit returned, these are the parameters the kept window was left with,
  // zoomed once from the main view.
  handOver_->window()->GetCurrentParams(left);
  form.options().AnimBtnMouseDown(Qt::RightButton);
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  // Three visits from one window: the left press hands over the main view, the right press resumes
  // the view as left, and the second left press hands over the main view again.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(handOver_->windowsCreated(), 1);
  EXPECT_EQ(seen[0].XL, main.XL);
  EXPECT_EQ(seen[1].XL, left.XL);  // resumed as it was left
  EXPECT_NE(seen[1].XL, main.XL);
  EXPECT_EQ(seen[2].XL, main.XL);  // handed the main view again
  EXPECT_TRUE(form.palettes().cycling()) << "the kept window leaves the cycling alone";
  // Cycling is switched off so none stays running after the test.
  form.palettes().SetCycling(false);
}

// The composer's file list starts in the animations' default folder, so a flight just saved
// there is listed; it lists hidden folders too, which a double click walks into; and the next
// window of the run starts its list where the last one was walked to.
TEST_F(HandOverTest, TheComposersListStartsWhereFlightsAreSavedAndThenWhereTheUserWalked) {
  // defaultFolder and hidden are set only after createWith returns but before any press; the visit
  // captures them by reference, so it sees the set values.
  QString defaultFolder;
  QString hidden;
  std::vector<QString> startedIn;
  std::vector<QStringList> listed;
  TMainForm& form = createWith([&](TAnimForm& anim) {
    const auto* folderLabel = FindNamed<QLabel>(anim, "CompDirLab");
    auto* files = FindNamed<QListWidget>(anim, "CompFileLB");
    startedIn.push_back(folderLabel->text());
    // Only the first window saves a flight and walks the list; the second only records where its
    // list starts.
    if (startedIn.size() > 1) return;

    anim.recorder().RecAnimSBClick();
    anim.recorder().StopAnimSBClick();
    // A fixed instruction list is put in the record and marked available, so the save button has
    // something to write.
    anim.session().AnimRecord.Instructions = {2, 0x02, 0x00};
    anim.session().RecordAvailable = true;
    // The scripted dialog answers the next save request with flight.QVA in the default folder.
    dialogs_.answer(QDir(defaultFolder).filePath("flight.QVA"));
    anim.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anim));
    QTest::mouseClick(FindNamed<QPushButton>(anim, "SaveAnimBtn"), Qt::LeftButton);
    ASSERT_TRUE(dialogs_.lastRequest());
    EXPECT_EQ(QDir(dialogs_.lastRequest()->initialDirectory).absolutePath().toStdString(),
              QDir(defaultFolder).absolutePath().toStdString())
        << "saved where the dialog starts";
    FindNamed<QTabWidget>(anim, "AnimationPC")->setCurrentIndex(2);
    listed.push_back(Texts(*files));

    // Folders are listed as bracketed names, so the hidden folder must appear exactly once as
    // "[.flights]".
    const QList<QListWidgetItem*> entry = files->findItems("[.flights]", Qt::MatchExactly);
    ASSERT_EQ(entry.size(), 1);
    files->scrollToItem(entry[0]);
    // What a double click delivers: a click, then the double click and its release.
    const QPoint at = files->visualItemRect(entry[0]).center();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(files->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(folderLabel->text().toStdString(), hidden.toStdString());
    listed.push_back(Texts(*files));
    anim.hide();
  });
  // The default folder comes from the directory entry for kAnimationsDirectory; older.QVA goes
  // into the hidden folder, and notes.txt into the default folder, where the mask must filter it
  // out.
  defaultFolder = QString::fromStdString(DirectoryEntry(kAnimationsDirectory));
  ASSERT_FALSE(defaultFolder.isEmpty());
  hidden = QDir(defaultFolder).filePath(".flights");
  ASSERT_TRUE(QDir().mkpath(hidden));
  // Opening for writing creates an empty file, and the temporary QFile closes it at the end of the
  // statement.
  QFile(QDir(hidden).filePath("older.QVA")).open(QIODevice::WriteOnly);
  QFile(QDir(defaultFolder).filePath("notes.txt")).open(QIODevice::WriteOnly);

  // Without keepWindow, two left presses create two windows, so the second shows where the first
  // one's list was walked to.
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  form.options().AnimBtnMouseDown(Qt::LeftButton);

  ASSERT_EQ(handOver_->windowsCreated(), 2);
  ASSERT_EQ(startedIn.size(), 2u);
  EXPECT_EQ(startedIn[0].toStdString(), QDir(defaultFolder).absolutePath().toStdString());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_TRUE(listed[0].contains("flight.QVA")) << listed[0].join(' ').toStdString();
  EXPECT_TRUE(listed[0].contains("[..]"));
  EXPECT_FALSE(listed[0].contains("notes.txt")) << "files stay filtered by the mask";
  EXPECT_TRUE(listed[1].contains("older.QVA")) << listed[1].join(' ').toStdString();
  EXPECT_EQ(startedIn[1].toStdString(), hidden.toStdString()) << "a new window starts where the last one was walked to";
  // Removes what the test created in the animations folder so later runs start without it.
  QDir(hidden).removeRecursively();
  QFile::remove(QDir(defaultFolder).filePath("flight.QVA"));
  QFile::remove(QDir(defaultFolder).filePath("notes.txt"));
}

// The animation calculates its pictures with the thread choice of the moment it is entered, a
// kept window too, whichever button resumes it.
TEST_F(HandOverTest, TheAnimationsFractalFollowsTheThreadChoice) {
  std::vector<std::int32_t> seen;
  TMainForm& form = createWith([&](TAnimForm& anim) {
    // Records the view's ThreadCount as it stands when the window is entered.
    seen.push_back(anim.view().ThreadCount);
    // A zoom frame works with the view's workers as without them.
    anim.navigator().NavZoomSBMouseDown(Qt::LeftButton);
    EXPECT_GE(anim.view().GetState(), fsCalculated);
    EXPECT_EQ(anim.view().GetError(), 0);
  });
  keepWindow(form);
  // Each row holds the dialog's thread button index, the mouse button used on the animation
  // button, and the ThreadCount the view should carry: button 3 gives 4, 1 gives 1, 0 gives 0 and
  // 2 gives 2; the right-button row shows a resumed kept window takes the new choice too.
  const struct {
    int button;
    Qt::MouseButton mouse;
    std::int32_t threads;
  } visits[] = {{3, Qt::LeftButton, 4}, {1, Qt::RightButton, 1}, {0, Qt::LeftButton, 0}, {2, Qt::LeftButton, 2}};
  for (const auto& v : visits) {
    chooseThreads(form, v.button);
    form.options().AnimBtnMouseDown(v.mouse);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), v.threads) << v.button;
  }
  EXPECT_EQ(seen.size(), std::size(visits));
  EXPECT_EQ(handOver_->windowsCreated(), 1);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

TEST_F(HandOverTest, ARatioOutsideBothBandsIsRefused) {
  int visits = 0;
  TMainForm& form = createWith([&](TAnimForm&) { ++visits; });
  TFractal& main = form.mainFractal();
  TFracArea area;
  main.GetArea(area);
  // Half as high as wide.
  area.YB = area.YT;
  TFracNumber height = area.XR;
  main.NumSub(height, area.XL);
  main.NumHalf(height);
  main.NumSub(area.YB, height);
  main.SetArea(area);
  // The main fractal is calculated and painted for the new area before the press, and the recorder
  // is cleared so only messages from the press are checked.
  main.Calculate();
  form.MainPBPaint();
  recorder_->clear();
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  EXPECT_EQ(visits, 0);
  ASSERT_GE(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->entries().front().text, "Animation mode not possible.\nUse width:height ratios of 1:1 or 4:3.");
  EXPECT_EQ(handOver_->window(), nullptr);
}

TEST_F(HandOverTest, TheModalWindowRunsUntilExitAndItsBookmarkCounts) {
  // An empty visit lets the real modal window run until its exit button is clicked from the timer.
  TMainForm& form = createWith({});
  const TFracParams before = paramsOf(form.mainFractal());
  bool shown = false;
  // The animation window is the active modal window once the button has opened it.
  QTimer::singleShot(0, [&] {
    QWidget* anim = QApplication::activeModalWidget();
    // Falls back to a visible top-level widget named "AnimForm" when no modal widget is reported
    // active.
    if (anim == nullptr) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "AnimForm" && w->isVisible()) anim = w;
    }
    ASSERT_NE(anim, nullptr);
    // The wait's result is ignored; processEvents lets pending events run before the window is
    // driven.
    static_cast<void>(QTest::qWaitForWindowActive(anim, 2000));
    QCoreApplication::processEvents();
    shown = true;
    auto* window = static_cast<TAnimForm*>(anim);
    window->navigator().NavZoomSBMouseDown(Qt::LeftButton);
    window->BookmarkOffSBClick();
    anim->findChild<QPushButton*>("ExitBtn")->click();
  });
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  EXPECT_TRUE(shown);
  // The bookmark set before exiting makes the main fractal take the zoomed view, so its XL
  // changes.
  EXPECT_NE(paramsOf(form.mainFractal()).XL, before.XL);
}

}  // namespace
}  // namespace qv32::testing
