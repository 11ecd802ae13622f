// Fast block mode through the auxiliary fractals, for the numeric types whose kernels need a
// fractal of their own. Block edges are formed with the fractal's number layer; a count of steps
// enters as a number cell of its decimal text.
#include "engine/kernels/FastBlocksFixed.h"

#include <atomic>
#include <deque>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/CalcContext.h"
#include "engine/Fractal.h"
#include "engine/kernels/FastBlocks.h"
#include "engine/kernels/JobPool.h"

namespace qv32::kernels {
namespace {

constexpr std::int32_t kKeepColorMode = 127;

// The auxiliary fractals the strips and block rows run on, one per thread at work: the fractal's
// second auxiliary first, further ones made when a second thread asks and set up like it.
class HelperSet {
 public:
  struct Helper {
    TFractal* fractal = nullptr;
    bool calculated = false;   // its calculation record holds the inputs Calculate writes
    bool blockSized = false;   // sized and stepped for the inner blocks
  };

  explicit HelperSet(TFractal& second) { free_.push_back(&all_.emplace_back(Helper{&second})); }

  // A helper no other thread holds; `setUp` prepares a new one as the second was prepared.
  template <typename SetUp>
  Helper& Take(const SetUp& setUp) {
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        Helper* h = free_.back();
        free_.pop_back();
        return *h;
      }
    }
    auto made = std::make_unique<TFractal>(TFractalKind::Auxiliary);
    TFractal& fractal = *made;
    setUp(fractal);
    const std::lock_guard lock(mutex_);
    owned_.push_back(std::move(made));
    return all_.emplace_back(Helper{&fractal});
  }
  void Give(Helper& helper) {
    const std::lock_guard lock(mutex_);
    free_.push_back(&helper);
  }

 private:
  std::mutex mutex_;
  std::deque<Helper> all_;  // stable addresses
  std::vector<Helper*> free_;
  std::vector<std::unique_ptr<TFractal>> owned_;
};

// Borrows a helper for one job.
class HelperLease {
 public:
  template <typename SetUp>
  HelperLease(HelperSet& set, const SetUp& setUp) : set_(set), helper_(set.Take(setUp)) {}
  ~HelperLease() { set_.Give(helper_); }
  HelperLease(const HelperLease&) = delete;
  HelperLease& operator=(const HelperLease&) = delete;
  HelperSet::Helper& operator*() const { return helper_; }
  HelperSet::Helper* operator->() const { return &helper_; }

 private:
  HelperSet& set_;
  HelperSet::Helper& helper_;
};

struct StripJob {
  std::int32_t width, height;
  TFracArea area;
  std::int32_t row, column;
};

class FixedBlockDriver {
 public:
  FixedBlockDriver(TFractal& self, std::int32_t threads) : s_(self), threads_(threads) {}

  bool Run();

