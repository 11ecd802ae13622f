#include "engine/kernels/FastBlocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

namespace qv32::kernels {
namespace {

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

// The image cut into square blocks, and where a block starts in its buffer.
struct BlockGrid {
  std::int32_t width = 0;  // pixels
  std::int32_t height = 0;
  std::int32_t block = 0;  // side of a block in pixels
  std::int32_t pixelBytes = 0;
  std::int64_t rowBytes = 0;  // an image row with its padding

  [[nodiscard]] std::int32_t Columns() const { return width / block; }
  [[nodiscard]] std::int32_t Rows() const { return height / block; }
  // The padding of a part `pixels` wide that writes straight into the image: the rest of the row.
  [[nodiscard]] std::int32_t PaddingBeside(std::int32_t pixels) const {
    return static_cast<std::int32_t>(rowBytes - static_cast<std::int64_t>(pixels) * pixelBytes);
  }
  [[nodiscard]] std::uint8_t* BlockAt(std::uint8_t* image, std::int32_t column, std::int32_t row) const {
    return image + static_cast<std::int64_t>(row) * block * rowBytes +
           static_cast<std::int64_t>(column) * block * pixelBytes;
  }
};

BlockGrid GridOf(const KernelInput& image, std::int32_t block) {
  return BlockGrid{image.Width, image.Height, block, image.PixelBytes,
                   static_cast<std::int64_t>(image.Width) * image.PixelBytes + image.RowPadding};
}

// What every part is derived from: the whole image as a call in precision mode 1, its blocks
// and its area in the cell width.
struct BlockPlan {
  KernelInput whole;
  BlockGrid grid;
  CellMath num;
  long double right = 0;   // XR
  long double bottom = 0;  // YB
  long double blockWidth = 0;  // one block's extent in the plane
  long double blockHeight = 0;
};

// The parts run like a fractal in precision mode 1.
KernelInput AsPrecisionModeOne(const FastBlockInput& in) {
  KernelInput part = in.Image;
  part.OptimEnabled = -1;
  part.OptimStart = OptimStartFor(in.Image.MaxIter, in.OptimPercentage);
  return part;
}

BlockPlan PlanOf(const FastBlockInput& in) {
  const CellMath num{in.Image.NumericType};
  return BlockPlan{AsPrecisionModeOne(in),
                   GridOf(in.Image, in.BlockSize),
                   num,
                   in.XR,
                   in.YB,
                   num.IncBySteps(0, in.Image.StepX, in.BlockSize),
                   num.IncBySteps(0, in.Image.StepY, in.BlockSize)};
}

// Counts what the parts report, from any thread.
struct PartTally {
  std::atomic<std::int32_t> optimCount{0};
  std::atomic<bool> allDone{true};
  void Add(bool done, const KernelOutput& out) {
    if (!done) allDone = false;
    optimCount += out.OptimCount;
  }
  void Run(const KernelInput& part) {
    KernelOutput out;
    const bool done = RunKernel(part, out);
    Add(done, out);
  }
};

// One sample per block, the iteration limit cut down.
struct CoarseImage {
  KernelInput input;
  std::int64_t rowBytes = 0;
  std::vector<std::uint8_t> samples;

