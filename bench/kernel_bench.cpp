// Kernel speed: single-threaded megapixels and giga-iterations per second of every width on
// three views, in precision modes 1 and 0, against a plain one-pixel-at-a-time long double
// loop; and the fast block driver on all cores against one.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "engine/kernels/FastBlocks.h"
#include "engine/kernels/KernelInput.h"
#include "platform/X87.h"

namespace {

using qv32::kernels::FastBlockInput;
using qv32::kernels::KernelInput;
using qv32::kernels::KernelOutput;

// The rectangle runs from xl to xr and from yt down to yb. widths lists the numeric types 0
// (single), 1 (double) and 2 (extended).
struct Case {
  std::string name;
  bool julia;
  long double xl, xr, yt, yb;
  std::int32_t width, height, maxIter;
  std::vector<int> widths;  // numeric types to run
};

// Rounds a value to the kernel's width and back, so every input the kernel gets is representable
// in that width; with type 0, -0.8 becomes the nearest float.
long double InWidth(int type, long double v) {
  return type == 0 ? static_cast<float>(v) : type == 1 ? static_cast<double>(v) : v;
}

FastBlockInput InputFor(const Case& c, int numericType, std::uint8_t* buffer) {
  FastBlockInput in;
  KernelInput& k = in.Image;
  k.FractalType = 1;
  k.NumericType = numericType;
  k.Julia = c.julia;
  k.XL = InWidth(numericType, c.xl);
  k.YT = InWidth(numericType, c.yt);
  in.XR = InWidth(numericType, c.xr);
  in.YB = InWidth(numericType, c.yb);
  // The steps come from the already rounded corners and are rounded again.
  k.StepX = InWidth(numericType, (in.XR - k.XL) / c.width);
  k.StepY = InWidth(numericType, (k.YT - in.YB) / c.height);
  k.LimitSqr = 4;
  k.OptimTolerance = InWidth(numericType, 1e-6L);
  k.JuliaRe = InWidth(numericType, -0.8L);
  k.JuliaIm = InWidth(numericType, 0.156L);
  k.MaxIter = c.maxIter;
  k.OptimStart = c.maxIter / 2;
  k.OptimEnabled = -1;
  k.Width = c.width;
  k.Height = c.height;
  k.ColorCount = 235;
  k.ColorMode = -1;
  k.PixelBytes = 2;
  k.RowPadding = qv32::kernels::KernelRowPadding(2, c.width);
  k.Buffer = buffer;
  // Block size and optimisation percentage are read only by the fast-block driver, that is in mode
  // 0.
  in.BlockSize = 4;
  in.OptimPercentage = 50;
  return in;
}

// Iterations of an image in colour mode -1: escape counts, MaxIter for points of the set.
double IterationsOf(const std::vector<std::uint8_t>& buffer, const Case& c) {
  // Each row is two bytes per pixel plus KernelRowPadding, the same stride the buffers in main are
  // sized with.
  const std::size_t row =
      static_cast<std::size_t>(c.width) * 2 + static_cast<std::size_t>(qv32::kernels::KernelRowPadding(2, c.width));
  double total = 0;
  for (std::int32_t y = 0; y < c.height; ++y)
    for (std::int32_t x = 0; x < c.width; ++x) {
      const std::size_t at = y * row + static_cast<std::size_t>(x) * 2;
      const int n = buffer[at] | (buffer[at + 1] << 8);
      total += n == 0xFFFF ? c.maxIter : n;
    }
  return total;
}

// The calling thread's processor time: single-threaded speeds stay meaningful on a busy machine.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best of several runs on the thread's processor time.
template <typename F>
double Seconds(F&& f, int repeats) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const double start = ThreadSeconds();
    f();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

// Wall-clock time, for the runs on several threads.
template <typename F>
double WallSeconds(F&& f, int repeats) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The yardstick: z := z^2 + c from z = c, one pixel after the other, all in long double.
double NaiveSeconds(const Case& c, double& iterations) {
  // The counts are stored so that the total of the last run can be summed after the timing.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height));
  const long double dx = (c.xr - c.xl) / c.width, dy = (c.yt - c.yb) / c.height;
  const double s = Seconds(
      [&] {
        for (std::int32_t py = 0; py < c.height; ++py) {
          const long double cy = c.yt - py * dy;
          for (std::int32_t px = 0; px < c.width; ++px) {
            const long double cx = c.xl + px * dx;
            long double x = cx, y = cy;
            std::int32_t n = 0;
            for (; n < c.maxIter; ++n) {
              const long double xx = x * x, yy = y * y;
              if (xx + yy >= 4) break;
              // y is updated before x, but both use the old x, because xx and yy hold the squares
              // from before the step.
              y = 2 * x * y + cy;
              x = xx - yy + cx;
            }
            counts[static_cast<std::size_t>(py * c.width + px)] = n;
          }
        }
      },
      2);
  iterations = 0;
  // Points that never escape end with n = maxIter, as IterationsOf counts them.
  for (const std::int32_t n : counts) iterations += n;
  return s;
}

const char* WidthName(int t) { return t == 0 ? "Single" : t == 1 ? "Double" : "Extended"; }

}  // namespace

