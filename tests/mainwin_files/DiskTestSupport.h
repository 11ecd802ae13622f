#pragma once
// The fixture of the file tests that write to disk: a directory of the test's own, removed when
// the test ends, and the bytes of the files in it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/ScopedTempDir.h"

namespace qv32::test {

class DiskTest : public ::testing::Test {
 protected:
  static std::vector<std::uint8_t> contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void put(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  [[nodiscard]] std::size_t entriesInDir() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()));
  }

 private:
  ScopedTempDir temp_{"qv32-files"};

 protected:
  const std::filesystem::path dir_ = temp_.path();
};

}  // namespace qv32::test
