// One frame of the 2D plane: steps and quality changes, a pan that moves the pixels and
// calculates only the uncovered strips, and a zoom that either recalculates the whole image or
// rebuilds it from the old columns and rows nearest to the new coordinates (see Frame2D.md).
#include <QSlider>
#include <algorithm>
#include <cstring>

#include "animation/Animation.h"
#include "animation/Navigator.h"
#include "engine/ZoomPan.h"
#include "numerics/PixelFormats.h"

namespace qv32 {

namespace {

// Hands each run of matches whose old and new lines both go on by one to copyRun(old first,
// new first, length): the lines of a run move as one block.
template <typename Pair, typename CopyRun>
void ForEachMatchedRun(const std::vector<Pair>& matches, std::int32_t count, CopyRun copyRun) {
  for (std::int32_t m = 0; m < count;) {
    const Pair& start = matches[static_cast<std::size_t>(m)];
    std::int32_t run = 1;
    while (m + run < count && matches[static_cast<std::size_t>(m + run)].oldIndex == start.oldIndex + run &&
           matches[static_cast<std::size_t>(m + run)].newIndex == start.newIndex + run)
      ++run;
    copyRun(start.oldIndex, start.newIndex, run);
    m += run;
  }
}

std::int32_t StrideOf(const TFractal& f) { return RowBytes(f.GetColorMode(), f.GetWidth()); }

}  // namespace

std::int32_t ZoomLineCount(std::int32_t quality, std::int32_t steps, std::int32_t width, std::int32_t height) {
  const std::int32_t v = 2 * steps;
  const std::int32_t m = std::max(v, ((width + height) / 2) / 7);
  if (quality <= 0) return v;
  return std::max(v, (((m - v) * quality) / 7 + 1) & ~1);
}

void TAnimForm::ApplyZoomLines() { ZoomLines = ZoomLineCount(ZoomQuality, Steps, ViewWidth, ViewHeight); }

void TAnimForm::SetSteps(std::int32_t n) {
  // A recorded or replayed count outside the trackbar's range would make empty or huge strips.
  n = std::clamp(n, kMinSteps, kMaxSteps);
  if (n == Steps) return;
  Steps = n;
  if (ColumnStrip && RowStrip && ViewWidth > 0 && ViewHeight > 0) {
    ColumnStrip->SetSizeNoCheck(TSize{Steps, ViewHeight});
    RowStrip->SetSizeNoCheck(TSize{ViewWidth, Steps});
    SetLineNumType(NumType);
    ColumnStripStride = StrideOf(*ColumnStrip);
    RowStripStride = StrideOf(*RowStrip);
  }
  SetZoomQuality(navigator_ ? navigator_->zoomQualityPosition() : ZoomQuality);
}

void TAnimForm::SetZoomQuality(std::int32_t quality) {
  ZoomQuality = std::clamp(quality, 0, kMaxZoomQuality);
  if (ZoomQuality == kMaxZoomQuality) {
    ZoomMethod = 1;
    return;
  }
  if (ZoomMethod == 1) {
    ZoomMethod = 2;
    BuildCoordTables();
  }
  ApplyZoomLines();
}

void TAnimForm::BuildCoordTables() {
  if (!View) return;
  View->GetSteps(StepX, StepY);
  if (ColumnTable.size() <= static_cast<std::size_t>(ViewWidth) ||
      RowTable.size() <= static_cast<std::size_t>(ViewHeight))
    return;  // not prepared yet
  const TFractal& v = *View;
  TFracArea a;
  v.GetArea(a);
  TFracNumber x = a.XL;
  for (std::int32_t i = 0; i < ViewWidth; ++i) {
    TFracArea& e = ColumnTable[static_cast<std::size_t>(i)];
    e.XL = x;
    v.NumAdd(x, StepX);
    e.XR = x;
    e.YT = a.YT;
    e.YB = a.YB;
  }
  TFracNumber y = a.YT;
  for (std::int32_t k = 0; k < ViewHeight; ++k) {
    TFracArea& e = RowTable[static_cast<std::size_t>(k)];
    e.XL = a.XL;
    e.XR = a.XR;
    e.YT = y;
    v.NumSub(y, StepY);
    e.YB = y;
  }
  PrevNumType = v.GetNumericType();
}

// ---- Pixel moves ----

void TAnimForm::MovePixelBlock(std::int32_t srcCol, std::int32_t srcRow, std::int32_t dstCol, std::int32_t dstRow) {
  const std::int32_t cols = ViewWidth - std::max(srcCol, dstCol);
  const std::int32_t rows = ViewHeight - std::max(srcRow, dstRow);
  if (cols <= 0 || rows <= 0) return;
  const auto bytes = static_cast<std::size_t>(cols) * PixelBytes;
  const auto at = [this](std::int32_t row, std::int32_t col) {
    return CurBuffer + static_cast<std::ptrdiff_t>(row) * Stride + static_cast<std::ptrdiff_t>(col) * PixelBytes;
  };
  if (dstRow <= srcRow) {
    for (std::int32_t r = 0; r < rows; ++r) std::memmove(at(dstRow + r, dstCol), at(srcRow + r, srcCol), bytes);
  } else {
    for (std::int32_t r = rows - 1; r >= 0; --r) std::memmove(at(dstRow + r, dstCol), at(srcRow + r, srcCol), bytes);
  }
}

void TAnimForm::CopyStripInto(const TFractal& strip, std::int32_t col, std::int32_t row, std::int32_t rows,
                              std::int32_t cols) {
  const std::int32_t stripStride = StrideOf(strip);
  const auto bytes = static_cast<std::size_t>(cols) * PixelBytes;
  for (std::int32_t r = 0; r < rows; ++r) {
    std::memcpy(CurBuffer + static_cast<std::ptrdiff_t>(row + r) * Stride + static_cast<std::ptrdiff_t>(col) * PixelBytes,
                strip.GetBuffer() + static_cast<std::ptrdiff_t>(r) * stripStride, bytes);
  }
}

void TAnimForm::CopyColumnRun(const std::uint8_t* from, std::uint8_t* to, std::int32_t oldFirst,
                              std::int32_t newFirst, std::int32_t count) const {
  const auto bytes = static_cast<std::size_t>(count) * PixelBytes;
  for (std::int32_t r = 0; r < ViewHeight; ++r) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r) * Stride;
    std::memcpy(to + row + static_cast<std::ptrdiff_t>(newFirst) * PixelBytes,
                from + row + static_cast<std::ptrdiff_t>(oldFirst) * PixelBytes, bytes);
  }
}

