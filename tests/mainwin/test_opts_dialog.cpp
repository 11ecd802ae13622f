// The options dialog: values in and out, the number edits' clamps, the thread buttons, the
// directory slots and the browser path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "mainwin/Controls.h"
#include "mainwin/OptsDialog.h"
#include "mainwin/OptsDialogDirList.h"
#include "numerics/QV32Glob.h"

namespace qv32 {
namespace {

// Creates the dialog on a system with or without worker threads.
std::unique_ptr<TOptsDlg> makeDialog(bool threadsAvailable) {
  // The dialog decides at construction whether worker threads are offered, since buttons 2 and 3
  // are enabled exactly when `threadsAvailable` is true. The global is restored at once so no
  // other test sees the change.
  const bool saved = SysInfo.IsNT;
  SysInfo.IsNT = threadsAvailable;
  auto dialog = std::make_unique<TOptsDlg>();
  SysInfo.IsNT = saved;
  return dialog;
}

// Runs `whileShown` once the modal dialog is up, so no test ever waits on the user.
bool showModalAnd(TOptsDlg& dialog, const std::function<void()>& whileShown) {
  // The lambda is queued on the dialog and runs inside its modal loop. `ShowModal` returns true
  // only when OK closed the dialog, as tested further down.
  QTimer::singleShot(0, &dialog, whileShown);
  return dialog.ShowModal();
}

TEST(OptsDialogTest, SettersAndGettersRoundTrip) {
  auto dialog = makeDialog(true);
  // Neighbouring settings get opposite values, so a getter that returned another setting's value
  // would fail.
  for (const bool on : {true, false}) {
    dialog->SetEnvir(on);
    dialog->SetWideScreen(!on);
    dialog->SetMatchRatio(on);
    dialog->SetAnimWind(!on);
    EXPECT_EQ(dialog->GetEnvir(), on);
    EXPECT_EQ(dialog->GetWideScreen(), !on);
    EXPECT_EQ(dialog->GetMatchRatio(), on);
    EXPECT_EQ(dialog->GetAnimWind(), !on);
  }
  for (const std::int32_t mode : {1, 3, 5}) {
    dialog->SetFormSize(mode);
    EXPECT_EQ(dialog->GetFormSize(), mode);
  }
  for (const std::int32_t factor : {10, 33, 99}) {
    dialog->SetZoomInFac(factor);
    EXPECT_EQ(dialog->GetZoomInFac(), factor);
  }
  for (const std::int32_t quality : {1, 75, 100}) {
    dialog->SetJPGQuality(quality);
    EXPECT_EQ(dialog->GetJPGQuality(), quality);
  }
  for (const std::uint8_t mode : {2, 1}) {
    dialog->SetMemoryMode(mode);
    EXPECT_EQ(dialog->GetMemoryMode(), mode);
  }
  // The set includes the high bit (0x80), so the full byte must survive the round trip.
  for (const std::uint8_t flags : {0x00, 0x02, 0x83}) {
    dialog->SetOptionFlags(flags);
    EXPECT_EQ(dialog->GetOptionFlags(), flags);
  }
}

// Values handed in by the window (from an edited environment file, say) never leave their range.
TEST(OptsDialogTest, SettersKeepValuesInRange) {
  // A setter and getter pair, so different settings share one table of given and expected values.
  struct Case {
    const char* what;
    std::function<void(TOptsDlg&, std::int32_t)> set;
    std::function<std::int32_t(const TOptsDlg&)> get;
    std::int32_t given;
    std::int32_t expected;
  };
  const auto setZoom = [](TOptsDlg& d, std::int32_t v) { d.SetZoomInFac(v); };
  const auto getZoom = [](const TOptsDlg& d) { return d.GetZoomInFac(); };
  const auto setJpg = [](TOptsDlg& d, std::int32_t v) { d.SetJPGQuality(v); };
  const auto getJpg = [](const TOptsDlg& d) { return d.GetJPGQuality(); };
  const auto setSize = [](TOptsDlg& d, std::int32_t v) { d.SetFormSize(v); };
  const auto getSize = [](const TOptsDlg& d) { return d.GetFormSize(); };
  // Zoom is clamped to 10..99, JPEG quality to 1..100 and window size to 1..5, each to the nearer
  // bound. For example, zoom 100 becomes 99 and zoom -5 becomes 10.
  const std::vector<Case> cases{
      {"zoom 0", setZoom, getZoom, 0, 10},       {"zoom -5", setZoom, getZoom, -5, 10},
      {"zoom 100", setZoom, getZoom, 100, 99},   {"jpeg 0", setJpg, getJpg, 0, 1},
      {"jpeg 250", setJpg, getJpg, 250, 100},    {"size 0", setSize, getSize, 0, 1},
      {"size 6", setSize, getSize, 6, 5},
  };
  auto dialog = makeDialog(true);
  for (const Case& c : cases) {
    c.set(*dialog, c.given);
    EXPECT_EQ(c.get(*dialog), c.expected) << c.what;
  }
  dialog->SetMemoryMode(2);
  // An invalid memory mode is not clamped. It is ignored, and the earlier mode 2 stays.
  for (const std::uint8_t bad : {0, 3, 255}) {
    dialog->SetMemoryMode(bad);
    EXPECT_EQ(dialog->GetMemoryMode(), 2) << int{bad};
  }
}

TEST(OptsDialogTest, ShowPutsTheValuesIntoTheControls) {
  auto dialog = makeDialog(true);
  dialog->SetFormSize(3);
  dialog->SetEnvir(true);
  dialog->SetWideScreen(false);
  dialog->SetMatchRatio(true);
  dialog->SetAnimWind(true);
  dialog->SetZoomInFac(32);
  dialog->SetJPGQuality(85);
  dialog->SetMemoryMode(2);
  dialog->SetOptionFlags(0x02);
  // `FormShow` copies the stored values into the controls. The screen size decides which window
  // sizes are enabled.
  dialog->FormShow(QSize(1600, 1200));

  // Window size n is button index n - 1.
  EXPECT_TRUE(dialog->FormSizeRG->button(2)->isChecked());
  EXPECT_TRUE(dialog->EnvirCB->isChecked());
  EXPECT_FALSE(dialog->WideScreenCB->isChecked());
  EXPECT_TRUE(dialog->MatchRatioCB->isChecked());
  EXPECT_TRUE(dialog->AnimWindCB->isChecked());
  EXPECT_EQ(dialog->ZoomInFacME->text(), "32");
  // Zoom out is 10000 / zoom in. Here 10000 / 32 = 312.5, which rounds to 312.
  EXPECT_EQ(dialog->ZoomOutFacME->text(), "312");  // 312.5 rounds to even
  EXPECT_EQ(dialog->JPGME->text(), "85");
  // Memory mode 2 is item index 1.
  EXPECT_EQ(dialog->MemoryGB->itemIndex(), 1);
  // Capture mouse follows bit value 2 of the flags. 0x02 checks it, and 0x81 later leaves it
  // clear.
  EXPECT_TRUE(dialog->CaptureMouseCB->isChecked());

  dialog->SetOptionFlags(0x81);
  dialog->SetMemoryMode(1);
  dialog->FormShow(QSize(1600, 1200));
  EXPECT_FALSE(dialog->CaptureMouseCB->isChecked());
  EXPECT_EQ(dialog->MemoryGB->itemIndex(), 0);
}

// Only the sizes the screen holds in both directions are offered.
TEST(OptsDialogTest, WindowSizesTheScreenCannotHoldAreDisabled) {
  struct Case {
    QSize screen;
    int enabledSizes;
  };
  auto dialog = makeDialog(true);
  // The enabled sizes form a prefix, and each needs both dimensions. For example, 1279 x 1024 is
  // one pixel too narrow for the fourth size, which 1280 x 1024 enables, and 1600 x 900 is too
  // short for it.
  for (const Case c : {Case{QSize(800, 600), 1}, Case{QSize(1024, 768), 2}, Case{QSize(1279, 1024), 3},
                       Case{QSize(1280, 1024), 4}, Case{QSize(1920, 1080), 4}, Case{QSize(1600, 900), 3},
                       Case{QSize(2560, 1440), 5}}) {
    dialog->FormShow(c.screen);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(dialog->FormSizeRG->button(i)->isEnabled(), i < c.enabledSizes)
          << c.screen.width() << " x " << c.screen.height() << " " << i;
  }
}

TEST(OptsDialogTest, ZoomOutShowsTheRoundedReciprocal) {
  struct Case {
    std::int32_t zoomIn;
    const char* zoomOut;
  };
  auto dialog = makeDialog(true);
  // 10000 / zoom in, rounded. For example, 10000 / 30 = 333.3 shows as 333, and 10000 / 99 =
  // 101.01 shows as 101.
  for (const Case c : {Case{25, "400"}, Case{32, "312"}, Case{10, "1000"}, Case{99, "101"}, Case{30, "333"},
                       Case{80, "125"}}) {
    dialog->SetZoomInFac(c.zoomIn);
    dialog->FormShow(QSize(1600, 1200));
    EXPECT_EQ(dialog->ZoomOutFacME->text(), c.zoomOut) << c.zoomIn;
  }
}

TEST(OptsDialogTest, LeavingTheZoomInEditClampsAndUpdatesZoomOut) {
  struct Case {
    const char* typed;
    std::int32_t value;
    const char* shownIn;
    const char* shownOut;
  };
  auto dialog = makeDialog(true);
  // Numbers are clamped to 10..99 and both edits are rewritten, as with "5" becoming 10 and zoom
  // out 1000. Empty or non-numeric text gives 50 no matter what the earlier value was, and the
  // text stays as typed. " 64" is read as 64 but keeps its leading space.
  for (const Case c : {Case{"5", 10, "10", "1000"}, Case{"0", 10, "10", "1000"}, Case{"40", 40, "40", "250"},
                       Case{" 64", 64, " 64", "156"}, Case{"", 50, "", "200"}, Case{"ab", 50, "ab", "200"},
                       Case{"-7", 10, "10", "1000"}, Case{"150", 99, "99", "101"}}) {
    dialog->ZoomInFacME->setText(c.typed);
    dialog->ZoomInFacMEExit();
    EXPECT_EQ(dialog->GetZoomInFac(), c.value) << c.typed;
    EXPECT_EQ(dialog->ZoomInFacME->text(), c.shownIn) << c.typed;
    EXPECT_EQ(dialog->ZoomOutFacME->text(), c.shownOut) << c.typed;
  }
}

TEST(OptsDialogTest, LeavingTheZoomOutEditClampsAndSetsZoomIn) {
  struct Case {
    const char* typed;
    const char* shownOut;
    std::int32_t zoomIn;
  };
  auto dialog = makeDialog(true);
  // Zoom out is clamped to 101..1000, and zoom in becomes 10000 / zoom out, for example "333"
  // gives 30. Empty, non-numeric or zero input shows 101 and sets zoom in to 99.
  for (const Case c : {Case{"2000", "1000", 10}, Case{"50", "101", 99}, Case{"101", "101", 99},
                       Case{"1000", "1000", 10}, Case{"333", "333", 30}, Case{"", "101", 99}, Case{"x1", "101", 99},
                       Case{"0", "101", 99}, Case{"400", "400", 25}}) {
    dialog->ZoomOutFacME->setText(c.typed);
    dialog->ZoomOutFacMEExit();
    EXPECT_EQ(dialog->ZoomOutFacME->text(), c.shownOut) << c.typed;
    EXPECT_EQ(dialog->GetZoomInFac(), c.zoomIn) << c.typed;
    EXPECT_EQ(dialog->ZoomInFacME->text(), QString::number(c.zoomIn)) << c.typed;
  }
}

TEST(OptsDialogTest, LeavingTheJpegEditClamps) {
  struct Case {
    const char* typed;
    std::int32_t value;
  };
  auto dialog = makeDialog(true);
  // Quality is clamped to 1..100. Unlike the zoom edit, empty or non-numeric input becomes 90 and
  // the text is rewritten to "90".
  for (const Case c : {Case{"0", 1}, Case{"250", 100}, Case{"75", 75}, Case{"", 90}, Case{"q", 90}, Case{"1", 1},
                       Case{"100", 100}}) {
    dialog->JPGME->setText(c.typed);
    dialog->JPGMEExit();
    EXPECT_EQ(dialog->GetJPGQuality(), c.value) << c.typed;
    EXPECT_EQ(dialog->JPGME->text(), QString::number(c.value)) << c.typed;
  }
}

TEST(OptsDialogTest, ThreadCountsCheckTheirButtons) {
  struct Case {
    bool threadsAvailable;
    std::int32_t before;
    std::int32_t asked;
    std::int32_t got;
    int checked;
  };
  // Fields are availability, first count, requested count, resulting count and checked button
  // index. Count 4 maps to button 3. Without worker threads, requests for 2 or 4 give 1.
  const std::vector<Case> cases{
      {true, 0, 0, 0, 0},  {true, 0, 1, 1, 1},  {true, 0, 2, 2, 2},  {true, 0, 4, 4, 3},
      {false, 0, 2, 1, 1}, {false, 0, 4, 1, 1},
      // The one-thread button is already checked, so checking it again runs no handler.
      {false, 1, 4, 1, 1}, {false, 1, 2, 1, 1},
      // No button and no engine setting for these: the count stays.
      {true, 2, 3, 2, 2},  {true, 4, -1, 4, 3}, {true, 1, 8, 1, 1},
  };
  for (const Case& c : cases) {
    auto dialog = makeDialog(c.threadsAvailable);
    EXPECT_EQ(dialog->ThreadsRG->button(2)->isEnabled(), c.threadsAvailable);
    EXPECT_EQ(dialog->ThreadsRG->button(3)->isEnabled(), c.threadsAvailable);
    EXPECT_TRUE(dialog->ThreadsRG->button(0)->isChecked());
    // Setting `before` first means the test checks the change from it to `asked`, not only the
    // final value.
    dialog->SetThreads(c.before);
    dialog->SetThreads(c.asked);
    EXPECT_EQ(dialog->GetThreads(), c.got) << c.before << " -> " << c.asked;
    EXPECT_TRUE(dialog->ThreadsRG->button(c.checked)->isChecked()) << c.before << " -> " << c.asked;
  }
}

TEST(OptsDialogTest, ControlHandlersSetTheValues) {
  auto dialog = makeDialog(true);
  dialog->SetFormSize(1);
  dialog->SetOptionFlags(0x83);
  // The controls show the stored values, so each click below toggles from a known state.
  dialog->FormShow(QSize(1600, 1200));

  dialog->FormSizeRG->button(3)->click();
  EXPECT_EQ(dialog->GetFormSize(), 4);
  dialog->ThreadsRG->button(3)->click();
  EXPECT_EQ(dialog->GetThreads(), 4);
  dialog->ThreadsRG->button(0)->click();
  EXPECT_EQ(dialog->GetThreads(), 0);
  dialog->MemoryGB->button(1)->click();
  EXPECT_EQ(dialog->GetMemoryMode(), 2);

  dialog->EnvirCB->click();
  dialog->WideScreenCB->click();
  dialog->MatchRatioCB->click();
  dialog->AnimWindCB->click();
  EXPECT_TRUE(dialog->GetEnvir());
  EXPECT_TRUE(dialog->GetWideScreen());
  EXPECT_TRUE(dialog->GetMatchRatio());
  EXPECT_TRUE(dialog->GetAnimWind());

  // Capture mouse owns bit value 2 only; the other bits pass through untouched.
  dialog->CaptureMouseCB->click();
  // 0x83 with bit value 2 cleared is 0x81. Clicking again restores 0x83.
  EXPECT_EQ(dialog->GetOptionFlags(), 0x81);
  dialog->CaptureMouseCB->click();
  EXPECT_EQ(dialog->GetOptionFlags(), 0x83);
}

TEST(OptsDialogTest, DirectoriesAlwaysComeBackAsSeven) {
  auto dialog = makeDialog(true);
  // There are always seven slots. Three entries are padded with four empty strings, nine are cut
  // to the first seven, and none give seven empty strings.
  dialog->SetDirectories({"/a/", "/b/", "/c/"});
  EXPECT_EQ(dialog->GetDirectories(), (std::vector<std::string>{"/a/", "/b/", "/c/", "", "", "", ""}));
  dialog->SetDirectories({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  EXPECT_EQ(dialog->GetDirectories(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  dialog->SetDirectories({});
  EXPECT_EQ(dialog->GetDirectories(), std::vector<std::string>(7, ""));
}

TEST(OptsDialogTest, EveryDirectoryStartsAsTheProgramsDirectory) {
  auto dialog = makeDialog(true);
  // Each slot defaults to the cleaned application directory with a trailing slash.
  const std::string programDir = QDir::cleanPath(QCoreApplication::applicationDirPath()).toStdString() + "/";
  EXPECT_EQ(dialog->GetDirectories(), std::vector<std::string>(7, programDir));
}

TEST(OptsDialogTest, BrowsingChangesOnlyTheChosenSlot) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkdir("palettes"));
  const QString palettes = QDir::cleanPath(root.path() + "/palettes");

  auto dialog = makeDialog(true);
  const std::vector<std::string> before{"/0/", "/1/", "/2/", "/3/", "/4/", "/5/", "/6/"};
  dialog->SetDirectories(before);
  // The slot button chooses which slot the directory browser writes into.
  dialog->DirBtns[5]->click();
  EXPECT_EQ(dialog->selectedSlot(), 5);
  // Browsing writes the cleaned path with a trailing slash into slot 5 and leaves the others
  // alone.
  dialog->OptsDirLB->setDirectory(palettes);

  std::vector<std::string> expected = before;
  expected[5] = palettes.toStdString() + "/";
  EXPECT_EQ(dialog->GetDirectories(), expected);

  // Moving up through ".." keeps feeding the same slot.
  dialog->OptsDirLB->setDirectory(palettes + "/..");
  expected[5] = QDir::cleanPath(root.path()).toStdString() + "/";
  EXPECT_EQ(dialog->GetDirectories(), expected);
}

TEST(OptsDialogTest, BrowserPathSplitsIntoDirectoryAndName) {
  struct Case {
    std::string path;
    const char* directory;
    const char* name;
  };
  auto dialog = makeDialog(true);
  // The path is split after its last slash or backslash and rejoined by `GetBrowser`. A path
  // without a separator is all name, and one ending in a separator has an empty name.
  for (const Case& c : {Case{"/usr/bin/firefox", "/usr/bin/", "firefox"},
                        Case{"C:\\Programme\\Netscape\\Netscape.Exe", "C:\\Programme\\Netscape\\", "Netscape.Exe"},
                        Case{"lynx", "", "lynx"}, Case{"/opt/browser/", "/opt/browser/", ""}}) {
    dialog->SetBrowser(c.path);
    EXPECT_EQ(dialog->DirectEdit->text(), c.directory) << c.path;
    EXPECT_EQ(dialog->NameEdit->text(), c.name) << c.path;
    EXPECT_EQ(dialog->GetBrowser(), c.path);
  }
  // An empty path falls back to `xdg-open`.
  dialog->SetBrowser("");
  EXPECT_EQ(dialog->GetBrowser(), "xdg-open");
}

TEST(OptsDialogTest, OkReportsAcceptanceAndCloseDoesNot) {
  auto dialog = makeDialog(true);
  dialog->SetZoomInFac(40);
  EXPECT_TRUE(showModalAnd(*dialog, [&dialog] {
    // The stored 40 is already in the edit, so the controls are filled as the dialog opens.
    EXPECT_EQ(dialog->ZoomInFacME->text(), "40");  // shown on the way up
    dialog->OkBtn->click();
  }));
  EXPECT_FALSE(showModalAnd(*dialog, [&dialog] { dialog->CloseBtn->click(); }));
  EXPECT_EQ(dialog->GetZoomInFac(), 40);
}

// Enter on the default button closes the dialog while an edit still has the focus: what was
// typed there must still be checked and taken.
TEST(OptsDialogTest, OkTakesWhatIsStillTypedIntoTheNumberEdits) {
  struct Case {
    // A pointer to a member, so each case picks which number edit to type into.
    QLineEdit* TOptsDlg::*edit;
    const char* typed;
    std::int32_t zoomIn;
    std::int32_t jpeg;
  };
  // Each case types into one edit. "5" in zoom in is clamped to 10, "200" in zoom out gives zoom
  // in 50 (10000 / 200), and "0" in quality becomes 1. The other value keeps the 25 or 100 set
  // before.
  for (const Case c : {Case{&TOptsDlg::ZoomInFacME, "5", 10, 100}, Case{&TOptsDlg::ZoomOutFacME, "200", 50, 100},
                       Case{&TOptsDlg::JPGME, "0", 25, 1}}) {
    auto dialog = makeDialog(true);
    dialog->SetZoomInFac(25);
    dialog->SetJPGQuality(100);
    EXPECT_TRUE(showModalAnd(*dialog, [&dialog, &c] {
      QLineEdit* edit = (*dialog).*c.edit;
      edit->clear();
      // Typing keeps the focus in the edit, so no exit handler runs. Only OK's own check can take
      // the value.
      QTest::keyClicks(edit, c.typed);
      dialog->OkBtn->click();
    }));
    EXPECT_EQ(dialog->GetZoomInFac(), c.zoomIn) << c.typed;
    EXPECT_EQ(dialog->GetJPGQuality(), c.jpeg) << c.typed;
  }
}

TEST(OptsDialogTest, LeavingANumberEditChecksIt) {
  auto dialog = makeDialog(true);
  dialog->SetZoomInFac(25);
  EXPECT_FALSE(showModalAnd(*dialog, [&dialog] {
    // Focus changes, and with them the edit's exit check, are delivered only to the active window,
    // so the dialog is activated first.
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog.get());
    dialog->ZoomInFacME->setFocus();
    dialog->ZoomInFacME->clear();
    QTest::keyClicks(dialog->ZoomInFacME, "5");
    // Moving the focus away runs the zoom edit's check. "5" is clamped to 10 and zoom out becomes
    // 1000 before Close is clicked.
    dialog->JPGME->setFocus();
    EXPECT_EQ(dialog->ZoomInFacME->text(), "10");
    EXPECT_EQ(dialog->ZoomOutFacME->text(), "1000");
    dialog->CloseBtn->click();
  }));
  EXPECT_EQ(dialog->GetZoomInFac(), 10);
}

}  // namespace
}  // namespace qv32
