// The fixed-point frame against an exact reference: every value a GMP integer N standing for
// N / 2^F, with the truncating product and quotient and the wrap-around of the fixed-point
// numbers written out directly. Escape counts must agree pixel for pixel.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FixedKernels.h"
#include "engine/Fractal.h"
#include "engine/fixed/FixedFrame.h"
#include "platform/Messages.h"
#include "platform/X87.h"

namespace qv32::fixed {
namespace {

// ---- Exact model of a W-bit number with F fraction bits -------------------------------------
struct Model {
  // W is the full width of the modelled number in bits and F the bits below the binary point, so a
  // value N stands for N / 2^F; ModelOf gives 128/112 or 256/240, leaving 16 bits for sign and
  // integer part in both.
  unsigned W;
  unsigned F;

  // Returns 2^k by shifting a one; it serves both as the wrap modulus 2^W and as the fixed-point
  // one, 2^F.
  mpz_class Pow2(unsigned k) const {
    mpz_class r = 1;
    r <<= k;
    return r;
  }
  // Two's-complement wrap into [-2^(W-1), 2^(W-1)).
  mpz_class Wrap(const mpz_class& v) const {
    // Example with W = 8: v = 200 gives r = 200, which is at least 128, so 200 - 256 = -56; v =
    // -130 gives r = -130, then +256 = 126, which stays.
    const mpz_class m = Pow2(W);
    mpz_class r = v % m;  // sign of v
    if (r < 0) r += m;
    if (r >= Pow2(W - 1)) r -= m;
    return r;
  }
  mpz_class Mul(const mpz_class& a, const mpz_class& b) const {
    // Multiplies the magnitudes, shifts off F bits and reapplies the sign, so products truncate
    // toward zero rather than toward minus infinity. With F = 4, -3 * 3 (that is -0.1875 * 0.1875)
    // gives 9 >> 4 = 0, not -1. The magnitude is reduced to W bits before the sign goes back on.
    mpz_class m = (abs(a) * abs(b)) >> F;
    m %= Pow2(W);
    return Wrap(((a < 0) != (b < 0)) ? mpz_class(-m) : m);
  }
  mpz_class Div(const mpz_class& a, const mpz_class& b) const {
    // Same sign handling as Mul. With F = 4, 16 / 48 (1 / 3) gives (16 << 4) / 48 = 5, that is
    // 0.3125, truncated.
    mpz_class m = (abs(a) << F) / abs(b);  // divisors here are never zero
    m %= Pow2(W);
    return Wrap(((a < 0) != (b < 0)) ? mpz_class(-m) : m);
  }
  // Sums and differences wrap like W-bit two's-complement registers, with no saturation.
  mpz_class Add(const mpz_class& a, const mpz_class& b) const { return Wrap(a + b); }
  mpz_class Sub(const mpz_class& a, const mpz_class& b) const { return Wrap(a - b); }
  // Nearest representable value at or below q (enough for building test windows).
  mpz_class FromRational(const mpq_class& q) const {
    mpz_class r;
    // mpz_fdiv_q rounds toward minus infinity, so with F = 4 the rational -1/10 scales to -16/10
    // and floors to -2, not -1.
    const mpq_class scaled = q * mpq_class(Pow2(F));
    mpz_fdiv_q(r.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
    return Wrap(r);
  }
};

template <class Num>
constexpr Model ModelOf() {
  // Every type other than TInt128 gets the 256-bit model.
  return std::is_same_v<Num, TInt128> ? Model{128, 112} : Model{256, 240};
}

template <class Num>
Num ToNum(const mpz_class& v) {
  const Model m = ModelOf<Num>();
  // The signed value is wrapped, then lifted into [0, 2^W) so its bits can be cut into unsigned
  // 32-bit words.
  mpz_class u = m.Wrap(v);
  if (u < 0) u += m.Pow2(m.W);
  Num r{};
  // Words are filled from the last index down, taking the lowest 32 bits each time, so element 0
  // ends up with the most significant word.
  for (std::size_t i = r.size(); i-- > 0;) {
    r[i] = static_cast<std::uint32_t>(mpz_class(u & 0xFFFFFFFFu).get_ui());
    u >>= 32;
  }
  return r;
}

// ---- Reference pixel loop -----------------------------------------------------------------
struct RefParams {
  // Type runs from 1 to 8: Reference takes its power from (Type - 1) % 4 + 2, and types above 4
  // start from the reciprocal of the pixel.
  int Type = 1;
  bool Julia = false;
  // All of these are fixed-point integers already scaled by 2^F; MinModulus is the floor put under
  // the squared modulus before the reciprocal divides by it.
  mpz_class XL, YT, StepX, StepY, LimitSqr, Tol, JuliaRe, JuliaIm, MinModulus;
  std::int32_t MaxIter = 0;
  std::int32_t OptimStart = 0;
  // With this false, Reference never arms the periodicity check, so OptimStart and Tol have no
  // effect.
  bool OptimAllowed = false;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

struct RefImage {
  std::vector<std::int32_t> Counts;  // -1 for points of the set
  // Number of pixels ended by the periodicity check rather than by escape or the iteration limit.
  std::int32_t OptimCount = 0;
};

// Computes z^power + c with the same sequence of truncating operations the kernels are required to
// use. xx and yy are the caller's already truncated squares, reused here rather than recomputed,
// because recomputing them could give different low bits.
void RefStep(const Model& m, int power, mpz_class& x, mpz_class& y, const mpz_class& xx, const mpz_class& yy,
             const mpz_class& cx, const mpz_class& cy) {
  const mpz_class d = m.Sub(xx, yy);
  mpz_class nx, ny;
  switch (power) {
    case 2:
      nx = d;
      // The doubling is applied after the truncated product, so 2xy may differ from Mul(2x, y) in
      // the last bit.
      ny = m.Wrap(2 * m.Mul(x, y));
      break;
    case 3:
      // Real part (xx - 3yy)x and imaginary part (3xx - yy)y of z^3, each built from d = xx - yy.
      nx = m.Mul(m.Sub(d, m.Wrap(2 * yy)), x);
      ny = m.Mul(m.Add(d, m.Wrap(2 * xx)), y);
      break;
    case 4: {
      // For z^4: the imaginary part is (xx - yy) * 4xy and the real part (xx - yy)^2 - 4xx*yy.
      const mpz_class w = m.Wrap(4 * m.Mul(x, y));
      ny = m.Mul(d, w);
      nx = m.Sub(m.Mul(d, d), m.Wrap(4 * m.Mul(xx, yy)));
      break;
    }
    default: {
      // Power 5 is the only case left, since the power is always from 2 to 5. The factor 5 goes
      // through Mul as the fixed-point number 5, so it truncates like any other product; the
      // kernels receive the same five.
      const mpz_class five = mpz_class(5) << m.F;
      const mpz_class a = m.Mul(d, xx);
      const mpz_class b = m.Mul(d, yy);
      const mpz_class f = m.Wrap(4 * m.Mul(xx, yy));
      // Expands to (x^4 - 10x^2y^2 + 5y^4)x and (5x^4 - 10x^2y^2 + y^4)y, the two parts of z^5.
      nx = m.Mul(m.Sub(m.Sub(a, m.Mul(b, five)), f), x);
      ny = m.Mul(m.Sub(m.Sub(m.Mul(a, five), b), f), y);
      break;
    }
  }
  x = m.Add(nx, cx);
  y = m.Add(ny, cy);
}

RefImage Reference(const Model& m, const RefParams& p) {
  RefImage img;
  // Types 1 to 4 give powers 2 to 5, and types 5 to 8 repeat them; for example, type 6 gives 5 % 4
  // + 2 = 3.
  const int power = (p.Type - 1) % 4 + 2;
  // The periodicity check runs on a pixel only if the pixel before it in row-major order, across
  // row ends, was a point of the set; the first pixel of a frame never runs it.
  bool enabled = false;
  for (std::int32_t row = 0; row < p.Height; ++row) {
    // The row and column offsets are integer multiples of a step, not fixed-point products, so
    // they wrap without a shift.
    const mpz_class py = m.Sub(p.YT, m.Wrap(p.StepY * row));
    for (std::int32_t col = 0; col < p.Width; ++col) {
      const mpz_class px = m.Add(p.XL, m.Wrap(p.StepX * col));
      mpz_class x = px, y = py;
      // The start is conj(p) / |p|^2, the reciprocal of p. Flooring the squared modulus at
      // MinModulus keeps the origin from dividing by zero.
      if (p.Type > 4) {
        mpz_class r = m.Add(m.Mul(px, px), m.Mul(py, py));
        if (r < p.MinModulus) r = p.MinModulus;
        x = m.Div(px, r);
        y = m.Div(m.Wrap(-py), r);
      }
      // In Julia mode the pixel is only the start and the constant comes from the parameters;
      // otherwise the start, which may be the reciprocal, is also c.
      const mpz_class cx = p.Julia ? p.JuliaRe : x;
      const mpz_class cy = p.Julia ? p.JuliaIm : y;
      bool ph1 = false, ph2 = false;
      std::int64_t countdown = 0;
      mpz_class saved;
      std::int32_t result = -1;
      bool periodic = false;
      for (std::int32_t n = 0; n < p.MaxIter; ++n) {
        const mpz_class xx = m.Mul(x, x), yy = m.Mul(y, y), r = m.Add(xx, yy);
        // The check runs from iteration OptimStart on and comes before the bailout test, so a
        // match on the iteration that would escape ends the pixel as periodic. It saves r, waits
        // for a later r within Tol, saves that one, counts down n - OptimStart - 1 iterations and
        // compares once more. At c = -1 with OptimStart 0, r goes 1, 0, 1, 0, 1: the match at n =
        // 2 sets the countdown to 1, and n = 4 ends the pixel.
        if (enabled && n >= p.OptimStart) {
          if (ph2) {
            if (countdown == 0) {
              // The difference is wrapped again after abs, because the magnitude of the most
              // negative value does not fit in W bits.
              if (m.Wrap(abs(m.Sub(r, saved))) < p.Tol) {
                periodic = true;
                break;
              }
              // When the final compare fails, both flags clear, and the next iteration saves a
              // fresh modulus and starts over.
              ph1 = ph2 = false;
            } else {
              --countdown;
            }
          } else if (ph1) {
            ph2 = m.Wrap(abs(m.Sub(r, saved))) < p.Tol;
            if (ph2) {
              countdown = n - p.OptimStart - 1;
              saved = r;
            }
          } else {
            ph1 = true;
            saved = r;
          }
        }
        // The count is the number of steps taken before the bailout; a start already on or outside
        // the circle gives 0. With MaxIter 0 the loop never runs, and every pixel stays -1.
        if (r >= p.LimitSqr) {
          result = n;
          break;
        }
        RefStep(m, power, x, y, xx, yy, cx, cy);
      }
      if (periodic) ++img.OptimCount;
      enabled = result < 0 && p.OptimAllowed;
      img.Counts.push_back(result);
    }
  }
  return img;
}

// ---- Running the frame ----------------------------------------------------------------------
template <class Num>
FixedFrameInput<Num> InputFrom(const RefParams& p) {
  // Only the frame geometry and the iteration parameters are converted; callers set the colour
  // mode, the pixel width, the padding and the buffer.
  FixedFrameInput<Num> in;
  in.XL = ToNum<Num>(p.XL);
  in.YT = ToNum<Num>(p.YT);
  in.StepX = ToNum<Num>(p.StepX);
  in.StepY = ToNum<Num>(p.StepY);
  in.LimitSqr = ToNum<Num>(p.LimitSqr);
  in.OptimTolerance = ToNum<Num>(p.Tol);
  in.JuliaRe = ToNum<Num>(p.JuliaRe);
  in.JuliaIm = ToNum<Num>(p.JuliaIm);
  in.MinModulus = ToNum<Num>(p.MinModulus);
  in.MaxIter = p.MaxIter;
  in.OptimStart = p.OptimStart;
  // An allowed check is passed as -1 and a disallowed one as 0.
  in.OptimEnabled = p.OptimAllowed ? -1 : 0;
  in.Width = p.Width;
  in.Height = p.Height;
  in.Julia = p.Julia;
  return in;
}

// The interleaved frame the kernels use, or the plain one-pixel-at-a-time frame.
enum class Frame { Interleaved, Plain };

template <int Type, class Num>
std::int32_t RunType(const FixedFrameInput<Num>& in, Frame frame) {
  const platform::X87CalcScope calc;
  // Callers treat the returned value as the count of pixels ended by the periodicity check.
  return frame == Frame::Interleaved ? RunFixedFrame<Num, Type>(in) : RunFixedFrameReference<Num, Type>(in);
}

template <class Num>
std::int32_t Run(int type, const FixedFrameInput<Num>& in, Frame frame = Frame::Interleaved) {
  // Each runtime type picks its own template instance; any type outside 1 to 7 runs type 8.
  switch (type) {
    case 1: return RunType<1>(in, frame);
    case 2: return RunType<2>(in, frame);
    case 3: return RunType<3>(in, frame);
    case 4: return RunType<4>(in, frame);
    case 5: return RunType<5>(in, frame);
    case 6: return RunType<6>(in, frame);
    case 7: return RunType<7>(in, frame);
    default: return RunType<8>(in, frame);
  }
}

// Raw counts: two bytes per pixel, rows padded to four bytes.
template <class Num>
std::vector<std::uint8_t> RenderCounts(int type, FixedFrameInput<Num> in, std::int32_t& optimCount, Frame frame) {
  // Colour mode -1 makes the frame store the raw escape count in each two-byte pixel.
  in.ColorMode = -1;
  in.PixelBytes = 2;
  // For width 13: 26 bytes, 26 % 4 = 2, so 2 bytes of padding give 28-byte rows; for width 12, (4
  // - 0) % 4 = 0.
  in.RowPadding = (4 - (in.Width * 2) % 4) % 4;
  // The 0xCD fill means any pixel the frame skips decodes as 0xCDCD, 52685, which no reference
  // count here reaches.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>((in.Width * 2 + in.RowPadding) * in.Height), 0xCD);
  in.Buffer = buffer.data();
  optimCount = Run(type, in, frame);
  return buffer;
}

std::vector<std::int32_t> DecodeCounts(const std::vector<std::uint8_t>& buffer, std::int32_t w, std::int32_t h) {
  // Must use the same stride rule as RenderCounts.
  const std::int32_t rowBytes = w * 2 + (4 - (w * 2) % 4) % 4;
  std::vector<std::int32_t> counts;
  for (std::int32_t row = 0; row < h; ++row) {
    for (std::int32_t col = 0; col < w; ++col) {
      const auto at = static_cast<std::size_t>(row * rowBytes + col * 2);
      // Little-endian: low byte first. The value 0xFFFF marks a point of the set and maps back to
      // the reference's -1.
      const std::int32_t v = buffer[at] | (buffer[at + 1] << 8);
      counts.push_back(v == 0xFFFF ? -1 : v);
    }
  }
  return counts;
}

// Parses exact rational text such as "-5/4" or "3/2".
mpq_class Q(const char* text) { return mpq_class(text); }

struct Window {
  const char* name;
  const char* left;  // rationals: "-2", "-743643887037151/1000000000000000"
  const char* top;
  const char* step;
  std::int32_t maxIter;
  std::int32_t width;
  std::int32_t height;
};

// A coarse view with the origin on a pixel (the reciprocal floor).
const Window kCoarse{"coarse", "-2", "3/2", "1/4", 60, 13, 11};

template <class Num>
RefParams ParamsFor(const Window& w, int type, bool julia) {
  // The bailout is the exact squared radius 4, and the periodicity check stays off until a test
  // sets OptimAllowed.
  const Model m = ModelOf<Num>();
  RefParams p;
  p.Type = type;
  p.Julia = julia;
  p.XL = m.FromRational(Q(w.left));
  p.YT = m.FromRational(Q(w.top));
  // Both axes share one step, so pixels are square.
  p.StepX = p.StepY = m.FromRational(Q(w.step));
  p.LimitSqr = mpz_class(4) << m.F;
  p.Tol = m.FromRational(Q("1/1000000"));
  p.JuliaRe = m.FromRational(Q("-3/10"));
  p.JuliaIm = m.FromRational(Q("3/5"));
  p.MinModulus = m.FromRational(Q("1/1000"));
  p.MaxIter = w.maxIter;
  p.Width = w.width;
  p.Height = w.height;
  return p;
}

template <class Num>
void ExpectSameCounts(const RefParams& p, const std::string& what) {
  // The reference is computed once and compared with both frames. ASSERT stops at the first
  // differing pixel and reports its column and row, taken from the row-major index.
  const RefImage ref = Reference(ModelOf<Num>(), p);
  for (const Frame frame : {Frame::Interleaved, Frame::Plain}) {
    const std::string name = what + (frame == Frame::Plain ? " (plain frame)" : "");
    std::int32_t optimCount = -1;
    const auto buffer = RenderCounts(p.Type, InputFrom<Num>(p), optimCount, frame);
    const auto counts = DecodeCounts(buffer, p.Width, p.Height);
    ASSERT_EQ(counts.size(), ref.Counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
      ASSERT_EQ(counts[i], ref.Counts[i]) << name << " pixel " << i % static_cast<std::size_t>(p.Width) << ","
                                          << i / static_cast<std::size_t>(p.Width);
    }
    EXPECT_EQ(optimCount, ref.OptimCount) << name;
  }
}

template <class Num>
class FixedFrameVsReference : public ::testing::Test {};
using NumberTypes = ::testing::Types<TInt128, TInt256>;
TYPED_TEST_SUITE(FixedFrameVsReference, NumberTypes);

TYPED_TEST(FixedFrameVsReference, EveryTypeAndKindMatchesCoarseView) {
  // Covers all eight formula types, each as a Mandelbrot and as a Julia frame.
  for (int type = 1; type <= 8; ++type) {
    for (const bool julia : {false, true}) {
      const RefParams p = ParamsFor<TypeParam>(kCoarse, type, julia);
      ExpectSameCounts<TypeParam>(p, "type " + std::to_string(type) + (julia ? " julia" : " mandel"));
    }
  }
}

// Deterministic values in (-2, 2) with every fraction bit in use.
template <class Num>
mpz_class Scrambled(std::uint64_t& seed) {
  // Draws ceil((F + 2) / 32) words from the high halves of a 64-bit linear congruential state: 4
  // words for F = 112, 8 for F = 240. The seed is passed by reference, so successive calls
  // continue one sequence.
  const Model m = ModelOf<Num>();
  mpz_class v = 0;
  for (unsigned bits = 0; bits < m.F + 2; bits += 32) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    v = (v << 32) + static_cast<unsigned long>(seed >> 32);
  }
  v %= m.Pow2(m.F + 2);  // below 4
  // The remainder lies below 4 * 2^F, and subtracting 2 * 2^F centres it on zero.
  return v - m.Pow2(m.F + 1);
}

template <int Power, class Num>
void ExpectExactSteps(std::uint64_t seed) {
  const Model m = ModelOf<Num>();
  // The factor 5 is built with FromText, not from the model, so the step and the reference receive
  // their five by independent routes.
  Num five{};
  FromText("5", five);
  for (int i = 0; i < 200; ++i) {
    const mpz_class x = Scrambled<Num>(seed), y = Scrambled<Num>(seed);
    const mpz_class cx = Scrambled<Num>(seed), cy = Scrambled<Num>(seed);
    // Both sides get the same model squares, so a mismatch can only come from the step itself.
    const mpz_class xx = m.Mul(x, x), yy = m.Mul(y, y);
    mpz_class rx = x, ry = y;
    RefStep(m, Power, rx, ry, xx, yy, cx, cy);
    Num nx = ToNum<Num>(x), ny = ToNum<Num>(y);
    detail::Step<Power>(nx, ny, ToNum<Num>(xx), ToNum<Num>(yy), ToNum<Num>(cx), ToNum<Num>(cy), five);
    ASSERT_EQ(nx, ToNum<Num>(rx)) << "power " << Power << " case " << i;
    ASSERT_EQ(ny, ToNum<Num>(ry)) << "power " << Power << " case " << i;
  }
}

TYPED_TEST(FixedFrameVsReference, OneStepIsExactToTheLastBit) {
  // Every product truncates, so only the defined order of operations gives these bits.
  ExpectExactSteps<2, TypeParam>(1);
  // Each power uses its own seed, so the four powers see different operands.
  ExpectExactSteps<3, TypeParam>(2);
  ExpectExactSteps<4, TypeParam>(3);
  ExpectExactSteps<5, TypeParam>(4);
}

TYPED_TEST(FixedFrameVsReference, ReciprocalStartIsExactToTheLastBit) {
  // Checks StartPixel<5>, the reciprocal start, against the model's Div with the floored squared
  // modulus.
  const Model m = ModelOf<TypeParam>();
  std::uint64_t seed = 5;
  FixedFrameInput<TypeParam> in;
  in.MinModulus = ToNum<TypeParam>(m.FromRational(Q("1/1000")));
  for (int i = 0; i < 200; ++i) {
    // Every fourth point lies inside the disc of squared radius 0.001.
    mpz_class px = Scrambled<TypeParam>(seed), py = Scrambled<TypeParam>(seed);
    if (i % 4 == 0) {
      // Both coordinates fall below 2/128 = 1/64 in magnitude, so the squared modulus is below
      // 2/4096, about 0.00049, which is under the 0.001 floor.
      px /= 128;
      py /= 128;
    }
    mpz_class r = m.Add(m.Mul(px, px), m.Mul(py, py));
    if (r < m.FromRational(Q("1/1000"))) r = m.FromRational(Q("1/1000"));
    TypeParam x{}, y{}, cx{}, cy{};
    // Outside Julia mode the test expects the constant to equal the reciprocal start.
    detail::StartPixel<5>(in, ToNum<TypeParam>(px), ToNum<TypeParam>(py), x, y, cx, cy);
    ASSERT_EQ(x, ToNum<TypeParam>(m.Div(px, r))) << i;
    ASSERT_EQ(y, ToNum<TypeParam>(m.Div(m.Wrap(-py), r))) << i;
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);
  }
}

// A point of the edge of what stays within the iteration limit on the line y = 1/10, to within
// `resolution`, found by bisection with the reference: (0, 1/10) stays, (-5/2, 1/10) escapes at
// once, in every formula type.
mpz_class EdgeOnLine(const Model& m, const RefParams& like, const mpz_class& y, const mpz_class& resolution) {
  // Each probe is a one-pixel reference frame at (XL, y); integer halving of the midpoint
  // truncates, and the loop stops once the gap is at most the resolution.
  RefParams p = like;
  p.Width = p.Height = 1;
  p.YT = y;
  mpz_class inside = 0, outside = m.FromRational(Q("-5/2"));
  while (inside - outside > resolution) {
    p.XL = (inside + outside) / 2;
    (Reference(m, p).Counts[0] < 0 ? inside : outside) = p.XL;
  }
  return inside;
}

TYPED_TEST(FixedFrameVsReference, DeepViewBelowFloatingResolution) {
  // Pixels 1e-20 (Int128) or 1e-40 (Int256) apart across the edge of the pixels that escape
  // within 100 iterations: far below what the floating types resolve, yet the counts differ.
  const Model m = ModelOf<TypeParam>();
  // In fixed-point units, 1e-20 is about 2^112 * 1e-20, roughly 5.2e13, and 1e-40 is about 2^240 *
  // 1e-40, roughly 1.8e32, so both steps are exact multiples of whole units.
  const mpz_class step = m.FromRational(Q(std::is_same_v<TypeParam, TInt128> ? "1/100000000000000000000"
                                                                              : "1/10000000000000000000000000000000000000000"));
  for (const int type : {1, 2, 3, 4}) {
    RefParams p = ParamsFor<TypeParam>(kCoarse, type, false);
    // The edge is found with 100 iterations but the image runs 400, so pixels on the inner side
    // get counts of their own.
    p.MaxIter = 400;
    p.Width = 8;
    p.Height = 6;
    p.StepX = p.StepY = step;
    const mpz_class y = m.FromRational(Q("1/10"));
    RefParams shallow = p;
    shallow.MaxIter = 100;
    // The start is four steps left of the edge and three steps above the line, so the 8 columns
    // straddle the edge and row 3 lies exactly on y = 1/10.
    p.XL = EdgeOnLine(m, shallow, y, step) - 4 * step;
    p.YT = y + 3 * step;
    const RefImage ref = Reference(m, p);
    // Guards against a flat view, in which matching counts would prove nothing.
    ASSERT_GE(std::set<std::int32_t>(ref.Counts.begin(), ref.Counts.end()).size(), 2u) << "type " << type;
    ExpectSameCounts<TypeParam>(p, "deep type " + std::to_string(type));
  }
}

TYPED_TEST(FixedFrameVsReference, PeriodicityCheckEndsTheSamePixels) {
  for (const int type : {1, 2, 5, 7}) {
    for (const std::int32_t optimStart : {0, 5}) {
      RefParams p = ParamsFor<TypeParam>(kCoarse, type, false);
      p.MaxIter = 300;
      p.OptimAllowed = true;
      p.OptimStart = optimStart;
      // A tolerance of 1/1000 lets the check fire far more often than the default 1/1000000.
      p.Tol = ModelOf<TypeParam>().FromRational(Q("1/1000"));
      ExpectSameCounts<TypeParam>(p, "type " + std::to_string(type) + " start " + std::to_string(optimStart));
    }
  }
}

TYPED_TEST(FixedFrameVsReference, PeriodicityFiresAndIsCounted) {
  // The real axis from -1.25 to 0: the superattracting centres -1 and 0 return to their first
  // modulus and are ended by the check, but only because the pixel before each is a point of
  // the set; the first pixel of a call never runs it.
  RefParams p = ParamsFor<TypeParam>(kCoarse, 1, false);
  const Model m = ModelOf<TypeParam>();
  // The six pixels are -5/4, -1, -3/4, -1/2, -1/4 and 0, all on the real axis.
  p.XL = m.FromRational(Q("-5/4"));
  p.YT = 0;
  p.StepX = p.StepY = m.FromRational(Q("1/4"));
  p.Width = 6;
  p.Height = 1;
  p.MaxIter = 500;
  p.OptimAllowed = true;
  p.OptimStart = 0;
  p.Tol = m.FromRational(Q("1/100000"));
  const RefImage ref = Reference(m, p);
  ASSERT_GE(ref.OptimCount, 2);
  ExpectSameCounts<TypeParam>(p, "real axis");
  p.OptimAllowed = false;
  // With the check disallowed, the same pixels run to the iteration limit, and the counts must
  // still match.
  EXPECT_EQ(Reference(m, p).OptimCount, 0);
  ExpectSameCounts<TypeParam>(p, "real axis without the check");
}

TYPED_TEST(FixedFrameVsReference, LimitAboveRangeWrapsLikeTheReference) {
  // A squared bailout near the top of the range lets the squares wrap; the frame must go on
  // with the wrapped values exactly as two's-complement arithmetic does.
  RefParams p = ParamsFor<TypeParam>(kCoarse, 1, true);
  const Model m = ModelOf<TypeParam>();
  // Both models hold integer parts only in [-32768, 32768), so a bailout of 30000 sits near the
  // top. With c = 150 the first iterate has a squared modulus near 22500 and does not escape, and
  // the next squares wrap.
  p.LimitSqr = m.FromRational(Q("30000"));
  p.JuliaRe = m.FromRational(Q("150"));
  p.MaxIter = 20;
  ExpectSameCounts<TypeParam>(p, "wrapping");
}

// ---- Single pixels and the output stage ------------------------------------------------------
template <class Num>
struct OnePixel {
  // A single pixel written into eight bytes, enough for one pixel plus its row padding in either
  // output width.
  FixedFrameInput<Num> in;
  std::array<std::uint8_t, 8> buffer{};

