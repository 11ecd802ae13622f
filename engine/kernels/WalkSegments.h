#pragma once
// One kernel call cut into segments of its walk that run concurrently. The walk of a call goes
// row by row, pixel by pixel, and carries two things from pixel to pixel: the point (running sums
// rounded to the cell width) and whether the periodicity check is on. A segment is a run of
// pixels in walk order; it starts at its point as the walk reaches it and, until its
// predecessor is known, without the check. SettleWalk then mends the segments whose predecessor
// ended with the check in the other state, so the segments give the bytes of the whole call.
// The frame step of the zoom cuts its one-pixel lines and pan strips this way (see
// InterleavedFrame.md for why the check's state is the only thing that travels).
#include <cstdint>
#include <span>
#include <vector>

#include "engine/kernels/KernelInput.h"

namespace qv32::kernels {

struct WalkSegment {
  KernelInput image;           // the whole call the segment belongs to
  std::int32_t first = 0;      // its pixels in walk order: first .. end - 1
  std::int32_t end = 0;
  long double x = 0, y = 0;    // the walk's point at `first`
  bool periodEnabledAtStart = false;
  bool periodEnabledAtEnd = false;
};

// Appends the segments of `image`, each `length` pixels in walk order but the last, which may
// be shorter. The first starts as the whole call does, the others without the check.
void SplitWalk(const KernelInput& image, std::int32_t length, std::vector<WalkSegment>& segments);

// Runs one segment as it was split (at most three kernel calls: the rest of a row, whole rows,
// the start of a row, each taking over the check's state from the one before); false only for a
// type without a floating-point kernel.
bool RunSegment(WalkSegment& segment);

// After every segment of one call ran, given in walk order: a segment whose predecessor ended
// with the check in the other state than the segment started with is computed again from that
// state, pixel by pixel, until its walk meets the first run's (a pixel that ends alike in both
// runs makes every later pixel alike), so this costs a pixel or two where the states differ.
void SettleWalk(std::span<WalkSegment> segments);

}  // namespace qv32::kernels
