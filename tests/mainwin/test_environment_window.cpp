// The environment file seen from the window: what a start restores, what the end writes, and
// files that must leave the defaults in force.
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <unistd.h>

#include "MainFormFixture.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/Controls.h"
#include "mainwin/EnvironmentFile.h"
#include "mainwin/MainMessages.h"
#include "numerics/Globals.h"
#include "platform/FileIO.h"
#include "platform/qt/FileDialogs.h"
#include "tests/support/LeBytes.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;

// Sets environment variables for one scope; a null value unsets one.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      set(name, value);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) set(name.c_str(), value ? value->c_str() : nullptr);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  static void set(const char* name, const char* value) {
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Answers every file dialog with a plain name typed into the folder it opened in, as the
// toolkit's dialog takes it.
class TypedNameDialogs final : public platform::FileDialogs {
 public:
  explicit TypedNameDialogs(QString name) : name_(std::move(name)) {}
  std::optional<platform::FileDialogAnswer> open(const platform::FileDialogRequest& request) override {
    return answer(request);
  }
  std::optional<platform::FileDialogAnswer> save(const platform::FileDialogRequest& request) override {
    return answer(request);
  }

 private:
  std::optional<platform::FileDialogAnswer> answer(const platform::FileDialogRequest& request) const {
    return platform::FileDialogAnswer{QDir(request.initialDirectory).filePath(name_), 1};
  }
  QString name_;
};

