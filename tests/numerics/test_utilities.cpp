// The small services: timing and the abortable wait, cursor confinement, string lists, file
// search and names, clamping and the bit volumes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "numerics/QV32Glob.h"

namespace {

using namespace qv32;
using platform::InputEvent;
using platform::InputKind;
using Strings = std::vector<std::string>;

// TimeDiffMs returns the absolute distance in whole milliseconds, whichever argument is later. 1
// day plus 1.5 s is 86,400,000 + 1,500 = 86,401,500 in both orders. A distance under a millisecond
// truncates to 0.
TEST(TimeDiffMs, AbsoluteMillisecondsEitherWayRound) {
  const platform::MonotonicTime t0 = platform::monotonicNow();
  const platform::MonotonicTime t1 = t0 + std::chrono::milliseconds(86'400'000 + 1500);  // past any midnight
  EXPECT_EQ(TimeDiffMs(t1, t0), 86'401'500);
  EXPECT_EQ(TimeDiffMs(t0, t1), 86'401'500);
  EXPECT_EQ(TimeDiffMs(t0, t0 + std::chrono::microseconds(999)), 0);
  // 720 hours is 2,592,000,000 ms, which is more than 2,147,483,647, so the result stops at the
  // int32 maximum in both orders instead of wrapping.
  const platform::MonotonicTime later = t0 + std::chrono::hours(24 * 30);  // beyond 2^31 ms
  EXPECT_EQ(TimeDiffMs(t0, later), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(TimeDiffMs(later, t0), std::numeric_limits<std::int32_t>::max());
}

// Sets only the kind and the key code and zeroes the four remaining fields. The tests use it for
// both presses and releases.
InputEvent key(InputKind kind, std::int32_t code) { return InputEvent{kind, code, 0, 0, 0, 0}; }

// Whole milliseconds on the steady clock, truncated. The tests use it as a lower bound after timed
// waits and an upper bound after early exits.
std::int64_t msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A zero time ends the wait before any poll or sleep. The queued Escape stays in the queue and the
// call returns false even though abort is allowed.
TEST(WaitMs, ZeroReturnsAtTheFirstTestWithoutTouchingTheQueue) {
  platform::ScriptedInputPump pump;
  pump.push(key(InputKind::KeyDown, platform::kKeyEscape));
  EXPECT_FALSE(WaitMs(pump, 0, true));
  EXPECT_EQ(pump.pending(), 1u);
  EXPECT_EQ(pump.waits(), 0);
}

// When abort is not allowed, the wait only sleeps to its deadline and never polls. Both the queued
// Escape and the one that arrives during the sleep remain pending.
TEST(WaitMs, WithoutAbortWaitsTheFullTimeAndLeavesInputAlone) {
  platform::ScriptedInputPump pump;
  pump.push(key(InputKind::KeyDown, platform::kKeyEscape));
  pump.pushArriving(key(InputKind::KeyDown, platform::kKeyEscape));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitMs(pump, 30, false));
  EXPECT_GE(msSince(start), 30);
  EXPECT_EQ(pump.pending(), 2u) << "what was queued and what arrived stay queued";
  EXPECT_EQ(pump.polls(), 0);
}

// The queue is read in order. The mouse move, 'A' and the Escape release are consumed and dropped.
// The Escape press returns true long before the 60 s limit, and 'B' behind it is left for the
// caller.
TEST(WaitMs, EscapeKeyDownEndsTheWaitAndOtherInputIsDropped) {
  platform::ScriptedInputPump pump;
  pump.push({InputKind::MouseMove, 0, 5, 5, 0, 0});
  pump.push(key(InputKind::KeyDown, 'A'));
  pump.push(key(InputKind::KeyUp, platform::kKeyEscape));  // a release is not a press
  pump.push(key(InputKind::KeyDown, platform::kKeyEscape));
  pump.push(key(InputKind::KeyDown, 'B'));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(WaitMs(pump, 60'000, true));
  EXPECT_LT(msSince(start), 10'000);
  EXPECT_EQ(pump.pending(), 1u) << "input after the Escape stays queued";
  EXPECT_EQ(pump.waits(), 0) << "queued input is taken before any sleep";
}

// The wait sleeps until input arrives or its time is up, and looks at the input after each
// wake: one sleep per arrival and one to the deadline, however long the time.
TEST(WaitMs, SleepsUntilInputArrivesOrTheTimeIsUp) {
  platform::ScriptedInputPump pump;
  pump.pushArriving({InputKind::MouseMove, 0, 5, 5, 0, 0});
  pump.pushArriving(key(InputKind::KeyUp, platform::kKeyEscape));
  const auto start = std::chrono::steady_clock::now();
  // Traced: the first sleep wakes on the move and the second on the Escape release, both of which
  // are dropped. The third sleep runs to the 40 ms deadline, giving 3 sleeps and an empty queue.
  EXPECT_FALSE(WaitMs(pump, 40, true));
  EXPECT_GE(msSince(start), 40);
  EXPECT_EQ(pump.waits(), 3);
  EXPECT_EQ(pump.pending(), 0u) << "what arrived was dropped";

  // On the second call, one sleep wakes on 'A', which is dropped, and the next wakes on the Escape
  // press, which returns true. That adds exactly 2 sleeps, so 'B' is never reached.
  pump.pushArriving(key(InputKind::KeyDown, 'A'));
  pump.pushArriving(key(InputKind::KeyDown, platform::kKeyEscape));
  pump.pushArriving(key(InputKind::KeyDown, 'B'));
  EXPECT_TRUE(WaitMs(pump, 2000, true));
  EXPECT_EQ(pump.waits(), 3 + 2) << "the Escape that arrived ended the wait";
}

// Gives Escape only after a number of sleeps. A loop that polls without sleeping gets it after
// many polls instead, so that the fault fails the test instead of hanging it.
class LateEscapePump final : public platform::InputPump {
 public:
  explicit LateEscapePump(int sleeps) : sleeps_(sleeps) {}
  // Returns nothing until sleeps_ waits have happened, or until kPatience polls in case the caller
  // never sleeps. After that it returns an Escape press.
  std::optional<InputEvent> nextEvent() override {
    ++polls;
    if (waits < sleeps_ && polls < kPatience) return std::nullopt;
    return key(InputKind::KeyDown, platform::kKeyEscape);
  }
  // A negative wait time must sleep without a deadline. Each call only counts, so control returns
  // at once for the next poll.
  void waitForInput(std::optional<platform::MonotonicTime> deadline) override {
    EXPECT_FALSE(deadline.has_value());
    ++waits;
  }
  [[nodiscard]] platform::ScreenPoint cursorPos() const override { return {}; }
  void setCursorPos(platform::ScreenPoint) override {}
  void clipCursor(std::optional<platform::ScreenRect>) override {}
  int polls = 0;
  int waits = 0;

 private:
  // The cap on polls without sleeping. A busy loop reaches it with fewer than the expected waits,
  // so the count check fails instead of the test spinning forever.
  static constexpr int kPatience = 2000;
  int sleeps_;
};

// With 5 sleeps required, the pattern is poll, sleep, five times, then a sixth poll that returns
// Escape: 5 waits and 6 polls. A negative time without abort has no exit and returns false at
// once.
TEST(WaitMs, NegativeTimeWaitsForEscapeOnlyWhenAbortable) {
  LateEscapePump late(5);
  EXPECT_TRUE(WaitMs(late, -1, true));
  EXPECT_EQ(late.waits, 5) << "a wait without a deadline sleeps between looks at the input";
  EXPECT_EQ(late.polls, 6);

  platform::ScriptedInputPump pump;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WaitMs(pump, -1, false)) << "no way out: treated as no wait";
  EXPECT_LT(msSince(start), 1000);
  EXPECT_EQ(pump.waits(), 0);
}

class CursorTest : public ::testing::Test {
 protected:
  // OptionFlags is global and every case overwrites it, so it is saved here and restored in
  // TearDown.
  void SetUp() override { saved_ = OptionFlags; }
  void TearDown() override { OptionFlags = saved_; }

 private:
  std::uint8_t saved_ = 0;
};

// The rectangle is origin plus (x, y), with right = left + w and bottom = top + h. The cursor goes
// to ((left+right)/2, (top+bottom)/2), truncated toward zero. For example (103+114)/2 = 108, and
// for the negative case (-20 + -7)/2 = -13. The clip is set only when bit value 2 of OptionFlags
// is on.
TEST_F(CursorTest, ConfinesWhenCaptureIsOnAndCentresEitherWay) {
  struct Case {
    std::uint8_t flags;
    platform::ScreenPoint origin;
    std::int32_t x, y, w, h;
    platform::ScreenRect rect;
    platform::ScreenPoint centre;
    bool clipped;
  };
  const Case cases[] = {
      {2, {100, 50}, 3, 4, 11, 7, {103, 54, 114, 61}, {108, 57}, true},
      {0xFF, {0, 0}, 0, 0, 256, 256, {0, 0, 256, 256}, {128, 128}, true},
      {0, {100, 50}, 3, 4, 11, 7, {103, 54, 114, 61}, {108, 57}, false},
      {0xFD, {10, 10}, 0, 0, 2, 2, {10, 10, 12, 12}, {11, 11}, false},  // only bit value 2 counts
      {2, {-20, -9}, 0, 0, 13, 4, {-20, -9, -7, -5}, {-13, -7}, true},
  };
  for (const Case& c : cases) {
    OptionFlags = c.flags;
    // A new pump for each case, so clipCalls holds only this case's call.
    platform::ScriptedInputPump pump;
    const platform::ScreenRect r = ClipCursorToRect(pump, c.origin, c.x, c.y, c.w, c.h);
    EXPECT_EQ(r, c.rect);
    EXPECT_EQ(pump.cursorPos(), c.centre);
    if (c.clipped) {
      ASSERT_EQ(pump.clipCalls().size(), 1u);
      EXPECT_EQ(pump.clip(), std::optional(c.rect));
    } else {
      EXPECT_TRUE(pump.clipCalls().empty());
    }
  }
}

// The text, including its non-ASCII bytes, reaches the recorder unchanged as exactly one entry of
// kind Error.
TEST(ShowErrorMessage, GoesToTheMessageSinkAsAnError) {
  platform::ScopedMessageRecorder recorder;
  ShowErrorMessage("Fehler: Überlauf");
  const auto entries = recorder->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, platform::MessageKind::Error);
  EXPECT_EQ(entries[0].text, "Fehler: Überlauf");
}

// SplitToList drops empty parts and SplitToStrings keeps them. With ", " as the separator, "b,, c"
// splits after "b," because only the comma followed by a blank is a separator.
TEST(SplitStrings, TableOfTextsAndSeparators) {
  struct Case {
    const char* text;
    const char* separator;
    Strings list, strings;
  };
  const Case cases[] = {
      {"a||b|", "|", {"a", "b"}, {"a", "", "b", ""}},
      {"a||b", "|", {"a", "b"}, {"a", "", "b"}},
      {"|a", "|", {"a"}, {"", "a"}},
      {"abc", "|", {"abc"}, {"abc"}},
      {"|", "|", {}, {"", ""}},
      {"a, b,, c", ", ", {"a", "b,", "c"}, {"a", "b,", "c"}},
      {"x<>y<><>z", "<>", {"x", "y", "z"}, {"x", "y", "", "z"}},
      {"a|b", "", {"a|b"}, {"a|b"}},  // no separator: one item, never an endless loop
      // The text gets the separator appended and is then cut at the first separator again and
      // again while one remains. A separator whose end can begin another match ("||" after a
      // trailing '|') therefore cuts at the text's last character, and what is left after the
      // last cut is dropped.
      {"ab|", "||", {"ab"}, {"ab"}},             // "ab|||": cut "ab", the rest "|" holds none
      {"x||y|", "||", {"x", "y"}, {"x", "y"}},   // "x||y|||": "x", then "y", rest "|"
      {"aXa", "aa", {"aX"}, {"aX"}},             // "aXaaa": "aX", rest "a"
      // Without such an overlap the appended copy only closes the last part.
      {"ab", "||", {"ab"}, {"ab"}},
      {"a||||b", "||", {"a", "b"}, {"a", "", "b"}},
  };
  // Each list starts with "old", so a match shows that the earlier content was replaced rather
  // than appended to.
  for (const Case& c : cases) {
    Strings list{"old"};
    EXPECT_TRUE(SplitToList(c.text, c.separator, &list)) << c.text;
    EXPECT_EQ(list, c.list) << c.text;
    Strings strings{"old"};
    SplitToStrings(c.text, c.separator, &strings);
    EXPECT_EQ(strings, c.strings) << c.text;
  }
}

// For an empty text, SplitToList clears the list and returns true, while SplitToStrings leaves the
// list untouched. A null list makes SplitToList return false, and SplitToStrings is expected to
// ignore a null list.
TEST(SplitStrings, EmptyTextAndMissingList) {
  Strings list{"old"};
  EXPECT_TRUE(SplitToList("", "|", &list));
  EXPECT_TRUE(list.empty()) << "an empty text clears the list";
  EXPECT_FALSE(SplitToList("a|b", "|", nullptr));

  Strings strings{"old"};
  SplitToStrings("", "|", &strings);
  EXPECT_EQ(strings, Strings{"old"}) << "an empty text leaves the list as it was";
  SplitToStrings("a|b", "|", nullptr);
}

TEST(StringLists, JoinAndMembership) {
  // The separator goes only between items. No items gives "", and an empty middle item leaves two
  // separators next to each other: "a||c".
  EXPECT_EQ(JoinStrings({}, ", "), "");
  EXPECT_EQ(JoinStrings({"a"}, ", "), "a");
  EXPECT_EQ(JoinStrings({"a", "", "c"}, "|"), "a||c");
  const Strings items{"Alpha", "beta", ""};
  // Membership needs an exact, whole, case-sensitive match. An empty item matches an empty query,
  // and a prefix such as "Alph" does not match.
  EXPECT_TRUE(StringsIndexOf(items, "beta"));
  EXPECT_TRUE(StringsIndexOf(items, ""));
  EXPECT_FALSE(StringsIndexOf(items, "alpha")) << "case-sensitive";
  EXPECT_FALSE(StringsIndexOf(items, "Alph"));
}

// The name is cut at its last '.' unless a '/' or '\\' follows that dot. A ':' does not stop the
// cut ("C:.x" becomes "C:"), a leading dot counts (".hidden" becomes ""), and a trailing dot goes
// ("a." becomes "a").
TEST(FileNames, StripFileExt) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"a.b\\c", "a.b\\c"}, {"x.tar.gz", "x.tar"}, {"dir.d/file", "dir.d/file"}, {"dir.d/file.qvr", "dir.d/file"},
      {"C:.x", "C:"},       {"noext", "noext"},    {".hidden", ""},              {"a.", "a"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripFileExt(c.name), c.expected) << c.name;
}

