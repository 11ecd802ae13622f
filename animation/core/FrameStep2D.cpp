// One frame of the 2D plane: a pan that moves the pixels and calculates only the uncovered
// strips, and a zoom that either recalculates the whole image or rebuilds it from the old
// columns and rows nearest to the new coordinates (see animation/Frame2D.md).
#include "animation/core/FrameStep2D.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <numeric>
#include <span>

#include "engine/FracParams.h"
#include "engine/kernels/FractalInput.h"
#include "engine/kernels/JobPool.h"
#include "numerics/PixelFormats.h"
#include "platform/PaintBox.h"

namespace qv32 {

namespace {

constexpr std::int32_t kScratchAlign = 16;
// The tables cover the largest resolution of the window whatever the view's size.
constexpr std::int32_t kMinTableLines = 1024;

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

std::unique_ptr<TFractal> MakeLineFractal(TNumericType type) {
  auto line = std::make_unique<TFractal>(TFractalKind::OffScreen);
  line->SetNumericType(type);
  // Every pixel through the kernel: a line is too thin for blocks.
  line->SetPrecisionMode(1);
  return line;
}

// The recalculated lines and strips of a frame are cut into segments of their walks, about this
// many for each thread, so that threads that finish early find more work while the slowest
// segments (the set's interior, every iteration) still run.
constexpr std::int64_t kSegmentsPerThread = 6;
// Shorter segments cost more in starting a kernel call and settling than they gain in balance.
constexpr std::int64_t kMinSegmentPixels = 64;

// Waking a thread of the pool costs about as much as copying this many bytes: smaller copies
// stay on fewer threads.
constexpr std::size_t kBandBytes = 64 * 1024;

std::int32_t BandThreads(std::int32_t rows, std::size_t rowBytes) {
  const std::size_t bytes = static_cast<std::size_t>(std::max(rows, 0)) * rowBytes;
  return static_cast<std::int32_t>(
      std::clamp<std::size_t>(bytes / kBandBytes, 1, static_cast<std::size_t>(kernels::AvailableThreads())));
}

// Runs band(first, end) over bands of rows 0 .. rows - 1 on as many threads as the copy repays.
void CopyInBands(std::int32_t rows, std::size_t rowBytes, const std::function<void(std::int32_t, std::int32_t)>& band) {
  const kernels::ThreadLimit limit(BandThreads(rows, rowBytes));
  kernels::RunRowBands(0, rows, band);
}

// Bands of about kBandBytes for a copy that runs inside a run whose threads are awake anyway:
// a band costs only the taking of a job. One thread copies in one band.
std::int32_t CopyBandCount(std::int32_t rows, std::size_t rowBytes, std::int32_t threads) {
  if (rows <= 0) return 0;
  if (threads <= 1) return 1;
  const std::size_t bytes = static_cast<std::size_t>(rows) * rowBytes;
  return static_cast<std::int32_t>(std::clamp<std::size_t>(bytes / kBandBytes, 1, static_cast<std::size_t>(rows)));
}

// The first row of band `band` of `bands` over rows 0 .. rows - 1; band `bands` gives the end.
std::int32_t BandStart(std::int32_t rows, std::int32_t bands, std::int32_t band) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(rows) * band / bands);
}

}  // namespace

std::int32_t ZoomLineCount(std::int32_t quality, std::int32_t steps, std::int32_t width, std::int32_t height) {
  const std::int32_t v = 2 * steps;
  const std::int32_t m = std::max(v, ((width + height) / 2) / 7);
  if (quality <= 0) return v;
  return std::max(v, (((m - v) * quality) / 7 + 1) & ~1);
}

FrameStep2D::FrameStep2D(TFractal& view) : view_(view) {
  const TNumericType type = view_.GetNumericType();
  numType_ = prevNumType_ = type;
  for (auto& line : lines_) line = MakeLineFractal(type);
  columnStrip_ = MakeLineFractal(type);
  rowStrip_ = MakeLineFractal(type);
  lines_[kColumns]->SetSize(1, view_.GetHeight());
  lines_[kRows]->SetSize(view_.GetWidth(), 1);
  view_.GetSteps(stepX_, stepY_);
}

FrameStep2D::~FrameStep2D() {
  // The view must not keep a pointer into the scratch block freed with the step.
  if (scratch_ != nullptr && view_.GetBuffer() == scratch_) SwapBuffers();
}

