// The main window's side of the environment file: which controls and globals the stored
// settings come from and go to.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <array>

#include "mainwin/EnvironmentFile.h"
#include "mainwin/MainMessages.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/SearchFeature.h"
#include "mainwin/ZoomFeature.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/ThreeDFeature.h"
#include "mainwin/ThreeDOptions.h"
#include "mainwin/ViewsFeature.h"
#include "numerics/Globals.h"
#include "platform/FileIO.h"
#include "platform/Messages.h"

namespace qv32 {

namespace {

// A well-formed file is a few kilobytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxEnvironmentBytes = std::uintmax_t{16} << 20;

std::uint8_t flag(bool on) { return on ? 1 : 0; }

// Brings what depends on the restored controls in line with them. Runs after every read of a
// file that exists, also when it restored nothing: the shading handler is what first disables
// the shadow controls of a window that starts with shading off.
void bringRestoredControlsInLine(TMainForm& form) {
  form.views().PreviewSizeCBChange();
  form.views().SearchSizeCBChange();
  form.views().JuliaSizeCBChange();
  form.threeD().ThreeDRestoreHandlers();
  form.views().ThreeDSizeCBChange();
  form.fourD().quatSettingsRestored();
}

}  // namespace

std::filesystem::path OptionsFeature::programDirectory() const {
  if (!host_.programDirectory.empty()) return host_.programDirectory;
  return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

void TMainForm::storeWindowIn(EnvironmentRecord& e) const {
  e.viewsPage = views_->storedPage();
  e.mainPage = storedPage(*MainPG);
  e.paramsPage = storedPage(*ParamsPG);
  e.infosPage = storedPage(*InfosPG);
  views_->storeSizesIn(e);
}

void TMainForm::restoreWindowFrom(const EnvironmentRecord& e) {
  views_->showStoredPage(e.viewsPage);
  showStoredPage(*MainPG, e.mainPage);
  showStoredPage(*ParamsPG, e.paramsPage);
  showStoredPage(*InfosPG, e.infosPage);
  views_->restoreSizesFrom(e);
}

EnvironmentRecord OptionsFeature::environmentRecord() const {
  EnvironmentRecord e;
  e.restore = SaveEnvOnExit;
  e.sizeMode = static_cast<std::uint8_t>(form_.sizeMode());
  e.wideView = flag(form_.wideView());
  e.matchRatio = flag(MatchRatio);
  e.keepAnimWindow = flag(KeepAnimWindow);
  e.maxWidth = MaxResolutionX;
  e.maxHeight = MaxResolutionY;
  e.zoomFactor = form_.zoom().zoomFactor();
  e.threads = ThreadCount;
  e.jpegQuality = JPEGQuality;
  e.memoryMode = MemoryMode;
  e.optionFlags = OptionFlags;
  e.browserPath = BrowserDir + BrowserExe;
  form_.storeWindowIn(e);
  e.histShowImage = flag(form_.historySheet().showImage());
  e.histEntries = static_cast<std::uint8_t>(std::max(0, form_.historySheet().entriesIndex()));
  e.fourDMode = flag(form_.fourDMode());
  e.fourD = form_.fourD().options().quatSettings();
  e.threeDOptionsPage = form_.threeD().storedOptionsPage();
  e.threeD = form_.threeD().threeDSettings();
  form_.search().storeIn(e);
  e.userPalettes.clear();
  e.userPalettes = form_.palettes().userPalettes();
  e.paletteCount = PaletteFeature::kBuiltinPalettes + static_cast<std::int32_t>(e.userPalettes.size());
  e.directories = DirectoryList;
  if (e.directories.size() > kEnvDirectoryCount) e.directories.resize(kEnvDirectoryCount);
  return e;
}

void OptionsFeature::applyEnvironment(const EnvironmentRecord& e) {
  SaveEnvOnExit = e.restore;
  const std::int32_t storedMode = e.sizeMode;
  if (storedMode >= 1 && storedMode != form_.sizeMode()) {
    // A stored mode never gives a larger window than the screen allows.
    const std::int32_t heldMode = form_.ScreenSizeMode(true);
    form_.setSizeMode(std::min(storedMode, heldMode));
  }
  if (e.wideView != 0) form_.SetWideView(true);
  MatchRatio = e.matchRatio != 0;
  KeepAnimWindow = e.keepAnimWindow != 0;
  // A damaged file must not forbid every picture size or run absurd numbers of workers.
  if (e.maxWidth > 0) MaxResolutionX = e.maxWidth;
  if (e.maxHeight > 0) MaxResolutionY = e.maxHeight;
  form_.zoom().SetZoomFactor(e.zoomFactor);
  if (e.threads == 0 || e.threads == 1 || e.threads == 2 || e.threads == 4) ThreadCount = e.threads;
  JPEGQuality = std::clamp(e.jpegQuality, 1, 100);
  if (e.memoryMode == 1 || e.memoryMode == 2) MemoryMode = e.memoryMode;
  OptionFlags = e.optionFlags;
  if (!e.browserPath.empty() && !IsWindowsPath(e.browserPath))
    std::tie(BrowserDir, BrowserExe) = SplitBrowserPath(e.browserPath);
  form_.fourD().restoreMode(e.fourDMode != 0);
  form_.fourD().QuatBtnClick(FourDFeature::QuatSender::Restore);
  form_.restoreWindowFrom(e);
  form_.historySheet().restoreOptions(e.histShowImage != 0, e.histEntries);
  form_.search().restoreFrom(e);
  form_.threeD().showStoredOptionsPage(e.threeDOptionsPage);
  form_.threeD().applyThreeDSettings(e.threeD);
  form_.fourD().options().applyQuatSettings(e.fourD);
  for (const auto& [name, definition] : e.userPalettes)
    if (!form_.palettes().AppendUserPalette(name, definition)) break;
  if (!e.directories.empty()) DirectoryList = StartDirectories(e.directories);

  bringRestoredControlsInLine(form_);
}

bool OptionsFeature::LoadEnvironment(const std::filesystem::path& file) {
  const std::optional<std::vector<std::uint8_t>> bytes = platform::readWholeFile(file, kMaxEnvironmentBytes);
  if (!bytes) return false;  // no file yet: the defaults stand
  const EnvReadResult result = DecodeEnvironment(*bytes, environmentRecord());
  switch (result.status) {
    case EnvReadStatus::Restored:
      applyEnvironment(result.record);
      return false;
    case EnvReadStatus::RestoreOff:
      SaveEnvOnExit = 0;
      bringRestoredControlsInLine(form_);
      return false;
    case EnvReadStatus::WrongProduct:
      bringRestoredControlsInLine(form_);
      return false;
    case EnvReadStatus::WrongKind:
      form_.ShowError(kMsgEnvironmentDamaged);
      bringRestoredControlsInLine(form_);
      return true;
    case EnvReadStatus::Damaged:
      form_.ShowError(kMsgEnvironmentDamaged);
      applyEnvironment(result.record);  // what was read whole before the damage
      return true;
  }
  return false;
}

bool OptionsFeature::SaveEnvironment(std::span<const std::filesystem::path> files) {
  const std::vector<std::uint8_t> bytes = EncodeEnvironment(environmentRecord());
  // A file is replaced only when all of it was written: a full disk or a read-only folder keeps
  // the old settings instead of leaving half a file.
  std::string failures;
  for (const std::filesystem::path& file : files) {
    // A folder that cannot be made tells the reason better than the write into it would.
    std::error_code reason;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), reason);
    if (!reason && platform::writeFileAtomically(file, bytes, reason)) return true;
    failures += WriteFailureText(file, reason);
  }
  platform::ShowErrorMessage(std::string(kSettingsNotSavedText) + failures);
  return false;
}

}  // namespace qv32
