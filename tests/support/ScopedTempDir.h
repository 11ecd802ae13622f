#pragma once
// A temporary directory of one test, removed when the test ends. ctest runs every test case in a
// process of its own and several at once, so the name carries the process id and the test's name:
// two cases never share (and never remove) each other's directory.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qv32::test {

class ScopedTempDir {
 public:
  explicit ScopedTempDir(std::string_view prefix = "qv32") : path_(uniquePath(prefix)) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  static std::filesystem::path uniquePath(std::string_view prefix) {
    static std::atomic<int> counter{0};
    std::string name{prefix};
    name += '-' + std::to_string(::getpid()) + '-' + std::to_string(counter++);
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
      name += std::string{'-'} + info->test_suite_name() + '.' + info->name();
    }
    for (char& c : name) {
      if (c == '/') c = '_';  // parameterised test names hold slashes
    }
    return std::filesystem::temp_directory_path() / name;
  }

  std::filesystem::path path_;
};

}  // namespace qv32::test
