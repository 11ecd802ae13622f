#include "engine/FixedKernels.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/CalcContext.h"
#include "engine/Fractal.h"
#include "engine/TypeDefaults.h"
#include "engine/fixed/FixedFrame.h"
#include "engine/kernels/JobPool.h"
#include "numerics/PixelFormats.h"

namespace qv32 {
namespace {

template <class Num>
Num CellValue(const TFracNumber& cell) {
  if constexpr (std::is_same_v<Num, TInt128>) {
    return cell.getInt128();
  } else {
    return cell.getInt256();
  }
}

template <class Num>
const Num& MinModulusOf() {
  if constexpr (std::is_same_v<Num, TInt128>) {
    return FixedPointLimits().MinModulus128;
  } else {
    return FixedPointLimits().MinModulus256;
  }
}

template <class Num>
fixed::FixedFrameInput<Num> FrameInputOf(const TFractal& f) {
  fixed::FixedFrameInput<Num> in;
  in.StepX = CellValue<Num>(f.StepX);
  in.StepY = CellValue<Num>(f.StepY);
  in.LimitSqr = CellValue<Num>(f.LimitSqr);
  in.OptimTolerance = CellValue<Num>(f.OptimTolerance);
  in.JuliaRe = CellValue<Num>(f.JuliaRe);
  in.JuliaIm = CellValue<Num>(f.JuliaIm);
  in.XL = CellValue<Num>(f.XL);
  in.YT = CellValue<Num>(f.YT);
  in.MinModulus = MinModulusOf<Num>();
  in.MaxIter = f.MaxIter;
  in.OptimStart = f.OptimStart;
  in.OptimEnabled = f.OptimEnabled;
  in.Width = f.Width;
  in.Height = f.Height;
  in.Julia = f.GetJulia() != 0;
  in.ColorSetMode = f.ColorSetMode;
  in.ColorMode = static_cast<std::int8_t>(EffectiveColorMode(f.ColorMode));
  // A colour count of 0 would divide by zero in every rule; the setters keep 1..235.
  in.Colors.ColorCount = f.ColorCount > 0 ? f.ColorCount : 1;
  in.Colors.MaxIter = f.MaxIter;
  const TCalcContext* ctx = f.CalcContext;
  if (ctx != nullptr && ctx->MinModulus != 0.0) {
    in.Colors.MinModulus = ctx->MinModulus;
    in.Colors.Epsilon = ctx->Epsilon;
  }
  in.ColorTable = (ctx != nullptr && ctx->ColorTable != nullptr) ? ctx->ColorTable : f.ColorTable.data();
  std::int32_t pixelBytes = 0;
  in.RowPadding = RowPadding(in.ColorMode, f.Width, &pixelBytes);
  in.PixelBytes = pixelBytes;
  in.Buffer = f.Buffer;
  return in;
}

// The image must fit the buffer the fractal says it has; a size set without a matching buffer
// is refused instead of written past its end.
bool FitsBuffer(const TFractal& f, std::int32_t pixelBytes, std::int32_t rowPadding) {
  if (f.Buffer == nullptr || f.Width < 0 || f.Height < 0 || rowPadding < 0) return false;
  const auto rowBytes = static_cast<std::int64_t>(f.Width) * pixelBytes + rowPadding;
  return rowBytes * f.Height <= static_cast<std::int64_t>(f.BufferSize);
}

constexpr std::int32_t kErrorCalculating = 15;

template <class Num, int Type>
FixedRowBandResult FixedBand(const TFractal& f, const FixedRowBand& band);

// Below this many pixels a kernel call stays on its thread: the bands would cost more than they
// save (the blocks of the fast block mode are calls of their own, run on the pool as a whole).
constexpr std::int64_t kMinPixelsForBands = 16384;
constexpr std::int32_t kBandsPerThread = 4;

// The image in bands of rows on the shared pool. Every band first starts with the check off, as
// the first pixel of a call does; a band whose predecessor ends with the check on is computed
// again with it on, until every band starts as the single call would reach it. The first
// mismatch is settled by each round, so the rounds end; usually one round does.
template <class Num, int Type>
std::int32_t RunInBands(const TFractal& f, std::int32_t threads, std::int64_t rowBytes) {
  const std::int32_t count = std::min(f.Height, threads * kBandsPerThread);
  std::vector<FixedRowBand> bands(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    FixedRowBand& b = bands[static_cast<std::size_t>(k)];
    b.FirstRow = static_cast<std::int32_t>(static_cast<std::int64_t>(f.Height) * k / count);
    b.Rows = static_cast<std::int32_t>(static_cast<std::int64_t>(f.Height) * (k + 1) / count) - b.FirstRow;
    b.Buffer = f.Buffer + b.FirstRow * rowBytes;
  }
  std::vector<FixedRowBandResult> results(bands.size());
  std::vector<std::int32_t> pending(bands.size());
  for (std::size_t k = 0; k < pending.size(); ++k) pending[k] = static_cast<std::int32_t>(k);
  while (!pending.empty()) {
    kernels::RunJobs(static_cast<std::int32_t>(pending.size()), threads, [&](std::int32_t i) {
      const auto k = static_cast<std::size_t>(pending[static_cast<std::size_t>(i)]);
      results[k] = FixedBand<Num, Type>(f, bands[k]);
    });
    pending.clear();
    for (std::size_t k = 1; k < bands.size(); ++k) {
      if (results[k - 1].PeriodEnabledAtEnd == bands[k].PeriodEnabledAtStart) continue;
      bands[k].PeriodEnabledAtStart = results[k - 1].PeriodEnabledAtEnd;
      pending.push_back(static_cast<std::int32_t>(k));
    }
  }
  std::int32_t optimCount = 0;
  for (const FixedRowBandResult& r : results) optimCount += r.OptimCount;
  return optimCount;
}

template <class Num, int Type>
bool FixedKernel(TFractal& f) {
  const fixed::FixedFrameInput<Num> in = FrameInputOf<Num>(f);
  if (!FitsBuffer(f, in.PixelBytes, in.RowPadding)) {
    f.SetError(kErrorCalculating);
    return false;
  }
  const std::int32_t threads = kernels::AvailableThreads();
  const std::int64_t pixels = static_cast<std::int64_t>(f.Width) * f.Height;
  const std::int32_t optimCount =
      threads > 1 && pixels >= kMinPixelsForBands && f.Height >= 2
          ? RunInBands<Num, Type>(f, threads, static_cast<std::int64_t>(f.Width) * in.PixelBytes + in.RowPadding)
          : fixed::RunFixedFrame<Num, Type>(in);
  f.OptimCount = optimCount;
  if (f.CalcContext != nullptr) f.CalcContext->OptimCount = optimCount;
  return true;
}

template <class Num, int Type>
FixedRowBandResult FixedBand(const TFractal& f, const FixedRowBand& band) {
  fixed::FixedFrameInput<Num> in = FrameInputOf<Num>(f);
  FixedRowBandResult result;
  if (band.FirstRow < 0 || band.Rows < 0 || band.FirstRow + band.Rows > f.Height || band.Buffer == nullptr) return result;
  // The band's top edge as the walk over the whole image reaches it: one exact subtraction a row.
  for (std::int32_t r = 0; r < band.FirstRow; ++r) fixed::Sub(in.YT, in.StepY);
  in.Height = band.Rows;
  in.Buffer = band.Buffer;
  in.PeriodEnabledAtStart = band.PeriodEnabledAtStart;
  result.OptimCount = fixed::RunFixedFrame<Num, Type>(in, result.PeriodEnabledAtEnd);
  result.Done = true;
  return result;
}

using BandFn = FixedRowBandResult (*)(const TFractal&, const FixedRowBand&);

template <class Num, std::size_t... I>
constexpr std::array<BandFn, 8> BandRow(std::index_sequence<I...>) {
  return {&FixedBand<Num, static_cast<int>(I) + 1>...};
}

template <class Num, std::size_t... I>
constexpr std::array<KernelFn, 8> KernelRow(std::index_sequence<I...>) {
  return {&FixedKernel<Num, static_cast<int>(I) + 1>...};
}

constexpr std::array<KernelFn, 8> kInt128Kernels = KernelRow<TInt128>(std::make_index_sequence<8>{});
constexpr std::array<KernelFn, 8> kInt256Kernels = KernelRow<TInt256>(std::make_index_sequence<8>{});

constexpr std::array<BandFn, 8> kInt128Bands = BandRow<TInt128>(std::make_index_sequence<8>{});
constexpr std::array<BandFn, 8> kInt256Bands = BandRow<TInt256>(std::make_index_sequence<8>{});

}  // namespace

FixedRowBandResult RunFixedRowBand(const TFractal& fractal, const FixedRowBand& band) {
  if (fractal.FractalType < 1 || fractal.FractalType > 8) return {};
  const auto index = static_cast<std::size_t>(fractal.FractalType - 1);
  if (fractal.NumericType == ntInt128) return kInt128Bands[index](fractal, band);
  if (fractal.NumericType == ntInt256) return kInt256Bands[index](fractal, band);
  return {};
}

KernelFn FixedKernelFor(std::int32_t fractalType, std::int32_t numericType) {
  if (fractalType < 1 || fractalType > 8) return nullptr;
  const auto index = static_cast<std::size_t>(fractalType - 1);
  if (numericType == ntInt128) return kInt128Kernels[index];
  if (numericType == ntInt256) return kInt256Kernels[index];
  return nullptr;
}

}  // namespace qv32
