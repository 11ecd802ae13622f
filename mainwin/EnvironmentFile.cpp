#include "mainwin/EnvironmentFile.h"

#include "mainwin/MainMessages.h"
#include "platform/FileIO.h"

namespace qv32 {

namespace {

constexpr const char* kBackupSuffix = ".bak";

// Copies the damaged file as it is; false when the copy could not be written.
bool keepBackup(const std::filesystem::path& file) {
  const auto bytes = platform::readWholeFile(file);
  if (!bytes) return true;  // nothing left to keep
  std::filesystem::path backup = file;
  backup += kBackupSuffix;
  return platform::writeFileAtomically(backup, *bytes);
}

}  // namespace

void EnvironmentFile::load(TMainForm& form) {
  settingsBesideDamagedFile_.reset();
  if (form.LoadEnvironment(path_)) settingsBesideDamagedFile_ = form.environmentRecord();
}

void EnvironmentFile::save(TMainForm& form) {
  if (settingsBesideDamagedFile_) {
    if (form.environmentRecord() == *settingsBesideDamagedFile_) return;
    if (!keepBackup(path_)) {
      form.ShowError(kMsgEnvironmentDamaged);
      return;
    }
  }
  form.SaveEnvironment(path_);
}

}  // namespace qv32