int main() {
  const qv32::platform::X87CalcScope calc;
  // A: the full set at 256 iterations in every width. B: a 1e-10 wide view at 2048 iterations in
  // extended only. C: a Julia set at 512 iterations.
  const std::vector<Case> cases{
      {"A", false, -2.5L, 1.5L, 2, -2, 1024, 1024, 256, {0, 1, 2}},
      {"B",
       false,
       -0.743643887037151L - 5e-11L,
       -0.743643887037151L + 5e-11L,
       0.131825904205330L + 5e-11L,
       0.131825904205330L - 5e-11L,
       1024,
       1024,
       2048,
       {2}},
      {"C", true, -1.6L, 1.6L, 1, -1, 1024, 640, 512, {0, 1, 2}},
  };
  double naiveIterations = 0;
  const double naive = NaiveSeconds(cases[0], naiveIterations);
  const double naiveMpix = cases[0].width * cases[0].height / naive / 1e6;
  // Giter/s counts the image's iterations (escape counts, MaxIter for points of the set); in
  // mode 0 the filled blocks are not iterated, so it is the equivalent rate.
  std::cout << "case  width     mode  Mpixel/s  Giter/s\n";
  std::cout << "A     naive x87    -  " << naiveMpix << "  " << naiveIterations / naive / 1e9 << "\n";

  std::vector<std::pair<std::string, double>> ratios;
  for (const Case& c : cases) {
    // One buffer serves every width and mode of a case, and each run overwrites it; IterationsOf
    // reads the last run's counts.
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(c.width * 2 + qv32::kernels::KernelRowPadding(2, c.width)) *
        static_cast<std::size_t>(c.height));
    for (const int t : c.widths) {
      // Mode 1 runs the kernel on every pixel; mode 0 uses the fast-block driver on one thread.
      for (const int mode : {1, 0}) {
        const FastBlockInput in = InputFor(c, t, buffer.data());
        KernelOutput out;
        const double s = Seconds(
            [&] {
              if (mode == 1) {
                qv32::kernels::RunKernel(in.Image, out);
              } else {
                qv32::kernels::CalcFastBlockImage(in, 1, out);
              }
            },
            c.name == "B" ? 1 : 2);
        const double mpix = c.width * c.height / s / 1e6;
        std::cout << c.name << "     " << WidthName(t) << "  " << mode << "  " << mpix << "  "
                  << IterationsOf(buffer, c) / s / 1e9 << "\n";
        // Only case A has a naive run, so only its speeds become ratios.
        if (c.name == "A") {
          ratios.emplace_back(std::string("CalcMandelZ2") + WidthName(t) + " mode " + std::to_string(mode),
                              mpix / naiveMpix);
        }
      }
    }
  }

  // Fast blocks of the 512 x 512 start image, all cores against one.
  const Case start{"start", false, -2, 2, 2, -2, 512, 512, 128, {0}};
  std::vector<std::uint8_t> image(512 * 2 * 512);
  FastBlockInput in = InputFor(start, 0, image.data());
  // 0.05, rounded to float, matches numeric type 0.
  in.Image.OptimTolerance = static_cast<float>(0.05L);
  KernelOutput out;
  const double sequential = WallSeconds([&] { qv32::kernels::CalcFastBlockImage(in, 1, out); }, 5);
  const std::int32_t threads = qv32::kernels::AvailableThreads();
  const double parallel = WallSeconds([&] { qv32::kernels::CalcFastBlockImage(in, threads, out); }, 5);
  std::cout << "fast blocks 512 x 512: " << sequential * 1e3 << " ms on 1 thread, " << parallel * 1e3 << " ms on "
            << threads << "\n";
  for (const auto& [name, ratio] : ratios) std::cout << "ratio " << name << " vs naive x87: " << ratio << "\n";
  // Above 1 means the threads gained; with 8 threads the ideal is 8.
  std::cout << "ratio fast blocks parallel vs sequential: " << sequential / parallel << "\n";
  return 0;
}
