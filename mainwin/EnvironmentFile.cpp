/*
 * Picks where the environment file is read and written, and keeps a file found damaged at start
 * from being overwritten unnoticed. ProgramEnvironmentPlaces yields the settings and fallback
 * paths, and the constructor turns them into `path_` for reading and `writeOrder_` for saving.
 * When `load` reports damage, it keeps the settings the run started with. `save` then writes
 * nothing if they are unchanged, and otherwise copies the damaged file to a backup first, giving
 * up on the save when that copy fails.
 */
#include "mainwin/EnvironmentFile.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <system_error>

#include "mainwin/MainMessages.h"
#include "mainwin/OptionsFeature.h"
#include "platform/FileIO.h"
#include "platform/Messages.h"

namespace qv32 {

namespace {

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kOwnFolderName = "qv32";

std::filesystem::path standardLocation(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location).toStdString();
}

bool canWriteInto(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder passes `create_directories` without error; the folder must also be a
  // directory the process may write into.
  return !error && std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

std::filesystem::path backupOf(const std::filesystem::path& file) {
  std::filesystem::path backup = file;
  backup += kBackupSuffix;
  return backup;
}

// Copies the damaged file as it is; why the copy could not be written, or no error (also when
// the file is gone: nothing is left to keep).
std::error_code keepBackup(const std::filesystem::path& file) {
  std::error_code reason;
  // A file that cannot be read leaves `reason` empty, so the save goes on.
  if (const auto bytes = platform::readWholeFile(file)) platform::writeFileAtomically(backupOf(file), *bytes, reason);
  return reason;
}

}  // namespace

EnvironmentPlaces ProgramEnvironmentPlaces(const std::filesystem::path& programDirectory) {
  const std::filesystem::path config = standardLocation(QStandardPaths::GenericConfigLocation);
  return {config.empty() ? config : config / kOwnFolderName / OptionsFeature::kEnvironmentFileName,
          programDirectory / OptionsFeature::kEnvironmentFileName};
}

EnvironmentFile::EnvironmentFile(const EnvironmentPlaces& places) {
  const bool settingsUsable = !places.settings.empty() && canWriteInto(places.settings.parent_path());
  // Example: settings "~/.config/qv32/QV32.QVE" unwritable and fallback "/opt/qv32/QV32.QVE" give
  // `path_` the fallback; an empty fallback keeps the settings path.
  path_ = settingsUsable || places.fallback.empty() ? places.settings : places.fallback;
  if (!places.settings.empty()) writeOrder_.push_back(places.settings);
  // The fallback joins after the settings file, so a save tries the settings file first.
  if (path_ != places.settings) writeOrder_.push_back(path_);
}

std::filesystem::path FirstStartFolder() {
  // Without a documents folder of its own the desktop reports the home folder itself, or one
  // that does not exist.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QFileInfo info(documents);
  if (!documents.isEmpty() && info.isDir() && QDir(documents) != QDir::home())
    return std::filesystem::path(documents.toStdString()) / kOwnFolderName;
  return standardLocation(QStandardPaths::GenericDataLocation) / kOwnFolderName;
}

std::vector<std::string> StartDirectories(std::vector<std::string> stored) {
  const std::string firstStart = FirstStartFolder().string() + '/';
  // Missing entries become empty strings, which fail `is_directory` below and take the first-start
  // folder.
  stored.resize(kEnvDirectoryCount);
  for (std::string& directory : stored) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) directory = firstStart;
  }
  return stored;
}

void EnvironmentFile::load(TMainForm& form) {
  // Cleared first so that a later clean load drops the record of an earlier damaged one.
  settingsBesideDamagedFile_.reset();
  if (form.options().LoadEnvironment(path_)) settingsBesideDamagedFile_ = form.options().environmentRecord();
}

void EnvironmentFile::save(TMainForm& form) {
  if (settingsBesideDamagedFile_) {
    if (form.options().environmentRecord() == *settingsBesideDamagedFile_) return;
    if (const std::error_code reason = keepBackup(path_)) {
      platform::ShowErrorMessage(std::string(kSettingsNotSavedText) + WriteFailureText(backupOf(path_), reason));
      return;
    }
  }
  form.options().SaveEnvironment(writeOrder_);
}

}  // namespace qv32