class EnvironmentWindowTest : public MainFormTest {
 public:
  void SetUp() override {
    MainFormTest::SetUp();
    dir_ = fs::temp_directory_path() / ("qv32_env_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "QV32.QVE";
    resetGlobals();
  }
  void TearDown() override {
    form_.reset();
    resetGlobals();
    fs::remove_all(dir_);
    MainFormTest::TearDown();
  }

  // The options as a fresh program has them before any environment file was read.
  static void resetGlobals() {
    SaveEnvOnExit = 1;
    MaxResolutionX = 4096;
    MaxResolutionY = 4096;
    ThreadCount = 0;
    JPEGQuality = 100;
    MemoryMode = 1;
    OptionFlags = kOptionCaptureMouse;
    DirectoryList.clear();
  }

  // A window that reads and writes the test's own file.
  TMainForm& createWithFile(QSize screen = QSize(800, 600), std::int32_t bitsPerPixel = 32) {
    store_ = std::make_unique<EnvironmentFile>(file_);
    bitsPerPixel_ = bitsPerPixel;
    screen_ = screen;
    MainFormHost host;
    host.displayBitsPerPixel = [this] { return bitsPerPixel_; };
    host.screenSize = [this] { return screen_; };
    host.environment = store_.get();
    host.programDirectory = dir_;
    form_ = std::make_unique<TMainForm>(host);
    return *form_;
  }

  // Folders "0/" to "<count - 1>/" in the test's folder, made, their names alike in length.
  std::vector<std::string> existingFolders(int count) const {
    std::vector<std::string> folders;
    for (int i = 0; i < count; ++i) {
      fs::create_directories(dir_ / std::to_string(i));
      folders.push_back((dir_ / std::to_string(i)).string() + "/");
    }
    return folders;
  }

  void writeFile(const Bytes& bytes) { ASSERT_TRUE(platform::writeFileAtomically(file_, bytes)); }
  Bytes readFile() { return platform::readWholeFile(file_).value_or(Bytes{}); }
  fs::path backup() const { return dir_ / "QV32.QVE.bak"; }

  // A window that keeps its settings where the program keeps them.
  TMainForm& createWithOwnFile(const fs::path& programDirectory) {
    screen_ = QSize(800, 600);
    MainFormHost host;
    host.displayBitsPerPixel = [this] { return bitsPerPixel_; };
    host.screenSize = [this] { return screen_; };
    host.programDirectory = programDirectory;
    form_ = std::make_unique<TMainForm>(host);
    return *form_;
  }

  fs::path dir_;
  fs::path file_;
  std::unique_ptr<EnvironmentFile> store_;
};

// The settings live in the user's configuration folder, made when missing; where it cannot be
// made, in the program's folder.
TEST_F(EnvironmentWindowTest, SettingsLiveInTheConfigurationFolderOrBesideTheProgram) {
  const fs::path program = dir_ / "program";
  fs::create_directories(program);
  std::ofstream(dir_ / "plain-file") << "not a folder";
  const struct {
    const char* name;
    fs::path configHome;
    fs::path expected;
  } cases[] = {
      {"configuration folder", dir_ / "config", dir_ / "config" / "qv32" / "QV32.QVE"},
      {"configuration folder cannot be made", dir_ / "plain-file" / "config", program / "QV32.QVE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnvironment env{{"XDG_CONFIG_HOME", c.configHome.c_str()}};
    EXPECT_EQ(EnvironmentFile(ProgramEnvironmentPlaces(program)).path(), c.expected);
    createWithOwnFile(program);
    form_->zoom().SetZoomFactor(40);
    form_.reset();
    ASSERT_TRUE(fs::exists(c.expected));
    EXPECT_EQ(fs::exists(program / "QV32.QVE"), c.expected.parent_path() == program);

    resetGlobals();
    createWithOwnFile(program);
    EXPECT_EQ(form_->zoom().zoomFactor(), 40);
    form_.reset();
    fs::remove(c.expected);
    resetGlobals();
  }
}

// A first start sets all seven default directories to one folder the user owns and makes it.
TEST_F(EnvironmentWindowTest, AFirstStartDirectsEveryDefaultDirectoryToTheUsersFolder) {
  const fs::path home = dir_ / "home";
  const fs::path config = dir_ / "config";
  const fs::path data = dir_ / "data";
  const auto userDirs = [&](const std::string& documents) {
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
  };
  const struct {
    const char* name;
    std::function<void()> prepare;
    bool dataHomeSet;
    fs::path expected;
  } cases[] = {
      {"no documents folder", [] {}, true, data / "qv32"},
      {"no documents folder, data home unset", [] {}, false, home / ".local" / "share" / "qv32"},
      {"documents folder of the desktop", [&] { fs::create_directories(home / "Papers"); userDirs("$HOME/Papers"); },
       true, home / "Papers" / "qv32"},
      {"usual documents folder", [&] { fs::create_directories(home / "Documents"); }, true,
       home / "Documents" / "qv32"},
      {"documents are the home folder", [&] { userDirs("$HOME/"); }, true, data / "qv32"},
      {"named documents folder missing", [&] { userDirs("$HOME/Gone"); }, true, data / "qv32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : {home, config, data}) fs::remove_all(p);
    fs::create_directories(home);
    c.prepare();
    const ScopedEnvironment env{{"HOME", home.c_str()},
                                {"XDG_CONFIG_HOME", config.c_str()},
                                {"XDG_DATA_HOME", c.dataHomeSet ? data.c_str() : nullptr}};
    resetGlobals();
    create();
    EXPECT_EQ(DirectoryList, std::vector<std::string>(7, c.expected.string() + "/"));
    EXPECT_TRUE(fs::is_directory(c.expected));
    form_.reset();
  }
  resetGlobals();
}

// A desktop in another script names its documents folder in its own letters: the default
// folders made there on the first start are the same after a restart, and a plain name typed
// into the save dialog is saved there.
TEST_F(EnvironmentWindowTest, DefaultFoldersInADocumentsFolderOfAnyScriptSurviveARestart) {
  const fs::path program = dir_ / "program";
  const fs::path home = dir_ / "home";
  const fs::path config = dir_ / "config";
  fs::create_directories(program);
  const struct {
    const char* script;
    std::string documents;
  } cases[] = {
      {"Russian", "\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B"},
      {"Greek", "\u0388\u03B3\u03B3\u03C1\u03B1\u03C6\u03B1"},
      {"Chinese", "\u6587\u6863"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    for (const fs::path& p : {home, config}) fs::remove_all(p);
    const fs::path documents = home / c.documents;
    fs::create_directories(documents);
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/" << c.documents << "\"\n";
    const ScopedEnvironment env{{"HOME", home.c_str()},
                                {"XDG_CONFIG_HOME", config.c_str()},
                                {"XDG_DATA_HOME", (dir_ / "data").c_str()}};
    const std::vector<std::string> defaults(7, (documents / "qv32").string() + "/");
    for (const char* run : {"first start", "restart"}) {
      SCOPED_TRACE(run);
      resetGlobals();
      createWithOwnFile(program);
      EXPECT_EQ(DirectoryList, defaults);
      if (std::string_view(run) == "restart") {
        TypedNameDialogs dialogs("picture.QVF");
        form_->files().setFileDialogs(&dialogs);
        recorder_->clear();
        QTest::mouseClick(find<QPushButton>("SaveBtn"), Qt::LeftButton);
        form_->files().setFileDialogs(nullptr);
        EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
        EXPECT_TRUE(fs::is_regular_file(documents / "qv32" / "picture.QVF"));
        EXPECT_FALSE(fs::exists(program / "picture.QVF"));
      }
      form_.reset();
    }
  }
  resetGlobals();
}

// A stored folder that is gone (removed since, or a path of the Windows program) names the
// first start's folder again, never the program's own; a folder that is still there stays.
TEST_F(EnvironmentWindowTest, AStoredFolderThatIsGoneGivesWayToTheFirstStartFolder) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home / "Documents");
  const ScopedEnvironment env{{"HOME", home.c_str()},
                              {"XDG_CONFIG_HOME", (dir_ / "config").c_str()},
                              {"XDG_DATA_HOME", (dir_ / "data").c_str()}};
  const std::string kept = (dir_ / "kept").string() + "/";
  fs::create_directories(kept);
  const std::string gone = (dir_ / "gone").string() + "/";
  const std::string first = (home / "Documents" / "qv32").string() + "/";
  createWithFile();
  EnvironmentRecord e = form_->options().environmentRecord();
  form_.reset();
  const struct {
    const char* name;
    std::vector<std::string> stored;
    std::vector<std::string> expected;
  } cases[] = {
      {"one folder removed", {kept, gone, kept, kept, kept, kept, kept},
       {kept, first, kept, kept, kept, kept, kept}},
      {"the Windows program's folders", std::vector<std::string>(7, "C:\\Programme\\QV32\\"),
       std::vector<std::string>(7, first)},
      {"an empty entry", {kept, kept, kept, "", kept, kept, kept}, {kept, kept, kept, first, kept, kept, kept}},
      {"a shorter list", {kept, kept}, {kept, kept, first, first, first, first, first}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home / "Documents" / "qv32");
    e.directories = c.stored;
    writeFile(EncodeEnvironment(e));
    resetGlobals();
    createWithFile();
    EXPECT_EQ(DirectoryList, c.expected);
    EXPECT_TRUE(fs::is_directory(first));
    form_.reset();
  }
  resetGlobals();
}

TEST_F(EnvironmentWindowTest, SettingsComeBackInAFreshWindow) {
  TMainForm& first = create();  // counts its environment calls and touches no file
  first.zoom().SetZoomFactor(40);
  first.options().setMatchRatio(false);
  ThreadCount = 2;
  JPEGQuality = 70;
  MemoryMode = 2;
  OptionFlags = 0;
  // Folders that exist: a stored one that is gone gives way to the first start's.
  const std::vector<std::string> directories = existingFolders(7);
  DirectoryList = directories;
  find<QComboBox>("PreviewSizeCB")->setCurrentIndex(1);
  find<QComboBox>("SearchFactorCB")->setCurrentIndex(0);
  find<QSlider>("SearchSpeedTB")->setValue(8);
  find<QTabWidget>("MainPG")->setCurrentIndex(1);
  find<RadioGroup>("HistEntriesRG")->setItemIndex(3);
  ASSERT_TRUE(first.palettes().AppendUserPalette("Mine \u00E4", "// Mine|1 2 3|4 5 6"));
  ASSERT_TRUE(first.options().SaveEnvironment(file_));
  form_.reset();

  const Bytes saved = readFile();
  ASSERT_GT(saved.size(), 40u);
  EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), "QV32E011");
  EXPECT_EQ(saved[11], 0);  // match ratio
  EXPECT_EQ(i32At(saved, 21), 40);
  EXPECT_EQ(i32At(saved, 25), 2);
  EXPECT_EQ(i32At(saved, 29), 70);
  EXPECT_EQ(saved[33], 2);

