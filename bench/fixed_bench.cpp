// Fixed-point kernels against the same iteration in GNU MPFR: 256 x 256 pixels, 2048 iterations,
// near (-0.743643887037151, 0.131825904205330), 1e-20 wide in Int128 and 1e-40 wide in Int256.
// Rates are iterations per second on one core (escape counts, the limit for points of the set).
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/fixed/FixedFrame.h"
#include "numerics/Calc256.h"
#include "numerics/Conv256.h"
#include "platform/X87.h"

namespace {

using namespace qv32;

constexpr std::int32_t kSize = 256;
constexpr std::int32_t kMaxIter = 2048;
constexpr const char* kCentreX = "-0.743643887037151";
constexpr const char* kCentreY = "0.131825904205330";
// MPFR computes every kMpfrRowStride-th row only.
constexpr std::int32_t kMpfrRowStride = 16;

// Iterations per second of the last run of each kind.
struct Rates {
  double fixed = 0;
  double mpfr = 0;
};

// The calling thread's processor time: a rate per core that other load on the machine does not
// dilute.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// Each pair of benchmarks of the same width writes into one entry through std::ref; main reads the
// pair after all runs.
Rates g_rates[2];  // [0] Int128, [1] Int256

// "0." followed by zeros and a 1.
std::string PowerOfTen(int exponent) { return "0." + std::string(static_cast<std::size_t>(exponent - 1), '0') + "1"; }

template <class Num>
struct View {
  Num xl{}, yt{}, step{};
};

// Both axes use the same step, width / kSize, and the grid starts at xl = cx - half and yt = cy +
// half. BM_Mpfr rebuilds the same grid from the step alone.
template <class Num>
View<Num> ViewOf(int widthExponent) {
  View<Num> v;
  Num cx{}, cy{}, width{}, pixels{}, half{};
  fixed::FromText(kCentreX, cx);
  fixed::FromText(kCentreY, cy);
  // PowerOfTen(20) is "0." followed by 19 zeros and a 1, that is 1e-20.
  fixed::FromText(PowerOfTen(widthExponent), width);
  fixed::FromText(std::to_string(kSize), pixels);
  v.step = width;
  fixed::Div(v.step, pixels);
  half = width;
  if constexpr (std::is_same_v<Num, TInt128>) {
    Int128Sar1(half);
  } else {
    Int256Sar1(half);
  }
  v.xl = cx;
  fixed::Sub(v.xl, half);
  v.yt = cy;
  fixed::Add(v.yt, half);
  return v;
}

// The buffer holds 2-byte little-endian counts. 0xFFFF marks a point that never escaped and counts
// as kMaxIter. An odd trailing byte is skipped.
std::int64_t IterationsOf(const std::vector<std::uint8_t>& buffer) {
  std::int64_t total = 0;
  for (std::size_t i = 0; i + 1 < buffer.size(); i += 2) {
    const std::int32_t v = buffer[i] | (buffer[i + 1] << 8);
    total += v == 0xFFFF ? kMaxIter : v;
  }
  return total;
}

template <class Num>
void BM_Fixed(benchmark::State& state, int widthExponent, Rates& rates) {
  const View<Num> v = ViewOf<Num>(widthExponent);
  fixed::FixedFrameInput<Num> in;
  in.XL = v.xl;
  in.YT = v.yt;
  in.StepX = in.StepY = v.step;
  fixed::FromText("4", in.LimitSqr);
  in.MaxIter = kMaxIter;
  in.OptimEnabled = 0;
  in.Width = in.Height = kSize;
  // Colour mode -1 with two bytes per pixel leaves raw counts in the buffer, the layout
  // IterationsOf reads.
  in.ColorMode = -1;
  in.PixelBytes = 2;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kSize) * kSize * 2);
  in.Buffer = buffer.data();
  std::int64_t iterations = 0;
  const platform::X87CalcScope calc;
  double seconds = 0;
  // Only the kernel call is timed; counting the iterations afterwards stays outside the measured
  // seconds.
  for (auto _ : state) {
    const double start = ThreadSeconds();
    fixed::RunFixedFrame<Num, 1>(in);
    benchmark::DoNotOptimize(buffer.data());
    seconds += ThreadSeconds() - start;
    iterations += IterationsOf(buffer);
  }
  // kIsRate makes the library divide by the run's own time. rates.fixed instead uses the thread
  // processor time around the kernel alone.
  state.counters["Miter/s"] =
      benchmark::Counter(static_cast<double>(iterations) / 1e6, benchmark::Counter::kIsRate);
  rates.fixed = static_cast<double>(iterations) / seconds;
}