TEST(TextHelpers, RemoveBlanksRepeatCharAndPacking) {
  // Every byte up to and including the space is removed, including tab, newline, 0x01, 0x1F and
  // NUL. 0x7F and bytes above 127 are kept, so UTF-8 text survives.
  EXPECT_EQ(RemoveBlanks(std::string(" a\tb\nc\x01" "d \x1F" "e\x7F") + std::string(1, '\0') + "f"), "abcde\x7F" "f");
  EXPECT_EQ(RemoveBlanks("\xC3\x9C" "ber"), "\xC3\x9C" "ber") << "bytes above 127 are kept";
  EXPECT_EQ(RepeatChar('-', 3), "---");
  EXPECT_EQ(RepeatChar('-', 0), "");
  // A count of zero or below gives an empty string.
  EXPECT_EQ(RepeatChar('-', -4), "");
  // The red byte goes lowest and alpha highest: 0x11, 0x22, 0x33, 0x44 packs to 0x44332211.
  EXPECT_EQ(MakeRGBA(0x11, 0x22, 0x33, 0x44), 0x44332211u);
  EXPECT_EQ(MakeRGBA(0xFF, 0, 0, 0), 0x000000FFu);
  EXPECT_EQ(MakePoint(-3, 7), (TPoint{-3, 7}));
}

