// A signal that asks the program to end (SIGTERM from a service manager, SIGHUP from a closed
// terminal or a logout, SIGINT from Ctrl+C) ends it as the window's close request does: the
// settings are written, and then the program ends as that signal ends a program.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mainwin/QV32Start.h"
#include "mainwin/files/Environment.h"
#include "platform/FileIO.h"
#include "platform/qt/EndSignalNotifier.h"
#include "tests/mainwin/MainFormFixture.h"
#include "tests/support/LaterShot.h"
#include "tests/support/NonBlockingSignals.h"
#include "tests/support/ProcStatus.h"

extern char** environ;

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGHUP, SIGINT};

// Each end signal with its default action for one scope: a runner started in the background
// hands its tests SIGINT ignored.
class DefaultEndSignals {
 public:
  DefaultEndSignals() {
    for (const int signal : kEndSignals) previous_.push_back(std::signal(signal, SIG_DFL));
  }
  ~DefaultEndSignals() {
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) std::signal(kEndSignals[i], previous_[i]);
  }
  DefaultEndSignals(const DefaultEndSignals&) = delete;
  DefaultEndSignals& operator=(const DefaultEndSignals&) = delete;

 private:
  std::vector<void (*)(int)> previous_;
};

// ---- In this process: the window's side ----

class EndSignalsInProcess : public MainFormTest {
 public:
  static constexpr int kFallbackMs = 10000;
  static constexpr int kFallbackStatus = 7;

  void SetUp() override {
    MainFormTest::SetUp();
    ASSERT_TRUE(SignalPipesDoNotBlock());
    notifier_.emplace();
  }

  int run() { return run(environment_); }
  int run(EnvironmentStore& environment) {
    MainFormHost host;
    host.displayBitsPerPixel = [] { return 32; };
    host.screenSize = [] { return QSize(800, 600); };
    host.environment = &environment;
    // Ends a program that the signal did not end, so that the fault fails the test instead of hanging it.
    const auto fallback = later(kFallbackMs, [] { RequestProgramEnd(kFallbackStatus); });
    return RunMainWindow(std::move(host), &*notifier_);
  }

  DefaultEndSignals defaults_;
  std::optional<platform::EndSignalNotifier> notifier_;
};