std::vector<TFractal*> FrameStep2D::LineFractals() const {
  return {lines_[kRows].get(), lines_[kColumns].get(), columnStrip_.get(), rowStrip_.get()};
}

void FrameStep2D::ApplyZoomLines() { zoomLines_ = ZoomLineCount(quality_, steps_, width_, height_); }

void FrameStep2D::ResizeStrips(std::int32_t columns, std::int32_t rows) {
  if (columnStrip_->GetWidth() != columns || columnStrip_->GetHeight() != height_)
    columnStrip_->SetSizeNoCheck(TSize{columns, height_});
  if (rowStrip_->GetWidth() != width_ || rowStrip_->GetHeight() != rows) rowStrip_->SetSizeNoCheck(TSize{width_, rows});
}

void FrameStep2D::SetSteps(std::int32_t steps) {
  // A recorded or replayed count outside the trackbar's range would make empty or huge strips.
  steps = std::clamp(steps, kMinSteps, kMaxSteps);
  if (steps == steps_) return;
  steps_ = steps;
  if (width_ > 0 && height_ > 0) {
    ResizeStrips(steps_, steps_);
    SetLineNumType(numType_);
  }
  if (method_ == ZoomMethod::ReuseLines) ApplyZoomLines();
}

void FrameStep2D::SetZoomQuality(std::int32_t quality) {
  quality_ = std::clamp(quality, 0, kMaxZoomQuality);
  if (quality_ == kMaxZoomQuality) {
    method_ = ZoomMethod::WholeImage;
    return;
  }
  if (method_ == ZoomMethod::WholeImage) {
    method_ = ZoomMethod::ReuseLines;
    BuildCoordTables();
  }
  ApplyZoomLines();
}

void FrameStep2D::BuildCoordTables() {
  view_.GetSteps(stepX_, stepY_);
  if (columnTable_.size() <= static_cast<std::size_t>(width_) || rowTable_.size() <= static_cast<std::size_t>(height_))
    return;  // not prepared yet
  const TFractal& v = view_;
  TFracArea a;
  v.GetArea(a);
  TFracNumber x = a.XL;
  for (std::int32_t i = 0; i < width_; ++i) {
    TFracArea& e = columnTable_[static_cast<std::size_t>(i)];
    e.XL = x;
    v.NumAdd(x, stepX_);
    e.XR = x;
    e.YT = a.YT;
    e.YB = a.YB;
  }
  TFracNumber y = a.YT;
  for (std::int32_t k = 0; k < height_; ++k) {
    TFracArea& e = rowTable_[static_cast<std::size_t>(k)];
    e.XL = a.XL;
    e.XR = a.XR;
    e.YT = y;
    v.NumSub(y, stepY_);
    e.YB = y;
  }
  prevNumType_ = v.GetNumericType();
}

void FrameStep2D::Prepare() {
  // The view must own its buffer again before the scratch block goes.
  if (scratch_ != nullptr && view_.GetBuffer() == scratch_) SwapBuffers();
  const std::int32_t bufferSize = view_.GetBufferSize();
  scratchRaw_ = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bufferSize) + kScratchAlign);
  const auto address = reinterpret_cast<std::uintptr_t>(scratchRaw_.get());
  scratch_ = scratchRaw_.get() + (kScratchAlign - address % kScratchAlign) % kScratchAlign;
  curBuffer_ = view_.GetBuffer();
  nextBuffer_ = scratch_;
  width_ = view_.GetWidth();
  height_ = view_.GetHeight();
  stride_ = height_ > 0 ? bufferSize / height_ : 0;
  pixelBytes_ = BytesPerPixel(view_.GetColorMode());
  view_.GetSteps(stepX_, stepY_);
  numType_ = prevNumType_ = view_.GetNumericType();

  // The lines are copied byte for byte into the view's rows: one pixel layout for all.
  for (TFractal* line : LineFractals()) {
    line->SetPrecisionMode(1);
    if (line->GetColorMode() != view_.GetColorMode()) line->SetColorMode(view_.GetColorMode());
  }
  ResizeStrips(steps_, steps_);
  lines_[kRows]->SetSizeNoCheck(TSize{width_, 1});
  lines_[kColumns]->SetSizeNoCheck(TSize{1, height_});
  AdoptViewParams();

  const std::size_t lines = static_cast<std::size_t>(std::max({width_, height_, kMinTableLines})) + 1;
  for (auto* table : {&columnTable_, &columnTableNext_, &rowTable_, &rowTableNext_}) table->assign(lines, TFracArea{});
  lineErrors_.assign(lines, TFracNumber{});
  recomputeList_.assign(lines, LinePair{});
  for (auto& matchList : matchList_) matchList.assign(lines, LinePair{});
  rank_.assign(lines, 0);
  fresh_.assign(lines, 0);
  rowSources_.assign(lines, RowSource{});
  BuildCoordTables();
  // The line count depends on the view's size, known only now.
  if (method_ == ZoomMethod::ReuseLines) ApplyZoomLines();
}