  resetGlobals();
  TMainForm& second = createWithFile();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_EQ(second.zoom().zoomFactor(), 40);
  EXPECT_FALSE(second.options().matchRatio());
  EXPECT_EQ(ThreadCount, 2);
  EXPECT_EQ(calculatingThreadCounts(second), std::vector<std::int32_t>(5, 2));
  EXPECT_EQ(JPEGQuality, 70);
  EXPECT_EQ(MemoryMode, 2);
  EXPECT_EQ(OptionFlags, 0);
  EXPECT_EQ(DirectoryList, directories);
  EXPECT_EQ(find<QComboBox>("PreviewSizeCB")->currentIndex(), 1);
  EXPECT_EQ(find<QComboBox>("SearchFactorCB")->currentIndex(), 0);
  EXPECT_EQ(find<QSlider>("SearchSpeedTB")->value(), 8);
  EXPECT_EQ(find<QTabWidget>("MainPG")->currentIndex(), 1);
  EXPECT_EQ(find<RadioGroup>("HistEntriesRG")->itemIndex(), 3);
  EXPECT_EQ(second.historySheet().history().capacity(), 256);
  auto* names = find<QListWidget>("PalNamesLB");
  ASSERT_EQ(names->count(), 12);
  EXPECT_EQ(names->item(11)->text(), QString::fromUtf8("Mine \u00E4"));
  EXPECT_EQ(second.palettes().paletteDefs()[11], "// Mine|1 2 3|4 5 6");
  // The default browser is the desktop's opener, found on the PATH.
  EXPECT_EQ(second.options().browserDir(), "");
  EXPECT_EQ(second.options().browserExe(), "xdg-open");
  // What no control changed is written back unchanged.
  form_.reset();
  EXPECT_EQ(readFile(), saved);
}

