#pragma once
// The environment store of the running program: one file, read at start and written at exit.
#include <filesystem>
#include <utility>

#include "mainwin/QV32Main.h"

namespace qv32 {

class EnvironmentFile final : public EnvironmentStore {
 public:
  explicit EnvironmentFile(std::filesystem::path path) : path_(std::move(path)) {}
  void load(TMainForm& form) override { form.LoadEnvironment(path_); }
  void save(TMainForm& form) override { form.SaveEnvironment(path_); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace qv32