void FrameStep2D::AdoptViewParams() {
  TFracParams start;
  view_.GetParams(start);
  for (TFractal* line : LineFractals()) {
    TFracParams own = start;
    own.Width = line->GetWidth();
    own.Height = line->GetHeight();
    own.PrecisionMode = 1;
    line->SetParams(own);
  }
}

void FrameStep2D::SwapBuffers() {
  std::swap(curBuffer_, nextBuffer_);
  view_.SetBuffer(curBuffer_);
}

void FrameStep2D::SetLineNumType(TNumericType type) {
  for (TFractal* line : LineFractals()) {
    if (line->GetNumericType() != type) line->SetNumericType(type);
  }
}

// ---- Pixel moves ----

// Moves the block that stays visible in a pan. Rows that move within themselves are
// independent, so they move in bands on the pool; rows that move onto other rows would race
// between bands, so on more than one thread they go through the scratch buffer and back.
void FrameStep2D::MovePixelBlock(std::int32_t srcCol, std::int32_t srcRow, std::int32_t dstCol, std::int32_t dstRow) {
  const std::int32_t cols = width_ - std::max(srcCol, dstCol);
  const std::int32_t rows = height_ - std::max(srcRow, dstRow);
  if (cols <= 0 || rows <= 0) return;
  const auto bytes = static_cast<std::size_t>(cols) * static_cast<std::size_t>(pixelBytes_);
  if (dstRow == srcRow) {
    CopyInBands(rows, bytes, [&](std::int32_t first, std::int32_t end) {
      for (std::int32_t r = first; r < end; ++r)
        std::memmove(PixelAt(curBuffer_, dstRow + r, dstCol), PixelAt(curBuffer_, srcRow + r, srcCol), bytes);
    });
    return;
  }
  if (BandThreads(rows, bytes) > 1) {
    CopyInBands(rows, bytes, [&](std::int32_t first, std::int32_t end) {
      for (std::int32_t r = first; r < end; ++r)
        std::memcpy(PixelAt(nextBuffer_, dstRow + r, dstCol), PixelAt(curBuffer_, srcRow + r, srcCol), bytes);
    });
    CopyInBands(rows, bytes, [&](std::int32_t first, std::int32_t end) {
      for (std::int32_t r = first; r < end; ++r)
        std::memcpy(PixelAt(curBuffer_, dstRow + r, dstCol), PixelAt(nextBuffer_, dstRow + r, dstCol), bytes);
    });
    return;
  }
  // From the side that is not overwritten.
  if (dstRow < srcRow) {
    for (std::int32_t r = 0; r < rows; ++r)
      std::memmove(PixelAt(curBuffer_, dstRow + r, dstCol), PixelAt(curBuffer_, srcRow + r, srcCol), bytes);
  } else {
    for (std::int32_t r = rows - 1; r >= 0; --r)
      std::memmove(PixelAt(curBuffer_, dstRow + r, dstCol), PixelAt(curBuffer_, srcRow + r, srcCol), bytes);
  }
}

// ---- The frame ----

void FrameStep2D::Step(TNavFlags flags, std::int32_t param) {
  TFractal& v = view_;
  const bool hadPicture = v.GetState() >= fsCalculated;
  // Moving pixels needs a prepared, calculated view, and a shift that leaves part of the
  // picture: a replayed parameter outside that range would index past the rows.
  const bool movable = hadPicture && curBuffer_ != nullptr && curBuffer_ == v.GetBuffer() && width_ > 0 &&
                       height_ > 0 && param >= 1 && 2 * param < std::min(width_, height_);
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
  if (left || right || up || down) Pan(left, right, up, down, p);

  TFracArea before;
  v.GetArea(before);
  bool depthLimit = false;
  if (zoomIn) depthLimit = v.ZoomToRect(platform::Rect{p, p, width_ - 2 * p, height_ - 2 * p});
  if (zoomOut || depthLimit) v.ZoomToRect(platform::Rect{-p, -p, width_ + 2 * p, height_ + 2 * p});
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
    if (after == before && v.GetNumericType() == numType_) zoomIn = zoomOut = false;
  }

  if (hadPicture) v.SetState(fsCalculated);
  for (auto& lines : recalculated_) lines.clear();
  if (!zoomIn && !zoomOut) return;

  numType_ = v.GetNumericType();
  if (method_ == ZoomMethod::WholeImage) {
    // The view calculates in its own precision mode; in fast block mode that is the parallel
    // block driver on the job pool.
    v.Calculate();
    BuildCoordTables();
    SetLineNumType(numType_);
  } else {
    ReuseZoom(zoomOut && !zoomIn, p, before);
  }
  prevNumType_ = numType_;
}

