// Whole-file reads and saves that never leave a half-written file in place of a good one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileIO.h"

namespace {

namespace fs = std::filesystem;
using qv32::platform::readWholeFile;
using qv32::platform::writeFileAtomically;
using Bytes = std::vector<std::uint8_t>;

// Runs in a child process: exits 0 when the save was refused for the size limit, as a full disk
// refuses it for the space.
[[noreturn]] void writeUnderFileSizeLimit(const fs::path& target) {
  // Ignoring SIGXFSZ makes a write past the size limit fail with EFBIG instead of ending the
  // child, so the save has a reason to report.
  std::signal(SIGXFSZ, SIG_IGN);
  // The soft and hard limits are both 1000 bytes, well under the 5000 bytes the save tries to
  // write, so the write must stop short.
  const rlimit limit{1000, 1000};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  std::error_code reason;
  // Exit codes 1, 2 and 3 separate a save that wrongly succeeded, a wrong reason and a limit that
  // could not be set; EXPECT_EXIT accepts only 0.
  if (writeFileAtomically(target, Bytes(5000, 0x55), reason)) std::_Exit(1);
  std::_Exit(reason == std::errc::file_too_large ? 0 : 2);
}

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // directory; removing it first clears what an aborted run left.
    dir_ = fs::temp_directory_path() / ("qv32-fileio-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static Bytes bytesOf(const std::string& s) { return {s.begin(), s.end()}; }
  // Counts the entries in the test directory, so a test can prove that no temporary file stayed
  // beside the target.
  std::size_t entriesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(FileIOTest, ReadWholeFile) {
  // The explicit length of 6 keeps the embedded NUL and the 0xFF byte, instead of ending the
  // string at the NUL.
  put(dir_ / "a.bin", std::string("QV32\0\xFF", 6));
  const auto bytes = readWholeFile(dir_ / "a.bin");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, (Bytes{'Q', 'V', '3', '2', 0, 0xFF}));

  put(dir_ / "empty", "");
  ASSERT_TRUE(readWholeFile(dir_ / "empty").has_value());
  EXPECT_TRUE(readWholeFile(dir_ / "empty")->empty());

  EXPECT_FALSE(readWholeFile(dir_ / "missing").has_value());
  EXPECT_FALSE(readWholeFile(dir_).has_value()) << "a directory";
  // The cap is inclusive: a 6-byte file fails with a cap of 5 and reads with a cap of 6.
  EXPECT_FALSE(readWholeFile(dir_ / "a.bin", 5).has_value()) << "larger than the cap";
  EXPECT_TRUE(readWholeFile(dir_ / "a.bin", 6).has_value());
}

TEST_F(FileIOTest, WritesNewAndReplacesOldFiles) {
  const fs::path target = dir_ / "out.qvr";
  ASSERT_TRUE(writeFileAtomically(target, bytesOf("first")));
  EXPECT_EQ(readWholeFile(target), bytesOf("first"));
  // A newly created file is expected to get mode 0644.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // Narrowing the mode to 0640 first checks that a replacement keeps the old file's mode rather
  // than taking the new-file default.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(writeFileAtomically(target, bytesOf("second, longer")));
  EXPECT_EQ(readWholeFile(target), bytesOf("second, longer"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the replaced file's mode is kept";

  // An empty byte vector is a valid save and replaces the contents with nothing.
  ASSERT_TRUE(writeFileAtomically(target, {}));
  EXPECT_TRUE(readWholeFile(target)->empty());
  EXPECT_EQ(entriesInDir(), 1u) << "no temporary file is left behind";
}

TEST_F(FileIOTest, MissingDirectoryFailsAndLeavesOtherFilesAlone) {
  put(dir_ / "keep", "old");
  std::error_code reason;
  EXPECT_FALSE(writeFileAtomically(dir_ / "no-such-dir" / "keep", bytesOf("new"), reason));
  // The save does not create the missing parent directory; it fails with ENOENT, and the unrelated
  // file keeps its bytes.
  EXPECT_EQ(reason, std::make_error_code(std::errc::no_such_file_or_directory)) << reason.message();
  EXPECT_FALSE(fs::exists(dir_ / "no-such-dir"));
  EXPECT_EQ(readWholeFile(dir_ / "keep"), bytesOf("old"));
  EXPECT_EQ(entriesInDir(), 1u);
}

TEST_F(FileIOTest, IncompleteWriteKeepsTheOldFile) {
  const fs::path target = dir_ / "picture.qvr";
  put(target, "the good old contents");
  // A file-size limit makes the write stop short, as a full disk would.
  EXPECT_EXIT(writeUnderFileSizeLimit(target), ::testing::ExitedWithCode(0), "");
  // EXPECT_EXIT ran the save in a forked child, so these checks see what that failed save left on
  // disk.
  EXPECT_EQ(readWholeFile(target), bytesOf("the good old contents"));
  EXPECT_EQ(entriesInDir(), 1u) << "the partial temporary file is removed";
}

TEST_F(FileIOTest, ADirectoryInTheWayIsNotReplaced) {
  fs::create_directories(dir_ / "busy" / "inner");
  std::error_code reason;
  EXPECT_FALSE(writeFileAtomically(dir_ / "busy", bytesOf("data"), reason));
  // A directory at the target path is refused with EISDIR, and neither the directory nor its
  // contents are removed.
  EXPECT_EQ(reason, std::make_error_code(std::errc::is_a_directory)) << reason.message();
  EXPECT_TRUE(fs::is_directory(dir_ / "busy" / "inner"));
  EXPECT_EQ(entriesInDir(), 1u);

  // A reason left from an earlier failure does not outlive a save that succeeds.
  EXPECT_TRUE(writeFileAtomically(dir_ / "free", bytesOf("data"), reason));
  EXPECT_FALSE(reason) << reason.message();
}

}  // namespace