void TAnimForm::CopyRowRun(const std::uint8_t* from, std::uint8_t* to, std::int32_t oldFirst, std::int32_t newFirst,
                           std::int32_t count) const {
  std::memcpy(to + static_cast<std::ptrdiff_t>(newFirst) * Stride, from + static_cast<std::ptrdiff_t>(oldFirst) * Stride,
              static_cast<std::size_t>(count) * static_cast<std::size_t>(Stride));
}

void TAnimForm::CopyColumnInto(std::uint8_t* to, std::int32_t column) const {
  const std::int32_t lineStride = StrideOf(*ColumnFractal);
  const std::uint8_t* from = ColumnFractal->GetBuffer();
  for (std::int32_t r = 0; r < ViewHeight; ++r) {
    std::memcpy(to + static_cast<std::ptrdiff_t>(r) * Stride + static_cast<std::ptrdiff_t>(column) * PixelBytes,
                from + static_cast<std::ptrdiff_t>(r) * lineStride, static_cast<std::size_t>(PixelBytes));
  }
}

void TAnimForm::CopyRowInto(std::uint8_t* to, std::int32_t row) const {
  std::memcpy(to + static_cast<std::ptrdiff_t>(row) * Stride, RowFractal->GetBuffer(),
              static_cast<std::size_t>(ViewWidth) * PixelBytes);
}

// ---- The frame ----