TEST(Clamping, ClampVariantAndMinMax) {
  struct Case {
    std::int32_t value, min, max, after;
    bool changed;
  };
  // The bounds are inclusive: 25 and 999 are left alone and the call reports false. The call
  // returns true only when it changed the value.
  const Case cases[] = {
      {7, 25, 999, 25, true},  {500, 25, 999, 500, false}, {1000, 25, 999, 999, true},
      {25, 25, 999, 25, false}, {999, 25, 999, 999, false}, {-5, 0, 10, 0, true},
      // Crossed bounds (min > max): the lower bound is applied first and the upper bound is then
      // tested on the raised value, so a small value ends at max, not at min.
      {5, 10, 0, 0, true},    // raised to 10, then lowered to 0
      {-3, 7, 2, 2, true},    // raised to 7, then lowered to 2
      {20, 10, 0, 0, true},   // above both: lowered only
      {4, 10, 4, 4, true},    // raised to 10, then lowered to 4
  };
  for (const Case& c : cases) {
    std::int32_t v = c.value;
    EXPECT_EQ(ClampVariant(v, c.min, c.max), c.changed) << c.value << " in " << c.min << ".." << c.max;
    EXPECT_EQ(v, c.after) << c.value << " in " << c.min << ".." << c.max;
  }
  EXPECT_EQ(VarMax(3, 9), 9);
  EXPECT_EQ(VarMax(-3, -9), -3);
  EXPECT_EQ(VarMin(3, 9), 3);
  EXPECT_EQ(VarMin(-3, -9), -9);
  // The same helpers accept 64-bit values without narrowing: 2^40 survives.
  EXPECT_EQ(VarMax(std::int64_t{1} << 40, std::int64_t{5}), std::int64_t{1} << 40);
}

