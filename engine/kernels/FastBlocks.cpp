#include "engine/kernels/FastBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>


namespace qv32::kernels {
namespace {

// Rounds an extended value to the width of the cells.
long double InWidth(std::int32_t numericType, long double v) {
  switch (numericType) {
    case 0:
      return static_cast<float>(v);
    case 1:
      return static_cast<double>(v);
    default:
      return v;
  }
}

// The coordinate arithmetic of the driver: count x step in extended, then one rounding.
struct CellMath {
  std::int32_t type;
  [[nodiscard]] long double Add(long double a, long double b) const { return InWidth(type, a + b); }
  [[nodiscard]] long double Sub(long double a, long double b) const { return InWidth(type, a - b); }
  [[nodiscard]] long double IncBySteps(long double v, long double step, std::int32_t count) const {
    return InWidth(type, v + static_cast<long double>(count) * step);
  }
  [[nodiscard]] long double DecBySteps(long double v, long double step, std::int32_t count) const {
    return InWidth(type, v - static_cast<long double>(count) * step);
  }
  [[nodiscard]] long double Step(long double low, long double high, std::int32_t pixels) const {
    return InWidth(type, (high - low) / static_cast<long double>(pixels));
  }
};

std::uint32_t PixelAt(const std::uint8_t* at, std::int32_t bytes) {
  std::uint32_t v = 0;
  for (std::int32_t i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return v;
}

bool IsStopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// Splits one kernel call into bands of whole rows. Each band starts at the row's point as the
// walk reaches it (the rounded running sum) and, until its predecessor is known, without the
// periodicity check.
std::vector<KernelInput> SplitIntoBands(const KernelInput& whole, std::int32_t bands, const CellMath& num) {
  const std::int64_t rowBytes = static_cast<std::int64_t>(whole.Width) * whole.PixelBytes + whole.RowPadding;
  bands = std::max(1, std::min(bands, whole.Height));
  std::vector<KernelInput> parts;
  long double pointY = whole.YT;
  std::int32_t row = 0;
  for (std::int32_t b = 0; b < bands; ++b) {
    const std::int32_t end = static_cast<std::int32_t>(static_cast<std::int64_t>(whole.Height) * (b + 1) / bands);
    KernelInput part = whole;
    part.YT = pointY;
    part.Height = end - row;
    part.Buffer = whole.Buffer + row * rowBytes;
    for (; row < end; ++row) pointY = num.Sub(pointY, whole.StepY);
    parts.push_back(part);
  }
  return parts;
}

// After the bands ran concurrently: a band whose predecessor ends with the check switched on
// is computed again, in order, with it on, so the bands give the image of the whole call.
void SettleBands(std::vector<KernelInput>& bands, std::vector<KernelOutput>& outs, std::vector<std::uint8_t>& done) {
  for (std::size_t k = 1; k < bands.size(); ++k) {
    if (outs[k - 1].PeriodEnabledAtEnd != bands[k].PeriodEnabledAtStart) {
      bands[k].PeriodEnabledAtStart = outs[k - 1].PeriodEnabledAtEnd;
      done[k] = RunKernel(bands[k], outs[k]) ? 1 : 0;
    }
  }
}

}  // namespace

std::int32_t OptimStartFor(std::int32_t maxIter, std::int32_t percentage) {
  const auto product = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(maxIter) * static_cast<std::int64_t>(percentage)));
  return product / 100;
}