 private:
  // value + count x step (or minus), with the step of the rows when useStepY.
  TFracNumber Stepped(const TFracNumber& value, bool useStepY, std::int32_t count, bool subtract) const {
    TFracNumber product;
    s_.IntToNumber(count, product);
    s_.NumMul(product, useStepY ? s_.StepY : s_.StepX);
    TFracNumber result = value;
    if (subtract) {
      s_.NumSub(result, product);
    } else {
      s_.NumAdd(result, product);
    }
    return result;
  }
  TFracNumber Sum(TFracNumber a, const TFracNumber& b) const {
    s_.NumAdd(a, b);
    return a;
  }
  TFracNumber Difference(TFracNumber a, const TFracNumber& b) const {
    s_.NumSub(a, b);
    return a;
  }
  static TFracArea Area(const TFracNumber& xl, const TFracNumber& xr, const TFracNumber& yt, const TFracNumber& yb) {
    TFracArea area;
    MakeArea(xl, xr, yt, yb, area);
    return area;
  }
  void Prepare(TFractal& aux, std::int32_t iterations) const {
    aux.SetNumericType(s_.NumericType);
    aux.SetJuliaConst(s_.JuliaRe, s_.JuliaIm);
    aux.SetFlags(s_.Julia, s_.ColorSetMode, 1, kKeepColorMode);
    aux.SetColorCount(s_.ColorCount);
    aux.SetTypeAndIterations(s_.FractalType, iterations);
    aux.SetLimitAndOptim(s_.Limit, s_.OptimTolerance);
    aux.SetOptimPercentage(s_.OptimPercentage);
  }
  // Copies the auxiliary image's rows into the image at (row, column).
  void CopyRows(const TFractal& aux, std::int32_t row, std::int32_t column) const {
    const std::int64_t auxRow = aux.BufferSize / aux.Height;
    const std::int64_t bytes = static_cast<std::int64_t>(aux.Width) * pixelBytes_;
    for (std::int32_t r = 0; r < aux.Height; ++r) {
      std::memcpy(s_.Buffer + (row + r) * rowBytes_ + static_cast<std::int64_t>(column) * pixelBytes_,
                  aux.Buffer + r * auxRow, static_cast<std::size_t>(bytes));
    }
  }
  bool Strip(HelperSet::Helper& helper, const StripJob& job) {
    TFractal& aux = *helper.fractal;
    aux.SetSizeNoCheck(TSize{job.width, job.height});
    helper.blockSized = false;
    if (aux.Width != job.width || aux.Height != job.height) return false;
    aux.SetArea(job.area);
    aux.Calculate();
    helper.calculated = true;
    CopyRows(aux, job.row, job.column);
    return true;
  }
  // A further helper gets the colour mode and colour table the fractal gave its auxiliaries,
  // then the same settings as the second auxiliary.
  void SetUpLike(TFractal& helper, const TFractal& model) const {
    helper.SetColorMode(model.ColorMode);
    helper.LogPalette = model.LogPalette;
    helper.ColorTable = model.ColorTable;
    Prepare(helper, s_.MaxIter);
  }
  bool BlockRow(HelperSet::Helper& helper, std::int32_t j, const TFractal& coarse);
  [[nodiscard]] bool Stopped() const {
    return s_.CalcContext != nullptr && s_.CalcContext->StopRequest.load(std::memory_order_relaxed);
  }
  [[nodiscard]] std::uint32_t Sample(const TFractal& coarse, std::int32_t i, std::int32_t j) const {
    const std::uint8_t* at = coarse.Buffer + j * (coarse.BufferSize / coarse.Height) + i * pixelBytes_;
    std::uint32_t v = 0;
    for (std::int32_t b = 0; b < pixelBytes_; ++b) v |= static_cast<std::uint32_t>(at[b]) << (8 * b);
    return v;
  }

  TFractal& s_;
  const std::int32_t threads_;
  std::int32_t pixelBytes_ = 0;
  std::int64_t rowBytes_ = 0;
  // The edges of the inner blocks, summed block by block in the order the blocks lie.
  std::vector<TFracNumber> columnXL_, columnXR_, rowYT_, rowYB_;
  TFracArea firstBlock_;
};

