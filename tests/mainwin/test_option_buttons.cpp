// The Options, Colors, Help and animation buttons of the main window. Modal dialogs are
// driven from a single-shot timer so no test waits for a user.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "MainFormFixture.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/Colors.h"
#include "mainwin/Controls.h"
#include "mainwin/MainMessages.h"
#include "mainwin/OptsDialog.h"
#include "numerics/Globals.h"
#include "numerics/SysInfo.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for the main window's option buttons. It saves and forces `SysInfo.IsNT` so the two- and
// four-thread buttons are enabled, and it resets the shared globals before and after each test, so
// values written back by one dialog never reach the next test.
class OptionButtonsTest : public MainFormTest {
 public:
  void SetUp() override {
    MainFormTest::SetUp();
    savedIsNT_ = SysInfo.IsNT;
    // The original value is kept in `savedIsNT_` and restored in `TearDown` after the base fixture
    // has finished.
    SysInfo.IsNT = true;  // worker threads available
    resetGlobals();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    SysInfo.IsNT = savedIsNT_;
    resetGlobals();
  }
  // These are the starting values the tests compare against. `OptionsCancelChangesNothing` expects
  // `ThreadCount` to still be 0, and `OptionsOkAppliesEveryValue` expects `SaveEnvOnExit` to go
  // from 1 to 0 and `MemoryMode` from 1 to 2.
  static void resetGlobals() {
    SaveEnvOnExit = 1;
    ThreadCount = 0;
    JPEGQuality = 100;
    MemoryMode = 1;
    OptionFlags = kOptionCaptureMouse;
    // The list starts empty, so the seven entries checked later must have been filled in by the
    // window itself.
    DirectoryList.clear();
  }

  // A window whose help directory and animation window the test chooses.
  TMainForm& createWith(const std::function<void(MainFormHost&)>& adjust) {
    // The host reports a 32-bit display on an 800 x 600 screen. `adjust` runs after those
    // defaults, so a test can override them or add callbacks such as `launchBrowser`.
    MainFormHost host;
    host.displayBitsPerPixel = [] { return 32; };
    host.screenSize = [] { return QSize(800, 600); };
    host.environment = &environment_;
    adjust(host);
    // `form_` owns the window, and each call replaces it. Loops over cases call `form_.reset()` so
    // that every case starts from a fresh window.
    form_ = std::make_unique<TMainForm>(host);
    return *form_;
  }

  // Runs `whileShown` as soon as the modal dialog is up.
  static void whenModal(QObject* context, std::function<void()> whileShown) {
    // A zero-delay single shot only runs once an event loop processes events, which happens inside
    // the modal dialog's own loop after it is up. With `context` as the receiver, the call is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, context, std::move(whileShown));
  }

  bool savedIsNT_ = false;
};