TEST(BitVolumes, CreateSizesAndClearsAndFreeEmpties) {
  T3DBits bits;
  // The arguments are 3 columns per row, 2 rows and 70 bits per set, so the outer size is 2 and
  // each row holds 3 sets, all false.
  Create2DBitsArray(bits, 3, 2, 70);
  ASSERT_EQ(bits.size(), 2u);
  for (const auto& row : bits) {
    ASSERT_EQ(row.size(), 3u);
    for (const TBits& set : row) {
      ASSERT_EQ(set.size(), 70u);
      for (const bool b : set) EXPECT_FALSE(b);
    }
  }
  // Setting one bit leaves its neighbours in other rows and columns false, so no set is shared.
  bits[1][2][69] = true;
  EXPECT_FALSE(bits[0][2][69]) << "every column owns its own set";
  EXPECT_FALSE(bits[1][1][69]);

  Create2DBitsArray(bits, 1, 1, 4);  // a filled array is released first
  ASSERT_EQ(bits.size(), 1u);
  ASSERT_EQ(bits[0].size(), 1u);
  EXPECT_EQ(bits[0][0], TBits(4, false));

  Free2DBitsArray(bits);
  EXPECT_TRUE(bits.empty());
  // Freeing an empty array a second time is harmless.
  Free2DBitsArray(bits);
  EXPECT_TRUE(bits.empty());
  // A negative column count gives empty rows, but the 2 rows are still created.
  Create2DBitsArray(bits, -1, 2, -3);
  ASSERT_EQ(bits.size(), 2u);
  EXPECT_TRUE(bits[0].empty());
}

