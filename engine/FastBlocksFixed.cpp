// Fast block mode through the auxiliary fractals, for the numeric types whose kernels need a
// fractal of their own. Block edges are formed with the fractal's number layer; a count of steps
// enters as a number cell of its decimal text.
#include "engine/kernels/FastBlocksFixed.h"

#include <cstring>

#include "engine/CalcContext.h"
#include "engine/Fractal.h"
#include "engine/kernels/FastBlocks.h"

namespace qv32::kernels {
namespace {

constexpr std::int32_t kKeepColorMode = 127;

class FixedBlockDriver {
 public:
  explicit FixedBlockDriver(TFractal& self) : s_(self) {}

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
  bool Strip(TFractal& aux, std::int32_t width, std::int32_t height, const TFracArea& area, std::int32_t row,
             std::int32_t column) {
    aux.SetSizeNoCheck(TSize{width, height});
    if (aux.Width != width || aux.Height != height) return false;
    aux.SetArea(area);
    aux.Calculate();
    CopyRows(aux, row, column);
    return true;
  }
  [[nodiscard]] std::uint32_t Sample(const TFractal& coarse, std::int32_t i, std::int32_t j) const {
    const std::uint8_t* at = coarse.Buffer + j * (coarse.BufferSize / coarse.Height) + i * pixelBytes_;
    std::uint32_t v = 0;
    for (std::int32_t b = 0; b < pixelBytes_; ++b) v |= static_cast<std::uint32_t>(at[b]) << (8 * b);
    return v;
  }

  TFractal& s_;
  std::int32_t pixelBytes_ = 0;
  std::int64_t rowBytes_ = 0;
};

bool FixedBlockDriver::Run() {
  TFractal* a1 = s_.Aux1.get();
  TFractal* a2 = s_.Aux2.get();
  const std::int32_t W = s_.Width;
  const std::int32_t H = s_.Height;
  const std::int32_t B = s_.BlockSize;
  if (a1 == nullptr || a2 == nullptr || B < 1 || W < 2 * B || H < 2 * B || W % B != 0 || H % B != 0) return false;
  RowPadding(s_.ColorMode, W, &pixelBytes_);
  rowBytes_ = s_.BufferSize / H;
  const std::int32_t h = B / 2;
  const TFracNumber BX = Stepped(TFracNumber{}, false, B, false);
  const TFracNumber BY = Stepped(TFracNumber{}, true, B, false);

  // Coarse image: one sample per block on a grid two pixels wider, iterations cut to a multiple
  // of 4 (but never to nothing).
  const std::int32_t coarseIterations = s_.MaxIter / 4 * 4 > 0 ? s_.MaxIter / 4 * 4 : s_.MaxIter;
  Prepare(*a1, coarseIterations);
  a1->SetSizeNoCheck(TSize{W / B, H / B});
  const TFracNumber cxl = Stepped(s_.XL, false, h - 1, false);
  const TFracNumber cyt = Stepped(s_.YT, true, h - 1, true);
  const TFracNumber cxr = Stepped(s_.XR, false, h + 1, false);
  const TFracNumber cyb = Stepped(s_.YB, true, h + 1, true);
  a1->SetArea(Area(cxl, cxr, cyt, cyb));
  a1->Calculate();
  if (a1->Width != W / B || a1->Height != H / B) return false;

  Prepare(*a2, s_.MaxIter);
  const TFracNumber ytInner = Difference(s_.YT, BY);
  const TFracNumber ybInner = Sum(s_.YB, BY);
  if (!Strip(*a2, W, B, Area(s_.XL, s_.XR, s_.YT, ytInner), 0, 0)) return false;
  if (!Strip(*a2, W, B, Area(s_.XL, s_.XR, Stepped(s_.YT, true, H - B, true), s_.YB), H - B, 0)) return false;
  if (H > 2 * B) {
    if (!Strip(*a2, B, H - 2 * B, Area(s_.XL, Sum(s_.XL, BX), ytInner, ybInner), B, 0)) return false;
    if (!Strip(*a2, B, H - 2 * B, Area(Stepped(s_.XL, false, W - B, false), s_.XR, ytInner, ybInner), B, W - B)) {
      return false;
    }
  }

  // Inner blocks: the first block's steps serve all; the edges add up block by block.
  a2->SetSizeNoCheck(TSize{B, B});
  if (a2->Width != B || a2->Height != B) return false;
  const TFracNumber firstXL = Sum(s_.XL, BX);
  TFracArea area = Area(firstXL, Sum(firstXL, BX), ytInner, Difference(ytInner, BY));
  a2->SetArea(area);
  const bool* stop = s_.CalcContext != nullptr ? &s_.CalcContext->StopRequest : nullptr;
  for (std::int32_t j = 1; j + 1 < H / B; ++j) {
    if (stop != nullptr && *stop) return false;
    for (std::int32_t i = 1; i + 1 < W / B; ++i) {
      std::uint8_t* at =
          s_.Buffer + static_cast<std::int64_t>(j) * B * rowBytes_ + static_cast<std::int64_t>(i) * B * pixelBytes_;
      const std::uint32_t c = Sample(*a1, i, j);
      const bool uniform = c == Sample(*a1, i - 1, j) && c == Sample(*a1, i + 1, j) && c == Sample(*a1, i, j - 1) &&
                           c == Sample(*a1, i, j + 1);
      if (uniform) {
        for (std::int32_t k = 0; k < B; ++k) {
          for (std::int32_t b = 0; b < pixelBytes_; ++b)
            at[k * pixelBytes_ + b] = static_cast<std::uint8_t>(c >> (8 * b));
        }
        for (std::int32_t r = 1; r < B; ++r)
          std::memcpy(at + r * rowBytes_, at, static_cast<std::size_t>(B * pixelBytes_));
      } else {
        a2->SetAreaRaw(area);
        a2->CallKernel();
        CopyRows(*a2, j * B, i * B);
      }
      area.XL = Sum(area.XL, BX);
      area.XR = Sum(area.XR, BX);
    }
    area.XL = firstXL;
    area.YT = Difference(area.YT, BY);
    area.YB = Difference(area.YB, BY);
  }
  return true;
}

}  // namespace

bool CalcFastBlocksWithAuxiliaries(TFractal& fractal) { return FixedBlockDriver(fractal).Run(); }

}  // namespace qv32::kernels
