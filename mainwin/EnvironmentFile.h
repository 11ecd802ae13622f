#pragma once
// The environment store of the running program: one file, read at start and written at exit, in
// the settings folder or, where that cannot be written, beside the program.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mainwin/QV32Main.h"

namespace qv32 {

// Where the program keeps its settings.
struct EnvironmentPlaces {
  std::filesystem::path settings;  // in the settings folder; empty on a system without one
  std::filesystem::path fallback;  // for a settings folder that cannot be made or written; empty: none
};

// "$XDG_CONFIG_HOME/qv32/QV32.QVE", and the file in `programDirectory` as the fallback, as on a
// system without a home.
[[nodiscard]] EnvironmentPlaces ProgramEnvironmentPlaces(const std::filesystem::path& programDirectory);

class EnvironmentFile final : public EnvironmentStore {
 public:
  // One file, read and written where it is.
  explicit EnvironmentFile(std::filesystem::path path) : path_(std::move(path)), writeOrder_{path_} {}
  // The settings file, its folder made when missing; where that folder cannot be made or written,
  // the fallback. A save tries the settings file first all the same, so that a box about a failed
  // save names the settings file before the fallback.
  explicit EnvironmentFile(const EnvironmentPlaces& places);
  void load(TMainForm& form) override;
  // A file reported damaged at start is left as it was unless a setting changed in this run;
  // then it is first kept beside the new one as "QV32.QVE.bak".
  void save(TMainForm& form) override;
  // The file a start reads.
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::vector<std::filesystem::path> writeOrder_;
  std::optional<EnvironmentRecord> settingsBesideDamagedFile_;  // the settings the run started with
};

// The one folder the default directories name on a first start: "qv32" in the documents folder
// where the desktop names a real one of its own, otherwise "$XDG_DATA_HOME/qv32". Not made here.
[[nodiscard]] std::filesystem::path FirstStartFolder();

// The default directories a start goes on with: each stored folder that still exists, and the
// first start's folder for every other one of the seven (gone since, a path of the Windows
// program, or never stored), so that no dialog opens in the program's own folder.
[[nodiscard]] std::vector<std::string> StartDirectories(std::vector<std::string> stored);

}  // namespace qv32