// A scratch directory tree removed after each test.
class FileTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep roots apart between tests and between concurrent runs.
    // remove_all clears anything left by an aborted earlier run.
    root_ = std::filesystem::temp_directory_path() /
            ("qv32-utilities-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ec;
    // The owner's permissions on "locked" are restored first, because an unreadable directory
    // cannot be emptied. The error_code keeps TearDown from throwing when the directory does not
    // exist.
    std::filesystem::permissions(root_ / "locked", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  void touch(const std::filesystem::path& relative) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    // Creates any missing parent directories and writes one byte, so the file exists and is not
    // empty.
    std::ofstream(root_ / relative) << "x";
  }
  std::filesystem::path root_;
};

TEST_F(FileTree, FindsAnyCaseAndReturnsThePathAsStored) {
  touch("Program Files/Internet/iexplore.exe");
  touch("other/readme.txt");
  // The name matches in any case, but the result keeps the stored case. Directory names with
  // spaces are fine.
  EXPECT_EQ(FindFileInTree("IExplore.Exe", root_), root_ / "Program Files/Internet/iexplore.exe");
  EXPECT_EQ(FindFileInTree("README.TXT", root_), root_ / "other/readme.txt");
}

TEST_F(FileTree, NotFoundGivesTheNameAlone) {
  touch("a/b.txt");
  // A failed search returns the bare name, whether the file is absent or the root itself is
  // missing.
  EXPECT_EQ(FindFileInTree("missing.dat", root_), std::filesystem::path("missing.dat"));
  EXPECT_EQ(FindFileInTree("missing.dat", root_ / "no-such-dir"), std::filesystem::path("missing.dat"));
}

