#pragma once
// The hot loop of the interleaved z^2 + c frame (InterleavedZ2Frame.h): two pixels iterate side
// by side in the x87 registers, and a pixel that ends is recorded and replaced by the next one of
// a queue without leaving the loop. GCC inline assembly, because the compiler's x87 register
// allocation spills the iterates of two pixels to memory (80-bit stores are slow).
//
// Each lane's iteration is the plain frame's, operation for operation:
//   XX = x*x; YY = y*y; R = YY + XX; escape unless R < limit; [check];
//   x' = (XX - YY) + cx; y' = (x*y + x*y) + cy
// where [check] follows the periodicity check (Watch) as if it were on; the caller decides later
// whether it was. The check never changes the iteration, so its place after the escape test only
// matters in the confirming iteration, where a confirmation wins over an escape as in the plain
// frame. Cell-width operands (c, the limit, the saved modulus, the tolerance) are read from memory
// in their width, which widens them exactly; the saved modulus is stored rounded to it.
//
// The unit runs x87 additions and multiplications on one pipe, so the 8 of an iteration are the
// floor; two lanes hide the ~10-cycle dependency chain of each. Register use at a lane's peak,
// top first: R YY XX x1 y1 x2 y2 and one loaded operand.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace qv32::kernels::z2 {

// A pixel to start: its point (and so c, in a Mandelbrot image) and where its value goes. Plain
// data without initializers: the frame keeps queues of these, filled as they are used.
template <typename C>
struct Point {
  alignas(16) C x;
  alignas(16) C y;
  alignas(16) std::uint8_t* position;
  std::int64_t pixel;  // -1: a stand-in lane that nothing is written for
};

// A pixel that ended in the loop: it escaped at count n with the iterate (x, y), or (fired) the
// periodicity check ended it at n, with (x, y) the iterate of that iteration.
template <typename C>
struct Escape {
  const Point<C>* point;
  std::int32_t n;
  std::int32_t fired;
  alignas(16) long double x;
  long double y;
};

// The check as the loop follows it, per lane (`watch`):
enum Watch : std::int32_t {
  kWatchOff = 0,        // no check (off, or OptimStart not reached)
  kWatchCompare = 1,    // a reference is saved: compare every iteration
  kWatchReference = 2,  // the next iteration takes the reference
  kWatchCountdown = 3,  // matched: wait until the limit, which is the confirming iteration
  kWatchConfirm = 4,    // this iteration compares once more: a match ends the pixel
};

// What the loop reads and leaves. Lane i runs until its count n_i reaches limit_i, where it
// either goes on (startCheck_i, or the end of a countdown) or returns. Fixed offsets, spelled out
// in the assembly below and checked by CheckLayout. W is the cell width; C the width in which the
// points and the Julia constant are read, W or (an extended image whose points all are doubles)
// double, which an 80-bit load would cost a cycle each iteration for.
template <typename W, typename C>
struct PairState {
  alignas(16) long double x1 = 0;
  alignas(16) long double y1 = 0;
  alignas(16) long double x2 = 0;
  alignas(16) long double y2 = 0;
  alignas(16) W saved1 = 0;
  alignas(16) W saved2 = 0;
  alignas(16) W limitSqr = 0;
  alignas(16) W tolerance = 0;
  alignas(16) C juliaRe = 0;
  alignas(16) C juliaIm = 0;
  alignas(16) const Point<C>* point1 = nullptr;
  const Point<C>* point2 = nullptr;
  const Point<C>* next = nullptr;  // the queue of pixels to start, up to end
  const Point<C>* end = nullptr;
  Escape<C>* escapes = nullptr;  // where the next ended pixel is recorded
  std::int32_t n1 = 0;
  std::int32_t n2 = 0;
  std::int32_t limit1 = 0;
  std::int32_t limit2 = 0;
  std::int32_t watch1 = 0;
  std::int32_t watch2 = 0;
  std::int32_t freshLimit = 0;  // limit of a pixel started in the loop
  std::int32_t stopped = 0;     // why the loop ended, see Stop
  // Nonzero: at its limit (OptimStart) the lane starts the check instead of returning.
  std::int32_t startCheck1 = 0;
  std::int32_t startCheck2 = 0;
  std::int32_t freshStartCheck = 0;  // startCheck of a pixel started in the loop
  std::int32_t maxIter = 0;
  std::int64_t optimStart = 0;  // wide: the confirming iteration 2m - OptimStart may pass 2^31
  std::int64_t maxIter64 = 0;
  std::int32_t freshWatch = 0;  // watch of a pixel started in the loop
  // The squared limit as a double, read instead of the extended cell when it holds it exactly
  // (an 80-bit load costs the unit a cycle, and the limit is read in every iteration).
  alignas(16) double limitSqrDouble = 0;
  // 0: raw counts; an escape needs nothing but its count, which the loop writes to the pixel
  // (2 bytes at point->position) while marking outcomes[point->pixel & slotMask] escaped (1).
  std::int32_t keepIterate = 1;
  std::uint8_t* outcomes = nullptr;
  std::int64_t slotMask = 0;
  alignas(16) double bound = 0;  // see QV32_Z2_LANE_ITERATION; 0 when the limit allows no bound
};

