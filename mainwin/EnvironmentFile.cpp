#include "mainwin/EnvironmentFile.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <system_error>

#include "mainwin/MainMessages.h"
#include "mainwin/OptionsFeature.h"
#include "platform/FileIO.h"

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
  return !error && std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

// Copies the damaged file as it is; false when the copy could not be written.
bool keepBackup(const std::filesystem::path& file) {
  const auto bytes = platform::readWholeFile(file);
  if (!bytes) return true;  // nothing left to keep
  std::filesystem::path backup = file;
  backup += kBackupSuffix;
  return platform::writeFileAtomically(backup, *bytes);
}

}  // namespace

std::filesystem::path EnvironmentFilePath(const std::filesystem::path& programDirectory) {
  const std::filesystem::path config = standardLocation(QStandardPaths::GenericConfigLocation);
  const std::filesystem::path folder = config / kOwnFolderName;
  const bool usable = !config.empty() && canWriteInto(folder);
  return (usable ? folder : programDirectory) / OptionsFeature::kEnvironmentFileName;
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

void EnvironmentFile::load(TMainForm& form) {
  settingsBesideDamagedFile_.reset();
  if (form.options().LoadEnvironment(path_)) settingsBesideDamagedFile_ = form.options().environmentRecord();
}

void EnvironmentFile::save(TMainForm& form) {
  if (settingsBesideDamagedFile_) {
    if (form.options().environmentRecord() == *settingsBesideDamagedFile_) return;
    if (!keepBackup(path_)) {
      form.ShowError(kMsgEnvironmentDamaged);
      return;
    }
  }
  form.options().SaveEnvironment(path_);
}

}  // namespace qv32