TEST_F(OptionButtonsTest, OptionsOkAppliesEveryValue) {
  TMainForm& form = create();
  ASSERT_TRUE(form.created());
  // The dialog is fetched before the button is clicked so the lambda can capture it by reference.
  TOptsDlg& dialog = form.options().optsDlg();
  std::int32_t shownZoom = 0;
  QString shownDirectory;
  bool shownMatchRatio = false;
  // The lambda first reads what the window handed in, then edits every control, then accepts.
  whenModal(&dialog, [&] {
    shownZoom = dialog.GetZoomInFac();
    shownDirectory = dialog.DirEdits[3]->text();
    shownMatchRatio = dialog.MatchRatioCB->isChecked();
    dialog.ZoomInFacME->setText("40");
    // `setText` does not move the focus, so the edit's exit handler is called by hand to check the
    // new value and take it.
    dialog.ZoomInFacMEExit();
    // In the thread group, button index 2 stands for two threads, as the thread-choice test below
    // maps button 3 to 4, button 1 to 1 and button 0 to 0.
    dialog.ThreadsRG->button(2)->click();
    dialog.JPGME->setText("80");
    dialog.JPGMEExit();
    // The second memory button is mode 2.
    dialog.MemoryGB->button(1)->click();
    dialog.EnvirCB->click();
    // Match ratio is shown checked, so this click clears it. The window is then expected to report
    // `matchRatio()` as false.
    dialog.MatchRatioCB->click();
    dialog.AnimWindCB->click();
    dialog.DirEdits[0]->setText("/pictures/");
    dialog.DirectEdit->setText("/usr/bin/");
    dialog.NameEdit->setText("firefox");
    dialog.OkBtnClick();
  });
  // The click opens the modal dialog, the queued lambda fills it and presses OK, and only then
  // does the click return.
  QTest::mouseClick(find<QPushButton>("OptsBtn"), Qt::LeftButton);

  // What the dialog was handed.
  EXPECT_EQ(shownZoom, 25);
  // `DirectoryList` was filled by the window before the dialog opened, so index 3 is within range
  // here.
  EXPECT_EQ(shownDirectory.toStdString(), DirectoryList[3]);
  EXPECT_TRUE(shownMatchRatio);
  // What the window took back.
  EXPECT_EQ(form.zoom().zoomFactor(), 40);
  EXPECT_EQ(ThreadCount, 2);
  EXPECT_EQ(JPEGQuality, 80);
  EXPECT_EQ(MemoryMode, 2);
  EXPECT_EQ(SaveEnvOnExit, 0);
  EXPECT_FALSE(form.options().matchRatio());
  EXPECT_TRUE(form.options().keepAnimWindow());
  ASSERT_EQ(DirectoryList.size(), 7u);
  EXPECT_EQ(DirectoryList[0], "/pictures/");
  EXPECT_EQ(form.options().browserDir(), "/usr/bin/");
  EXPECT_EQ(form.options().browserExe(), "firefox");
  // All five fractals are expected to take the new count of 2, not only the main one.
  EXPECT_EQ(calculatingThreadCounts(form), std::vector<std::int32_t>(5, 2));
  // Any message box shown during the round trip is a failure, and its text is printed with the
  // failure.
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

TEST_F(OptionButtonsTest, OptionsCancelChangesNothing) {
  TMainForm& form = create();
  const std::vector<std::string> directories = DirectoryList;
  TOptsDlg& dialog = form.options().optsDlg();
  whenModal(&dialog, [&] {
    dialog.ZoomInFacME->setText("70");
    dialog.ZoomInFacMEExit();
    dialog.ThreadsRG->button(3)->click();
    dialog.MatchRatioCB->click();
    dialog.DirEdits[0]->setText("/elsewhere/");
    // Close instead of OK, so none of the edits above may reach the window.
    dialog.CloseBtn->click();
  });
  // The handler is called directly rather than through a mouse click. It must follow the same
  // modal path.
  form.options().OptsBtnClick();
  EXPECT_EQ(form.zoom().zoomFactor(), 25);
  EXPECT_EQ(ThreadCount, 0);
  // Both the global and the main fractal's own thread count must still be 0.
  EXPECT_EQ(form.mainFractal().ThreadCount, 0);
  EXPECT_TRUE(form.options().matchRatio());
  EXPECT_EQ(DirectoryList, directories);
}

TEST_F(OptionButtonsTest, EveryFractalFollowsEachThreadChoice) {
  TMainForm& form = create();
  const struct {
    int button;
    std::int32_t threads;
  } choices[] = {{3, 4}, {1, 1}, {2, 2}, {0, 0}};
  TOptsDlg& dialog = form.options().optsDlg();
  for (const auto& c : choices) {
    // Capturing `c` by reference is fine because the timer fires inside this same iteration's
    // modal run.
    whenModal(&dialog, [&] {
      dialog.ThreadsRG->button(c.button)->click();
      dialog.OkBtnClick();
    });
    QTest::mouseClick(find<QPushButton>("OptsBtn"), Qt::LeftButton);
    EXPECT_EQ(calculatingThreadCounts(form), std::vector<std::int32_t>(5, c.threads)) << c.button;
  }
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

// One colours-dialog scenario. `create` says whether a palette is designed in the dialog, `ok`
// chooses OK or Close, and `changesMemo` is the expected outcome.
struct PaletteCase {
  const char* name;
  bool create;
  bool ok;
  bool changesMemo;
};

TEST_F(OptionButtonsTest, ColorsButtonPutsTheDesignersPaletteIntoTheMemo) {
  const PaletteCase cases[] = {
      {"created and OK", true, true, true},
      {"OK without a palette", false, true, false},
      {"created, then closed", true, false, false},
  };
  for (const PaletteCase& c : cases) {
    TMainForm& form = create();
    auto* memo = find<QPlainTextEdit>("ColMemo");
    auto* name = find<QLineEdit>("PalNameED");
    // Marker text and tab 0 let the unchanged cases prove that nothing was written to the memo,
    // name or tab.
    memo->setPlainText("before");
    name->setText("old");
    find<QTabWidget>("MainPG")->setCurrentIndex(0);
    TColsDlg& dialog = form.options().colsDlg();
    // The palette is copied so its bytes can be compared after the dialog closes.
    const TPalette256 paletteBefore = form.mainFractal().GetLogPalette();
    std::vector<std::string> designed;
    whenModal(&dialog, [&] {
      if (c.create) {
        // Two colours are taken in order, red (255, 0, 0) and then black (0, 0, 0).
        for (const char* rgb : {"255", "0"}) {
          dialog.RedME->setText(rgb);
          dialog.GreenME->setText("0");
          dialog.BlueME->setText("0");
          dialog.TakeBtnClick();
        }
        dialog.TotalColorsME->setText("16");
        dialog.PalCreateBtnClick();
        // The designed lines are read while the dialog is still open, so they can be compared with
        // the memo afterwards.
        designed = dialog.GetPaletteLines();
      }
      (c.ok ? dialog.OkBtn : dialog.CloseBtn)->click();
    });
    QTest::mouseClick(find<QPushButton>("ColsBtn"), Qt::LeftButton);
    if (c.changesMemo) {
      ASSERT_EQ(designed.size(), 17u) << c.name;  // the name line and 16 colours
      // Splitting on newlines must give exactly the 17 lines with no trailing empty line.
      const QStringList lines = memo->toPlainText().split('\n');
      ASSERT_EQ(lines.size(), 17) << c.name;
      for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].toStdString(), designed[std::size_t(i)]) << c.name;
      EXPECT_EQ(name->text().toStdString(), dialog.GetPaletteName()) << c.name;
      // Accepting a palette also switches the page control to the colours sheet.
      EXPECT_EQ(find<QTabWidget>("MainPG")->currentWidget(), form.control(Ctl::ColorsSheet)) << c.name;
      EXPECT_TRUE(form.palettes().paletteTested()) << c.name;
      // The fractal's palette bytes must differ from the copy taken before, so the new palette was
      // really applied.
      EXPECT_NE(std::memcmp(&form.mainFractal().GetLogPalette(), &paletteBefore, sizeof paletteBefore), 0) << c.name;
    } else {
      EXPECT_EQ(memo->toPlainText(), "before") << c.name;
      EXPECT_EQ(name->text(), "old") << c.name;
      EXPECT_EQ(find<QTabWidget>("MainPG")->currentIndex(), 0) << c.name;
    }
    form_.reset();
  }
}