void TAnimForm::Frame2D(TNavFlags flags, std::int32_t param) {
  RecordFrame2D(flags, param);
  if ((flags & kNavSetSteps) != 0) SetSteps(param);
  if ((flags & kNavSetQuality) != 0) SetZoomQuality(param);

  TFractal& v = *View;
  const bool hadPicture = v.GetState() >= fsCalculated;
  // Moving pixels needs a prepared, calculated view, and a shift that leaves part of the
  // picture: a replayed parameter outside that range would index past the rows.
  const bool movable = hadPicture && CurBuffer != nullptr && CurBuffer == v.GetBuffer() && ViewWidth > 0 &&
                       ViewHeight > 0 && param >= 1 && 2 * param < std::min(ViewWidth, ViewHeight) &&
                       ColumnStrip && RowStrip;
  bool left = false, right = false, up = false, down = false, zoomIn = false, zoomOut = false;
  if (movable) {
    left = (flags & kNavLeft) != 0;
    right = !left && (flags & kNavRight) != 0;
    up = (flags & kNavUp) != 0;
    down = !up && (flags & kNavDown) != 0;
    zoomIn = (flags & kNavZoomIn) != 0;
    zoomOut = (flags & kNavZoomOut) != 0;
  }
  const std::int32_t p = param;
  const std::int32_t W = ViewWidth, H = ViewHeight;

  if (left || right || up || down) {
    TFracNumber panX, panY;
    v.IntToNumber(p, panX);
    v.NumMul(panX, StepX);
    v.IntToNumber(p, panY);
    v.NumMul(panY, StepY);
    TFracArea a;
    v.GetArea(a);
    if (left) {
      v.NumSub(a.XL, panX);
      v.NumSub(a.XR, panX);
    } else if (right) {
      v.NumAdd(a.XL, panX);
      v.NumAdd(a.XR, panX);
    }
    if (up) {
      v.NumAdd(a.YT, panY);
      v.NumAdd(a.YB, panY);
    } else if (down) {
      v.NumSub(a.YT, panY);
      v.NumSub(a.YB, panY);
    }
    v.SetAreaRaw(a);

    SetLineNumType(NumType);
    // The strips are made for the step count; a frame replayed with another parameter must
    // not copy more columns or rows than they hold.
    if (ColumnStrip->GetWidth() != p || ColumnStrip->GetHeight() != H) ColumnStrip->SetSizeNoCheck(TSize{p, H});
    if (RowStrip->GetWidth() != W || RowStrip->GetHeight() != p) RowStrip->SetSizeNoCheck(TSize{W, p});
    MovePixelBlock(right ? p : 0, down ? p : 0, left ? p : 0, up ? p : 0);
    v.GetArea(a);
    TFracNumber dX, dY;
    v.GetSteps(dX, dY);
    if (left || right) {
      TFracNumber width;
      v.IntToNumber(p, width);
      v.NumMul(width, dX);
      TFracArea s = a;
      if (left) {
        s.XR = a.XL;
        v.NumAdd(s.XR, width);
      } else {
        s.XL = a.XR;
        v.NumSub(s.XL, width);
      }
      ColumnStrip->SetArea(s);
      ColumnStrip->Calculate();
      CopyStripInto(*ColumnStrip, left ? 0 : W - p, 0, H, p);
      auto* columns = ColumnTable.data();
      if (left) {
        std::memmove(columns + p, columns, static_cast<std::size_t>(W - p) * sizeof(TFracArea));
      } else {
        std::memmove(columns, columns + p, static_cast<std::size_t>(W - p) * sizeof(TFracArea));
      }
      for (std::int32_t k = 0; k < H; ++k) {
        TFracArea& e = RowTable[static_cast<std::size_t>(k)];
        if (left) {
          v.NumSub(e.XL, width);
          v.NumSub(e.XR, width);
        } else {
          v.NumAdd(e.XL, width);
          v.NumAdd(e.XR, width);
        }
      }
      TFracNumber x = a.XL;
      if (right) {
        x = a.XR;
        v.NumSub(x, dX);
      }
      for (std::int32_t n = 0; n < p; ++n) {
        TFracArea& e = columns[left ? n : W - 1 - n];
        e.XL = x;
        e.XR = x;
        v.NumAdd(e.XR, dX);
        e.YT = a.YT;
        e.YB = a.YB;
        if (left) {
          v.NumAdd(x, dX);
        } else {
          v.NumSub(x, dX);
        }
      }
    }
    if (up || down) {
      TFracNumber height;
      v.IntToNumber(p, height);
      v.NumMul(height, dY);
      TFracArea s = a;
      if (up) {
        s.YB = a.YT;
        v.NumSub(s.YB, height);
      } else {
        s.YT = a.YB;
        v.NumAdd(s.YT, height);
      }
      RowStrip->SetArea(s);
      RowStrip->Calculate();
      CopyStripInto(*RowStrip, 0, up ? 0 : H - p, p, W);
      auto* rows = RowTable.data();
      if (up) {
        std::memmove(rows + p, rows, static_cast<std::size_t>(H - p) * sizeof(TFracArea));
      } else {
        std::memmove(rows, rows + p, static_cast<std::size_t>(H - p) * sizeof(TFracArea));
      }
      for (std::int32_t i = 0; i < W; ++i) {
        TFracArea& e = ColumnTable[static_cast<std::size_t>(i)];
        if (up) {
          v.NumAdd(e.YT, height);
          v.NumAdd(e.YB, height);
        } else {
          v.NumSub(e.YT, height);
          v.NumSub(e.YB, height);
        }
      }
      TFracNumber y = a.YT;
      if (down) {
        y = a.YB;
        v.NumAdd(y, dY);
      }
      for (std::int32_t n = 0; n < p; ++n) {
        TFracArea& e = rows[up ? n : H - 1 - n];
        e.XL = a.XL;
        e.XR = a.XR;
        e.YT = y;
        e.YB = y;
        v.NumSub(e.YB, dY);
        if (up) {
          v.NumSub(y, dY);
        } else {
          v.NumAdd(y, dY);
        }
      }
    }
  }

  // Zoom.
  TFracArea before;
  v.GetArea(before);
  bool depthLimit = false;
  if (zoomIn) depthLimit = v.ZoomToRect(platform::Rect{p, p, W - 2 * p, H - 2 * p});
  if (zoomOut || depthLimit) v.ZoomToRect(platform::Rect{-p, -p, W + 2 * p, H + 2 * p});
  if (depthLimit) {
    v.SetNumericType(ntExtended);
    SetLineNumType(ntExtended);
    zoomIn = zoomOut = false;
  }
  if (zoomIn || zoomOut) {
    // A zoom the engine refused (below its finest step) left the window as it was: there is
    // no new picture to build.
    TFracArea after;
    v.GetArea(after);
    if (after == before && v.GetNumericType() == NumType) zoomIn = zoomOut = false;
  }

  if (hadPicture) v.SetState(fsCalculated);
  if (!zoomIn && !zoomOut) {
    ++FrameCount;
    return;
  }

  NumType = v.GetNumericType();
  if (ZoomMethod == 1) {
    v.Calculate();
    BuildCoordTables();
    SetLineNumType(NumType);
  } else {
    ReuseZoom(zoomOut && !zoomIn, p, before);
  }
  PrevNumType = NumType;
  ++FrameCount;
}