  OnePixel(const char* re, const char* im) {
    const Model m = ModelOf<Num>();
    in.XL = ToNum<Num>(m.FromRational(Q(re)));
    in.YT = ToNum<Num>(m.FromRational(Q(im)));
    in.LimitSqr = ToNum<Num>(mpz_class(4) << m.F);
    in.MinModulus = ToNum<Num>(m.FromRational(Q("1/1000")));
    in.MaxIter = 50;
    in.Width = 1;
    in.Height = 1;
    in.Colors.ColorCount = 235;
    in.Colors.MaxIter = 50;
    in.Buffer = buffer.data();
  }
  std::int32_t Raw(int type) {
    in.ColorMode = -1;
    in.PixelBytes = 2;
    // Two bytes of count and two bytes of padding fill one four-byte row.
    in.RowPadding = 2;
    Run(type, in);
    return buffer[0] | (buffer[1] << 8);
  }
  // In palette mode one index byte is written, followed by three bytes of padding.
  std::uint8_t Palette(int type, std::uint8_t colorSetMode) {
    in.ColorMode = 1;
    in.PixelBytes = 1;
    in.RowPadding = 3;
    in.ColorSetMode = colorSetMode;
    Run(type, in);
    return buffer[0];
  }
};

TYPED_TEST(FixedFrameVsReference, StartValuesOfSinglePixels) {
  // (0, 3) escapes at once; its x = 0 is not above zero, so mode 28 gives NC shr 1.
  EXPECT_EQ(OnePixel<TypeParam>("0", "3").Raw(1), 0);
  EXPECT_EQ(OnePixel<TypeParam>("0", "3").Palette(1, 28), 235 >> 1);
  // 1 / (0.5, 0) = (2, 0): squared modulus exactly 4 escapes with n = 0.
  EXPECT_EQ(OnePixel<TypeParam>("1/2", "0").Raw(5), 0);
  // The origin is raised to the floor, maps to zero and stays there in every reciprocal type.
  for (const int type : {5, 6, 7, 8}) EXPECT_EQ(OnePixel<TypeParam>("0", "0").Raw(type), 0xFFFF) << type;
  // A point of the set is 235 in palette mode.
  EXPECT_EQ(OnePixel<TypeParam>("0", "0").Palette(1, 0), 235);
}

// With colour set mode 30, escaping pixels are expected to hold 0 and points of the set the colour
// count, 235.
TYPED_TEST(FixedFrameVsReference, ModeWithoutRuleKeepsThePreviousIndex) {
  RefParams p = ParamsFor<TypeParam>(kCoarse, 1, false);
  FixedFrameInput<TypeParam> in = InputFrom<TypeParam>(p);
  in.ColorMode = 1;
  in.PixelBytes = 1;
  // For width 13: 13 % 4 = 1, so 3 bytes of padding give 16-byte rows.
  in.RowPadding = (4 - in.Width % 4) % 4;
  in.ColorSetMode = 30;
  in.Colors.ColorCount = 235;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>((in.Width + in.RowPadding) * in.Height), 0xCD);
  in.Buffer = buffer.data();
  Run(1, in);
  const RefImage ref = Reference(ModelOf<TypeParam>(), p);
  for (std::int32_t i = 0; i < in.Width * in.Height; ++i) {
    const auto at = static_cast<std::size_t>((i / in.Width) * (in.Width + in.RowPadding) + i % in.Width);
    EXPECT_EQ(buffer[at], ref.Counts[static_cast<std::size_t>(i)] < 0 ? 235 : 0) << i;
  }
}

TYPED_TEST(FixedFrameVsReference, ColourModesAgreeThroughTheTable) {
  // Colour modes 2 to 4 store the table entry of the index that mode 1 stores, cut to their
  // width; points of the set are 0. Rows are padded to four bytes and padding is not written.
  RefParams p = ParamsFor<TypeParam>(kCoarse, 2, false);
  std::array<std::uint32_t, 256> table{};
  // Every byte lane of an entry differs, so a truncated width shows which bytes were kept; entry 1
  // is 0xA501FE5B, and its two low bytes are 0xFE5B.
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = 0xA5000000u | (i << 16) | ((255 - i) << 8) | (i ^ 0x5A);
  // Each render starts again from the same parameters and refills the buffer with 0xEE, so padding
  // the frame writes would show up.
  auto render = [&](std::int8_t colorMode, std::int32_t bytes) {
    FixedFrameInput<TypeParam> in = InputFrom<TypeParam>(p);
    in.ColorMode = colorMode;
    in.PixelBytes = bytes;
    in.RowPadding = (4 - (in.Width * bytes) % 4) % 4;
    in.ColorSetMode = 5;
    in.Colors.ColorCount = 200;
    in.ColorTable = table.data();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>((in.Width * bytes + in.RowPadding) * in.Height), 0xEE);
    in.Buffer = buffer.data();
    Run(2, in);
    return buffer;
  };
  const auto palette = render(1, 1);
  const std::int32_t rowPal = p.Width + (4 - p.Width % 4) % 4;
  for (const std::int32_t bytes : {2, 3, 4}) {
    const auto out = render(static_cast<std::int8_t>(bytes), bytes);
    const std::int32_t rowOut = p.Width * bytes + (4 - (p.Width * bytes) % 4) % 4;
    for (std::int32_t row = 0; row < p.Height; ++row) {
      for (std::int32_t col = 0; col < p.Width; ++col) {
        const std::uint8_t index = palette[static_cast<std::size_t>(row * rowPal + col)];
        const std::uint32_t expected = index == 235 ? 0u : table[index];
        std::uint32_t got = 0;
        for (std::int32_t b = 0; b < bytes; ++b) {
          got |= static_cast<std::uint32_t>(out[static_cast<std::size_t>(row * rowOut + col * bytes + b)]) << (8 * b);
        }
        // Four bytes take the full mask directly, because shifting a 32-bit one by 32 is
        // undefined.
        const std::uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        EXPECT_EQ(got, expected & mask) << bytes << " bytes at " << col << "," << row;
      }
      for (std::int32_t pad = p.Width * bytes; pad < rowOut; ++pad) {
        EXPECT_EQ(out[static_cast<std::size_t>(row * rowOut + pad)], 0xEE);
      }
    }
  }
}

