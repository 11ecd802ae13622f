/*
 * Writes an 8-bit pixel buffer as GIF LZW codes built only from single pixels and run codes.
 * DoCompress gathers equal neighbouring pixels into a count and hands each finished run to
 * FlushRun. FlushRun either builds run codes after a clear, repeats the pixel, or reuses the
 * longest run code the decoder already holds. SendPlain is the only path to Output: it counts
 * codes since the last clear, widens BitSize the way the decoder does, and clears at ClearLimit.
 * Flushes raise ClearLimit to MaxCodes while they send and RestoreClearLimit lowers it again, so
 * the automatic clear waits for the run to end unless the table fills.
 */
#include "gif/RunLengthEncoder.h"

namespace qv32::gif {

// Floor square root; values below 2, negatives included, come back unchanged.
std::int64_t TRLEEncoder::ISqrt(std::int64_t x) {
  if (x < 2) return x;
  // Start above the root (2 to the number of base-4 digits), then Newton steps down to it.
  std::int64_t r = 1;
  for (std::int64_t v = x; v != 0; v >>= 2) r <<= 1;
  for (;;) {
    const std::int64_t next = (x / r + r) / 2;
    // Near a square the Newton step can swing between r and r + 1; stopping on either gives the
    // floor. For x = 8, r goes 4, 3, 2, then next is 3 = r + 1, and the answer is 2.
    if (next == r || next == r + 1) return r;
    r = next;
  }
}

// Worked example: count 10, n 3 gives per 6, so one full triangle costs 3 and leaves 4; the
// smallest k with k (k + 1) / 2 >= 4 is 3, so the total is 6.
std::int64_t TRLEEncoder::TriangleCost(std::int64_t count, std::int64_t n) {
  const std::int64_t per = n * (n + 1) / 2;
  std::int64_t cost = 0;
  if (per > 0 && count >= per) {
    cost += n * (count / per);
    count %= per;
  }
  if (count > 0) {
    // The smallest k with k (k + 1) / 2 >= count.
    std::int64_t k = ISqrt(count);
    while (k > 0 && k * (k + 1) >= 2 * count) --k;
    while (k * (k + 1) < 2 * count) ++k;
    cost += k;
  }
  return cost;
}

void TRLEEncoder::Clear() {
  BumpLimit = BumpInit;
  ClearLimit = ClearInit;
  CodeCount = 0;
  RunTableMax = 0;
  // BitSize is set after the base Clear, so the width after a clear is InitBits whatever the base
  // call leaves.
  TGifEncoder::Clear();
  BitSize = InitBits;
}

void TRLEEncoder::SendPlain(int code) {
  // ResetFlag stays true only while nothing has been sent since a clear, and FlushRun relies on
  // this to start a fresh run table.
  ResetFlag = false;
  Output(code);
  ++CodeCount;
  // The decoder widens its codes when its next free entry reaches the next power of two.
  if (CodeCount >= BumpLimit) {
    ++BitSize;
    // Each widening moves the next bump 2^(BitSize - 1) codes further on, the size of the newly
    // doubled code range.
    BumpLimit += 1 << (BitSize - 1);
  }
  if (CodeCount >= ClearLimit) Clear();
}

void TRLEEncoder::RestoreClearLimit() {
  ClearLimit = ClearInit;
  if (CodeCount >= ClearLimit) Clear();
}

void TRLEEncoder::FlushRun(std::int64_t count) {
  // A single pixel never needs the table. ResetFlag means an empty table can be filled from
  // scratch. A table built for another pixel, or holding runs shorter than 2, offers no run code
  // to reuse.
  if (count == 1) {
    SendPlain(RunPixel);
  } else if (ResetFlag) {
    FlushFromClear(count);
  } else if (RunTableMax < 2 || RunTablePixel != RunPixel) {
    FlushClearOrRepeat(count);
  } else {
    FlushWithTable(count);
  }
}

// Sends runs of 1, 2, 3, ... pixels. For count 7 it sends the pixel, RunCode(2) and RunCode(3),
// then the pixel for the last 1: four codes, which matches TriangleCost(7, ...).
void TRLEEncoder::FlushFromClear(std::int64_t count) {
  ClearLimit = MaxCodes;
  RunTablePixel = RunPixel;
  std::int64_t n = 1;
  while (count > 0) {
    if (n == 1) {
      RunTableMax = 1;
      SendPlain(RunPixel);
      count -= 1;
    } else if (n <= count) {
      RunTableMax = n;
      SendPlain(RunCode(n));
      count -= n;
    } else {
      // The decoder adds the run one longer than the last code when it reads this one.
      RunTableMax += 1;
      SendPlain(count == 1 ? RunPixel : RunCode(count));
      count = 0;
    }
    // If SendPlain has just cleared (CodeCount is 0), the decoder's table is empty again, so the
    // run lengths restart at 1.
    n = CodeCount == 0 ? 1 : n + 1;
  }
  RestoreClearLimit();
}

void TRLEEncoder::FlushClearOrRepeat(std::int64_t count) {
  // A clear plus the triangle codes is chosen only when it costs fewer codes than repeating the
  // pixel: count 4 costs 1 + 3 = 4 and is repeated, count 5 costs 4 and clears.
  if (count > 1 + TriangleCost(count, MaxCodes)) {
    Clear();
    FlushFromClear(count);
    return;
  }
  for (std::int64_t i = 0; i < count; ++i) SendPlain(RunPixel);
}

void TRLEEncoder::FlushWithTable(std::int64_t count) {
  std::int64_t reps = count / RunTableMax;
  std::int64_t left = count % RunTableMax;
  std::int64_t extra = left > 0 ? 1 : 0;
  // If the table would fill before the repeats are done, only the codes that still fit are
  // repeats; the rest costs a clear and a fresh triangle.
  if (CodeCount + reps + extra > MaxCodes) {
    reps = MaxCodes - CodeCount;
    left = count - reps * RunTableMax;
    extra = 1 + TriangleCost(left, MaxCodes);
  }
  if (1 + TriangleCost(count, MaxCodes) < reps + extra) {
    Clear();
    FlushFromClear(count);
    return;
  }
  ClearLimit = MaxCodes;
  const int longest = RunCode(RunTableMax);
  for (std::int64_t i = 0; i < reps; ++i) SendPlain(longest);
  if (left > 0) {
    // A repeat can reach MaxCodes and clear inside SendPlain, so the remainder is then rebuilt
    // from an empty table.
    if (ResetFlag) {
      FlushFromClear(left);
    } else {
      SendPlain(left == 1 ? RunPixel : RunCode(left));
    }
  }
  RestoreClearLimit();
}

void TRLEEncoder::DoCompress() {
  BumpInit = ClearCode - 1;
  // MaxCodes keeps every code after BaseCode within the 4096 codes LZW allows.
  ClearInit = DataBits <= 3 ? 9 : ClearCode - 2;
  MaxCodes = 4095 - BaseCode;
  Clear();
  // -1 never matches a byte, so the first pixel always starts a run. The count carries across the
  // entries of Runs(), so a run may span several of them.
  RunPixel = -1;
  std::int64_t count = 0;
  for (const auto& [offset, length] : Runs()) {
    const std::uint8_t* pixel = Data + offset;
    for (const std::uint8_t* const end = pixel + length; pixel != end; ++pixel) {
      const int p = *pixel;
      CheckColor(*pixel);
      if (p == RunPixel) {
        ++count;
        continue;
      }
      if (count > 0) FlushRun(count);
      RunPixel = p;
      count = 1;
    }
  }
  if (count > 0) FlushRun(count);
}

}  // namespace qv32::gif