// ---- Pan ----

void FrameStep2D::Pan(bool left, bool right, bool up, bool down, std::int32_t p) {
  TFractal& v = view_;
  TFracNumber panX, panY;
  v.IntToNumber(p, panX);
  v.NumMul(panX, stepX_);
  v.IntToNumber(p, panY);
  v.NumMul(panY, stepY_);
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

  SetLineNumType(numType_);
  // The strips are made for the step count; a frame replayed with another parameter must not
  // copy more columns or rows than they hold.
  ResizeStrips(p, p);
  MovePixelBlock(right ? p : 0, down ? p : 0, left ? p : 0, up ? p : 0);
  v.GetArea(a);
  TFracNumber dX, dY;
  v.GetSteps(dX, dY);
  if (left || right) PanAxis(kColumns, left, p, a, dX);
  if (up || down) PanAxis(kRows, up, p, a, dY);
}

namespace {

// The two edges of an area along one axis: the coordinate of the line at index 0 and of the far
// end, and whether the coordinate grows with the index (x does, y falls down the picture).
struct AxisEdges {
  TFracNumber TFracArea::*first;
  TFracNumber TFracArea::*last;
  bool grows;
};
constexpr AxisEdges kColumnEdges{&TFracArea::XL, &TFracArea::XR, true};
constexpr AxisEdges kRowEdges{&TFracArea::YT, &TFracArea::YB, false};

}  // namespace

// Pans along one axis by p lines entering at its start (left, up) or its end: the strip of new
// lines is calculated, the kept lines' table entries move, the other axis's entries shift by the
// strip's span, and the entering lines get their own entries.
void FrameStep2D::PanAxis(Axis axis, bool atStart, std::int32_t p, const TFracArea& a, const TFracNumber& step) {
  const TFractal& v = view_;
  const bool columns = axis == kColumns;
  const AxisEdges& edge = columns ? kColumnEdges : kRowEdges;
  const AxisEdges& cross = columns ? kRowEdges : kColumnEdges;
  const std::int32_t count = columns ? width_ : height_;
  const std::int32_t crossCount = columns ? height_ : width_;
  const auto shift = [&v](TFracNumber& x, const TFracNumber& by, bool forward) {
    if (forward) {
      v.NumAdd(x, by);
    } else {
      v.NumSub(x, by);
    }
  };
  TFracNumber span;
  v.IntToNumber(p, span);
  v.NumMul(span, step);
  TFracArea s = a;
  if (atStart) {
    s.*edge.last = a.*edge.first;
    shift(s.*edge.last, span, edge.grows);
  } else {
    s.*edge.first = a.*edge.last;
    shift(s.*edge.first, span, !edge.grows);
  }
  const std::int32_t entering = atStart ? 0 : count - p;
  // The strip is calculated straight into the picture, on the pool.
  AddImage(columns ? *columnStrip_ : *rowStrip_, s,
           columns ? PixelAt(curBuffer_, 0, entering) : PixelAt(curBuffer_, entering, 0));
  CalculateImages();
  TFracArea* lines = (columns ? columnTable_ : rowTable_).data();
  const auto kept = static_cast<std::size_t>(count - p) * sizeof(TFracArea);
  if (atStart) {
    std::memmove(lines + p, lines, kept);
  } else {
    std::memmove(lines, lines + p, kept);
  }
  std::vector<TFracArea>& crossTable = columns ? rowTable_ : columnTable_;
  for (std::int32_t k = 0; k < crossCount; ++k) {
    TFracArea& e = crossTable[static_cast<std::size_t>(k)];
    shift(e.*edge.first, span, atStart != edge.grows);
    shift(e.*edge.last, span, atStart != edge.grows);
  }
  TFracNumber x = a.*edge.first;
  if (!atStart) {
    x = a.*edge.last;
    shift(x, step, !edge.grows);
  }
  for (std::int32_t n = 0; n < p; ++n) {
    TFracArea& e = lines[atStart ? n : count - 1 - n];
    e.*edge.first = x;
    e.*edge.last = x;
    shift(e.*edge.last, step, edge.grows);
    e.*cross.first = a.*cross.first;
    e.*cross.last = a.*cross.last;
    shift(x, step, atStart == edge.grows);
  }
}