TYPED_TEST(FixedFrameVsReference, InterleavedFrameMatchesThePlainOneEverywhere) {
  // A larger view across the boundary of the set with an eager periodicity check: pixels end in
  // every way and in every order, so the two pixels in flight often wait on each other's check.
  // A tolerance of 1/2 lets the check fire on orbits that go on to escape, so a pixel may end
  // before the one ahead of it has decided whether its check counts.
  const Model m = ModelOf<TypeParam>();
  std::array<std::uint32_t, 256> table{};
  // A second table, so the full four-byte pixels compare different values in every byte.
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = i * 0x01030507u;
  for (int type = 1; type <= 8; ++type) {
    for (const char* tolerance : {"1/50", "1/2"}) {
      for (const std::uint8_t colorSetMode : {std::uint8_t{5}, std::uint8_t{30}}) {
        RefParams p = ParamsFor<TypeParam>(kCoarse, type, false);
        // A 48 by 40 view with step 1/20 covers x from -2.1 to 0.3 and y from 1.2 down to -0.8.
        p.XL = m.FromRational(Q("-21/10"));
        p.YT = m.FromRational(Q("6/5"));
        p.StepX = p.StepY = m.FromRational(Q("1/20"));
        p.Width = 48;
        p.Height = 40;
        p.MaxIter = 150;
        p.OptimAllowed = true;
        p.OptimStart = 3;
        p.Tol = m.FromRational(Q(tolerance));
        FixedFrameInput<TypeParam> in = InputFrom<TypeParam>(p);
        in.ColorMode = 4;
        in.PixelBytes = 4;
        in.ColorSetMode = colorSetMode;
        in.Colors.ColorCount = 100;
        in.Colors.MaxIter = p.MaxIter;
        in.ColorTable = table.data();
        // 48 four-byte pixels make 192 bytes per row, a multiple of four, so the buffers are sized
        // without padding.
        std::vector<std::uint8_t> plain(static_cast<std::size_t>(p.Width * p.Height * 4)), fast(plain.size());
        in.Buffer = plain.data();
        const std::int32_t plainCount = Run(type, in, Frame::Plain);
        in.Buffer = fast.data();
        const std::int32_t fastCount = Run(type, in, Frame::Interleaved);
        const std::string what = "type " + std::to_string(type) + " tolerance " + tolerance + " mode " +
                                 std::to_string(colorSetMode);
        // Requires the check to fire at least once, so that its bookkeeping is exercised.
        EXPECT_GT(plainCount, 0) << what;
        EXPECT_EQ(fastCount, plainCount) << what;
        EXPECT_EQ(fast, plain) << what;
      }
    }
  }
}