// A browser stored by the Windows program cannot start here: it counts as no setting.
TEST_F(EnvironmentWindowTest, AStoredWindowsBrowserGivesWayToTheOpener) {
  createWithFile();
  EnvironmentRecord e = form_->options().environmentRecord();
  form_.reset();
  const struct {
    const char* stored;
    const char* dir;
    const char* exe;
  } cases[] = {
      {"C:\\Programme\\Internet Explorer\\IExplore.Exe", "", "xdg-open"},
      {"d:/Tools/browser.exe", "", "xdg-open"},
      {"tools\\browser.exe", "", "xdg-open"},
      {"", "", "xdg-open"},
      {"/usr/bin/firefox", "/usr/bin/", "firefox"},
      {"firefox", "", "firefox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    e.browserPath = c.stored;
    writeFile(EncodeEnvironment(e));
    resetGlobals();
    createWithFile();
    EXPECT_EQ(form_->options().browserDir(), c.dir);
    EXPECT_EQ(form_->options().browserExe(), c.exe);
    form_.reset();
  }
}

TEST_F(EnvironmentWindowTest, TheEndWritesTheFileEvenWithRestoreOff) {
  createWithFile();
  SaveEnvOnExit = 0;
  form_.reset();
  const Bytes written = readFile();
  ASSERT_GT(written.size(), 100u);
  EXPECT_EQ(written[8], 0);
  EXPECT_EQ(i32At(written, 21), 25);  // the settings follow the flag all the same

  // The next start takes the flag and nothing else.
  Bytes changed = written;
  putI32(changed, 21, 60);
  writeFile(changed);
  SaveEnvOnExit = 1;
  TMainForm& next = createWithFile();
  EXPECT_EQ(SaveEnvOnExit, 0);
  EXPECT_EQ(next.zoom().zoomFactor(), 25);
}

TEST_F(EnvironmentWindowTest, AHalfCreatedWindowWritesNoFile) {
  const struct {
    const char* name;
    QSize screen;
    std::int32_t bitsPerPixel;
  } cases[] = {{"24-bit display", QSize(800, 600), 24}, {"screen too small", QSize(640, 480), 32}};
  for (const auto& c : cases) {
    ResetProgramEndRequest();
    createWithFile(c.screen, c.bitsPerPixel);
    EXPECT_FALSE(form_->created()) << c.name;
    form_.reset();
    EXPECT_FALSE(fs::exists(file_)) << c.name;
  }
}

// A save that fails says which file could not be written and why, under a heading of its own:
// nothing was found damaged, and the old file, if any, is intact.
TEST_F(EnvironmentWindowTest, AFileThatCannotBeWrittenIsReportedWithItsPathAndReason) {
  const auto expectReported = [&](const fs::path& file, const char* reason) {
    const std::string text = recorder_->lastText();
    EXPECT_EQ(text.substr(0, kSettingsNotSavedText.size()), kSettingsNotSavedText) << text;
    EXPECT_NE(text.find(file.string() + " failed:\n" + reason), std::string::npos) << text;
    EXPECT_EQ(text.find(MainErrorMessages[kMsgEnvironmentDamaged]), std::string::npos) << text;
  };
  // Each fails for root as well: a directory where the file should be, a folder below a file.
  std::ofstream(dir_ / "plain-file") << "not a folder";
  const struct {
    const char* name;
    fs::path file;
    const char* reason;
  } cases[] = {
      {"a directory in the file's place", dir_ / "blocked", "Is a directory"},
      {"a folder below a plain file", dir_ / "plain-file" / "QV32.QVE", "Not a directory"},
  };
  fs::create_directories(dir_ / "blocked" / "inside");
  TMainForm& form = create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_->clear();
    EXPECT_FALSE(form.options().SaveEnvironment(c.file));
    EXPECT_EQ(recorder_->count(), 1u);
    expectReported(c.file, c.reason);
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "blocked" / "inside"));
  // A missing folder is made.
  recorder_->clear();
  EXPECT_TRUE(form.options().SaveEnvironment(dir_ / "missing" / "QV32.QVE"));
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "missing" / "QV32.QVE"));
  form_.reset();

  // The end of the program, where the settings are written.
  fs::create_directories(file_ / "inside");
  createWithFile();
  recorder_->clear();
  form_.reset();
  EXPECT_EQ(recorder_->count(), 1u);
  expectReported(file_, "Is a directory");
  EXPECT_TRUE(fs::is_directory(file_ / "inside"));
}