// ---- Reuse zoom ----

void FrameStep2D::ReuseZoom(bool zoomOut, std::int32_t p, TFracArea before) {
  ConvertTables(before);
  TFracArea now;
  view_.GetArea(now);
  view_.GetSteps(stepX_, stepY_);
  SetLineNumType(numType_);
  // The lines a pass recalculates depend only on the tables of their own axis and on the new
  // area, not on the pixels of the other pass: both passes' lines are computed in one batch.
  lineJobs_.clear();
  const std::int32_t columnMatches = PlanPass(kColumns, zoomOut, p, now, before);
  const std::int32_t rowMatches = PlanPass(kRows, zoomOut, p, now, before);
  // Columns go straight into the picture the column pass builds (it copies around them), rows
  // into slots that the row pass copies from: the column pass still reads the old rows.
  const auto rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(pixelBytes_);
  if (rowSlots_.size() < recalculated_[kRows].size() * rowBytes)
    rowSlots_.resize(recalculated_[kRows].size() * rowBytes);
  std::size_t slot = 0;
  for (const LineJob& line : lineJobs_) {
    if (line.axis == kColumns) {
      AddImage(*lines_[kColumns], line.area, PixelAt(nextBuffer_, 0, line.index));
    } else {
      AddImage(*lines_[kRows], line.area, rowSlots_.data() + slot);
      slot += rowBytes;
    }
  }
  // Columns first: they are recalculated over the old rows, which the row pass then replaces.
  // The column pass builds its picture in the other buffer around the recalculated columns, and
  // the row pass builds the frame from it back in the view's buffer, once the column pass and
  // every line are done: the lines and both copies go to the pool in one run.
  PlanColumnCopy(columnMatches);
  PlanRowCopy(rowMatches);
  // Both copies cover every row of the view, so they share one cut into bands.
  const std::int32_t threads = kernels::AvailableThreads();
  const std::int32_t bands = CopyBandCount(height_, static_cast<std::size_t>(stride_), threads);
  RunImages(threads, BandJobs{bands, [this, bands](std::int32_t band) {
                                CopyColumnRuns(BandStart(height_, bands, band), BandStart(height_, bands, band + 1));
                              }},
            BandJobs{bands, [this, bands](std::int32_t band) {
                       CopyRows(BandStart(height_, bands, band), BandStart(height_, bands, band + 1));
                     }});
}

void FrameStep2D::ConvertTables(TFracArea& before) {
  if (prevNumType_ == numType_) return;
  const TFractal& v = view_;
  for (std::int32_t i = 0; i < width_; ++i)
    v.ConvertArea(prevNumType_, numType_, columnTable_[static_cast<std::size_t>(i)]);
  for (std::int32_t k = 0; k < height_; ++k)
    v.ConvertArea(prevNumType_, numType_, rowTable_[static_cast<std::size_t>(k)]);
  v.ConvertArea(prevNumType_, numType_, before);
}

// Matches the new lines of one axis and chooses those to recalculate, appending them with their
// areas to the frame's line jobs; returns the number of matches.
std::int32_t FrameStep2D::PlanPass(Axis axis, bool zoomOut, std::int32_t p, const TFracArea& now,
                                   const TFracArea& before) {
  std::fill(lineErrors_.begin(), lineErrors_.end(), TFracNumber{});
  std::fill(recomputeList_.begin(), recomputeList_.end(), LinePair{});
  std::vector<LinePair>& matchList = matchList_[axis];
  std::fill(matchList.begin(), matchList.end(), LinePair{});
  std::int32_t matches = 0;
  const std::int32_t count = MatchLines(axis, zoomOut, p, now, matches);
  // The border lines of a zoom-out have no old counterpart: they are always recalculated,
  // whatever the zoom line count says.
  const std::int32_t markers = zoomOut ? 2 * p : 0;
  const std::int32_t recalculate = std::min(count, std::max(zoomLines_, markers));
  RankRecompute(count, markers, recalculate);
  for (std::int32_t e = 0; e < recalculate; ++e) {
    const std::int32_t index = recomputeList_[static_cast<std::size_t>(rank_[static_cast<std::size_t>(e)])].newIndex;
    lineJobs_.push_back(LineJob{axis, index, LineArea(axis, index, now, before)});
    recalculated_[axis].push_back(index);
  }
  return matches;
}