TYPED_TEST(FixedFrameVsReference, NoIterationsMakesEveryPixelAPointOfTheSet) {
  RefParams p = ParamsFor<TypeParam>(kCoarse, 1, false);
  // With no iterations allowed, every pixel stays a point of the set.
  p.MaxIter = 0;
  ExpectSameCounts<TypeParam>(p, "no iterations");
}

// ---- The kernels of the fractal object ------------------------------------------------------
TEST(FixedKernelTable, OneKernelPerTypeAndWidth) {
  std::vector<KernelFn> seen;
  for (std::int32_t type = 1; type <= 8; ++type) {
    for (const std::int32_t numeric : {3, 4}) {
      // Sixteen combinations must each give a distinct, non-null kernel; the pairs tested below
      // must give null.
      const KernelFn k = FixedKernelFor(type, numeric);
      ASSERT_NE(k, nullptr);
      EXPECT_EQ(std::count(seen.begin(), seen.end(), k), 0);
      seen.push_back(k);
    }
  }
  for (const auto& [type, numeric] : {std::pair{0, 3}, {9, 3}, {1, 2}, {1, 5}, {1, -1}}) {
    EXPECT_EQ(FixedKernelFor(type, numeric), nullptr) << type << "," << numeric;
  }
}

template <class Num>
TFracNumber CellOf(const mpz_class& v) {
  TFracNumber cell;
  if constexpr (std::is_same_v<Num, TInt128>) {
    cell.setInt128(ToNum<Num>(v));
  } else {
    cell.setInt256(ToNum<Num>(v));
  }
  return cell;
}