// ---- Reuse zoom ----

void TAnimForm::InsertRecompute(std::int32_t oldIndex, std::int32_t newIndex, const TFracNumber& error,
                                std::int32_t count) {
  const TFractal& v = *View;
  std::int32_t at = 0;
  while (at < count && v.NumCompare(LineErrors[static_cast<std::size_t>(at)], error) > 0) ++at;
  for (std::int32_t e = count; e > at; --e) {
    LineErrors[static_cast<std::size_t>(e)] = LineErrors[static_cast<std::size_t>(e - 1)];
    RecomputeList[static_cast<std::size_t>(e)] = RecomputeList[static_cast<std::size_t>(e - 1)];
  }
  LineErrors[static_cast<std::size_t>(at)] = error;
  RecomputeList[static_cast<std::size_t>(at)] =
      LinePair{static_cast<std::uint16_t>(oldIndex), static_cast<std::uint16_t>(newIndex)};
}

void TAnimForm::ReuseZoom(bool zoomOut, std::int32_t p, const TFracArea& before) {
  ColumnPass(zoomOut, p, before);
  RowPass(zoomOut, p);
}

void TAnimForm::ColumnPass(bool zoomOut, std::int32_t p, TFracArea a0) {
  TFractal& v = *View;
  const std::int32_t W = ViewWidth;
  std::fill(LineErrors.begin(), LineErrors.end(), TFracNumber{});
  std::fill(RecomputeList.begin(), RecomputeList.end(), LinePair{});
  std::fill(MatchList.begin(), MatchList.end(), LinePair{});
  TFracArea a1;
  v.GetArea(a1);
  v.GetSteps(StepX, StepY);
  std::int32_t count = 0;
  std::int32_t matches = 0;

  if (PrevNumType != NumType) {
    for (std::int32_t i = 0; i < W; ++i) v.ConvertArea(PrevNumType, NumType, ColumnTable[static_cast<std::size_t>(i)]);
    for (std::int32_t k = 0; k < ViewHeight; ++k)
      v.ConvertArea(PrevNumType, NumType, RowTable[static_cast<std::size_t>(k)]);
    v.ConvertArea(PrevNumType, NumType, a0);
  }
  TFracNumber marker;
  v.IntToNumber(p + 1, marker);

  TFracNumber x = a1.XL;
  std::int32_t i = p;
  std::int32_t first = 0, last = W - 1;
  if (zoomOut) {
    i = 0;
    first = p;
    last = W - p - 1;
    for (std::int32_t k = 0; k < p; ++k) {
      v.NumAdd(x, StepX);
      for (const std::int32_t j : {k, W - 1 - k}) {
        LineErrors[static_cast<std::size_t>(count)] = marker;
        RecomputeList[static_cast<std::size_t>(count++)] =
            LinePair{static_cast<std::uint16_t>(j == k ? 0 : W - 1), static_cast<std::uint16_t>(j)};
      }
    }
  }
  const auto columnX = [this](std::int32_t index) -> const TFracNumber& {
    return ColumnTable[static_cast<std::size_t>(index)].XL;
  };
  for (std::int32_t j = first; j <= last; ++j) {
    while (v.NumCompare(columnX(i), x) > 0 && i > 0) --i;
    while (v.NumCompare(columnX(i), x) < 0 && i < W - 1) ++i;
    TFracNumber d1 = columnX(i);
    v.NumSub(d1, x);
    v.NumAbs(d1);
    const std::int32_t n = i == 0 ? 1 : i - 1;
    TFracNumber d2 = columnX(n);
    v.NumSub(d2, x);
    v.NumAbs(d2);
    const TFracNumber* d = &d1;
    if (v.NumCompare(d2, d1) <= 0) {
      i = n;
      d = &d2;
    }
    MatchList[static_cast<std::size_t>(matches++)] =
        LinePair{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j)};
    InsertRecompute(i, j, *d, count++);
    v.NumAdd(x, StepX);
  }

  SetLineNumType(NumType);
  ForEachMatchedRun(MatchList, matches, [this](std::int32_t oldFirst, std::int32_t newFirst, std::int32_t run) {
    CopyColumnRun(CurBuffer, NextBuffer, oldFirst, newFirst, run);
    std::copy_n(ColumnTable.begin() + oldFirst, run, ColumnTableNext.begin() + newFirst);
  });

  // The border lines of a zoom-out have no old counterpart: they are always recalculated,
  // whatever the zoom line count says.
  const std::int32_t recompute = std::min(count, std::max(ZoomLines, zoomOut ? 2 * p : 0));
  for (std::int32_t e = 0; e < recompute; ++e) {
    const std::int32_t j = RecomputeList[static_cast<std::size_t>(e)].newIndex;
    TFracArea area;
    v.IntToNumber(j, area.XL);
    v.NumMul(area.XL, StepX);
    v.NumAdd(area.XL, a1.XL);
    area.XR = area.XL;
    v.NumAdd(area.XR, StepX);
    area.YT = a0.YT;
    area.YB = a0.YB;
    ColumnTableNext[static_cast<std::size_t>(j)] = area;
    ColumnFractal->SetArea(area);
    ColumnFractal->Calculate();
    CopyColumnInto(NextBuffer, j);
  }
  std::swap(ColumnTable, ColumnTableNext);
  SwapBuffers();
}