// Puts the first `chosen` entries of the recompute list, in the list's order, into rank_: the
// largest error first; of equal errors the later matched line first, matched lines before the
// border lines of a zoom-out (the first `markers` entries), and those in the order they were
// listed. That is the order that inserting every match before the first entry whose error is
// not larger gives, without moving the list at every line.
void FrameStep2D::RankRecompute(std::int32_t count, std::int32_t markers, std::int32_t chosen) {
  const TFractal& v = view_;
  const auto first = rank_.begin();
  std::iota(first, first + count, 0);
  const auto ahead = [&](std::int32_t a, std::int32_t b) {
    const std::int32_t c =
        v.NumCompare(lineErrors_[static_cast<std::size_t>(a)], lineErrors_[static_cast<std::size_t>(b)]);
    if (c != 0) return c > 0;
    const bool aMatched = a >= markers, bMatched = b >= markers;
    if (aMatched != bMatched) return aMatched;
    return aMatched ? a > b : a < b;
  };
  if (chosen < count) std::nth_element(first, first + chosen, first + count, ahead);
  std::sort(first, first + chosen, ahead);
}

// Matches every new line with the old line whose calculated coordinate is nearest and lists
// each match with that distance in the order the lines were matched (after the border lines of
// a zoom-out); returns how many entries the recompute list holds.
std::int32_t FrameStep2D::MatchLines(Axis axis, bool zoomOut, std::int32_t p, const TFracArea& now,
                                     std::int32_t& matches) {
  const TFractal& v = view_;
  const bool columns = axis == kColumns;
  const std::int32_t N = columns ? width_ : height_;
  const std::vector<TFracArea>& table = columns ? columnTable_ : rowTable_;
  const TFracNumber& step = columns ? stepX_ : stepY_;
  // Columns grow with x, rows fall with y: `along` > 0 when a lies further along the axis than b.
  const auto coordinate = [&table, columns](std::int32_t index) -> const TFracNumber& {
    const TFracArea& e = table[static_cast<std::size_t>(index)];
    return columns ? e.XL : e.YT;
  };
  const auto along = [&v, columns](const TFracNumber& a, const TFracNumber& b) {
    const std::int32_t c = v.NumCompare(a, b);
    return columns ? c : -c;
  };
  const auto advance = [&v, &step, columns](TFracNumber& at) {
    if (columns) {
      v.NumAdd(at, step);
    } else {
      v.NumSub(at, step);
    }
  };

  TFracNumber marker;
  v.IntToNumber(p + 1, marker);
  TFracNumber at = columns ? now.XL : now.YT;
  std::int32_t count = 0;
  std::int32_t i = p;
  std::int32_t first = 0, last = N - 1;
  if (zoomOut) {
    i = 0;
    first = p;
    last = N - p - 1;
    for (std::int32_t k = 0; k < p; ++k) {
      advance(at);
      for (const std::int32_t j : {k, N - 1 - k}) {
        lineErrors_[static_cast<std::size_t>(count)] = marker;
        recomputeList_[static_cast<std::size_t>(count++)] =
            LinePair{static_cast<std::uint16_t>(j == k ? 0 : N - 1), static_cast<std::uint16_t>(j)};
      }
    }
  }
  for (std::int32_t j = first; j <= last; ++j) {
    while (along(coordinate(i), at) > 0 && i > 0) --i;
    while (along(coordinate(i), at) < 0 && i < N - 1) ++i;
    TFracNumber d1 = coordinate(i);
    v.NumSub(d1, at);
    v.NumAbs(d1);
    const std::int32_t n = i == 0 ? 1 : i - 1;
    TFracNumber d2 = coordinate(n);
    v.NumSub(d2, at);
    v.NumAbs(d2);
    const TFracNumber* d = &d1;
    if (v.NumCompare(d2, d1) <= 0) {
      i = n;
      d = &d2;
    }
    const LinePair pair{static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j)};
    matchList_[axis][static_cast<std::size_t>(matches++)] = pair;
    lineErrors_[static_cast<std::size_t>(count)] = *d;
    recomputeList_[static_cast<std::size_t>(count++)] = pair;
    advance(at);
  }
  return count;
}