  [[nodiscard]] const std::uint8_t* At(std::int32_t column, std::int32_t row) const {
    return samples.data() + row * rowBytes + static_cast<std::int64_t>(column) * input.PixelBytes;
  }
  [[nodiscard]] std::uint32_t Sample(std::int32_t column, std::int32_t row) const {
    return PixelAt(At(column, row), input.PixelBytes);
  }
  // Values, not counts: with few colours, different counts share a value.
  [[nodiscard]] bool MatchesItsNeighbours(std::int32_t column, std::int32_t row) const {
    const std::uint32_t c = Sample(column, row);
    return c == Sample(column - 1, row) && c == Sample(column + 1, row) && c == Sample(column, row - 1) &&
           c == Sample(column, row + 1);
  }
};

// The grid is widened by two pixels, starting half a block less one inside the top-left edge and
// ending half a block plus one beyond the bottom-right one, so the samples fall near the block
// centres.
CoarseImage CoarseImageOf(const BlockPlan& plan, std::int32_t optimPercentage) {
  const KernelInput& whole = plan.whole;
  const CellMath& num = plan.num;
  const std::int32_t halfBlock = plan.grid.block / 2;
  CoarseImage coarse{whole, 0, {}};
  KernelInput& in = coarse.input;
  in.Width = plan.grid.Columns();
  in.Height = plan.grid.Rows();
  in.MaxIter = CoarseIterations(whole.MaxIter);
  in.OptimStart = OptimStartFor(in.MaxIter, optimPercentage);
  in.XL = num.IncBySteps(whole.XL, whole.StepX, halfBlock - 1);
  in.YT = num.DecBySteps(whole.YT, whole.StepY, halfBlock - 1);
  const long double right = num.IncBySteps(plan.right, whole.StepX, halfBlock + 1);
  const long double bottom = num.DecBySteps(plan.bottom, whole.StepY, halfBlock + 1);
  in.StepX = num.Step(in.XL, right, in.Width);
  in.StepY = num.Step(bottom, in.YT, in.Height);
  in.RowPadding = KernelRowPadding(whole.PixelBytes, in.Width);
  coarse.rowBytes = static_cast<std::int64_t>(in.Width) * whole.PixelBytes + in.RowPadding;
  coarse.samples.resize(static_cast<std::size_t>(coarse.rowBytes * in.Height));
  in.Buffer = coarse.samples.data();
  return coarse;
}

// The top and bottom block rows across the whole width, and the left and right block columns
// between them, at full resolution and written straight into the image.
std::vector<KernelInput> BorderStrips(const BlockPlan& plan) {
  const KernelInput& whole = plan.whole;
  const BlockGrid& g = plan.grid;
  const CellMath& num = plan.num;
  std::vector<KernelInput> strips;
  KernelInput top = whole;
  top.Height = g.block;
  top.StepX = num.Step(whole.XL, plan.right, g.width);
  top.StepY = num.Step(num.Sub(whole.YT, plan.blockHeight), whole.YT, g.block);
  strips.push_back(top);

  KernelInput bottom = top;
  bottom.YT = num.DecBySteps(whole.YT, whole.StepY, g.height - g.block);
  bottom.StepY = num.Step(plan.bottom, bottom.YT, g.block);
  bottom.Buffer = whole.Buffer + (g.height - g.block) * g.rowBytes;
  strips.push_back(bottom);
  if (g.height <= 2 * g.block) return strips;

  const std::int32_t sideHeight = g.height - 2 * g.block;
  KernelInput left = whole;
  left.Width = g.block;
  left.Height = sideHeight;
  left.YT = num.Sub(whole.YT, plan.blockHeight);
  left.StepX = num.Step(whole.XL, num.Add(whole.XL, plan.blockWidth), g.block);
  left.StepY = num.Step(num.Add(plan.bottom, plan.blockHeight), left.YT, sideHeight);
  left.Buffer = whole.Buffer + g.block * g.rowBytes;
  left.RowPadding = g.PaddingBeside(g.block);
  strips.push_back(left);

  KernelInput right = left;
  right.XL = num.IncBySteps(whole.XL, whole.StepX, g.width - g.block);
  right.StepX = num.Step(right.XL, plan.right, g.block);
  right.Buffer = whole.Buffer + g.block * g.rowBytes + static_cast<std::int64_t>(g.width - g.block) * g.pixelBytes;
  strips.push_back(right);
  return strips;
}

// The coarse image is the one large call: its bands run alongside the border strips.
void RunCoarseImageAndStrips(const BlockPlan& plan, const CoarseImage& coarse, std::int32_t threads,
                             PartTally& tally) {
  std::vector<KernelInput> bands = SplitIntoBands(coarse.input, threads > 1 ? 2 * threads : 1, plan.num);
  const std::vector<KernelInput> strips = BorderStrips(plan);
  const auto bandCount = static_cast<std::int32_t>(bands.size());
  std::vector<KernelOutput> bandOuts(bands.size());
  std::vector<std::uint8_t> bandDone(bands.size(), 0);
  RunJobs(bandCount + static_cast<std::int32_t>(strips.size()), threads, [&](std::int32_t i) {
    if (i < bandCount) {
      const auto k = static_cast<std::size_t>(i);
      bandDone[k] = RunKernel(bands[k], bandOuts[k]) ? 1 : 0;
    } else {
      tally.Run(strips[static_cast<std::size_t>(i - bandCount)]);
    }
  });
  SettleBands(bands, bandOuts, bandDone);
  for (std::size_t k = 0; k < bands.size(); ++k) tally.Add(bandDone[k] != 0, bandOuts[k]);
}

// Where the inner blocks start: the steps of the first inner block serve every block; the left
// edges add up block by block, and every block row starts again from the first one.
struct InnerBlockStarts {
  KernelInput block;
  std::vector<long double> left;  // of block column 1, 2, ...
  std::vector<long double> top;   // of block row 1, 2, ...
};

InnerBlockStarts InnerBlockStartsOf(const BlockPlan& plan) {
  const KernelInput& whole = plan.whole;
  const BlockGrid& g = plan.grid;
  const CellMath& num = plan.num;
  const long double bw = plan.blockWidth;
  const long double bh = plan.blockHeight;
  InnerBlockStarts starts{whole, {}, {}};
  KernelInput& block = starts.block;
  block.Width = g.block;
  block.Height = g.block;
  const long double firstLeft = num.Add(whole.XL, bw);
  const long double firstTop = num.Sub(whole.YT, bh);
  block.StepX = num.Step(firstLeft, num.Add(whole.XL, bw + bw), g.block);
  block.StepY = num.Step(num.Sub(whole.YT, bh + bh), firstTop, g.block);
  block.RowPadding = g.PaddingBeside(g.block);
  starts.left.resize(static_cast<std::size_t>(std::max(g.Columns(), 1)));
  starts.left[0] = firstLeft;
  for (std::size_t i = 1; i < starts.left.size(); ++i) starts.left[i] = num.Add(starts.left[i - 1], bw);
  starts.top.resize(static_cast<std::size_t>(std::max(g.Rows(), 1)));
  starts.top[0] = firstTop;
  for (std::size_t j = 1; j < starts.top.size(); ++j) starts.top[j] = num.Sub(starts.top[j - 1], bh);
  return starts;
}

// Every pixel of the block takes the sample's value.
void FillBlock(std::uint8_t* at, const std::uint8_t* sample, const BlockGrid& g) {
  const auto pixelBytes = static_cast<std::size_t>(g.pixelBytes);
  for (std::int32_t k = 0; k < g.block; ++k)
    std::memcpy(at + static_cast<std::int64_t>(k) * g.pixelBytes, sample, pixelBytes);
  const std::size_t rowBytes = static_cast<std::size_t>(g.block) * pixelBytes;
  for (std::int32_t r = 1; r < g.block; ++r) std::memcpy(at + r * g.rowBytes, at, rowBytes);
}

// All but the outermost ring of the coarse grid, row by row of blocks; false when a stop request
// ended it early.
bool FillOrComputeInnerBlocks(const BlockPlan& plan, const CoarseImage& coarse, const FastBlockInput& in,
                              std::int32_t threads, PartTally& tally) {
  const BlockGrid& g = plan.grid;
  const InnerBlockStarts starts = InnerBlockStartsOf(plan);
  const std::int32_t lastInnerColumn = g.Columns() - 2;
  std::atomic<bool> stopped{false};
  auto blockRow = [&](std::int32_t row) {
    if (IsStopped(in.StopRequest)) {
      stopped = true;
      return;
    }
    for (std::int32_t column = 1; column <= lastInnerColumn; ++column) {
      std::uint8_t* at = g.BlockAt(plan.whole.Buffer, column, row);
      if (coarse.MatchesItsNeighbours(column, row)) {
        FillBlock(at, coarse.At(column, row), g);
      } else {
        KernelInput block = starts.block;
        block.XL = starts.left[static_cast<std::size_t>(column - 1)];
        block.YT = starts.top[static_cast<std::size_t>(row - 1)];
        block.Buffer = at;
        tally.Run(block);
      }
    }
  };
  RunJobs(std::max(g.Rows() - 2, 0), threads, [&](std::int32_t r) { blockRow(r + 1); });
  return !stopped;
}

}  // namespace

std::int32_t OptimStartFor(std::int32_t maxIter, std::int32_t percentage) {
  const auto product = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::int64_t>(maxIter) * static_cast<std::int64_t>(percentage)));
  return product / 100;
}

bool CalcFastBlockImage(const FastBlockInput& in, std::int32_t threads, KernelOutput& out) {
  out = KernelOutput{};
  if (in.Image.NumericType < 0 || in.Image.NumericType > 2) return false;
  if (!FitsBlockLayout(in.Image.Width, in.Image.Height, in.BlockSize)) return RunKernel(AsPrecisionModeOne(in), out);

  const BlockPlan plan = PlanOf(in);
  PartTally tally;
  // The fill test reads the samples around a block, so the whole coarse image comes first.
  const CoarseImage coarse = CoarseImageOf(plan, in.OptimPercentage);
  RunCoarseImageAndStrips(plan, coarse, threads, tally);
  const bool finished = FillOrComputeInnerBlocks(plan, coarse, in, threads, tally);
  out.OptimCount = tally.optimCount;
  return tally.allDone && finished;
}

}  // namespace qv32::kernels
