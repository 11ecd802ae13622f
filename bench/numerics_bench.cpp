// Speed of the fixed-point operations and of their decimal conversion,
// in nanoseconds per operation, with GNU MPFR multiplying the same operands at the same
// precision (mpfr_mul, 256 and 128 bits) as the yardstick. After the table the program prints
//   ratio TInt256 mul vs MPFR: N
//   ratio TInt128 mul vs MPFR: N
// (MPFR time / our time; goals: at least 2.5 and 5). The four multiplications behind the ratios
// run five times each and the ratios use the fastest run of each, the one least disturbed by
// other work on the machine.
#include <benchmark/benchmark.h>
#include <mpfr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "numerics/Calc256.h"
#include "numerics/Conv256.h"

namespace {

using qv32::TInt128;
using qv32::TInt256;

// Operands with every fraction bit in use, of both signs, in the range the kernels meet.
const char* const kTextA =
    "-1.2345678901234567890123456789012345678901234567890123456789012345678901";
const char* const kTextB =
    "0.7071067811865475244008443621048490392848359376884740365883398689953662";
const char* const kTextC =
    "3.1415926535897932384626433832795028841971693993751058209749445923078164";

template <typename T>
T FromText(const char* s);
template <>
TInt256 FromText<TInt256>(const char* s) {
  TInt256 r{};
  qv32::StrToInt256(s, r);
  return r;
}
template <>
TInt128 FromText<TInt128>(const char* s) {
  TInt128 r{};
  qv32::StrToInt128(s, r);
  return r;
}

// Five repetitions, shown as mean, median, spread and minimum; the ratios use the minimum.
void Repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// ---- TInt256 -------------------------------------------------------------------------------

void BM_Int256Mul(benchmark::State& state) {
  TInt256 a = FromText<TInt256>(kTextA);
  const TInt256 b = FromText<TInt256>(kTextB);
  for (auto _ : state) {
    TInt256 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int256Mul(x, b);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int256Mul)->Apply(Repeated);

void BM_Int256Sqr(benchmark::State& state) {
  const TInt256 a = FromText<TInt256>(kTextA);
  for (auto _ : state) {
    TInt256 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int256Sqr(x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int256Sqr);

void BM_Int256Add(benchmark::State& state) {
  const TInt256 a = FromText<TInt256>(kTextA);
  const TInt256 b = FromText<TInt256>(kTextB);
  for (auto _ : state) {
    TInt256 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int256Add(x, b);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int256Add);

void BM_Int256Div(benchmark::State& state) {
  const TInt256 a = FromText<TInt256>(kTextA);
  const TInt256 b = FromText<TInt256>(kTextC);
  for (auto _ : state) {
    TInt256 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int256Div(x, b);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int256Div);

// One iteration step of z^2 + c on TInt256 (three multiplications, adds): the kernel's mix.
void BM_Int256MandelStep(benchmark::State& state) {
  TInt256 x = FromText<TInt256>("-0.7436438870371587");
  TInt256 y = FromText<TInt256>("0.1318259042053119");
  const TInt256 cx = x;
  const TInt256 cy = y;
  for (auto _ : state) {
    TInt256 x2 = x;
    qv32::Int256Sqr(x2);
    TInt256 y2 = y;
    qv32::Int256Sqr(y2);
    TInt256 xy = x;
    qv32::Int256Mul(xy, y);
    qv32::Int256Shl1(xy);
    qv32::Int256Sub(x2, y2);
    qv32::Int256Add(x2, cx);
    qv32::Int256Add(xy, cy);
    x = x2;
    y = xy;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(BM_Int256MandelStep);

// ---- TInt128 -------------------------------------------------------------------------------

void BM_Int128Mul(benchmark::State& state) {
  const TInt128 a = FromText<TInt128>(kTextA);
  const TInt128 b = FromText<TInt128>(kTextB);
  for (auto _ : state) {
    TInt128 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int128Mul(x, b);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int128Mul)->Apply(Repeated);

void BM_Int128Sqr(benchmark::State& state) {
  const TInt128 a = FromText<TInt128>(kTextA);
  for (auto _ : state) {
    TInt128 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int128Sqr(x);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int128Sqr);

void BM_Int128Add(benchmark::State& state) {
  const TInt128 a = FromText<TInt128>(kTextA);
  const TInt128 b = FromText<TInt128>(kTextB);
  for (auto _ : state) {
    TInt128 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int128Add(x, b);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int128Add);

void BM_Int128Div(benchmark::State& state) {
  const TInt128 a = FromText<TInt128>(kTextA);
  const TInt128 b = FromText<TInt128>(kTextC);
  for (auto _ : state) {
    TInt128 x = a;
    benchmark::DoNotOptimize(x);
    qv32::Int128Div(x, b);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_Int128Div);

// ---- decimal conversion --------------------------------------------------------------------

void BM_StrToInt256(benchmark::State& state) {
  TInt256 r{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv32::StrToInt256(kTextA, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StrToInt256);

void BM_Int256ToStr(benchmark::State& state) {
  const TInt256 a = FromText<TInt256>(kTextA);
  std::string s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv32::Int256ToStr(a, s));
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_Int256ToStr);

void BM_StrToInt128(benchmark::State& state) {
  TInt128 r{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv32::StrToInt128(kTextA, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_StrToInt128);

void BM_Int128ToStr(benchmark::State& state) {
  const TInt128 a = FromText<TInt128>(kTextA);
  std::string s;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv32::Int128ToStr(a, s));
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_Int128ToStr);

void BM_Int256ToExtended(benchmark::State& state) {
  const TInt256 a = FromText<TInt256>(kTextA);
  for (auto _ : state) {
    TInt256 x = a;
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(qv32::Int256ToExtended(x));
  }
}
BENCHMARK(BM_Int256ToExtended);

// ---- MPFR on the same operands ---------------------------------------------------------------

void MpfrMul(benchmark::State& state, mpfr_prec_t prec) {
  mpfr_t a;
  mpfr_t b;
  mpfr_t r;
  mpfr_inits2(prec, a, b, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(a, kTextA, 10, MPFR_RNDZ);
  mpfr_set_str(b, kTextB, 10, MPFR_RNDZ);
  for (auto _ : state) {
    mpfr_mul(r, a, b, MPFR_RNDZ);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
}

void BM_MpfrMul256(benchmark::State& state) { MpfrMul(state, 256); }
BENCHMARK(BM_MpfrMul256)->Apply(Repeated);
void BM_MpfrMul128(benchmark::State& state) { MpfrMul(state, 128); }
BENCHMARK(BM_MpfrMul128)->Apply(Repeated);

// ---- the report with the ratios ---------------------------------------------------------------

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that logs of `make bench` stay plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      // The minimum of repeated runs wins over a single run; times are in the runs' unit (ns).
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        nsPerOp_[name] = run.GetAdjustedRealTime();
        fromMin_[name] = true;
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !fromMin_[name]) {
        nsPerOp_[name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Get(const std::string& name) const {
    const auto it = nsPerOp_.find(name);
    return it == nsPerOp_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> nsPerOp_;
  std::map<std::string, bool> fromMin_;
};

void PrintRatio(const RatioReporter& rep, const char* label, const char* ours, const char* mpfr) {
  const double o = rep.Get(ours);
  const double m = rep.Get(mpfr);
  if (o > 0 && m > 0) {
    std::printf("ratio %s mul vs MPFR: %.2f\n", label, m / o);
  } else {
    std::printf("ratio %s mul vs MPFR: n/a (filtered out)\n", label);
  }
}

}  // namespace

int main(int argc, char** argv) {
  qv32::Calc256SelectProductPath();  // the product path the program itself would run
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  PrintRatio(reporter, "TInt256", "BM_Int256Mul", "BM_MpfrMul256");
  PrintRatio(reporter, "TInt128", "BM_Int128Mul", "BM_MpfrMul128");
  benchmark::Shutdown();
  return 0;
}