// Why RunPair returned; the other lane is between two iterations.
enum Stop : std::int32_t {
  kLimit1 = 3,  // lane 1 reached limit1 (MaxIter, or a limit the caller set)
  kLimit2 = 4,
  kIdle1 = 5,  // lane 1's pixel ended and the queue was empty: lane 1 holds nothing
  kIdle2 = 6,
};

#define QV32_Z2_CHECK_LAYOUT(field, offset)                                                                           \
  static_assert(offsetof(State, field) == (offset), "the pair loop's assembly uses this offset")

template <typename W, typename C>
constexpr bool CheckLayout() {
  using State = PairState<W, C>;
  QV32_Z2_CHECK_LAYOUT(x1, 0);
  QV32_Z2_CHECK_LAYOUT(y1, 16);
  QV32_Z2_CHECK_LAYOUT(x2, 32);
  QV32_Z2_CHECK_LAYOUT(y2, 48);
  QV32_Z2_CHECK_LAYOUT(saved1, 64);
  QV32_Z2_CHECK_LAYOUT(saved2, 80);
  QV32_Z2_CHECK_LAYOUT(limitSqr, 96);
  QV32_Z2_CHECK_LAYOUT(tolerance, 112);
  QV32_Z2_CHECK_LAYOUT(juliaRe, 128);
  QV32_Z2_CHECK_LAYOUT(juliaIm, 144);
  QV32_Z2_CHECK_LAYOUT(point1, 160);
  QV32_Z2_CHECK_LAYOUT(point2, 168);
  QV32_Z2_CHECK_LAYOUT(next, 176);
  QV32_Z2_CHECK_LAYOUT(end, 184);
  QV32_Z2_CHECK_LAYOUT(escapes, 192);
  QV32_Z2_CHECK_LAYOUT(n1, 200);
  QV32_Z2_CHECK_LAYOUT(n2, 204);
  QV32_Z2_CHECK_LAYOUT(limit1, 208);
  QV32_Z2_CHECK_LAYOUT(limit2, 212);
  QV32_Z2_CHECK_LAYOUT(watch1, 216);
  QV32_Z2_CHECK_LAYOUT(watch2, 220);
  QV32_Z2_CHECK_LAYOUT(freshLimit, 224);
  QV32_Z2_CHECK_LAYOUT(stopped, 228);
  QV32_Z2_CHECK_LAYOUT(startCheck1, 232);
  QV32_Z2_CHECK_LAYOUT(startCheck2, 236);
  QV32_Z2_CHECK_LAYOUT(freshStartCheck, 240);
  QV32_Z2_CHECK_LAYOUT(maxIter, 244);
  QV32_Z2_CHECK_LAYOUT(optimStart, 248);
  QV32_Z2_CHECK_LAYOUT(maxIter64, 256);
  QV32_Z2_CHECK_LAYOUT(freshWatch, 264);
  QV32_Z2_CHECK_LAYOUT(limitSqrDouble, 272);
  QV32_Z2_CHECK_LAYOUT(keepIterate, 280);
  QV32_Z2_CHECK_LAYOUT(outcomes, 288);
  QV32_Z2_CHECK_LAYOUT(slotMask, 296);
  QV32_Z2_CHECK_LAYOUT(bound, 304);
  static_assert(offsetof(Point<C>, x) == 0 && offsetof(Point<C>, y) == 16 && offsetof(Point<C>, position) == 32 &&
                offsetof(Point<C>, pixel) == 40 && sizeof(Point<C>) == 48);
  static_assert(offsetof(Escape<C>, point) == 0 && offsetof(Escape<C>, n) == 8 && offsetof(Escape<C>, fired) == 12 &&
                offsetof(Escape<C>, x) == 16 && offsetof(Escape<C>, y) == 32 && sizeof(Escape<C>) == 48);
  return true;
}
#undef QV32_Z2_CHECK_LAYOUT