TEST_F(EndSignalsInProcess, ASignalClosesTheWindowAndTheSettingsAreWritten) {
  const struct {
    const char* name;
    int signal;
    bool beforeTheWindow;  // raised while nothing could take it yet, as during the start image
  } cases[] = {
      {"SIGTERM while the loop runs", SIGTERM, false},
      {"SIGHUP while the loop runs", SIGHUP, false},
      {"SIGINT while the loop runs", SIGINT, false},
      {"SIGTERM before the window exists", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetProgramEndRequest();
    environment_.saves = 0;
    notifier_.emplace();
    std::unique_ptr<QTimer> signalLater;
    if (c.beforeTheWindow) {
      ASSERT_EQ(::raise(c.signal), 0);
    } else {
      signalLater = later(50, [&c] { ::raise(c.signal); });
    }
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(environment_.saves, 1);
    EXPECT_EQ(notifier_->firstSignal(), c.signal);
  }
}

// Writes the settings as the window does when it has a box to show on the way: a signal comes
// while the box's loop turns.
struct SignalWhileWriting final : EnvironmentStore {
  static constexpr int kTurns = 3;
  void load(TMainForm&) override {}
  void save(TMainForm&) override {
    ::raise(SIGTERM);
    for (int turn = 0; turn < kTurns; ++turn) QCoreApplication::processEvents();
  }
};

// The window writes its settings while it is destroyed: a signal then goes to no handler of the
// window, which would close a window on its way out, and is kept for the handler set next.
TEST_F(EndSignalsInProcess, ASignalWhileTheSettingsAreWrittenIsOnlyKept) {
  SignalWhileWriting environment;
  const std::unique_ptr<QTimer> signalLater = later(50, [] { ::raise(SIGTERM); });
  EXPECT_EQ(run(environment), 0);
  std::vector<int> kept;
  notifier_->setHandler([&kept](int signal) { kept.push_back(signal); });
  EXPECT_EQ(kept, std::vector<int>{SIGTERM}) << "the window's handler took the signal";
}

// ---- The program itself, in a process of its own ----

struct ChildCase {
  const char* name;
  bool interruptIgnored;      // started as a shell starts a background job
  bool signalAtOnce;          // as soon as the signals are caught: most likely during the start image
  std::vector<int> sent;      // in this order
  int expectedEnd;            // the signal the program ends by
};

class EndSignalsOfTheProgram : public ::testing::Test {
 protected:
  static constexpr auto kPatience = std::chrono::seconds(60);

  void SetUp() override {
    // The program's socket is made by the same code: a blocking one would leave it hanging.
    ASSERT_TRUE(SignalPipesDoNotBlock());
    dir_ = fs::temp_directory_path() / ("qv32-end-signals-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    for (const char* sub : {"home", "config", "data", "runtime"}) fs::create_directories(dir_ / sub);
    fs::permissions(dir_ / "runtime", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Starts the program headless with a configuration folder of its own.
  pid_t start(bool interruptIgnored) {
    // Everything the child needs is made before the fork: after it, only system calls.
    std::vector<std::string> strings{QV32_PROGRAM,
                                     "QT_QPA_PLATFORM=offscreen",
                                     "HOME=" + (dir_ / "home").string(),
                                     "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                     "XDG_DATA_HOME=" + (dir_ / "data").string(),
                                     "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string()};
    std::vector<char*> argv{strings[0].data(), nullptr};
    std::vector<char*> env;
    for (std::size_t i = 1; i < strings.size(); ++i) env.push_back(strings[i].data());
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0)
        env.push_back(*e);
    }
    env.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
      struct sigaction action {};
      sigemptyset(&action.sa_mask);
      for (const int signal : kEndSignals) {
        action.sa_handler = signal == SIGINT && interruptIgnored ? SIG_IGN : SIG_DFL;
        ::sigaction(signal, &action, nullptr);
      }
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(argv[0], argv.data(), env.data());
      ::_exit(127);
    }
    return child;
  }

  // Waits until the program catches `signal`, and with `idle` until its event loop waits too;
  // false when it ended or the patience ran out first.
  bool waitUntilReady(pid_t child, int signal, bool idle) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) {
        ADD_FAILURE() << "the program ended before it was ready, status " << status;
        reaped_ = true;
        return false;
      }
      if (inMask(signalMask(child, "SigCgt"), signal) && (!idle || waitsForEvents(child))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(idle ? 20 : 1));
    }
    return false;
  }

  // The raw wait status; a program that does not end is killed.
  int waitForEnd(pid_t child) {
    const auto deadline = Clock::now() + kPatience;
    int status = 0;
    while (Clock::now() < deadline) {
      if (::waitpid(child, &status, WNOHANG) == child) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the program did not end";
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return status;
  }

  fs::path settingsFile() const { return dir_ / "config" / "qv32" / "QV32.QVE"; }

  fs::path dir_;
  bool reaped_ = false;
};

TEST_F(EndSignalsOfTheProgram, TheProgramWritesItsSettingsAndEndsAsTheSignalEndsIt) {
  const ChildCase cases[] = {
      {"SIGTERM", false, false, {SIGTERM}, SIGTERM},
      {"SIGHUP", false, false, {SIGHUP}, SIGHUP},
      {"SIGINT", false, false, {SIGINT}, SIGINT},
      {"SIGINT ignored at the start, then SIGTERM", true, false, {SIGINT, SIGTERM}, SIGTERM},
      {"SIGTERM twice", false, false, {SIGTERM, SIGTERM}, SIGTERM},
      {"SIGTERM as soon as it is caught", false, true, {SIGTERM}, SIGTERM},
  };
  for (const ChildCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "config");
    fs::create_directories(dir_ / "config");
    reaped_ = false;
    const pid_t child = start(c.interruptIgnored);
    ASSERT_GT(child, 0);
    if (!waitUntilReady(child, c.expectedEnd, !c.signalAtOnce)) {
      if (!reaped_) {
        ADD_FAILURE() << "the program never got ready";
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
      }
      continue;
    }
    if (c.interruptIgnored) {
      EXPECT_TRUE(inMask(signalMask(child, "SigIgn"), SIGINT));
      EXPECT_FALSE(inMask(signalMask(child, "SigCgt"), SIGINT));
    }
    for (const int signal : c.sent) ASSERT_EQ(::kill(child, signal), 0);
    const int status = waitForEnd(child);

    EXPECT_TRUE(WIFSIGNALED(status)) << "status " << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), c.expectedEnd);
    }
    const auto bytes = platform::readWholeFile(settingsFile());
    EXPECT_TRUE(bytes.has_value()) << "no settings at " << settingsFile();
    if (bytes) {
      EXPECT_EQ(DecodeEnvironment(*bytes, EnvironmentRecord{}).status, EnvReadStatus::Restored);
    }
  }
}

}  // namespace
}  // namespace qv32::testing