// A fractal set up in a fixed-point type with the kernel of its type installed.
template <class Num>
struct FixedFractal {
  platform::ScopedMessageRecorder messages;
  TFractal f{TFractalKind::Auxiliary};

  FixedFractal(const RefParams& p) {
    const TNumericType numeric = std::is_same_v<Num, TInt128> ? ntInt128 : ntInt256;
    f.SetPrecisionMode(2);
    f.SetColorMode(-1);
    f.SetSize(p.Width, p.Height);
    f.SetNumericType(numeric);
    f.SetFractalType(p.Type);
    f.SetIterations(p.MaxIter);
    if (p.Julia) f.SetJuliaConst(CellOf<Num>(p.JuliaRe), CellOf<Num>(p.JuliaIm));
    TFracArea area;
    area.XL = CellOf<Num>(p.XL);
    // The right and bottom edges lie one step past the last column and the last row.
    area.XR = CellOf<Num>(p.XL + p.StepX * p.Width);
    area.YT = CellOf<Num>(p.YT);
    area.YB = CellOf<Num>(p.YT - p.StepY * p.Height);
    f.SetArea(area);
    // Both entries for the type and numeric kind receive the same kernel before SelectKernel
    // chooses one, so either choice runs it.
    for (std::size_t kind = 0; kind < 2; ++kind) {
      f.KernelTable[static_cast<std::size_t>(p.Type - 1)][static_cast<std::size_t>(numeric)][kind] =
          FixedKernelFor(p.Type, numeric);
    }
    f.SelectKernel();
  }
};

