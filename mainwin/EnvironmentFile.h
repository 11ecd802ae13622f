#pragma once
// The environment store of the running program: one file, read at start and written at exit.
#include <filesystem>
#include <optional>
#include <utility>

#include "mainwin/QV32Main.h"

namespace qv32 {

class EnvironmentFile final : public EnvironmentStore {
 public:
  explicit EnvironmentFile(std::filesystem::path path) : path_(std::move(path)) {}
  void load(TMainForm& form) override;
  // A file reported damaged at start is left as it was unless a setting changed in this run;
  // then it is first kept beside the new one as "QV32.QVE.bak".
  void save(TMainForm& form) override;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<EnvironmentRecord> settingsBesideDamagedFile_;  // the settings the run started with
};

}  // namespace qv32
