// Worker threads: the image a fractal computes with 1, 2 or 4 workers, where each part lands,
// the fall-back to the calling thread when the parts cannot cover the image, and the lifetime
// of the threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/CalcThread.h"
#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "platform/MemoryPaintBox.h"
#include "test_record_support.h"

namespace qv32 {
namespace {

using testing_support::CellFromBytes;
using testing_support::EngineTest;
using testing_support::FloatCellBytes;
constexpr auto Image = testing_support::ImagePixels;

class ThreadsTest : public EngineTest {};


// Threads of this process, counted by the kernel.
std::size_t ProcessThreads() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Waits, up to two seconds, until the kernel no longer lists the joined thread `tid`.
void WaitUntilThreadLeavesProc(pid_t tid) {
  const std::filesystem::path entry = "/proc/self/task/" + std::to_string(tid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::filesystem::exists(entry) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The count once it reaches `expected`, or after two seconds whatever it is: a joined thread may
// linger in /proc for a moment after join returns.
std::size_t ProcessThreadsSettlingAt(std::size_t expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t n = ProcessThreads();
  while (n != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    n = ProcessThreads();
  }
  return n;
}

struct Scene {
  const char* name;
  TFractalType type;
  TNumericType numeric;
  std::uint8_t precision;
  std::int32_t colorMode;
  std::int32_t width;
  std::int32_t height;
  bool julia;
};

struct Window {
  float xl, xr, yt, yb;
};

// A window with a pixel step of 1/32 around the set: every edge, step and half of it is exact in
// every numeric type, so the parts' rows and columns lie where the whole image's do. (With an
// inexact step a part starts at its exact edge while the whole image's walk reaches that row
// with a rounded sum, and the two images may differ there.)
Window SceneWindow(std::int32_t width, std::int32_t height) {
  const float xl = -2.25f;
  return {xl, xl + static_cast<float>(width) / 32, static_cast<float>(height) / 64, -static_cast<float>(height) / 64};
}

void SetWindow(TFractal& f, const Window& w) {
  TFracArea area;
  MakeArea(CellFromBytes(FloatCellBytes(w.xl, ntSingle)), CellFromBytes(FloatCellBytes(w.xr, ntSingle)),
           CellFromBytes(FloatCellBytes(w.yt, ntSingle)), CellFromBytes(FloatCellBytes(w.yb, ntSingle)), area);
  f.SetArea(area);
}

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

// Self-defined iterations and tolerance: the automatic ones follow the pixel step, which the
// parts share with the whole image anyway, but this keeps the scene independent of that rule.
void SetUpScene(TFractal& f, const Scene& s, const Window& window) {
  f.SetNumericType(ntSingle);
  f.SetFractalType(s.type);
  f.SetPrecisionMode(s.precision);
  f.SetColorMode(s.colorMode);
  f.SetSize(s.width, s.height);
  SetWindow(f, window);
  f.SetJuliaStr(s.julia ? "-0.75" : "", s.julia ? "0.125" : "");
  f.SetNumericType(s.numeric);
  f.SetIterations(150);
  f.SetOptimStr("0.0001");
  f.SetColorSetMode(s.type + 4);
}

void SetUpScene(TFractal& f, const Scene& s) { SetUpScene(f, s, SceneWindow(s.width, s.height)); }

std::vector<std::uint8_t> SingleThreadedImage(const Scene& s) {
  TFractal f(TFractalKind::OffScreen);
  SetUpScene(f, s);
  EXPECT_TRUE(f.Calculate());
  return Image(f);
}

// ---- Without the periodicity check the split image equals the whole one ----
// (The check links each pixel to the one before it in its part's walk, so in precision modes 0
// and 1 a part's first pixels may differ from the whole image's; those modes are compared with
// the parts computed separately below.)

class WorkerImages : public ThreadsTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(WorkerImages, EqualTheSingleThreadedImage) {
  const Scene& s = GetParam();
  const auto expected = SingleThreadedImage(s);
  for (const std::int32_t count : {1, 2, 4}) {
    SCOPED_TRACE(::testing::Message() << count << " workers");
    TFractal f(TFractalKind::OffScreen);
    f.SetThreadCount(count);
    SetUpScene(f, s);
    ASSERT_EQ(f.Width, s.width);
    ASSERT_EQ(f.Height, s.height);
    std::fill(f.Buffer, f.Buffer + f.BufferSize, std::uint8_t{0xA5});  // no stale pixel can pass
    ASSERT_TRUE(f.Calculate());
    EXPECT_EQ(f.GetState(), fsCalculated);
    EXPECT_TRUE(Image(f) == expected);
    EXPECT_EQ(f.Threads[0]->Fractal().Height, count == 1 ? s.height : s.height / 2);
  }
}

// One worker walks the whole image as the calling thread would, whatever the mode.
TEST_F(ThreadsTest, OneWorkerGivesTheSingleThreadedImageInEveryPrecisionMode) {
  for (const std::uint8_t precision : {0, 1, 2}) {
    const Scene s{"one", 1, ntSingle, precision, 4, 96, 64, false};
    TFractal f(TFractalKind::OffScreen);
    f.SetThreadCount(1);
    SetUpScene(f, s);
    ASSERT_TRUE(f.Calculate());
    EXPECT_TRUE(Image(f) == SingleThreadedImage(s)) << int{precision};
    EXPECT_EQ(f.Threads[0]->Fractal().GetState(), fsCalculated);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, WorkerImages,
    ::testing::Values(Scene{"mandel_single", 1, ntSingle, 2, 4, 64, 48, false},
                      Scene{"julia_double", 2, ntDouble, 2, 4, 64, 40, true},
                      Scene{"inverted_extended", 6, ntExtended, 2, 4, 48, 64, false},
                      Scene{"z5_int128_palette", 4, ntInt128, 2, 1, 40, 24, false},
                      Scene{"z2_int256_highcolour", 1, ntInt256, 2, 2, 24, 24, true},
                      Scene{"z4inv_palette_rows_padded", 7, ntSingle, 2, 1, 50, 26, false},
                      Scene{"indexes", 3, ntDouble, 2, 0, 46, 30, true},
                      Scene{"raw_counts", 8, ntExtended, 2, -1, 30, 22, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Where the parts land ----

// The part of the scene's window that a worker computes (fractions of the window from its left
// and top edge), calculated by a fractal of its own.
std::vector<std::uint8_t> PartImage(const Scene& s, float left, float right, float top, float bottom) {
  const Window whole = SceneWindow(s.width, s.height);
  const float width = whole.xr - whole.xl;
  const float height = whole.yt - whole.yb;
  const Window part{whole.xl + left * width, whole.xl + right * width, whole.yt - top * height,
                    whole.yt - bottom * height};
  const auto w = static_cast<std::int32_t>(static_cast<float>(s.width) * (right - left));
  const auto h = static_cast<std::int32_t>(static_cast<float>(s.height) * (bottom - top));
  TFractal f(TFractalKind::OffScreen);
  SetUpScene(f, Scene{s.name, s.type, s.numeric, s.precision, s.colorMode, w, h, s.julia}, part);
  EXPECT_TRUE(f.Calculate());
  return Image(f);
}

// Rows of a part image (pixels only) pasted at (x0, y0) of a whole image with rows of wholeRow bytes.
void Paste(std::vector<std::uint8_t>& whole, std::int32_t wholeRow, const std::vector<std::uint8_t>& part,
           std::int32_t partWidth, std::int32_t partHeight, std::int32_t pixelBytes, std::int32_t x0, std::int32_t y0) {
  const std::int32_t partRow = static_cast<std::int32_t>(part.size()) / partHeight;
  for (std::int32_t y = 0; y < partHeight; ++y) {
    std::copy_n(part.begin() + y * partRow, partWidth * pixelBytes,
                whole.begin() + (y0 + y) * wholeRow + x0 * pixelBytes);
  }
}

class WorkerParts : public ThreadsTest, public ::testing::WithParamInterface<int> {};

// In the fast mode each part runs the block driver on its own, so its image is that of its
// window, not a cut-out of the whole image's: compare with the parts computed separately.
TEST_P(WorkerParts, TwoWorkersComputeTheTopAndBottomHalves) {
  const Scene s{"halves", 1, ntSingle, static_cast<std::uint8_t>(GetParam()), 1, 128, 96, false};
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(2);
  SetUpScene(f, s);
  ASSERT_TRUE(f.Calculate());
  const auto top = PartImage(s, 0, 1, 0, 0.5f);
  const auto bottom = PartImage(s, 0, 1, 0.5f, 1);
  const auto image = Image(f);
  ASSERT_EQ(image.size(), top.size() + bottom.size());
  EXPECT_TRUE(std::equal(top.begin(), top.end(), image.begin()));
  EXPECT_TRUE(std::equal(bottom.begin(), bottom.end(), image.begin() + static_cast<std::ptrdiff_t>(top.size())));
  EXPECT_EQ(f.Threads[0]->Fractal().Height, 48);
  EXPECT_EQ(f.Threads[1]->Fractal().Height, 48);
}

TEST_P(WorkerParts, FourWorkersComputeTheQuartersInTheirOrder) {
  // Colour mode 2 with a part width of 36 pixels: part rows of 72 bytes, image rows of 144.
  const Scene s{"quarters", 2, ntSingle, static_cast<std::uint8_t>(GetParam()), 2, 72, 48, false};
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(4);
  SetUpScene(f, s);
  ASSERT_EQ(f.Width, 72);
  ASSERT_TRUE(f.Calculate());
  std::vector<std::uint8_t> expected(72 * 2 * 48, 0);
  const std::int32_t row = 144;
  Paste(expected, row, PartImage(s, 0, 0.5f, 0, 0.5f), 36, 24, 2, 0, 0);    // top-left
  Paste(expected, row, PartImage(s, 0, 0.5f, 0.5f, 1), 36, 24, 2, 0, 24);   // bottom-left
  Paste(expected, row, PartImage(s, 0.5f, 1, 0, 0.5f), 36, 24, 2, 36, 0);   // top-right
  Paste(expected, row, PartImage(s, 0.5f, 1, 0.5f, 1), 36, 24, 2, 36, 24);  // bottom-right
  EXPECT_TRUE(Image(f) == expected);
  for (const auto& worker : f.Threads) {
    EXPECT_EQ(worker->Fractal().Width, 36);
    EXPECT_EQ(worker->Fractal().Height, 24);
  }
}

INSTANTIATE_TEST_SUITE_P(PrecisionModes, WorkerParts, ::testing::Values(0, 1),
                         [](const auto& p) { return std::string(p.param == 0 ? "fast_blocks" : "kernel"); });

// ---- Sizes the parts cannot cover ----

struct OddSize {
  const char* name;
  std::int32_t count;
  std::uint8_t precision;
  std::int32_t width;
  std::int32_t height;
  TNumericType numeric = ntSingle;
  // The scene shows that the fast block driver ran: its filled blocks differ from what every
  // pixel gives, so an image computed pixel by pixel instead could not pass.
  bool blocksShow = false;
};

void PrintTo(const OddSize& o, std::ostream* os) { *os << o.name; }

class UncoverableSizes : public ThreadsTest, public ::testing::WithParamInterface<OddSize> {};

// A size set before the workers were added can be odd, or halve into parts that are no whole
// number of blocks: the calling thread then computes the image exactly as a fractal without
// workers does (in precision mode 0 through the fast block driver, fixed-point types included),
// so no row keeps stale pixels.
TEST_P(UncoverableSizes, AreComputedInTheCallingThread) {
  const OddSize& o = GetParam();
  const Scene s{o.name, 1, o.numeric, o.precision, 4, o.width, o.height, false};
  const auto expected = SingleThreadedImage(s);
  if (o.blocksShow) {
    Scene everyPixel = s;
    everyPixel.precision = 1;
    ASSERT_FALSE(expected == SingleThreadedImage(everyPixel));
  }
  TFractal f(TFractalKind::OffScreen);
  SetUpScene(f, s);
  f.SetThreadCount(o.count);
  ASSERT_EQ(f.Width, o.width);
  ASSERT_EQ(f.Height, o.height);
  std::fill(f.Buffer, f.Buffer + f.BufferSize, std::uint8_t{0xA5});
  ASSERT_TRUE(f.Calculate());
  EXPECT_TRUE(Image(f) == expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UncoverableSizes,
                         ::testing::Values(OddSize{"two_odd_height", 2, 1, 64, 47},
                                           OddSize{"four_odd_width", 4, 1, 63, 48},
                                           OddSize{"four_odd_both", 4, 2, 33, 33},
                                           OddSize{"two_halves_not_whole_blocks", 2, 0, 100, 100},
                                           OddSize{"two_halves_not_whole_blocks_int128", 2, 0, 100, 100, ntInt128, true},
                                           OddSize{"four_quarters_not_whole_blocks", 4, 0, 36, 44}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ThreadsTest, WithWorkersTheSizeRoundsToWholeBlocksPerPart) {
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(2);
  f.SetSize(250, 250);  // precision mode 0, block 4: twice the block per part
  EXPECT_EQ(f.Width, 256);
  EXPECT_EQ(f.Height, 256);
  const Scene s{"rounded", 1, ntSingle, 0, 4, 256, 256, false};
  SetUpScene(f, s);
  ASSERT_TRUE(f.Calculate());
  EXPECT_EQ(f.Threads[0]->Fractal().Height, 128);  // the workers did compute the halves
}

// ---- Worker lifetime ----

TEST_F(ThreadsTest, ChangingTheWorkerCountLeavesNoThreadBehind) {
  // A first thread makes a sanitizer start its own helper thread; count after that, and after
  // the first thread has left /proc as well, or it would be counted as one that stays.
  pid_t firstThread = 0;
  std::thread([&firstThread] { firstThread = gettid(); }).join();
  WaitUntilThreadLeavesProc(firstThread);
  const std::size_t before = ProcessThreads();
  {
    TFractal f(TFractalKind::OffScreen);
    f.SetThreadCount(4);
    EXPECT_EQ(ProcessThreadsSettlingAt(before + 4), before + 4);
    f.SetThreadCount(2);
    EXPECT_EQ(ProcessThreadsSettlingAt(before + 2), before + 2);
    f.SetThreadCount(1);
    EXPECT_EQ(ProcessThreadsSettlingAt(before + 1), before + 1);
    f.SetThreadCount(0);
    EXPECT_EQ(ProcessThreadsSettlingAt(before), before);
    EXPECT_EQ(f.ThreadCount, 0);
    for (const auto& worker : f.Threads) EXPECT_EQ(worker, nullptr);
    f.SetThreadCount(4);
    ASSERT_TRUE(f.Calculate());
  }
  EXPECT_EQ(ProcessThreadsSettlingAt(before), before);  // the fractal's end ends its workers
}

TEST_F(ThreadsTest, TheSameCountKeepsTheWorkersAndOtherCountsAreIgnored) {
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(2);
  const auto first = f.Threads[0];
  const auto second = f.Threads[1];
  f.SetThreadCount(2);
  EXPECT_EQ(f.Threads[0], first);
  EXPECT_EQ(f.Threads[1], second);
  for (const std::int32_t bad : {3, 5, -1, 8}) {
    f.SetThreadCount(bad);
    EXPECT_EQ(f.ThreadCount, 2) << bad;
    EXPECT_EQ(f.Threads[0], first) << bad;
  }
}

TEST_F(ThreadsTest, AfterWorkersAreRemovedTheCallingThreadComputesAgain) {
  const Scene s{"again", 5, ntDouble, 2, 4, 64, 64, false};
  const auto expected = SingleThreadedImage(s);
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(4);
  SetUpScene(f, s);
  ASSERT_TRUE(f.Calculate());
  const auto* const worker = &f.Threads[0]->Fractal();
  ASSERT_EQ(worker->Width, 32);
  f.SetThreadCount(0);
  std::fill(f.Buffer, f.Buffer + f.BufferSize, std::uint8_t{0});
  ASSERT_TRUE(f.Calculate());
  EXPECT_TRUE(Image(f) == expected);
}

TEST_F(ThreadsTest, PartsIterateWithTheOwnersAutomaticLimitAndTolerance) {
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(4);
  f.SetPrecisionMode(1);
  f.SetSize(96, 64);
  SetWindow(f, {-0.75f, -0.7421875f, 0.125f, 0.12f});  // a small window raises the automatic limit
  f.SetIterations(-1);
  f.SetOptimStr("");
  ASSERT_GT(f.MaxIter, 128);
  ASSERT_TRUE(f.Calculate());
  for (const auto& worker : f.Threads) {
    EXPECT_EQ(worker->Fractal().MaxIter, f.MaxIter);
    EXPECT_EQ(worker->Fractal().OptimStart, f.OptimStart);
    EXPECT_EQ(worker->Fractal().OptimTolerance, f.OptimTolerance);
  }
}

TEST_F(ThreadsTest, RepeatedCalculationsFollowChangedParameters) {
  // Each worker keeps its fractal between parts; a changed parameter must reach it every time.
  TFractal f(TFractalKind::OffScreen);
  f.SetThreadCount(4);
  for (TFractalType type = 1; type <= 8; ++type) {
    const Scene s{"repeat", type, ntSingle, 2, 4, 48, 32, type % 2 == 0};
    SetUpScene(f, s);
    ASSERT_TRUE(f.Calculate());
    EXPECT_TRUE(Image(f) == SingleThreadedImage(s)) << type;
  }
}

TEST_F(ThreadsTest, TheProgressTextNamesTheWorkers) {
  platform::MemoryPaintBox box(64, 64);
  TFractal f(&box, true);
  f.SetThreadCount(4);
  ASSERT_TRUE(f.Calculate());
  ASSERT_FALSE(box.texts().empty());
  EXPECT_EQ(box.texts().back().text, "Calculating ... 4 thread[s]");
}

}  // namespace
}  // namespace qv32