// When the settings cannot be written, the box names the settings file first with the system's
// reason, then the file beside the program tried instead; nothing was read, so nothing is called
// damaged. A folder below a plain file cannot be written by root either; read-only folders stop
// every other user.
TEST_F(EnvironmentWindowTest, SettingsThatCannotBeWrittenAreReportedSettingsFileFirst) {
  std::ofstream(dir_ / "plain-file") << "not a folder";
  const fs::path readOnlyConfig = dir_ / "read-only-config";
  const fs::path readOnlyProgram = dir_ / "read-only-program";
  fs::create_directories(readOnlyConfig / "qv32");
  fs::create_directories(readOnlyProgram);
  const auto setWritable = [&](bool writable) {
    const fs::perms perms = writable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_exec;
    for (const fs::path& p : {readOnlyConfig / "qv32", readOnlyProgram}) fs::permissions(p, perms);
  };
  const struct {
    const char* name;
    fs::path configHome;
    fs::path program;
    const char* reason;
    bool stopsRoot;
  } cases[] = {
      {"folders below a plain file", dir_ / "plain-file" / "config", dir_ / "plain-file" / "program",
       "Not a directory", true},
      {"read-only folders", readOnlyConfig, readOnlyProgram, "Permission denied", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.stopsRoot && ::geteuid() == 0) continue;
    setWritable(false);
    const ScopedEnvironment env{{"XDG_CONFIG_HOME", c.configHome.c_str()}};
    resetGlobals();
    createWithOwnFile(c.program);
    recorder_->clear();
    form_.reset();
    setWritable(true);
    ASSERT_EQ(recorder_->count(), 1u);
    const std::string text = recorder_->lastText();
    EXPECT_EQ(text.substr(0, kSettingsNotSavedText.size()), kSettingsNotSavedText) << text;
    EXPECT_EQ(text.find(MainErrorMessages[kMsgEnvironmentDamaged]), std::string::npos) << text;
    const std::string settings = (c.configHome / "qv32" / "QV32.QVE").string() + " failed:\n" + c.reason;
    const std::string fallback = (c.program / "QV32.QVE").string() + " failed:\n" + c.reason;
    const std::size_t settingsAt = text.find(settings);
    EXPECT_NE(settingsAt, std::string::npos) << text;
    EXPECT_NE(text.find(fallback), std::string::npos) << text;
    EXPECT_LT(settingsAt, text.find(fallback)) << text;
  }
  resetGlobals();
}