bool CalcFastBlockImage(const FastBlockInput& in, std::int32_t threads, KernelOutput& out) {
  out = KernelOutput{};
  const KernelInput& self = in.Image;
  if (self.NumericType < 0 || self.NumericType > 2) return false;
  const std::int32_t W = self.Width;
  const std::int32_t H = self.Height;
  const std::int32_t B = in.BlockSize;
  const std::int32_t p = self.PixelBytes;
  const std::int64_t S = static_cast<std::int64_t>(W) * p + self.RowPadding;  // main row length

  // The parts run like a fractal in precision mode 1.
  KernelInput part = self;
  part.OptimEnabled = -1;
  part.OptimStart = OptimStartFor(self.MaxIter, in.OptimPercentage);

  if (!FitsBlockLayout(W, H, B)) return RunKernel(part, out);

  const CellMath num{self.NumericType};
  const std::int32_t h = B / 2;
  const long double dX = self.StepX;
  const long double dY = self.StepY;
  const long double XL = self.XL;
  const long double YT = self.YT;
  const long double BX = num.IncBySteps(0, dX, B);
  const long double BY = num.IncBySteps(0, dY, B);

  std::atomic<std::int32_t> optimCount{0};
  std::atomic<bool> allDone{true};
  auto run = [&](const KernelInput& job) {
    KernelOutput o;
    if (!RunKernel(job, o)) allDone = false;
    optimCount += o.OptimCount;
  };

  // Coarse image: one sample per block on a grid widened by two pixels, with fewer iterations.
  const std::int32_t cw = W / B;
  const std::int32_t ch = H / B;
  KernelInput coarse = part;
  coarse.Width = cw;
  coarse.Height = ch;
  coarse.MaxIter = CoarseIterations(self.MaxIter);
  coarse.OptimStart = OptimStartFor(coarse.MaxIter, in.OptimPercentage);
  coarse.XL = num.IncBySteps(XL, dX, h - 1);
  coarse.YT = num.DecBySteps(YT, dY, h - 1);
  const long double coarseXR = num.IncBySteps(in.XR, dX, h + 1);
  const long double coarseYB = num.DecBySteps(in.YB, dY, h + 1);
  coarse.StepX = num.Step(coarse.XL, coarseXR, cw);
  coarse.StepY = num.Step(coarseYB, coarse.YT, ch);
  coarse.RowPadding = KernelRowPadding(p, cw);
  const std::int64_t coarseRow = static_cast<std::int64_t>(cw) * p + coarse.RowPadding;
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(coarseRow * ch));
  coarse.Buffer = samples.data();

  // The coarse image is the one large call: its bands run alongside the border strips, written
  // straight into the image (a strip narrower than the image skips the rest of each row as its
  // padding).
  std::vector<KernelInput> coarseBands = SplitIntoBands(coarse, threads > 1 ? 2 * threads : 1, num);
  std::vector<KernelInput> jobs;
  KernelInput top = part;
  top.Height = B;
  top.StepX = num.Step(XL, in.XR, W);
  top.StepY = num.Step(num.Sub(YT, BY), YT, B);
  jobs.push_back(top);

  KernelInput bottom = top;
  bottom.YT = num.DecBySteps(YT, dY, H - B);
  bottom.StepY = num.Step(in.YB, bottom.YT, B);
  bottom.Buffer = self.Buffer + (H - B) * S;
  jobs.push_back(bottom);

  if (H > 2 * B) {
    KernelInput left = part;
    left.Width = B;
    left.Height = H - 2 * B;
    left.YT = num.Sub(YT, BY);
    left.StepX = num.Step(XL, num.Add(XL, BX), B);
    left.StepY = num.Step(num.Add(in.YB, BY), left.YT, H - 2 * B);
    left.Buffer = self.Buffer + B * S;
    left.RowPadding = static_cast<std::int32_t>(S - static_cast<std::int64_t>(B) * p);
    jobs.push_back(left);

    KernelInput right = left;
    right.XL = num.IncBySteps(XL, dX, W - B);
    right.StepX = num.Step(right.XL, in.XR, B);
    right.Buffer = self.Buffer + B * S + static_cast<std::int64_t>(W - B) * p;
    jobs.push_back(right);
  }
  const auto bandCount = static_cast<std::int32_t>(coarseBands.size());
  std::vector<KernelOutput> bandOuts(coarseBands.size());
  std::vector<std::uint8_t> bandDone(coarseBands.size(), 0);
  RunJobs(bandCount + static_cast<std::int32_t>(jobs.size()), threads, [&](std::int32_t i) {
    if (i < bandCount) {
      const auto k = static_cast<std::size_t>(i);
      bandDone[k] = RunKernel(coarseBands[k], bandOuts[k]) ? 1 : 0;
    } else {
      run(jobs[static_cast<std::size_t>(i - bandCount)]);
    }
  });
  SettleBands(coarseBands, bandOuts, bandDone);
  for (std::size_t k = 0; k < coarseBands.size(); ++k) {
    optimCount += bandOuts[k].OptimCount;
    if (bandDone[k] == 0) allDone = false;
  }

  // Inner blocks: the steps of the first inner block serve every block; the left edges add up
  // block by block, and every block row starts again from the first one.
  KernelInput block = part;
  block.Width = B;
  block.Height = B;
  const long double firstXL = num.Add(XL, BX);
  const long double firstYT = num.Sub(YT, BY);
  block.StepX = num.Step(firstXL, num.Add(XL, BX + BX), B);
  block.StepY = num.Step(num.Sub(YT, BY + BY), firstYT, B);
  block.RowPadding = static_cast<std::int32_t>(S - static_cast<std::int64_t>(B) * p);
  std::vector<long double> columnXL(static_cast<std::size_t>(std::max(cw, 1)));
  columnXL[0] = firstXL;
  for (std::size_t i = 1; i < columnXL.size(); ++i) columnXL[i] = num.Add(columnXL[i - 1], BX);
  std::vector<long double> rowYT(static_cast<std::size_t>(std::max(ch, 1)));
  rowYT[0] = firstYT;
  for (std::size_t j = 1; j < rowYT.size(); ++j) rowYT[j] = num.Sub(rowYT[j - 1], BY);

  auto sample = [&](std::int32_t i, std::int32_t j) {
    return PixelAt(samples.data() + j * coarseRow + static_cast<std::int64_t>(i) * p, p);
  };
  std::atomic<bool> stopped{false};
  auto blockRow = [&](std::int32_t j) {
    if (IsStopped(in.StopRequest)) {
      stopped = true;
      return;
    }
    for (std::int32_t i = 1; i <= cw - 2; ++i) {
      std::uint8_t* at = self.Buffer + static_cast<std::int64_t>(j) * B * S + static_cast<std::int64_t>(i) * B * p;
      const std::uint32_t c = sample(i, j);
      const bool uniform =
          c == sample(i - 1, j) && c == sample(i + 1, j) && c == sample(i, j - 1) && c == sample(i, j + 1);
      if (uniform) {
        const std::uint8_t* source = samples.data() + j * coarseRow + static_cast<std::int64_t>(i) * p;
        for (std::int32_t k = 0; k < B; ++k)
          std::memcpy(at + static_cast<std::int64_t>(k) * p, source, static_cast<std::size_t>(p));
        for (std::int32_t r = 1; r < B; ++r) std::memcpy(at + r * S, at, static_cast<std::size_t>(B * p));
      } else {
        KernelInput job = block;
        job.XL = columnXL[static_cast<std::size_t>(i - 1)];
        job.YT = rowYT[static_cast<std::size_t>(j - 1)];
        job.Buffer = at;
        run(job);
      }
    }
  };
  const std::int32_t innerRows = std::max(ch - 2, 0);
  RunJobs(innerRows, threads, [&](std::int32_t r) { blockRow(r + 1); });

  out.OptimCount = optimCount;
  return allDone && !stopped;
}

}  // namespace qv32::kernels