// Lists the copies of the column pass, which builds the new columns over the old rows in the
// other buffer: the matched runs, cut where a recalculated column lies inside, one copy per run
// and row. The recalculated columns are calculated straight into that buffer.
void FrameStep2D::PlanColumnCopy(std::int32_t matches) {
  for (const LineJob& line : lineJobs_) {
    if (line.axis != kColumns) continue;
    columnTableNext_[static_cast<std::size_t>(line.index)] = line.area;
    fresh_[static_cast<std::size_t>(line.index)] = 1;
  }
  runs_.clear();
  const auto addRuns = [this](std::int32_t oldFirst, std::int32_t newFirst, std::int32_t run) {
    for (std::int32_t t = 0; t < run;) {
      if (fresh_[static_cast<std::size_t>(newFirst + t)] != 0) {
        ++t;
        continue;
      }
      std::int32_t n = 1;
      while (t + n < run && fresh_[static_cast<std::size_t>(newFirst + t + n)] == 0) ++n;
      runs_.push_back(LineRun{oldFirst + t, newFirst + t, n});
      std::copy_n(columnTable_.begin() + oldFirst + t, n, columnTableNext_.begin() + newFirst + t);
      t += n;
    }
  };
  ForEachMatchedRun(matchList_[kColumns], matches, addRuns);
  for (const LineJob& line : lineJobs_) fresh_[static_cast<std::size_t>(line.index)] = 0;
  std::swap(columnTable_, columnTableNext_);
}

void FrameStep2D::CopyColumnRuns(std::int32_t firstRow, std::int32_t endRow) const {
  for (std::int32_t r = firstRow; r < endRow; ++r) {
    for (const LineRun& run : runs_) {
      std::memcpy(PixelAt(nextBuffer_, r, run.to), PixelAt(curBuffer_, r, run.from),
                  static_cast<std::size_t>(run.count) * static_cast<std::size_t>(pixelBytes_));
    }
  }
}

// Lists the copies of the row pass, which builds the frame in the view's buffer from whole rows
// of the column pass's picture and the recalculated rows' slots, one copy a row. The slots hold
// no padding: of them only the pixels are copied.
void FrameStep2D::PlanRowCopy(std::int32_t matches) {
  ForEachMatchedRun(matchList_[kRows], matches, [this](std::int32_t oldFirst, std::int32_t newFirst, std::int32_t run) {
    for (std::int32_t t = 0; t < run; ++t) {
      rowSources_[static_cast<std::size_t>(newFirst + t)] =
          RowSource{PixelAt(nextBuffer_, oldFirst + t, 0), static_cast<std::size_t>(stride_)};
    }
    std::copy_n(rowTable_.begin() + oldFirst, run, rowTableNext_.begin() + newFirst);
  });
  std::size_t slot = 0;
  const auto rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(pixelBytes_);
  for (const LineJob& line : lineJobs_) {
    if (line.axis != kRows) continue;
    rowTableNext_[static_cast<std::size_t>(line.index)] = line.area;
    rowSources_[static_cast<std::size_t>(line.index)] = RowSource{rowSlots_.data() + slot, rowBytes};
    slot += rowBytes;
  }
  std::swap(rowTable_, rowTableNext_);
}

void FrameStep2D::CopyRows(std::int32_t firstRow, std::int32_t endRow) const {
  for (std::int32_t k = firstRow; k < endRow; ++k) {
    const RowSource& source = rowSources_[static_cast<std::size_t>(k)];
    std::memcpy(PixelAt(curBuffer_, k, 0), source.from, source.bytes);
  }
}

// The area a recalculated line gets: the new coordinate of its index, over the old rows for a
// column (the row pass comes after) and over the new columns for a row.
TFracArea FrameStep2D::LineArea(Axis axis, std::int32_t index, const TFracArea& now, const TFracArea& before) const {
  const TFractal& v = view_;
  TFracArea area;
  if (axis == kColumns) {
    v.IntToNumber(index, area.XL);
    v.NumMul(area.XL, stepX_);
    v.NumAdd(area.XL, now.XL);
    area.XR = area.XL;
    v.NumAdd(area.XR, stepX_);
    area.YT = before.YT;
    area.YB = before.YB;
  } else {
    area.XL = now.XL;
    area.XR = now.XR;
    TFracNumber offset;
    v.IntToNumber(index, offset);
    v.NumMul(offset, stepY_);
    area.YT = now.YT;
    v.NumSub(area.YT, offset);
    area.YB = area.YT;
    v.NumSub(area.YB, stepY_);
  }
  return area;
}