// One lane's iteration in the loop. Lane 1 holds st(0), st(1) and lane 2 st(2), st(3) between
// iterations; XI / YI are the lane's x and y once XX is pushed. L is the lane's label digit.
// While XX and YY both lie below `bound` (at most a quarter of a finite limit), R = YY + XX is
// below the limit whatever its rounding, so the escape test needs no R; R is formed (QV32_Z2_
// LANE_FULL_TEST) only near the limit or when the check watches it. That saves one of the pipe's
// 8 operations in most iterations.
#define QV32_Z2_LANE_ITERATION(XI, YI, L, WATCH, ADD_X, FXCH_X, FMUL_Y, ADD_Y, STORE_Y, N, LIMIT)                     \
  "fld %%st(" XI ")\n\t"                                                                                              \
  "fmul %%st(0), %%st\n\t" /* XX */                                                                                   \
  "fld %%st(" YI ")\n\t"                                                                                              \
  "fmul %%st(0), %%st\n\t" /* YY */                                                                                   \
  "fldl 304(%[s])\n\t"                                                                                                \
  "fucomip %%st(1), %%st\n\t"                                                                                         \
  "jbe 9" L "f\n\t" /* not YY < bound (unordered included) */                                                         \
  "fldl 304(%[s])\n\t"                                                                                                \
  "fucomip %%st(2), %%st\n\t"                                                                                         \
  "jbe 9" L "f\n\t"                                                                                                   \
  "cmpl $0, " WATCH "(%[s])\n\t"                                                                                      \
  "jne 9" L "f\n\t"                                                                                                   \
  "8" L ":\n\t" /* YY XX on top */                                                                                    \
  "fsubrp %%st(0), %%st(1)\n\t" /* XX - YY */                                                                         \
  ADD_X                                                                                                               \
  "fxch %%st(" FXCH_X ")\n\t"                                                                                         \
  "fmul %%st(" FMUL_Y "), %%st\n\t" /* x * y */                                                                       \
  "fadd %%st(0), %%st\n\t"                                                                                            \
  ADD_Y                                                                                                               \
  "fstp %%st(" STORE_Y ")\n\t"                                                                                        \
  "inc %k[" N "]\n\t"                                                                                                 \
  "cmp " LIMIT "(%[s]), %k[" N "]\n\t"                                                                                \
  "jge " L "4f\n\t"

// The escape test with R, out of the way of the plain iteration; YY XX are on top. Escapes go to
// L1, the check to L6 (both with R YY XX on top); else the iteration goes on at 8L.
#define QV32_Z2_LANE_FULL_TEST(LDLIM, L, WATCH)                                                                       \
  "9" L ":\n\t"                                                                                                       \
  "fld %%st(0)\n\t"                                                                                                   \
  "fadd %%st(2), %%st\n\t" /* R = YY + XX */                                                                          \
  LDLIM                                                                                                               \
  "fucomip %%st(1), %%st\n\t"                                                                                         \
  "jbe " L "1f\n\t" /* not R < limit */                                                                               \
  "cmpl $0, " WATCH "(%[s])\n\t"                                                                                      \
  "jne " L "6f\n\t"                                                                                                   \
  L "2:\n\t"                                                                                                          \
  "fstp %%st(0)\n\t"                                                                                                  \
  "jmp 8" L "b\n\t"