TYPED_TEST(FixedFrameVsReference, FractalKernelsReadTheirFractal) {
  for (int type = 1; type <= 8; ++type) {
    for (const bool julia : {false, true}) {
      const std::string what = "type " + std::to_string(type) + (julia ? " julia" : " mandel");
      RefParams p = ParamsFor<TypeParam>(kCoarse, type, julia);
      p.Width = 9;
      p.Height = 7;
      // A 9 by 7 frame gives 18-byte rows plus 2 bytes of padding, the layout DecodeCounts
      // expects.
      p.MaxIter = 40;
      FixedFractal<TypeParam> fx(p);
      ASSERT_EQ(fx.f.GetJulia(), julia ? 1 : 0);
      // Calculate writes raw counts into the fractal's own buffer, since the colour mode was set
      // to -1.
      ASSERT_TRUE(fx.f.Calculate()) << what;
      const RefImage ref = Reference(ModelOf<TypeParam>(), p);
      std::vector<std::uint8_t> buffer(fx.f.Buffer, fx.f.Buffer + fx.f.BufferSize);
      EXPECT_EQ(DecodeCounts(buffer, p.Width, p.Height), ref.Counts) << what;
    }
  }
}

TEST(FixedKernelTable, SizeLargerThanTheBufferIsRefused) {
  RefParams p = ParamsFor<TInt128>(kCoarse, 1, false);
  p.Width = 8;
  p.Height = 4;
  FixedFractal<TInt128> fx(p);
  std::fill(fx.f.Buffer, fx.f.Buffer + fx.f.BufferSize, std::uint8_t{0x77});
  // The height grows after the buffer was sized, so the kernel called directly must refuse the
  // frame.
  fx.f.Height += 1;  // no buffer behind the extra row
  EXPECT_FALSE(FixedKernelFor(1, ntInt128)(fx.f));
  EXPECT_EQ(fx.f.GetError(), 15);
  // Every byte must still hold 0x77, so the refused call wrote nothing.
  EXPECT_EQ(std::count(fx.f.Buffer, fx.f.Buffer + fx.f.BufferSize, 0x77), fx.f.BufferSize);
}

}  // namespace
}  // namespace qv32::fixed
