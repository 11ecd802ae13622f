#include "engine/kernels/WalkSegments.h"

#include <algorithm>
#include <array>

namespace qv32::kernels {
namespace {

// A position of the walk: pixel, row and column, and the point there. x starts again at XL on
// every row, y falls by one step a row.
struct WalkAt {
  const KernelInput& image;
  std::int32_t pixel, row, column;
  long double x, y;

  WalkAt(const KernelInput& in, std::int32_t at, long double atX, long double atY)
      : image(in), pixel(at), row(at / in.Width), column(at % in.Width), x(atX), y(atY) {}

  [[nodiscard]] std::uint8_t* Buffer() const {
    const std::int64_t rowBytes = static_cast<std::int64_t>(image.Width) * image.PixelBytes + image.RowPadding;
    return image.Buffer + row * rowBytes + static_cast<std::int64_t>(column) * image.PixelBytes;
  }
  void NextRow() {
    ++row;
    pixel = row * image.Width;
    column = 0;
    x = image.XL;
    y = InWidth(image.NumericType, y - image.StepY);
  }
  void NextPixel() {
    if (column + 1 == image.Width) {
      NextRow();
      return;
    }
    ++pixel;
    ++column;
    x = InWidth(image.NumericType, x + image.StepX);
  }
  // The call for `width` x `height` pixels from here; a part of one row has no padding to skip.
  [[nodiscard]] KernelInput Part(std::int32_t width, std::int32_t height, bool periodEnabled) const {
    KernelInput part = image;
    part.XL = x;
    part.YT = y;
    part.Width = width;
    part.Height = height;
    part.Buffer = Buffer();
    if (width != image.Width) part.RowPadding = 0;
    part.PeriodEnabledAtStart = periodEnabled;
    return part;
  }
};

}  // namespace

void SplitWalk(const KernelInput& image, std::int32_t length, std::vector<WalkSegment>& segments) {
  if (image.Width <= 0 || image.Height <= 0) return;
  const std::int32_t pixels = image.Width * image.Height;
  length = std::max(length, 1);
  WalkAt walk(image, 0, image.XL, image.YT);
  for (std::int32_t first = 0; first < pixels; first += length) {
    const std::int32_t row = first / image.Width;
    while (walk.row < row) walk.NextRow();
    while (walk.pixel < first) walk.NextPixel();
    WalkSegment segment;
    segment.image = image;
    segment.first = first;
    segment.end = std::min(first + length, pixels);
    segment.x = walk.x;
    segment.y = walk.y;
    segment.periodEnabledAtStart = first == 0 && image.PeriodEnabledAtStart;
    segments.push_back(segment);
  }
}

bool RunSegment(WalkSegment& segment) {
  WalkAt walk(segment.image, segment.first, segment.x, segment.y);
  const std::int32_t width = segment.image.Width;
  bool periodEnabled = segment.periodEnabledAtStart;
  bool done = true;
  const auto run = [&](std::int32_t w, std::int32_t h) {
    KernelOutput out;
    done = RunKernel(walk.Part(w, h, periodEnabled), out) && done;
    periodEnabled = out.PeriodEnabledAtEnd;
  };
  if (walk.column != 0) {
    const std::int32_t w = std::min(width - walk.column, segment.end - walk.pixel);
    run(w, 1);
    walk.pixel += w;
    walk.column += w;
    if (walk.column == width) walk.NextRow();
  }
  if (const std::int32_t rows = (segment.end - walk.pixel) / width; rows > 0) {
    run(width, rows);
    if (walk.pixel + rows * width < segment.end) {
      for (std::int32_t r = 0; r < rows; ++r) walk.NextRow();
    } else {
      walk.pixel += rows * width;
    }
  }
  if (walk.pixel < segment.end) run(segment.end - walk.pixel, 1);
  segment.periodEnabledAtEnd = periodEnabled;
  return done;
}

void SettleWalk(std::span<WalkSegment> segments) {
  for (std::size_t k = 1; k < segments.size(); ++k) {
    WalkSegment& segment = segments[k];
    const bool wanted = segments[k - 1].periodEnabledAtEnd;
    if (wanted == segment.periodEnabledAtStart) continue;
    // The first run's state before each pixel is not kept: each pixel is run again in both
    // states, the mended one into the image, the first run's only for its end state.
    bool mended = wanted;
    bool first = segment.periodEnabledAtStart;
    std::array<std::uint8_t, 8> discard{};
    WalkAt walk(segment.image, segment.first, segment.x, segment.y);
    for (; walk.pixel < segment.end && mended != first; walk.NextPixel()) {
      KernelOutput out;
      KernelInput pixel = walk.Part(1, 1, mended);
      RunKernel(pixel, out);
      mended = out.PeriodEnabledAtEnd;
      pixel.Buffer = discard.data();
      pixel.PeriodEnabledAtStart = first;
      RunKernel(pixel, out);
      first = out.PeriodEnabledAtEnd;
    }
    // Where the walks met, the first run's end stands.
    if (mended != first) segment.periodEnabledAtEnd = mended;
    segment.periodEnabledAtStart = wanted;
  }
}

}  // namespace qv32::kernels
