#pragma once
// The 2D frame step of the animation window without the window: one frame pans and zooms a view
// fractal incrementally, with the coordinate tables, line lists, buffers and line fractals it
// owns. The window, its navigation loop and its player drive one object of it; tests and the
// zoom benchmark drive it headless. How it works and why in that order: animation/Frame2D.md.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "animation/core/NavFlags.h"
#include "engine/FracNumber.h"
#include "engine/Fractal.h"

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

  // Threads the recalculated lines of a reuse zoom may use: 1 computes them one after another
  // on the calling thread; the default is every core of the program's job pool. Every frame is
  // byte for byte the same whatever the count.
  void SetLineThreads(std::int32_t threads);
  [[nodiscard]] std::int32_t lineThreads() const { return lineThreads_; }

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
  // A line to recalculate: its axis, index and area, and where its pixels go meanwhile.
  struct LineJob {
    Axis axis;
    std::int32_t index;
    TFracArea area;
    std::size_t slot;
  };

  void Pan(bool left, bool right, bool up, bool down, std::int32_t p);
  void PanAxis(Axis axis, bool atStart, std::int32_t p, const TFracArea& a, const TFracNumber& step);
  void ReuseZoom(bool zoomOut, std::int32_t p, TFracArea before);
  void ConvertTables(TFracArea& before);
  std::int32_t PlanPass(Axis axis, bool zoomOut, std::int32_t p, const TFracArea& now, const TFracArea& before,
                        std::vector<LineJob>& lines);
  void ApplyPass(Axis axis, std::int32_t matches, const std::vector<LineJob>& lines);
  std::int32_t MatchLines(Axis axis, bool zoomOut, std::int32_t p, const TFracArea& now, std::int32_t& matches);
  void InsertRecompute(std::int32_t oldIndex, std::int32_t newIndex, const TFracNumber& error, std::int32_t count);
  void CopyMatchedRuns(Axis axis, std::int32_t matches);
  [[nodiscard]] TFracArea LineArea(Axis axis, std::int32_t index, const TFracArea& now, const TFracArea& before) const;
  void CalculateLines(std::vector<LineJob>& lines);
  void CopyLineInto(Axis axis, const std::uint8_t* line, std::int32_t index);
  void MovePixelBlock(std::int32_t srcCol, std::int32_t srcRow, std::int32_t dstCol, std::int32_t dstRow);
  void CopyStripInto(const TFractal& strip, std::int32_t col, std::int32_t row, std::int32_t rows, std::int32_t cols);
  void SwapBuffers();
  void SetLineNumType(TNumericType type);
  void ApplyZoomLines();
  void ResizeStrips(std::int32_t columns, std::int32_t rows);
  [[nodiscard]] std::vector<TFractal*> LineFractals() const;
  TFractal& JobLine(Axis axis, std::int32_t job);

  TFractal& view_;
  std::int32_t steps_ = 1;
  std::int32_t quality_ = 4;
  std::int32_t zoomLines_ = 0;
  ZoomMethod method_ = ZoomMethod::ReuseLines;
  std::int32_t lineThreads_;

  // Index 0 of each is the line fractal of the one-by-one path; the others belong to the jobs
  // of a parallel pass, one fractal each.
  std::vector<std::unique_ptr<TFractal>> lines_[2];
  std::uint32_t lineParamsVersion_ = 0;
  std::vector<std::uint32_t> jobLineVersion_[2];
  std::unique_ptr<TFractal> columnStrip_;
  std::unique_ptr<TFractal> rowStrip_;
  std::vector<std::uint8_t> lineSlots_;  // one line buffer per recalculated line of a frame
  std::vector<LineJob> lineJobs_;
  std::vector<std::array<TFractal*, 2>> jobFractals_;  // a column and a row fractal per job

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