// Lists the calculation of `fractal` over `area` with its pixels written at `at`, rows
// `stride_` bytes apart, for the next CalculateImages. A fixed-point type has no kernel to cut
// into segments: such a fractal is calculated at once, whole, and copied.
void FrameStep2D::AddImage(TFractal& fractal, const TFracArea& area, std::uint8_t* at) {
  fractal.SetArea(area);
  const TNumericType type = fractal.GetNumericType();
  const auto bytes = static_cast<std::size_t>(fractal.GetWidth()) * static_cast<std::size_t>(pixelBytes_);
  if (IsFixedType(type)) {
    fractal.Calculate();
    const std::int32_t stride = StrideOf(fractal);
    for (std::int32_t r = 0; r < fractal.GetHeight(); ++r)
      std::memcpy(at + static_cast<std::ptrdiff_t>(r) * stride_,
                  fractal.GetBuffer() + static_cast<std::ptrdiff_t>(r) * stride, bytes);
    return;
  }
  // What Calculate would do before its kernel call.
  if (fractal.GetColorCount() == 0) fractal.SetPaletteDef("#0");
  kernels::KernelInput in = kernels::KernelInputOf(fractal, type);
  in.Buffer = at;
  in.RowPadding = static_cast<std::int32_t>(static_cast<std::size_t>(stride_) - bytes);
  images_.push_back(in);
}

// Calculates the listed images on the pool, in one run with the jobs of `beside` and `after`:
// every image is cut into segments of its walk, the segments and the jobs of `beside` run in any
// order on any thread; then each image's segments are settled in order, and then the jobs of
// `after` run. On one thread an image is one segment, the kernel call of the whole line.
void FrameStep2D::RunImages(std::int32_t threads, const BandJobs& beside, const BandJobs& after) {
  std::int64_t pixels = 0;
  for (const kernels::KernelInput& in : images_) pixels += static_cast<std::int64_t>(in.Width) * in.Height;
  const std::int64_t wanted = static_cast<std::int64_t>(threads) * kSegmentsPerThread;
  const std::int64_t length = threads <= 1 ? pixels : std::max(kMinSegmentPixels, (pixels + wanted - 1) / wanted);
  segments_.clear();
  imageSegments_.clear();
  for (const kernels::KernelInput& in : images_) {
    imageSegments_.push_back(static_cast<std::int32_t>(segments_.size()));
    kernels::SplitWalk(in, static_cast<std::int32_t>(length), segments_);
  }
  imageSegments_.push_back(static_cast<std::int32_t>(segments_.size()));
  // The jobs in order: segments, `beside`, one settling per image, `after`.
  struct Layout {
    std::int32_t besideFirst, settleFirst, afterFirst;
    const BandJobs &beside, &after;
  };
  const auto segmentCount = static_cast<std::int32_t>(segments_.size());
  const std::int32_t settleFirst = segmentCount + beside.count;
  const Layout jobs{segmentCount, settleFirst, settleFirst + static_cast<std::int32_t>(images_.size()), beside, after};
  const std::array<std::int32_t, 2> barriers{jobs.settleFirst, jobs.afterFirst};
  // Two captures keep the job inside std::function's own storage: a frame allocates nothing.
  kernels::RunJobs(
      jobs.afterFirst + after.count, threads,
      [this, &jobs](std::int32_t j) {
        if (j < jobs.besideFirst) {
          kernels::RunSegment(segments_[static_cast<std::size_t>(j)]);
        } else if (j < jobs.settleFirst) {
          jobs.beside.job(j - jobs.besideFirst);
        } else if (j < jobs.afterFirst) {
          SettleImage(j - jobs.settleFirst);
        } else {
          jobs.after.job(j - jobs.afterFirst);
        }
      },
      barriers);
  images_.clear();
}

void FrameStep2D::CalculateImages() { RunImages(kernels::AvailableThreads(), BandJobs{}, BandJobs{}); }

// Mends the segments of image n whose predecessor ended with the check in the other state.
void FrameStep2D::SettleImage(std::int32_t n) {
  const auto first = static_cast<std::size_t>(imageSegments_[static_cast<std::size_t>(n)]);
  const auto end = static_cast<std::size_t>(imageSegments_[static_cast<std::size_t>(n) + 1]);
  kernels::SettleWalk(std::span(segments_).subspan(first, end - first));
}

}  // namespace qv32
