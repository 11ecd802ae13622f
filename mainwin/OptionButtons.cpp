// The buttons of the bottom panel that lead out of the main window: options, help and the
// animation window.
#include <array>

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include "mainwin/Colors.h"
#include "mainwin/MainMessages.h"
#include "mainwin/files/Environment.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/OptsDialog.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/ZoomFeature.h"
#include "numerics/Globals.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"

namespace qv32 {

namespace {

constexpr std::int32_t kMsgCalculateFirst = 19;
constexpr std::int32_t kMsgSingleOrDouble = 16;

constexpr std::string_view kNoHelpText = "The help files directory and help index file does not exist.";
constexpr std::string_view kNoBrowserText =
    "Could not find an HTML browser.\nPlease enter path and name\nof an HTML-browser under `Options\u00B4.\nOtherwise "
    "the help file cannot be displayed.";
constexpr const char* kHelpFolder = "QV32Help";
constexpr const char* kHelpIndex = "Index.htm";
constexpr std::string_view kNoAnimationText = "The animation window is not available in this version of QV32.";

// The programs looked for, in order, when the configured browser does not start: the desktop's
// own opener, then Debian's default web browser.
constexpr std::array<const char*, 2> kFallbackBrowsers = {"xdg-open", "x-www-browser"};

bool startDetached(const std::filesystem::path& program, const std::filesystem::path& document,
                   const std::filesystem::path& workingDir) {
  const QString dir = QString::fromStdString(workingDir.string());
  return QProcess::startDetached(QString::fromStdString(program.string()), {QString::fromStdString(document.string())},
                                 QFileInfo(dir).isDir() ? dir : QString());
}

std::filesystem::path findOnPath(const std::string& name) {
  return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

// The help lies beside the program in the build tree, and under share/qv32 beside the bin
// folder of an installed one; the first that exists, else the one beside the program.
std::filesystem::path helpIndex(const std::filesystem::path& programDir) {
  const std::filesystem::path beside = programDir / kHelpFolder / kHelpIndex;
  const std::filesystem::path installed =
      (programDir / ".." / "share" / "qv32" / kHelpFolder / kHelpIndex).lexically_normal();
  return !FileCanBeOpened(beside) && FileCanBeOpened(installed) ? installed : beside;
}

}  // namespace

void OptionsFeature::attach() {
  const auto onClick = [this](Ctl c, const auto& handler) {
    QObject::connect(static_cast<QPushButton*>(form_.control(c)), &QPushButton::clicked, &form_, handler);
  };
  onClick(Ctl::OptsBtn, [this] { OptsBtnClick(); });
  onClick(Ctl::HelpBtn, [this] { HelpBtnClick(); });
  // Other mouse buttons reach AnimBtnMouseDown through the form's event filter.
  onClick(Ctl::AnimBtn, [this] { AnimBtnMouseDown(Qt::LeftButton); });
}

void OptionsFeature::createDialogs() {
  OptsDlg = new TOptsDlg(&form_);
  ColsDlg = new TColsDlg(&form_);
}

void OptionsFeature::setDefaults() {
  MatchRatio = true;
  KeepAnimWindow = false;
  BrowserExe = TOptsDlg::kDefaultBrowser;
  BrowserDir.clear();
}

void OptionsFeature::refreshAfterDialog() {
  form_.MainPBPaint();
  form_.palettes().ColorsPBPaint();
}

void OptionsFeature::ApplyThreadCount() {
  form_.mainFractal().SetThreadCount(ThreadCount);
  form_.views().SetThreadCount(ThreadCount);
}

// A window whose creation was refused has no dialogs and no fractals: its buttons do nothing.

void OptionsFeature::OptsBtnClick() {
  if (!form_.created()) return;
  OptsDlg->SetEnvir(SaveEnvOnExit != 0);
  OptsDlg->SetWideScreen(form_.wideView());
  OptsDlg->SetOptionFlags(OptionFlags);
  OptsDlg->SetMatchRatio(MatchRatio);
  OptsDlg->SetAnimWind(KeepAnimWindow);
  OptsDlg->SetZoomInFac(form_.zoom().zoomFactor());
  OptsDlg->SetFormSize(form_.sizeMode());
  OptsDlg->SetThreads(ThreadCount);
  OptsDlg->SetJPGQuality(JPEGQuality);
  OptsDlg->SetMemoryMode(MemoryMode);
  OptsDlg->SetBrowser(BrowserDir + BrowserExe);
  OptsDlg->SetDirectories(DirectoryList);
  if (OptsDlg->ShowModal()) {
    if (OptsDlg->GetFormSize() != form_.sizeMode()) form_.setSizeMode(OptsDlg->GetFormSize());
    SaveEnvOnExit = OptsDlg->GetEnvir() ? 1 : 0;
    OptionFlags = OptsDlg->GetOptionFlags();
    MatchRatio = OptsDlg->GetMatchRatio();
    KeepAnimWindow = OptsDlg->GetAnimWind();
    form_.SetWideView(OptsDlg->GetWideScreen());
    form_.zoom().SetZoomFactor(OptsDlg->GetZoomInFac());
    DirectoryList = OptsDlg->GetDirectories();
    ThreadCount = OptsDlg->GetThreads();
    JPEGQuality = OptsDlg->GetJPGQuality();
    MemoryMode = OptsDlg->GetMemoryMode();
    std::tie(BrowserDir, BrowserExe) = SplitBrowserPath(OptsDlg->GetBrowser());
    ApplyThreadCount();
  }
  refreshAfterDialog();
}

void OptionsFeature::HelpBtnClick() {
  const std::filesystem::path helpFile = helpIndex(programDirectory());
  if (!FileCanBeOpened(helpFile)) {
    platform::messages().show(platform::MessageKind::Information, kNoHelpText);
    return;
  }
  const auto launch = host_.launchBrowser ? host_.launchBrowser : &startDetached;
  const auto find = host_.findProgram ? host_.findProgram : &findOnPath;
  const std::filesystem::path document = std::filesystem::absolute(helpFile);
  const auto tryBrowser = [&](const std::string& dir, const std::string& exe) {
    return !exe.empty() && launch(dir + exe, document, dir);
  };
  if (tryBrowser(BrowserDir, BrowserExe)) return;
  // A fallback that starts is kept in the options, so the environment file holds a browser that
  // works; one that does not start leaves the user's setting alone.
  for (const char* name : kFallbackBrowsers) {
    const std::filesystem::path found = find(name);
    const auto [dir, exe] = found.empty() ? std::pair<std::string, std::string>{std::string(), name}
                                          : SplitBrowserPath(found.string());
    if (tryBrowser(dir, exe)) {
      BrowserDir = dir;
      BrowserExe = exe;
      return;
    }
  }
  platform::messages().show(platform::MessageKind::Information, kNoBrowserText);
}

void OptionsFeature::AnimBtnMouseDown(Qt::MouseButton button) {
  if (!form_.created()) return;
  TFractal& main = form_.mainFractal();
  if (main.GetState() < fsCalculated || form_.foreignPicture() || form_.fourDMode()) {
    form_.ShowError(kMsgCalculateFirst);
  } else if (const TNumericType type = main.GetNumericType(); type != ntSingle && type != ntDouble) {
    form_.ShowError(kMsgSingleOrDouble);
  } else if (host_.animationWindow) {
    host_.animationWindow(form_, button);  // stops the cycling when it makes a new window
  } else {
    platform::messages().show(platform::MessageKind::Information, kNoAnimationText);
  }
  refreshAfterDialog();
}

}  // namespace qv32