void TAnimForm::RowPass(bool zoomOut, std::int32_t p) {
  TFractal& v = *View;
  const std::int32_t H = ViewHeight;
  std::fill(LineErrors.begin(), LineErrors.end(), TFracNumber{});
  std::fill(RecomputeList.begin(), RecomputeList.end(), LinePair{});
  std::fill(MatchList.begin(), MatchList.end(), LinePair{});
  TFracArea a2;
  v.GetArea(a2);
  v.GetSteps(StepX, StepY);
  std::int32_t count = 0;
  std::int32_t matches = 0;
  TFracNumber marker;
  v.IntToNumber(p + 1, marker);

  TFracNumber y = a2.YT;
  std::int32_t i = p;
  std::int32_t first = 0, last = H - 1;
  if (zoomOut) {
    i = 0;
    first = p;
    last = H - p - 1;
    for (std::int32_t k = 0; k < p; ++k) {
      v.NumSub(y, StepY);
      for (const std::int32_t n : {k, H - 1 - k}) {
        LineErrors[static_cast<std::size_t>(count)] = marker;
        RecomputeList[static_cast<std::size_t>(count++)] =
            LinePair{static_cast<std::uint16_t>(n == k ? 0 : H - 1), static_cast<std::uint16_t>(n)};
      }
    }
  }
  const auto rowY = [this](std::int32_t index) -> const TFracNumber& {
    return RowTable[static_cast<std::size_t>(index)].YT;
  };
  for (std::int32_t k = first; k <= last; ++k) {
    while (v.NumCompare(rowY(i), y) < 0 && i > 0) --i;
    while (v.NumCompare(rowY(i), y) > 0 && i < H - 1) ++i;
    TFracNumber d1 = rowY(i);
    v.NumSub(d1, y);
    v.NumAbs(d1);
    const std::int32_t n = i == 0 ? 1 : i - 1;
    TFracNumber d2 = rowY(n);
    v.NumSub(d2, y);
    v.NumAbs(d2);
    const TFracNumber* d = &d1;
    if (v.NumCompare(d2, d1) <= 0) {
      i = n;
      d = &d2;
    }
    MatchList[static_cast<std::size_t>(matches++)] =
        LinePair{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(k)};
    InsertRecompute(i, k, *d, count++);
    v.NumSub(y, StepY);
  }

  SetLineNumType(NumType);
  ForEachMatchedRun(MatchList, matches, [this](std::int32_t oldFirst, std::int32_t newFirst, std::int32_t run) {
    CopyRowRun(CurBuffer, NextBuffer, oldFirst, newFirst, run);
    std::copy_n(RowTable.begin() + oldFirst, run, RowTableNext.begin() + newFirst);
  });

  const std::int32_t recompute = std::min(count, std::max(ZoomLines, zoomOut ? 2 * p : 0));
  for (std::int32_t e = 0; e < recompute; ++e) {
    const std::int32_t k = RecomputeList[static_cast<std::size_t>(e)].newIndex;
    TFracArea area;
    area.XL = a2.XL;
    area.XR = a2.XR;
    v.IntToNumber(k, area.YT);
    v.NumMul(area.YT, StepY);
    TFracNumber top = a2.YT;
    v.NumSub(top, area.YT);
    area.YT = top;
    area.YB = top;
    v.NumSub(area.YB, StepY);
    RowTableNext[static_cast<std::size_t>(k)] = area;
    RowFractal->SetArea(area);
    RowFractal->Calculate();
    CopyRowInto(NextBuffer, k);
  }
  std::swap(RowTable, RowTableNext);
  SwapBuffers();
}

}  // namespace qv32