bool FixedBlockDriver::Run() {
  TFractal* a1 = s_.Aux1.get();
  TFractal* a2 = s_.Aux2.get();
  const std::int32_t W = s_.Width;
  const std::int32_t H = s_.Height;
  const std::int32_t B = s_.BlockSize;
  if (a1 == nullptr || a2 == nullptr || !FitsBlockLayout(W, H, B)) return false;
  RowPadding(s_.ColorMode, W, &pixelBytes_);
  rowBytes_ = s_.BufferSize / H;
  const std::int32_t h = B / 2;
  const TFracNumber BX = Stepped(TFracNumber{}, false, B, false);
  const TFracNumber BY = Stepped(TFracNumber{}, true, B, false);

  // Coarse image: one sample per block on a grid two pixels wider, with fewer iterations. Its
  // kernel call runs its rows in bands on the pool itself.
  Prepare(*a1, CoarseIterations(s_.MaxIter));
  a1->SetSizeNoCheck(TSize{W / B, H / B});
  const TFracNumber cxl = Stepped(s_.XL, false, h - 1, false);
  const TFracNumber cyt = Stepped(s_.YT, true, h - 1, true);
  const TFracNumber cxr = Stepped(s_.XR, false, h + 1, false);
  const TFracNumber cyb = Stepped(s_.YB, true, h + 1, true);
  a1->SetArea(Area(cxl, cxr, cyt, cyb));
  {
    const ThreadLimit coarseThreads(threads_);
    a1->Calculate();
  }
  if (a1->Width != W / B || a1->Height != H / B) return false;

  // The border strips and the rows of inner blocks are kernel calls of their own, each on a
  // helper fractal: they run together.
  Prepare(*a2, s_.MaxIter);
  const TFracNumber ytInner = Difference(s_.YT, BY);
  const TFracNumber ybInner = Sum(s_.YB, BY);
  std::vector<StripJob> strips{{W, B, Area(s_.XL, s_.XR, s_.YT, ytInner), 0, 0},
                               {W, B, Area(s_.XL, s_.XR, Stepped(s_.YT, true, H - B, true), s_.YB), H - B, 0}};
  if (H > 2 * B) {
    strips.push_back({B, H - 2 * B, Area(s_.XL, Sum(s_.XL, BX), ytInner, ybInner), B, 0});
    strips.push_back({B, H - 2 * B, Area(Stepped(s_.XL, false, W - B, false), s_.XR, ytInner, ybInner), B, W - B});
  }
  HelperSet helpers(*a2);
  const auto setUp = [&](TFractal& helper) { SetUpLike(helper, *a2); };
  std::atomic<bool> whole{true};

  // Inner blocks: the first block's steps serve all; the edges add up block by block.
  const std::int32_t columns = W / B - 2, rows = H / B - 2;
  const TFracNumber firstXL = Sum(s_.XL, BX);
  firstBlock_ = Area(firstXL, Sum(firstXL, BX), ytInner, Difference(ytInner, BY));
  columnXL_.assign(1, firstBlock_.XL);
  columnXR_.assign(1, firstBlock_.XR);
  for (std::int32_t i = 1; i < columns; ++i) {
    columnXL_.push_back(Sum(columnXL_.back(), BX));
    columnXR_.push_back(Sum(columnXR_.back(), BX));
  }
  rowYT_.assign(1, firstBlock_.YT);
  rowYB_.assign(1, firstBlock_.YB);
  for (std::int32_t j = 1; j < rows; ++j) {
    rowYT_.push_back(Difference(rowYT_.back(), BY));
    rowYB_.push_back(Difference(rowYB_.back(), BY));
  }
  std::atomic<bool> stopped{false};
  const auto stripCount = static_cast<std::int32_t>(strips.size());
  RunJobs(stripCount + rows, threads_, [&](std::int32_t i) {
    if (i < stripCount) {
      const HelperLease helper(helpers, setUp);
      if (!Strip(*helper, strips[static_cast<std::size_t>(i)])) whole = false;
      return;
    }
    if (Stopped()) {
      stopped = true;
      return;
    }
    const HelperLease helper(helpers, setUp);
    if (!BlockRow(*helper, i - stripCount + 1, *a1)) whole = false;
  });
  return whole && !stopped;
}

bool FixedBlockDriver::BlockRow(HelperSet::Helper& helper, std::int32_t j, const TFractal& coarse) {
  TFractal& aux = *helper.fractal;
  const std::int32_t B = s_.BlockSize;
  if (!helper.blockSized) {
    aux.SetSizeNoCheck(TSize{B, B});
    if (aux.Width != B || aux.Height != B) return false;
    aux.SetArea(firstBlock_);
    helper.blockSized = true;
  }
  TFracArea area = firstBlock_;
  area.YT = rowYT_[static_cast<std::size_t>(j - 1)];
  area.YB = rowYB_[static_cast<std::size_t>(j - 1)];
  for (std::int32_t i = 1; i + 1 < s_.Width / B; ++i) {
    std::uint8_t* at =
        s_.Buffer + static_cast<std::int64_t>(j) * B * rowBytes_ + static_cast<std::int64_t>(i) * B * pixelBytes_;
    const std::uint32_t c = Sample(coarse, i, j);
    const bool uniform = c == Sample(coarse, i - 1, j) && c == Sample(coarse, i + 1, j) &&
                         c == Sample(coarse, i, j - 1) && c == Sample(coarse, i, j + 1);
    if (uniform) {
      for (std::int32_t k = 0; k < B; ++k) {
        for (std::int32_t b = 0; b < pixelBytes_; ++b) at[k * pixelBytes_ + b] = static_cast<std::uint8_t>(c >> (8 * b));
      }
      for (std::int32_t r = 1; r < B; ++r) std::memcpy(at + r * rowBytes_, at, static_cast<std::size_t>(B * pixelBytes_));
      continue;
    }
    area.XL = columnXL_[static_cast<std::size_t>(i - 1)];
    area.XR = columnXR_[static_cast<std::size_t>(i - 1)];
    aux.SetAreaRaw(area);
    // A helper that has not calculated yet lacks the record inputs Calculate writes; the kernel
    // call itself is the same.
    if (helper.calculated) {
      aux.CallKernel();
    } else {
      aux.Calculate();
      helper.calculated = true;
    }
    CopyRows(aux, j * B, i * B);
  }
  return true;
}

}  // namespace

bool CalcFastBlocksWithAuxiliaries(TFractal& fractal, std::int32_t threads) {
  return FixedBlockDriver(fractal, threads).Run();
}

}  // namespace qv32::kernels