// The same z^2 + c loop in MPFR, rounding to nearest, on a subset of the rows.
void BM_Mpfr(benchmark::State& state, int widthExponent, mpfr_prec_t bits, Rates& rates) {
  // All twelve variables share one precision and are cleared at the end in the same list.
  mpfr_t cx0, cy0, step, x, y, xx, yy, r, u, cx, cy, limit;
  for (mpfr_ptr p : {cx0, cy0, step, x, y, xx, yy, r, u, cx, cy, limit}) mpfr_init2(p, bits);
  mpfr_set_str(cx0, kCentreX, 10, MPFR_RNDN);
  mpfr_set_str(cy0, kCentreY, 10, MPFR_RNDN);
  mpfr_set_str(step, PowerOfTen(widthExponent).c_str(), 10, MPFR_RNDN);
  mpfr_div_ui(step, step, kSize, MPFR_RNDN);
  mpfr_set_ui(limit, 4, MPFR_RNDN);
  std::int64_t iterations = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    // Only 16 of the 256 rows are computed. The comparison still holds because both sides are
    // measured in iterations per second, not frames.
    for (std::int32_t row = 0; row < kSize; row += kMpfrRowStride) {
      // Row 0 gives cy0 + 128 * step and column 0 gives cx0 - 128 * step, the same corners ViewOf
      // computes.
      mpfr_mul_si(cy, step, kSize / 2 - row, MPFR_RNDN);
      mpfr_add(cy, cy, cy0, MPFR_RNDN);
      for (std::int32_t col = 0; col < kSize; ++col) {
        mpfr_mul_si(cx, step, col - kSize / 2, MPFR_RNDN);
        mpfr_add(cx, cx, cx0, MPFR_RNDN);
        mpfr_set(x, cx, MPFR_RNDN);
        mpfr_set(y, cy, MPFR_RNDN);
        std::int32_t n = 0;
        // z starts at c and is tested before each update, so n counts completed updates; a point
        // that never escapes adds kMaxIter, as 0xFFFF does for the fixed kernel.
        for (; n < kMaxIter; ++n) {
          mpfr_sqr(xx, x, MPFR_RNDN);
          mpfr_sqr(yy, y, MPFR_RNDN);
          mpfr_add(r, xx, yy, MPFR_RNDN);
          if (mpfr_cmp(r, limit) >= 0) break;
          mpfr_mul(u, x, y, MPFR_RNDN);
          mpfr_mul_2ui(u, u, 1, MPFR_RNDN);
          mpfr_sub(x, xx, yy, MPFR_RNDN);
          mpfr_add(x, x, cx, MPFR_RNDN);
          mpfr_add(y, u, cy, MPFR_RNDN);
        }
        iterations += n;
      }
    }
  }
  state.counters["Miter/s"] =
      benchmark::Counter(static_cast<double>(iterations) / 1e6, benchmark::Counter::kIsRate);
  // Measured from before the state loop, so the per-pixel setup is included in the MPFR rate.
  rates.mpfr = static_cast<double>(iterations) / (ThreadSeconds() - start);
  for (mpfr_ptr p : {cx0, cy0, step, x, y, xx, yy, r, u, cx, cy, limit}) mpfr_clear(p);
}

}  // namespace

int main(int argc, char** argv) {
  qv32::Calc256SelectProductPath();  // the product path the program itself would run
  // Iterations(1): one frame per benchmark, since each frame already takes long.
  benchmark::RegisterBenchmark("Fixed/Int128/1e-20", BM_Fixed<TInt128>, 20, std::ref(g_rates[0]))
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Mpfr/128bit/1e-20", BM_Mpfr, 20, 128, std::ref(g_rates[0]))
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Fixed/Int256/1e-40", BM_Fixed<TInt256>, 40, std::ref(g_rates[1]))
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Mpfr/256bit/1e-40", BM_Mpfr, 40, 256, std::ref(g_rates[1]))
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const char* names[2] = {"Int128", "Int256"};
  for (int i = 0; i < 2; ++i) {
    // A value above 1 means the fixed kernel is faster; 200 M/s against 20 M/s prints 10.00. When
    // the MPFR run was filtered out and left a rate of 0, 0 is printed.
    const double ratio = g_rates[i].mpfr > 0 ? g_rates[i].fixed / g_rates[i].mpfr : 0.0;
    std::printf("ratio %s vs MPFR: %.2f\n", names[i], ratio);
  }
  return 0;
}
