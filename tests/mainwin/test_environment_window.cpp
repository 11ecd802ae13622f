// The environment file seen from the window: what a start restores, what the end writes, and
// files that must leave the defaults in force.
#include <QComboBox>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

#include "MainFormFixture.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/Controls.h"
#include "mainwin/EnvironmentFile.h"
#include "mainwin/MainMessages.h"
#include "numerics/Globals.h"
#include "platform/FileIO.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::int32_t i32At(const Bytes& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
                                   (std::uint32_t{b[at + 3]} << 24));
}

void putI32(Bytes& b, std::size_t at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}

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

  void writeFile(const Bytes& bytes) { ASSERT_TRUE(platform::writeFileAtomically(file_, bytes)); }
  Bytes readFile() { return platform::readWholeFile(file_).value_or(Bytes{}); }

  fs::path dir_;
  fs::path file_;
  std::unique_ptr<EnvironmentFile> store_;
};

TEST_F(EnvironmentWindowTest, SettingsComeBackInAFreshWindow) {
  TMainForm& first = create();  // counts its environment calls and touches no file
  first.zoom().SetZoomFactor(40);
  first.setMatchRatio(false);
  ThreadCount = 2;
  JPEGQuality = 70;
  MemoryMode = 2;
  OptionFlags = 0;
  DirectoryList = {"/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/"};
  find<QComboBox>("PreviewSizeCB")->setCurrentIndex(1);
  find<QComboBox>("SearchFactorCB")->setCurrentIndex(0);
  find<QSlider>("SearchSpeedTB")->setValue(8);
  find<QTabWidget>("MainPG")->setCurrentIndex(1);
  find<RadioGroup>("HistEntriesRG")->setItemIndex(3);
  ASSERT_TRUE(first.palettes().AppendUserPalette("Mine \u00E4", "// Mine|1 2 3|4 5 6"));
  ASSERT_TRUE(first.SaveEnvironment(file_));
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
  EXPECT_FALSE(second.matchRatio());
  EXPECT_EQ(ThreadCount, 2);
  EXPECT_EQ(second.mainFractal().ThreadCount, 2);
  EXPECT_EQ(JPEGQuality, 70);
  EXPECT_EQ(MemoryMode, 2);
  EXPECT_EQ(OptionFlags, 0);
  EXPECT_EQ(DirectoryList, (std::vector<std::string>{"/1/", "/2/", "/3/", "/4/", "/5/", "/6/", "/7/"}));
  EXPECT_EQ(find<QComboBox>("PreviewSizeCB")->currentIndex(), 1);
  EXPECT_EQ(find<QComboBox>("SearchFactorCB")->currentIndex(), 0);
  EXPECT_EQ(find<QSlider>("SearchSpeedTB")->value(), 8);
  EXPECT_EQ(find<QTabWidget>("MainPG")->currentIndex(), 1);
  EXPECT_EQ(find<RadioGroup>("HistEntriesRG")->itemIndex(), 3);
  EXPECT_EQ(second.history().capacity(), 256);
  auto* names = find<QListWidget>("PalNamesLB");
  ASSERT_EQ(names->count(), 12);
  EXPECT_EQ(names->item(11)->text(), QString::fromUtf8("Mine \u00E4"));
  EXPECT_EQ(second.palettes().paletteDefs()[11], "// Mine|1 2 3|4 5 6");
  // The default browser comes back as it was, blank and backslashes included.
  EXPECT_EQ(second.browserDir(), "C:\\Programme\\Internet Explorer\\");
  EXPECT_EQ(second.browserExe(), "IExplore.Exe");
  // What no control changed is written back unchanged.
  form_.reset();
  EXPECT_EQ(readFile(), saved);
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

TEST_F(EnvironmentWindowTest, AFileThatCannotBeWrittenIsReported) {
  TMainForm& form = create();
  // A directory where the file should be: nothing can be renamed over it.
  const fs::path blocked = dir_ / "blocked";
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(form.SaveEnvironment(blocked));
  EXPECT_EQ(recorder_->lastText(), MainErrorMessages[kMsgEnvironmentDamaged]);
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  recorder_->clear();
  EXPECT_FALSE(form.SaveEnvironment(dir_ / "missing" / "QV32.QVE"));
  EXPECT_EQ(recorder_->lastText(), MainErrorMessages[kMsgEnvironmentDamaged]);
}

TEST_F(EnvironmentWindowTest, DamagedOrForeignFilesLeaveTheDefaults) {
  // The reference: what a start without any file shows.
  createWithFile();
  const EnvironmentRecord defaults = form_->environmentRecord();
  form_.reset();
  ASSERT_TRUE(fs::remove(file_));
  resetGlobals();

  EnvironmentRecord changed = defaults;
  changed.zoomFactor = 60;
  changed.threads = 2;
  changed.previewSize = 0;
  changed.directories = {"/x/"};
  const Bytes good = EncodeEnvironment(changed);
  const std::size_t dirCount = good.size() - 4 - 3 - 4;
  ASSERT_EQ(i32At(good, dirCount), 1);

  const struct {
    const char* name;
    std::function<Bytes()> bytes;
    bool message;
  } cases[] = {
      {"other product", [&] { Bytes b = good; b[0] = 'X'; return b; }, false},
      {"fractal file", [&] { Bytes b = good; std::memcpy(&b[4], "F002", 4); return b; }, true},
      {"cut after the header", [&] { return Bytes(good.begin(), good.begin() + 30); }, true},
      {"cut before the last byte", [&] { return Bytes(good.begin(), good.end() - 1); }, true},
      {"absurd directory count", [&] { Bytes b = good; putI32(b, dirCount, 0x7FFFFFFF); return b; }, true},
      {"garbage", [&] { Bytes b = good; std::fill(b.begin() + 8, b.end(), std::uint8_t{0xA5}); return b; }, true},
  };
  for (const auto& c : cases) {
    writeFile(c.bytes());
    recorder_->clear();
    createWithFile();
    EXPECT_EQ(recorder_->count(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(recorder_->lastText(), MainErrorMessages[kMsgEnvironmentDamaged]) << c.name;
    }
    EnvironmentRecord now = form_->environmentRecord();
    EXPECT_EQ(now, defaults) << c.name;
    EXPECT_EQ(form_->mainFractal().ThreadCount, 0) << c.name;
    form_.reset();
    resetGlobals();
  }
}

TEST_F(EnvironmentWindowTest, NumbersOutOfTheirRangesAreKeptSafe) {
  createWithFile();
  EnvironmentRecord e = form_->environmentRecord();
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
  } cases[] = {{5, QSize(1280, 1024), 4}, {2, QSize(1280, 1024), 2}, {3, QSize(800, 600), 1}, {0, QSize(1024, 768), 2}};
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

TEST_F(EnvironmentWindowTest, TheStartImageStaysAsCalculated) {
  createWithFile();
  const std::vector<std::uint8_t> startImage(form_->mainFractal().GetBuffer(),
                                             form_->mainFractal().GetBuffer() + form_->mainFractal().GetBufferSize());
  EnvironmentRecord e = form_->environmentRecord();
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
