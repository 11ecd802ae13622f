// Where the interleaved z^2 + c frame starts to beat the plain one on a single line: rows and
// columns of a few lengths along the zoom flight's lines (the start view, two middle depths and
// the deep end, 1,000 iterations, the check from half of them), every width, each frame timed
// on the calling thread's own clock (so other processes disturb it little), best of several
// runs. It prints the plain frame's time over the interleaved one's per length, and the
// shortest length from which the interleaved frame is faster in every case and every longer
// length: the threshold in KernelsByPower.h comes from here.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "engine/kernels/InterleavedZ2Frame.h"
#include "engine/kernels/KernelFrame.h"
#include "engine/kernels/KernelInput.h"
#include "platform/X87.h"

namespace {

using qv32::kernels::KernelInput;
using qv32::kernels::KernelOutput;

constexpr long double kTargetRe = -0.743643887037151L;
constexpr long double kTargetIm = 0.131825904205330L;
constexpr std::int32_t kViewPixels = 1024;
constexpr std::int32_t kIterations = 1000;
constexpr std::int32_t kRuns = 25;
constexpr std::int32_t kLengths[] = {8, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384};
constexpr long double kViewWidths[] = {4.0L, 0.03L, 1e-4L, 3e-6L};

long double InWidth(int type, long double v) {
  return type == 0 ? static_cast<float>(v) : type == 1 ? static_cast<double>(v) : v;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A line of `length` pixels from just left of (above) the target, at the pixel step of a view
// `viewWidth` wide; the first line of each depth runs through the set's edge.
KernelInput LineAt(int type, long double viewWidth, std::int32_t length, bool column, std::uint8_t* buffer) {
  const long double step = viewWidth / kViewPixels;
  KernelInput in;
  in.FractalType = 1;
  in.NumericType = type;
  in.XL = InWidth(type, kTargetRe - (column ? 0 : step * length / 2));
  in.YT = InWidth(type, kTargetIm + (column ? step * length / 2 : 0));
  in.StepX = InWidth(type, step);
  in.StepY = InWidth(type, step);
  in.LimitSqr = 4;
  in.OptimTolerance = InWidth(type, std::min(step / 10, 1e-3L));
  in.MaxIter = kIterations;
  in.OptimStart = kIterations / 2;
  in.OptimEnabled = -1;
  in.Width = column ? 1 : length;
  in.Height = column ? length : 1;
  in.ColorCount = 200;
  in.ColorMode = 4;
  in.PixelBytes = 4;
  in.Buffer = buffer;
  return in;
}

template <typename W>
double Best(const KernelInput& in, bool interleaved) {
  const qv32::platform::X87CalcScope calc;
  double best = 1e30;
  for (std::int32_t run = 0; run < kRuns; ++run) {
    KernelOutput out;
    const double start = ThreadSeconds();
    if (interleaved) {
      qv32::kernels::InterleavedZ2Frame<W, false>(in, out);
    } else {
      qv32::kernels::KernelFrame<1, W, false>(in, out);
    }
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

double Ratio(int type, const KernelInput& in) {
  switch (type) {
    case 0:
      return Best<float>(in, false) / Best<float>(in, true);
    case 1:
      return Best<double>(in, false) / Best<double>(in, true);
    default:
      return Best<long double>(in, false) / Best<long double>(in, true);
  }
}

}  // namespace

int main() {
  std::vector<std::uint8_t> buffer(4 * 4096);
  std::printf("plain frame time / interleaved frame time, rows and columns, best of %d\n", kRuns);
  std::printf("%-8s %-8s %-6s", "width", "type", "line");
  for (const std::int32_t length : kLengths) std::printf(" %6d", length);
  std::printf("\n");
  // The smallest length from which every case is faster interleaved.
  std::int32_t threshold = 0;
  for (const long double viewWidth : kViewWidths) {
    for (const int type : {0, 1, 2}) {
      // Single cannot resolve the deep steps: the flight is in Double there.
      if (type == 0 && viewWidth < 1e-3L) continue;
      for (const bool column : {false, true}) {
        std::printf("%-8.0Le %-8s %-6s", viewWidth, type == 0 ? "Single" : type == 1 ? "Double" : "Extended",
                    column ? "column" : "row");
        std::int32_t slowest = 0;
        for (const std::int32_t length : kLengths) {
          const double r = Ratio(type, LineAt(type, viewWidth, length, column, buffer.data()));
          std::printf(" %6.2f", r);
          if (r < 1.0) slowest = length;
        }
        std::printf("\n");
        std::fflush(stdout);
        threshold = std::max(threshold, slowest);
      }
    }
  }
  std::printf("interleaved frame faster in every case from a line of more than %d pixels\n", threshold);
  return 0;
}
