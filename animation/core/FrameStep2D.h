#pragma once
// The 2D frame step of the animation window without the window: one frame pans and zooms a view
// fractal incrementally, with the coordinate tables, line lists, buffers and line fractals it
// owns. The window, its navigation loop and its player drive one object of it; tests and the
// zoom benchmark drive it headless. How it works and why in that order: animation/Frame2D.md.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "animation/core/NavFlags.h"
#include "engine/FracNumber.h"
#include "engine/Fractal.h"
#include "engine/kernels/WalkSegments.h"

namespace qv32 {

enum class ZoomMethod : std::uint8_t { WholeImage = 1, ReuseLines = 2 };

class FrameStep2D {
 public:
  // The view must outlive the step; the step lends it a scratch buffer between passes and hands
  // its own buffer back before it goes.
  explicit FrameStep2D(TFractal& view);
  ~FrameStep2D();
  FrameStep2D(const FrameStep2D&) = delete;
  FrameStep2D& operator=(const FrameStep2D&) = delete;

  // Sizes buffers, tables, lists and line fractals for the view as it is now (size, colour mode,
  // area and numeric type), hands the line fractals the view's parameters and builds the tables.
  // The view's picture is taken as it is: calculate it before or after.
  void Prepare();
  // The line fractals take the view's parameters, area and numeric type together, keeping their
  // own sizes: a type alone would squeeze a deep area into a type too coarse for it.
  void AdoptViewParams();

  void SetSteps(std::int32_t steps);      // clamped to kMinSteps..kMaxSteps
  void SetZoomQuality(std::int32_t quality);  // clamped to 0..kMaxZoomQuality
  void BuildCoordTables();

  // One frame of pans and zooms. The step count and quality bits are the caller's: it applies
  // them before, as they also count and record.
  void Step(TNavFlags flags, std::int32_t param);

  [[nodiscard]] std::int32_t steps() const { return steps_; }
  [[nodiscard]] std::int32_t zoomQuality() const { return quality_; }
  [[nodiscard]] std::int32_t zoomLines() const { return zoomLines_; }
  [[nodiscard]] ZoomMethod zoomMethod() const { return method_; }
  [[nodiscard]] TNumericType numType() const { return numType_; }
  [[nodiscard]] const std::vector<TFracArea>& columnTable() const { return columnTable_; }
  [[nodiscard]] const std::vector<TFracArea>& rowTable() const { return rowTable_; }
  // The new indices the last zoom recalculated, columns then rows, in the order they were chosen.
  [[nodiscard]] const std::vector<std::int32_t>& recalculatedColumns() const { return recalculated_[0]; }
  [[nodiscard]] const std::vector<std::int32_t>& recalculatedRows() const { return recalculated_[1]; }

 private:
  struct LinePair {
    std::uint16_t oldIndex = 0;
    std::uint16_t newIndex = 0;
  };
  enum Axis : std::uint8_t { kColumns = 0, kRows = 1 };
  // A line to recalculate: its axis, index and area.
  struct LineJob {
    Axis axis;
    std::int32_t index;
    TFracArea area;
  };
  // Lines copied as one block: `count` lines from old index `from` to new index `to`.
  struct LineRun {
    std::int32_t from, to, count;
  };
  // Where the row pass copies a row from, and how many bytes.
  struct RowSource {
    const std::uint8_t* from = nullptr;
    std::size_t bytes = 0;
  };
  // Jobs that go into the run of a frame's lines: job(0) .. job(count - 1).
  struct BandJobs {
    std::int32_t count = 0;
    std::function<void(std::int32_t)> job;
  };

  void Pan(bool left, bool right, bool up, bool down, std::int32_t p);
  void PanAxis(Axis axis, bool atStart, std::int32_t p, const TFracArea& a, const TFracNumber& step);
  void ReuseZoom(bool zoomOut, std::int32_t p, TFracArea before);
  void ConvertTables(TFracArea& before);
  std::int32_t PlanPass(Axis axis, bool zoomOut, std::int32_t p, const TFracArea& now, const TFracArea& before);
  std::int32_t MatchLines(Axis axis, bool zoomOut, std::int32_t p, const TFracArea& now, std::int32_t& matches);
  void RankRecompute(std::int32_t count, std::int32_t markers, std::int32_t chosen);
  void PlanColumnCopy(std::int32_t matches);
  void CopyColumnRuns(std::int32_t firstRow, std::int32_t endRow) const;
  void PlanRowCopy(std::int32_t matches);
  void CopyRows(std::int32_t firstRow, std::int32_t endRow) const;
  [[nodiscard]] TFracArea LineArea(Axis axis, std::int32_t index, const TFracArea& now, const TFracArea& before) const;
  void AddImage(TFractal& fractal, const TFracArea& area, std::uint8_t* at);
  void CalculateImages();
  void RunImages(std::int32_t threads, const BandJobs& beside, const BandJobs& after);
  void SettleImage(std::int32_t n);
  void MovePixelBlock(std::int32_t srcCol, std::int32_t srcRow, std::int32_t dstCol, std::int32_t dstRow);
  void SwapBuffers();
  void SetLineNumType(TNumericType type);
  void ApplyZoomLines();
  void ResizeStrips(std::int32_t columns, std::int32_t rows);
  [[nodiscard]] std::vector<TFractal*> LineFractals() const;
  [[nodiscard]] std::uint8_t* PixelAt(std::uint8_t* buffer, std::int32_t row, std::int32_t column) const {
    return buffer + static_cast<std::ptrdiff_t>(row) * stride_ + static_cast<std::ptrdiff_t>(column) * pixelBytes_;
  }

  TFractal& view_;
  std::int32_t steps_ = 1;
  std::int32_t quality_ = 4;
  std::int32_t zoomLines_ = 0;
  ZoomMethod method_ = ZoomMethod::ReuseLines;

  // The column and the row fractal: they give a recalculated line its parameters and area.
  std::unique_ptr<TFractal> lines_[2];
  std::unique_ptr<TFractal> columnStrip_;
  std::unique_ptr<TFractal> rowStrip_;

  // Kept between frames, so that a frame allocates nothing once they have grown.
  std::vector<LineJob> lineJobs_;
  std::vector<std::uint8_t> rowSlots_;  // the recalculated rows until the row pass copies them
  std::vector<kernels::KernelInput> images_;
  std::vector<kernels::WalkSegment> segments_;
  std::vector<std::int32_t> imageSegments_;  // each image's first segment, then the end
  std::vector<std::int32_t> rank_;
  std::vector<std::uint8_t> fresh_;  // per new line of a pass: 1 when it is recalculated
  std::vector<LineRun> runs_;
  std::vector<RowSource> rowSources_;

  std::unique_ptr<std::uint8_t[]> scratchRaw_;  // scratch_ lies inside, 16-byte aligned
  std::uint8_t* scratch_ = nullptr;
  std::uint8_t* curBuffer_ = nullptr;
  std::uint8_t* nextBuffer_ = nullptr;
  std::int32_t stride_ = 0;
  std::int32_t width_ = 0, height_ = 0;
  std::int32_t pixelBytes_ = 4;

  // Sized by Prepare for the view's larger side + 1, so no frame can index past them.
  std::vector<TFracArea> columnTable_, columnTableNext_, rowTable_, rowTableNext_;
  std::vector<TFracNumber> lineErrors_;
  std::vector<LinePair> recomputeList_;
  std::vector<LinePair> matchList_[2];
  std::vector<std::int32_t> recalculated_[2];
  TNumericType numType_ = ntSingle, prevNumType_ = ntSingle;
  TFracNumber stepX_, stepY_;
};

}  // namespace qv32