TEST_F(FileTree, SkipsDotDirectoriesButMatchesTheirNames) {
  touch(".cache/target.bin");
  // The search does not descend into dot directories, yet a dot directory's own name can still be
  // found, in any case.
  EXPECT_EQ(FindFileInTree("target.bin", root_), std::filesystem::path("target.bin"));
  EXPECT_EQ(FindFileInTree(".CACHE", root_), root_ / ".cache");
}

TEST_F(FileTree, SymbolicLinkLoopsDoNotTrapTheSearch) {
  std::filesystem::create_directories(root_ / "a/b");
  // Both links point back up the tree. The search must end, and the file has to be reported under
  // its real path, not through a link.
  std::filesystem::create_directory_symlink(root_ / "a", root_ / "a/b/up");
  std::filesystem::create_directory_symlink(root_, root_ / "a/b/root");
  EXPECT_EQ(FindFileInTree("nothing-here", root_), std::filesystem::path("nothing-here"));
  touch("a/b/deep.txt");
  EXPECT_EQ(FindFileInTree("DEEP.TXT", root_), root_ / "a/b/deep.txt");
}

TEST_F(FileTree, UnreadableDirectoriesAreSkipped) {
  touch("locked/inside.txt");
  touch("open/inside2.txt");
  std::filesystem::permissions(root_ / "locked", std::filesystem::perms::none);
  const auto search = [this] {
    return FindFileInTree("inside.txt", root_) == std::filesystem::path("inside.txt") &&
           FindFileInTree("inside2.txt", root_) == root_ / "open/inside2.txt";
  };
  // If this user already cannot read "locked", the search runs right here.
  if (::access((root_ / "locked").c_str(), R_OK) != 0) {
    EXPECT_TRUE(search());
    return;
  }
  // Privileged users read every directory: search as an unprivileged user in a child process.
  if (::geteuid() != 0) GTEST_SKIP() << "cannot make a directory unreadable for this user";
  // The threadsafe style starts the child as a fresh run of the test binary. The child drops to an
  // unprivileged group and user, exits 2 if it cannot, and exits 1 if the search gives the wrong
  // results.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(2);
        std::_Exit(search() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FileTree, FileCanBeOpened) {
  touch("file.txt");
  EXPECT_TRUE(FileCanBeOpened(root_ / "file.txt"));
  EXPECT_FALSE(FileCanBeOpened(root_ / "absent.txt"));
  // True only for an existing regular file. A missing path and a directory both give false.
  EXPECT_FALSE(FileCanBeOpened(root_)) << "a directory is not a file to open";
}

}  // namespace