// The check of lane L, out of the way of the plain iteration; R YY XX are on top. After it the
// iteration goes on at L2 (R is popped there).
#define QV32_Z2_LANE_CHECK(LD, SAVE, L, WATCH, SAVED, N, LIMIT)                                                       \
  L "6:\n\t"                                                                                                          \
  "cmpl $2, " WATCH "(%[s])\n\t"                                                                                      \
  "je " L "7f\n\t"                                                                                                    \
  "cmpl $3, " WATCH "(%[s])\n\t"                                                                                      \
  "je " L "2b\n\t" /* counting down: the limit marks the confirming iteration */                                      \
  LD " " SAVED "(%[s])\n\t"                                                                                           \
  "fsubrp %%st(0), %%st(1)\n\t" /* R - saved in R's place */                                                          \
  "fabs\n\t"                                                                                                          \
  LD " 112(%[s])\n\t"                                                                                                 \
  "fucomip %%st(1), %%st\n\t"                                                                                         \
  "jbe " L "8f\n\t" /* not |R - saved| < tolerance (unordered included) */                                            \
  "cmpl $4, " WATCH "(%[s])\n\t"                                                                                      \
  "je " L "9f\n\t" /* confirmed: the check ends the pixel */                                                          \
  "fstp %%st(0)\n\t" /* matched: R again, the new reference, confirmed at 2n - OptimStart */                          \
  "fld %%st(0)\n\t"                                                                                                   \
  "fadd %%st(2), %%st\n\t"                                                                                            \
  SAVE                                                                                                                \
  "movl $3, " WATCH "(%[s])\n\t"                                                                                      \
  "mov %k[" N "], %k[t]\n\t"                                                                                          \
  "add %[t], %[t]\n\t"                                                                                                \
  "sub 248(%[s]), %[t]\n\t"                                                                                           \
  "cmp 256(%[s]), %[t]\n\t"                                                                                           \
  "jle 4" L "f\n\t"                                                                                                   \
  "mov 256(%[s]), %[t]\n\t"                                                                                           \
  "4" L ":\n\t"                                                                                                       \
  "mov %k[t], " LIMIT "(%[s])\n\t"                                                                                    \
  "jmp " L "2b\n\t"                                                                                                   \
  L "8:\n\t"                                                                                                          \
  "cmpl $4, " WATCH "(%[s])\n\t"                                                                                      \
  "jne " L "2b\n\t"                                                                                                   \
  "movl $2, " WATCH "(%[s])\n\t" /* not confirmed: a new reference next */                                            \
  "jmp " L "2b\n\t"                                                                                                   \
  L "7:\n\t"                                                                                                          \
  SAVE                                                                                                                \
  "movl $1, " WATCH "(%[s])\n\t"                                                                                      \
  "jmp " L "2b\n\t"

// At the limit: start the check, or confirm after a countdown, or return.
#define QV32_Z2_LANE_LIMIT(L, WATCH, N, LIMIT, START, OTHER, STOPPED)                                                 \
  L "4:\n\t"                                                                                                          \
  "cmp 244(%[s]), %k[" N "]\n\t"                                                                                      \
  "jge " L "3f\n\t" /* MaxIter: the pixel is a point of the set */                                                    \
  "cmpl $0, " START "(%[s])\n\t"                                                                                      \
  "jne 6" L "f\n\t"                                                                                                   \
  "cmpl $3, " WATCH "(%[s])\n\t"                                                                                      \
  "jne " L "3f\n\t"                                                                                                   \
  "movl $4, " WATCH "(%[s])\n\t"                                                                                      \
  "jmp 5" L "f\n\t"                                                                                                   \
  "6" L ":\n\t"                                                                                                       \
  "movl $0, " START "(%[s])\n\t"                                                                                      \
  "movl $2, " WATCH "(%[s])\n\t"                                                                                      \
  "5" L ":\n\t"                                                                                                       \
  "mov 244(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], " LIMIT "(%[s])\n\t"                                                                                    \
  "jmp " OTHER "\n\t"                                                                                                 \
  L "3:\n\t"                                                                                                          \
  "movl $" STOPPED ", 228(%[s])\n\t"                                                                                  \
  "jmp 90f\n\t"