TEST_F(OptionButtonsTest, HelpOpensTheIndexWithTheFirstBrowserThatStarts) {
  // The process id keeps parallel test runs from sharing the directory. `remove_all` clears
  // anything left by an earlier run that aborted.
  const fs::path dir = fs::temp_directory_path() / ("qv32_help_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string noBrowser =
      "Could not find an HTML browser.\nPlease enter path and name\nof an HTML-browser under "
      "`Options\u00B4.\nOtherwise the help file cannot be displayed.";
  // Records the arguments of each browser start attempt.
  struct Launch {
    fs::path program, document, workingDir;
  };
  const fs::path index = dir / "QV32Help" / "Index.htm";
  // The browser setting a fresh window holds: an empty directory and `xdg-open`, as the unchanged
  // cases show.
  const fs::path configured = "xdg-open";
  const struct {
    const char* name;
    bool helpExists;
    bool xdgOpenInstalled;
    // `launchBrowser` returns true only on this numbered call. With 0, no attempt ever matches
    // because the recorded count is at least 1 when it is compared.
    int startsAt;  // the attempt whose program starts (1..3), 0: none
    std::vector<fs::path> tried;
    const char* message;  // nullptr: none
    // The expected `browserDir()` and `browserExe()` after the click.
    std::pair<std::string, std::string> browserAfter;
  } cases[] = {
      {"no help files", false, true, 1, {}, "The help files directory and help index file does not exist.",
       {"", "xdg-open"}},
      {"configured browser", true, true, 1, {configured}, nullptr,
       {"", "xdg-open"}},
      {"desktop opener found", true, true, 2, {configured, "/usr/bin/xdg-open"}, nullptr, {"/usr/bin/", "xdg-open"}},
      {"opener not found, default browser starts", true, false, 3,
       {configured, "xdg-open", "/usr/bin/x-www-browser"}, nullptr, {"/usr/bin/", "x-www-browser"}},
      // A browser that never started must not replace the user's setting.
      {"nothing starts", true, true, 0, {configured, "/usr/bin/xdg-open", "/usr/bin/x-www-browser"}, noBrowser.c_str(),
       {"", "xdg-open"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The help folder is recreated per case, so `helpExists` alone decides whether the index page
    // is there.
    fs::remove_all(dir / "QV32Help");
    if (c.helpExists) {
      fs::create_directories(dir / "QV32Help");
      std::ofstream(index) << "<html></html>";
    }
    std::vector<Launch> launches;
    createWith([&](MainFormHost& host) {
      host.programDirectory = dir;
      // Each attempt is recorded before deciding whether it starts. In "no help files" no attempt
      // is recorded at all, so the missing index is reported before any browser is tried.
      host.launchBrowser = [&](const fs::path& program, const fs::path& document, const fs::path& workingDir) {
        launches.push_back({program, document, workingDir});
        return static_cast<int>(launches.size()) == c.startsAt;
      };
      host.findProgram = [&](const std::string& name) {
        return name == "xdg-open" && !c.xdgOpenInstalled ? fs::path() : fs::path("/usr/bin") / name;
      };
    });
    // Messages from creating the window are cleared so only the Help click is counted.
    recorder_->clear();
    QTest::mouseClick(find<QPushButton>("HelpBtn"), Qt::LeftButton);
    if (c.message != nullptr) {
      ASSERT_EQ(recorder_->count(), 1u);
      EXPECT_EQ(recorder_->lastText(), c.message);
    } else {
      EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
    }
    ASSERT_EQ(launches.size(), c.tried.size());
    for (std::size_t i = 0; i < launches.size(); ++i) {
      EXPECT_EQ(launches[i].program, c.tried[i]) << i;
      EXPECT_EQ(launches[i].document, index) << i;
      // The working directory is the program path up to and including its last slash or backslash.
      // For bare `xdg-open`, `find_last_of` gives npos, npos + 1 wraps to 0, and the expected
      // directory is "". For `/usr/bin/xdg-open` it is `/usr/bin/`.
      EXPECT_EQ(launches[i].workingDir, c.tried[i].string().substr(0, c.tried[i].string().find_last_of("\\/") + 1))
          << i;
    }
    // The setting changes only when a found program started. "desktop opener found" stores
    // `/usr/bin/` and `xdg-open`, while "nothing starts" keeps the original.
    EXPECT_EQ(form_->options().browserDir(), c.browserAfter.first);
    EXPECT_EQ(form_->options().browserExe(), c.browserAfter.second);
    form_.reset();
  }
  fs::remove_all(dir);
}

// An installed program keeps its help under share/qv32 beside its bin folder; the build tree
// keeps it beside the program. Both are found, the one beside the program first.
TEST_F(OptionButtonsTest, HelpIsFoundBesideTheProgramOrWhereItIsInstalled) {
  const fs::path prefix = fs::temp_directory_path() / ("qv32_help_prefix_" + std::to_string(::getpid()));
  const fs::path bin = prefix / "bin";
  const fs::path beside = bin / "QV32Help" / "Index.htm";
  // The installed location is `share/qv32` under the prefix, a sibling of `bin`, which is the
  // program directory used here.
  const fs::path installed = prefix / "share" / "qv32" / "QV32Help" / "Index.htm";
  const struct {
    const char* name;
    std::vector<fs::path> present;
    fs::path opened;
  } cases[] = {
      {"installed", {installed}, installed},
      {"build tree", {beside}, beside},
      {"both", {beside, installed}, beside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty prefix with only `bin` present, then creates the index files
    // it lists.
    fs::remove_all(prefix);
    fs::create_directories(bin);
    for (const fs::path& index : c.present) {
      fs::create_directories(index.parent_path());
      std::ofstream(index) << "<html></html>";
    }
    std::vector<fs::path> documents;
    createWith([&](MainFormHost& host) {
      host.programDirectory = bin;
      // Every launch succeeds, so exactly one document is expected: the first index found.
      host.launchBrowser = [&](const fs::path&, const fs::path& document, const fs::path&) {
        documents.push_back(document);
        return true;
      };
    });
    recorder_->clear();
    QTest::mouseClick(find<QPushButton>("HelpBtn"), Qt::LeftButton);
    EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
    EXPECT_EQ(documents, std::vector<fs::path>{c.opened});
    form_.reset();
  }
  fs::remove_all(prefix);
}

// The help page must send the user to the settings file the program really reads.
TEST(HelpPage, NamesWhereTheSettingsAreKept) {
  // Reads the help page checked into the source tree, found relative to this test's source
  // directory.
  std::ifstream page(fs::path(QT_TESTCASE_SOURCEDIR) / ".." / ".." / "mainwin" / "QV32Help" / "Index.htm");
  ASSERT_TRUE(page.is_open());
  // The extra parentheses keep the declaration from being parsed as a function declaration. The
  // whole file is read into `text`.
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  // The page must contain `$XDG_CONFIG_HOME/qv32/` followed directly by the environment file name
  // constant.
  EXPECT_NE(text.find(std::string("$XDG_CONFIG_HOME/qv32/") + OptionsFeature::kEnvironmentFileName), std::string::npos);
}

TEST_F(OptionButtonsTest, AnimationButtonRefusesWhatCannotBeAnimated) {
  // The message expected when the animation button passes the checks but the host supplies no
  // animation window. `create()` sets none.
  const std::string notAvailable = "The animation window is not available in this version of QV32.";
  const struct {
    const char* name;
    std::function<void(TMainForm&)> prepare;
    std::string message;
  } cases[] = {
      {"not calculated", [](TMainForm& f) { f.mainFractal().State = fsChanged; },
       std::string(MainErrorMessages[19])},
      {"foreign picture", [](TMainForm& f) { f.setForeignPicture(true); }, std::string(MainErrorMessages[19])},
      {"extended numbers", [](TMainForm& f) { f.mainFractal().NumericType = ntExtended; },
       std::string(MainErrorMessages[16])},
      {"integer numbers", [](TMainForm& f) { f.mainFractal().NumericType = ntInt128; },
       std::string(MainErrorMessages[16])},
      {"double numbers, no animation window", [](TMainForm& f) { f.mainFractal().NumericType = ntDouble; },
       notAvailable},
      {"single numbers, no animation window", [](TMainForm&) {}, notAvailable},
  };
  // Each case gets a fresh window, and exactly one message with the expected text is required.
  for (const auto& c : cases) {
    TMainForm& form = create();
    c.prepare(form);
    recorder_->clear();
    // Calls the mouse-down handler directly with the left button.
    form.options().AnimBtnMouseDown(Qt::LeftButton);
    ASSERT_EQ(recorder_->count(), 1u) << c.name;
    EXPECT_EQ(recorder_->lastText(), c.message) << c.name;
    form_.reset();
  }
}

TEST_F(OptionButtonsTest, AnimationWindowGetsTheButtonAndF2IsALeftClick) {
  std::vector<Qt::MouseButton> calls;
  TMainForm& form = createWith([&](MainFormHost& host) {
    // Records each button the animation window is opened with.
    host.animationWindow = [&](TMainForm&, Qt::MouseButton button) { calls.push_back(button); };
  });
  form.show();
  // The window must be shown and exposed for key presses to reach a focused widget.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const auto pressF2 = [&form] {
    // F2 goes to the widget holding the focus, or to the form itself when nothing has focus.
    QWidget* target = form.focusWidget() != nullptr ? form.focusWidget() : &form;
    QTest::keyClick(target, Qt::Key_F2);
  };
  QTest::mouseClick(find<QPushButton>("AnimBtn"), Qt::LeftButton);
  // A press without a release is enough, since the handler acts on mouse-down.
  QTest::mousePress(find<QPushButton>("AnimBtn"), Qt::RightButton);
  pressF2();
  // A left click, a right press and then F2, which is expected to arrive as a left button.
  EXPECT_EQ(calls, (std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton, Qt::LeftButton}));
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  // A refused animation never reaches the window.
  form.setForeignPicture(true);
  // Once the picture is marked foreign, F2 shows the refusal message and the animation window gets
  // no fourth call.
  pressF2();
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(recorder_->lastText(), MainErrorMessages[19]);
}

TEST_F(OptionButtonsTest, ARefusedWindowsButtonsDoNothing) {
  // A 24-bit display makes creation fail. The buttons' handlers must then show nothing.
  TMainForm& form = create(24);  // a colour depth the program refuses
  ASSERT_FALSE(form.created());
  recorder_->clear();
  form.options().OptsBtnClick();
  form.palettes().ColsBtnClick();
  form.options().AnimBtnMouseDown(Qt::LeftButton);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

}  // namespace
}  // namespace qv32::testing