// A damaged file is put aside before changed settings replace it; when that cannot be done the
// box names the copy that failed, and the damaged file stays as it was.
TEST_F(EnvironmentWindowTest, ABackupThatCannotBeWrittenIsReportedWithItsPathAndReason) {
  createWithFile();
  const Bytes damaged = [&] {
    Bytes good = EncodeEnvironment(form_->options().environmentRecord());
    return Bytes(good.begin(), good.end() - 14);
  }();
  form_.reset();
  writeFile(damaged);
  fs::create_directories(backup() / "inside");
  resetGlobals();
  createWithFile();
  form_->zoom().SetZoomFactor(40);
  recorder_->clear();
  form_.reset();
  ASSERT_EQ(recorder_->count(), 1u);
  const std::string text = recorder_->lastText();
  EXPECT_EQ(text.substr(0, kSettingsNotSavedText.size()), kSettingsNotSavedText) << text;
  EXPECT_NE(text.find(backup().string()), std::string::npos) << text;
  EXPECT_NE(text.find("Is a directory"), std::string::npos) << text;
  EXPECT_EQ(readFile(), damaged);
}

// A foreign file restores nothing; a damaged one what was read whole before the damage, so a few
// lost bytes at the end cost the last directories, not the palettes and every option before them.
TEST_F(EnvironmentWindowTest, DamagedOrForeignFilesRestoreOnlyWhatWasReadWhole) {
  // The reference: what a start without any file shows.
  createWithFile();
  const EnvironmentRecord defaults = form_->options().environmentRecord();
  form_.reset();
  ASSERT_TRUE(fs::remove(file_));
  resetGlobals();

  EnvironmentRecord changed = defaults;
  changed.zoomFactor = 60;
  changed.threads = 2;
  changed.previewSize = 0;
  changed.userPalettes = {{"Mine", "// Mine|1 2 3|4 5 6"}};
  changed.paletteCount = 12;
  changed.directories = existingFolders(7);
  ASSERT_EQ(defaults.directories.size(), changed.directories.size());
  const Bytes good = EncodeEnvironment(changed);
  const std::size_t directoryBytes = 4 + changed.directories[0].size();  // length and letters, alike in each
  const std::size_t dirCount = good.size() - 7 * directoryBytes - 4;
  ASSERT_EQ(i32At(good, dirCount), 7);
  // The changed settings with the directories from `whole` on left as they were.
  const auto directoriesUpTo = [&](std::size_t whole) {
    EnvironmentRecord e = changed;
    for (std::size_t i = whole; i < e.directories.size(); ++i) e.directories[i] = defaults.directories[i];
    return e;
  };

  const struct {
    const char* name;
    std::function<Bytes()> bytes;
    bool message;
    EnvironmentRecord restored;
  } cases[] = {
      {"other product", [&] { Bytes b = good; b[0] = 'X'; return b; }, false, defaults},
      {"fractal file", [&] { Bytes b = good; std::memcpy(&b[4], "F002", 4); return b; }, true, defaults},
      {"cut after the header", [&] { return Bytes(good.begin(), good.begin() + 30); }, true, defaults},
      {"cut before the last byte", [&] { return Bytes(good.begin(), good.end() - 1); }, true, directoriesUpTo(6)},
      {"cut into the sixth directory",
       [&] { return Bytes(good.begin(), good.end() - static_cast<std::ptrdiff_t>(directoryBytes + 6)); }, true,
       directoriesUpTo(5)},
      {"absurd directory count", [&] { Bytes b = good; putI32(b, dirCount, 0x7FFFFFFF); return b; }, true,
       directoriesUpTo(0)},
      {"garbage", [&] { Bytes b = good; std::fill(b.begin() + 8, b.end(), std::uint8_t{0xA5}); return b; }, true,
       defaults},
  };
  for (const auto& c : cases) {
    const Bytes damaged = c.bytes();
    writeFile(damaged);
    recorder_->clear();
    createWithFile();
    EXPECT_EQ(recorder_->count(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(recorder_->lastText(), MainErrorMessages[kMsgEnvironmentDamaged]) << c.name;
    }
    EXPECT_EQ(form_->options().environmentRecord(), c.restored) << c.name;
    EXPECT_EQ(form_->mainFractal().ThreadCount, c.restored.threads) << c.name;
    form_.reset();
    // A file reported damaged is not wiped by a run that changed nothing.
    if (c.message) {
      EXPECT_EQ(readFile(), damaged) << c.name;
      EXPECT_FALSE(fs::exists(backup())) << c.name;
    }
    resetGlobals();
  }
}

// A run that changes a setting writes its settings, but only after the damaged file was put
// aside: what it held may still be rescued by hand.
TEST_F(EnvironmentWindowTest, ADamagedFileIsKeptAsBackupBeforeChangedSettingsAreWritten) {
  createWithFile();
  EnvironmentRecord e = form_->options().environmentRecord();
  form_.reset();
  e.userPalettes = {{"Mine", "// Mine|1 2 3|4 5 6"}};
  const Bytes good = EncodeEnvironment(e);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"cut by 14 bytes", Bytes(good.begin(), good.end() - 14)},
      {"fractal file tag", [&] { Bytes b = good; std::memcpy(&b[4], "F002", 4); return b; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(backup());
    resetGlobals();
    writeFile(c.bytes);
    createWithFile();
    form_->zoom().SetZoomFactor(40);
    form_.reset();
    EXPECT_EQ(platform::readWholeFile(backup()).value_or(Bytes{}), c.bytes);
    const EnvReadResult written = DecodeEnvironment(readFile(), EnvironmentRecord{});
    ASSERT_EQ(written.status, EnvReadStatus::Restored);
    EXPECT_EQ(written.record.zoomFactor, 40);
  }
}

TEST_F(EnvironmentWindowTest, NumbersOutOfTheirRangesAreKeptSafe) {
  createWithFile();
  EnvironmentRecord e = form_->options().environmentRecord();
  form_.reset();
  resetGlobals();
  e.zoomFactor = 500;
  e.threads = 3;
  e.jpegQuality = 0;
  e.memoryMode = 7;
  e.maxWidth = -5;
  e.previewSize = 200;
  e.viewsPage = 99;
  writeFile(EncodeEnvironment(e));
  TMainForm& form = createWithFile();
  EXPECT_EQ(form.zoom().zoomFactor(), 99);
  EXPECT_EQ(ThreadCount, 0);
  EXPECT_EQ(JPEGQuality, 1);
  EXPECT_EQ(MemoryMode, 1);
  EXPECT_EQ(MaxResolutionX, 4096);
  EXPECT_EQ(find<QComboBox>("PreviewSizeCB")->currentIndex(), 2);
  EXPECT_EQ(find<QTabWidget>("ViewsPG")->currentIndex(), 0);
}

TEST_F(EnvironmentWindowTest, AStoredWindowModeNeverExceedsTheScreen) {
  const struct {
    std::uint8_t stored;
    QSize screen;
    std::int32_t expected;
  } cases[] = {{5, QSize(1280, 1024), 4}, {2, QSize(1280, 1024), 2}, {3, QSize(800, 600), 1},
               {0, QSize(1024, 768), 2},  {5, QSize(1920, 1080), 4}, {3, QSize(1920, 1080), 3},
               {5, QSize(1366, 768), 2},  {5, QSize(2560, 1440), 5}};
  for (const auto& c : cases) {
    EnvironmentRecord e;
    e.sizeMode = c.stored;
    writeFile(EncodeEnvironment(e));
    TMainForm& form = createWithFile(c.screen);
    EXPECT_EQ(form.sizeMode(), c.expected) << int(c.stored) << " on " << c.screen.width();
    form_.reset();
    resetGlobals();
  }
}

// A full-HD screen holds mode 4: the mode comes back from the file at the next start and no
// activation takes it away.
TEST_F(EnvironmentWindowTest, ModeFourOnAFullHdScreenSurvivesARestartAndAnActivation) {
  for (int run = 0; run < 2; ++run) {
    TMainForm& form = createWithFile(QSize(1920, 1080));
    ASSERT_TRUE(form.created());
    form.AppOnActivate();
    EXPECT_EQ(form.sizeMode(), 4) << "run " << run;
    EXPECT_EQ(form.size(), QSize(1282, 1024)) << "run " << run;
    form_.reset();  // the end writes the file
    const EnvReadResult written = DecodeEnvironment(readFile(), EnvironmentRecord{});
    ASSERT_EQ(written.status, EnvReadStatus::Restored) << "run " << run;
    EXPECT_EQ(written.record.sizeMode, 4) << "run " << run;
    resetGlobals();
  }
}

TEST_F(EnvironmentWindowTest, TheStartImageStaysAsCalculated) {
  createWithFile();
  const std::vector<std::uint8_t> startImage(form_->mainFractal().GetBuffer(),
                                             form_->mainFractal().GetBuffer() + form_->mainFractal().GetBufferSize());
  EnvironmentRecord e = form_->options().environmentRecord();
  form_.reset();
  resetGlobals();
  e.wideView = 1;
  e.threads = 4;
  e.previewSize = 0;
  e.juliaSize = 3;
  writeFile(EncodeEnvironment(e));
  TMainForm& form = createWithFile(QSize(1024, 768));
  EXPECT_TRUE(form.wideView());
  EXPECT_EQ(form.mainFractal().GetWidth(), 512);
  EXPECT_EQ(form.mainFractal().GetHeight(), 512);
  EXPECT_GE(form.mainFractal().GetState(), fsCalculated);
  const std::vector<std::uint8_t> after(form.mainFractal().GetBuffer(),
                                        form.mainFractal().GetBuffer() + form.mainFractal().GetBufferSize());
  EXPECT_EQ(after, startImage);
}

}  // namespace
}  // namespace qv32::testing