#define QV32_Z2_PAIR_LOOP(LD, LDC, LDLIM, SAVE1, SAVE2, ADD1_X, ADD1_Y, ADD2_X, ADD2_Y)                               \
  "mov 160(%[s]), %[p1]\n\t"                                                                                          \
  "mov 168(%[s]), %[p2]\n\t"                                                                                          \
  "mov 200(%[s]), %k[n1]\n\t"                                                                                         \
  "mov 204(%[s]), %k[n2]\n\t"                                                                                         \
  "mov 176(%[s]), %[next]\n\t"                                                                                        \
  "mov 192(%[s]), %[esc]\n\t"                                                                                         \
  "fldt 48(%[s])\n\t"                                                                                                 \
  "fldt 32(%[s])\n\t"                                                                                                 \
  "fldt 16(%[s])\n\t"                                                                                                 \
  "fldt 0(%[s])\n\t"                                                                                                  \
  "10:\n\t" QV32_Z2_LANE_ITERATION("0", "2", "1", "216", ADD1_X, "1", "2", ADD1_Y, "2", "n1", "208")                  \
  "20:\n\t" QV32_Z2_LANE_ITERATION("2", "4", "2", "220", ADD2_X, "3", "4", ADD2_Y, "4", "n2", "212")                  \
  "jmp 10b\n\t"                                                                                                       \
  QV32_Z2_LANE_FULL_TEST(LDLIM, "1", "216")                                                                           \
  QV32_Z2_LANE_FULL_TEST(LDLIM, "2", "220")                                                                           \
  QV32_Z2_LANE_CHECK(LD, SAVE1, "1", "216", "64", "n1", "208")                                                        \
  QV32_Z2_LANE_CHECK(LD, SAVE2, "2", "220", "80", "n2", "212")                                                        \
  QV32_Z2_LANE_LIMIT("1", "216", "n1", "208", "232", "20b", "3")                                                      \
  QV32_Z2_LANE_LIMIT("2", "220", "n2", "212", "236", "10b", "4")                                                      \
  /* lane 1's pixel ended: R YY XX x1 y1 x2 y2 */                                                                     \
  "11:\n\t" /* escaped, unless this is the confirming iteration and it confirms */                                    \
  "cmpl $4, 216(%[s])\n\t"                                                                                            \
  "jne 71f\n\t"                                                                                                       \
  LD " 64(%[s])\n\t"                                                                                                  \
  "fsubrp %%st(0), %%st(1)\n\t"                                                                                       \
  "fabs\n\t"                                                                                                          \
  LD " 112(%[s])\n\t"                                                                                                 \
  "fucomip %%st(1), %%st\n\t"                                                                                         \
  "ja 19f\n\t"                                                                                                        \
  "71:\n\t"                                                                                                           \
  "cmpl $0, 280(%[s])\n\t"                                                                                            \
  "jne 73f\n\t"                                                                                                       \
  "fstp %%st(0)\n\t" /* raw counts: the count goes straight to the pixel */                                           \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t" /* x2 y2 */                                                                                      \
  "mov 40(%[p1]), %[t]\n\t"                                                                                           \
  "test %[t], %[t]\n\t"                                                                                               \
  "js 37f\n\t" /* the stand-in */                                                                                     \
  "mov 32(%[p1]), %[u]\n\t"                                                                                           \
  "mov %w[n1], (%[u])\n\t"                                                                                            \
  "and 296(%[s]), %[t]\n\t"                                                                                           \
  "add 288(%[s]), %[t]\n\t"                                                                                           \
  "movb $1, (%[t])\n\t"                                                                                               \
  "jmp 37f\n\t"                                                                                                       \
  "73:\n\t"                                                                                                           \
  "movl $0, 12(%[esc])\n\t"                                                                                           \
  "jmp 31f\n\t"                                                                                                       \
  "19:\n\t"                                                                                                           \
  "movl $1, 12(%[esc])\n\t"                                                                                           \
  "31:\n\t"                                                                                                           \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "mov %[p1], 0(%[esc])\n\t"                                                                                          \
  "mov %k[n1], 8(%[esc])\n\t"                                                                                         \
  "fstpt 16(%[esc])\n\t"                                                                                              \
  "fstpt 32(%[esc])\n\t"                                                                                              \
  "add $48, %[esc]\n\t"                                                                                               \
  "37:\n\t"                                                                                                           \
  "cmp 184(%[s]), %[next]\n\t"                                                                                        \
  "jae 15f\n\t"                                                                                                       \
  "mov %[next], %[p1]\n\t"                                                                                            \
  "add $48, %[next]\n\t"                                                                                              \
  "xor %k[n1], %k[n1]\n\t"                                                                                            \
  "mov 224(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], 208(%[s])\n\t"                                                                                          \
  "mov 240(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], 232(%[s])\n\t"                                                                                          \
  "mov 264(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], 216(%[s])\n\t"                                                                                          \
  LDC " 16(%[p1])\n\t"                                                                                                \
  LDC " 0(%[p1])\n\t" /* the new lane 1: x y x2 y2 */                                                                 \
  "jmp 20b\n\t"                                                                                                       \
  "15:\n\t"                                                                                                           \
  "fldz\n\t"                                                                                                          \
  "fldz\n\t"                                                                                                          \
  "movl $5, 228(%[s])\n\t"                                                                                            \
  "jmp 90f\n\t"                                                                                                       \
  /* lane 2's pixel ended: R YY XX x1 y1 x2 y2 */                                                                     \
  "21:\n\t" /* escaped, unless this is the confirming iteration and it confirms */                                    \
  "cmpl $4, 220(%[s])\n\t"                                                                                            \
  "jne 72f\n\t"                                                                                                       \
  LD " 80(%[s])\n\t"                                                                                                  \
  "fsubrp %%st(0), %%st(1)\n\t"                                                                                       \
  "fabs\n\t"                                                                                                          \
  LD " 112(%[s])\n\t"                                                                                                 \
  "fucomip %%st(1), %%st\n\t"                                                                                         \
  "ja 29f\n\t"                                                                                                        \
  "72:\n\t"                                                                                                           \
  "cmpl $0, 280(%[s])\n\t"                                                                                            \
  "jne 75f\n\t"                                                                                                       \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(2)\n\t"                                                                                                  \
  "fstp %%st(2)\n\t" /* x1 y1 */                                                                                      \
  "mov 40(%[p2]), %[t]\n\t"                                                                                           \
  "test %[t], %[t]\n\t"                                                                                               \
  "js 38f\n\t"                                                                                                        \
  "mov 32(%[p2]), %[u]\n\t"                                                                                           \
  "mov %w[n2], (%[u])\n\t"                                                                                            \
  "and 296(%[s]), %[t]\n\t"                                                                                           \
  "add 288(%[s]), %[t]\n\t"                                                                                           \
  "movb $1, (%[t])\n\t"                                                                                               \
  "jmp 38f\n\t"                                                                                                       \
  "75:\n\t"                                                                                                           \
  "movl $0, 12(%[esc])\n\t"                                                                                           \
  "jmp 32f\n\t"                                                                                                       \
  "29:\n\t"                                                                                                           \
  "movl $1, 12(%[esc])\n\t"                                                                                           \
  "32:\n\t"                                                                                                           \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "fstp %%st(0)\n\t"                                                                                                  \
  "mov %[p2], 0(%[esc])\n\t"                                                                                          \
  "mov %k[n2], 8(%[esc])\n\t"                                                                                         \
  "fxch %%st(2)\n\t"                                                                                                  \
  "fstpt 16(%[esc])\n\t" /* y1 x1 y2 */                                                                               \
  "fxch %%st(2)\n\t"                                                                                                  \
  "fstpt 32(%[esc])\n\t" /* x1 y1 */                                                                                  \
  "add $48, %[esc]\n\t"                                                                                               \
  "38:\n\t"                                                                                                           \
  "cmp 184(%[s]), %[next]\n\t"                                                                                        \
  "jae 25f\n\t"                                                                                                       \
  "mov %[next], %[p2]\n\t"                                                                                            \
  "add $48, %[next]\n\t"                                                                                              \
  "xor %k[n2], %k[n2]\n\t"                                                                                            \
  "mov 224(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], 212(%[s])\n\t"                                                                                          \
  "mov 240(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], 236(%[s])\n\t"                                                                                          \
  "mov 264(%[s]), %k[t]\n\t"                                                                                          \
  "mov %k[t], 220(%[s])\n\t"                                                                                          \
  LDC " 16(%[p2])\n\t"                                                                                                \
  LDC " 0(%[p2])\n\t" /* x y x1 y1, turned into x1 y1 x y */                                                          \
  "fxch %%st(2)\n\t"                                                                                                  \
  "fxch %%st(1)\n\t"                                                                                                  \
  "fxch %%st(3)\n\t"                                                                                                  \
  "fxch %%st(1)\n\t"                                                                                                  \
  "jmp 10b\n\t"                                                                                                       \
  "25:\n\t"                                                                                                           \
  "fldz\n\t"                                                                                                          \
  "fldz\n\t"                                                                                                          \
  "fxch %%st(2)\n\t"                                                                                                  \
  "fxch %%st(1)\n\t"                                                                                                  \
  "fxch %%st(3)\n\t"                                                                                                  \
  "fxch %%st(1)\n\t"                                                                                                  \
  "movl $6, 228(%[s])\n\t"                                                                                            \
  "90:\n\t"                                                                                                           \
  "fstpt 0(%[s])\n\t"                                                                                                 \
  "fstpt 16(%[s])\n\t"                                                                                                \
  "fstpt 32(%[s])\n\t"                                                                                                \
  "fstpt 48(%[s])\n\t"                                                                                                \
  "mov %[p1], 160(%[s])\n\t"                                                                                          \
  "mov %[p2], 168(%[s])\n\t"                                                                                          \
  "mov %k[n1], 200(%[s])\n\t"                                                                                         \
  "mov %k[n2], 204(%[s])\n\t"                                                                                         \
  "mov %[next], 176(%[s])\n\t"                                                                                        \
  "mov %[esc], 192(%[s])\n\t"

#define QV32_Z2_PAIR_OPERANDS                                                                                         \
  : [p1] "=&r"(p1), [p2] "=&r"(p2), [n1] "=&r"(n1), [n2] "=&r"(n2), [next] "=&r"(next), [esc] "=&r"(esc),             \
    [t] "=&r"(t), [u] "=&r"(u)                                                                                        \
  : [s] "r"(&state)                                                                                                   \
  : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"

// Runs the loop until a lane needs the caller (state.stopped says why). Both lanes must hold a
// pixel with n < limit; `escapes` must have room for every pixel of the queue and two more.
template <typename W, typename C, bool Julia, bool LimitAsDouble>
void RunPair(PairState<W, C>& state) {
  static_assert(CheckLayout<W, C>());
  const void* p1;
  const void* p2;
  std::int64_t n1, n2, t, u;
  const void* next;
  void* esc;
  // c is added from the Julia constant in the state, or from the lane's point.
#define QV32_Z2_ADD(INS, AT) INS " " AT "\n\t"
#define QV32_Z2_ADD80(INS, AT) "fldt " AT "\n\tfaddp\n\t"
  // Every combination is its own statement: an assembler template is one literal.
#define QV32_Z2_RUN(LD, LDC, LDLIM, SAVE1, SAVE2, ADD, INS)                                                           \
  if constexpr (Julia) {                                                                                              \
    asm volatile(QV32_Z2_PAIR_LOOP(LD, LDC, LDLIM, SAVE1, SAVE2, ADD(INS, "128(%[s])"), ADD(INS, "144(%[s])"),        \
                                   ADD(INS, "128(%[s])"), ADD(INS, "144(%[s])")) QV32_Z2_PAIR_OPERANDS);              \
  } else {                                                                                                            \
    asm volatile(QV32_Z2_PAIR_LOOP(LD, LDC, LDLIM, SAVE1, SAVE2, ADD(INS, "0(%[p1])"), ADD(INS, "16(%[p1])"),         \
                                   ADD(INS, "0(%[p2])"), ADD(INS, "16(%[p2])")) QV32_Z2_PAIR_OPERANDS);               \
  }
#define QV32_Z2_SAVE80_1 "fld %%st(0)\n\tfstpt 64(%[s])\n\t"
#define QV32_Z2_SAVE80_2 "fld %%st(0)\n\tfstpt 80(%[s])\n\t"
  if constexpr (std::is_same_v<W, float>) {
    static_assert(std::is_same_v<C, float>);
    QV32_Z2_RUN("flds", "flds", "flds 96(%[s])\n\t", "fsts 64(%[s])\n\t", "fsts 80(%[s])\n\t", QV32_Z2_ADD, "fadds")
  } else if constexpr (std::is_same_v<W, double>) {
    static_assert(std::is_same_v<C, double>);
    QV32_Z2_RUN("fldl", "fldl", "fldl 96(%[s])\n\t", "fstl 64(%[s])\n\t", "fstl 80(%[s])\n\t", QV32_Z2_ADD, "faddl")
  } else if constexpr (std::is_same_v<C, double>) {
    // Extended cells, double points. No 80-bit store without a pop: the reference is stored
    // from a copy.
    static_assert(std::is_same_v<W, long double>);
    if constexpr (LimitAsDouble) {
      QV32_Z2_RUN("fldt", "fldl", "fldl 272(%[s])\n\t", QV32_Z2_SAVE80_1, QV32_Z2_SAVE80_2, QV32_Z2_ADD, "faddl")
    } else {
      QV32_Z2_RUN("fldt", "fldl", "fldt 96(%[s])\n\t", QV32_Z2_SAVE80_1, QV32_Z2_SAVE80_2, QV32_Z2_ADD, "faddl")
    }
  } else {
    static_assert(std::is_same_v<W, long double> && std::is_same_v<C, long double>);
    if constexpr (LimitAsDouble) {
      QV32_Z2_RUN("fldt", "fldt", "fldl 272(%[s])\n\t", QV32_Z2_SAVE80_1, QV32_Z2_SAVE80_2, QV32_Z2_ADD80, "")
    } else {
      QV32_Z2_RUN("fldt", "fldt", "fldt 96(%[s])\n\t", QV32_Z2_SAVE80_1, QV32_Z2_SAVE80_2, QV32_Z2_ADD80, "")
    }
  }
#undef QV32_Z2_SAVE80_1
#undef QV32_Z2_SAVE80_2
#undef QV32_Z2_RUN
#undef QV32_Z2_ADD
#undef QV32_Z2_ADD80
  (void)p1;
  (void)p2;
  (void)n1;
  (void)n2;
  (void)t;
  (void)u;
  (void)next;
  (void)esc;
}

#undef QV32_Z2_LANE_ITERATION
#undef QV32_Z2_LANE_CHECK
#undef QV32_Z2_LANE_FULL_TEST
#undef QV32_Z2_LANE_LIMIT
#undef QV32_Z2_PAIR_LOOP
#undef QV32_Z2_PAIR_OPERANDS

}  // namespace qv32::kernels::z2
