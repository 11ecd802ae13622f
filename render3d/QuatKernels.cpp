/*
 * Builds constant tables of iteration kernels, one instantiation per width, formula and
 * Mandelbrot/Julia choice, and of volume scans per width and direct/reciprocal start. QuatKernel
 * and QuatScan only range-check their arguments and index these tables. A scan first sums the row
 * y values serially. It then hands bands of rows to the job pool; each band fills its own work
 * record per voxel, asks the kernel, and writes a whole column of ResZ bytes per cell. The scan
 * reads every slot as T, so in.Kernel must come from the same numeric type.
 */
#include "render3d/QuatKernels.h"

#include <array>
#include <vector>

#include "engine/kernels/JobPool.h"
#include "platform/X87.h"

namespace qv32 {
namespace {

// Every product and sum runs in extended precision; only the components are rounded to T when
// stored, which is what makes the Single orbits differ from the Double ones.
template <typename T, int Formula, bool Julia>
std::int32_t IterPoint(const TQuatWork& work) {
  // Formulas 1-4 give powers 2-5 from p; formulas 5-8 give the same powers 2-5 from 1/p. For
  // example, formula 6 is power 3 started at the reciprocal.
  constexpr bool reciprocal = Formula >= 5;
  constexpr int power = reciprocal ? Formula - 3 : Formula + 1;
  const TQuatNumber& startX = reciprocal ? work.RX : work.X;
  const TQuatNumber& startY = reciprocal ? work.RY : work.Y;
  const TQuatNumber& startZ = reciprocal ? work.RZ : work.Z;
  const TQuatNumber& startW = reciprocal ? work.RW : work.W;
  T a = QuatLoad<T>(startX), b = QuatLoad<T>(startY), c = QuatLoad<T>(startZ), d = QuatLoad<T>(startW);
  // A Mandelbrot point is its own c; a Julia set uses the fixed JX..JW for every point.
  const long double ca = Julia ? QuatLoad<T>(work.JX) : a;
  const long double cb = Julia ? QuatLoad<T>(work.JY) : b;
  const long double cc = Julia ? QuatLoad<T>(work.JZ) : c;
  const long double cd = Julia ? QuatLoad<T>(work.JW) : d;
  const long double bailout = QuatLoad<T>(work.BailoutSquare);
  constexpr long double three = static_cast<T>(3);
  constexpr long double four = static_cast<T>(4);
  // The escape result flips for reciprocal formulas: direct ones return 0 on escape, reciprocal
  // ones 1.
  constexpr std::int32_t escaped = reciprocal ? 1 : 0;

  for (std::int32_t n = 0; n < work.MaxIterations; ++n) {
    const long double la = a, lb = b, lc = c, ld = d;
    const long double aa = la * la, bb = lb * lb, cc2 = lc * lc, dd = ld * ld;
    // The two summation orders differ, and each extended addition rounds, so reordering can move
    // points lying on the bailout edge.
    const long double sum = power == 2 ? ((dd + cc2) + bb) + aa : ((aa + bb) + cc2) + dd;
    // Written as a negation so a NaN sum also counts as escaped.
    if (!(sum < bailout)) return escaped;
    if constexpr (power == 2) {
      // Quaternion square: real part a^2 - |v|^2, vector part 2a times v.
      const long double t = la + la;
      a = static_cast<T>(((aa - bb) - cc2) - dd + ca);
      b = static_cast<T>(t * lb + cb);
      c = static_cast<T>(t * lc + cc);
      d = static_cast<T>(t * ld + cd);
    } else if constexpr (power == 3) {
      // Cube: real part a(a^2 - 3s), vector part (3a^2 - s)v, where s is |v|^2.
      const long double s = bb + (cc2 + dd);
      const long double k = aa * three - s;
      a = static_cast<T>((aa - s * three) * la + ca);
      b = static_cast<T>(k * lb + cb);
      c = static_cast<T>(k * lc + cc);
      d = static_cast<T>(k * ld + cd);
    } else if constexpr (power == 4) {
      // Fourth power as the square of the square: p = a^2 - s gives real part p^2 - 4a^2 s and
      // vector part 4ap v.
      const long double s = bb + (cc2 + dd);
      const long double p = aa - s;
      const long double a4 = la * four;
      a = static_cast<T>(p * p - (aa * four) * s + ca);
      b = static_cast<T>((a4 * lb) * p + cb);
      c = static_cast<T>((a4 * lc) * p + cc);
      d = static_cast<T>((a4 * ld) * p + cd);
    } else {
      // Fifth power as the fourth times q: r is the fourth power's real part, giving real part a(r
      // - 4ps) and vector part (r + 4a^2 p)v.
      const long double s = bb + (cc2 + dd);
      const long double p = aa - s;
      const long double r = p * p - (aa * s) * four;
      const long double k = (aa * p) * four + r;
      a = static_cast<T>((r - (p * s) * four) * la + ca);
      b = static_cast<T>(k * lb + cb);
      c = static_cast<T>(k * lc + cc);
      d = static_cast<T>(k * ld + cd);
    }
  }
  // Reached when MaxIterations runs out, including MaxIterations <= 0, so such points count as
  // bounded.
  return 1 - escaped;
}

template <typename T, int Formula>
constexpr std::array<TQuatKernel, 2> KernelPair() {
  return {&IterPoint<T, Formula, false>, &IterPoint<T, Formula, true>};
}

template <typename T>
constexpr std::array<std::array<TQuatKernel, 2>, 8> KernelsOfType() {
  return {KernelPair<T, 1>(), KernelPair<T, 2>(), KernelPair<T, 3>(), KernelPair<T, 4>(),
          KernelPair<T, 5>(), KernelPair<T, 6>(), KernelPair<T, 7>(), KernelPair<T, 8>()};
}

// Indexed [numericType][formula - 1][julia].
constexpr std::array<std::array<std::array<TQuatKernel, 2>, 8>, 3> kKernelTable{
    KernelsOfType<float>(), KernelsOfType<double>(), KernelsOfType<long double>()};

template <typename T>
void StoreWidth(TQuatNumber& slot, long double value) {
  // Rounds the extended product to T, as the kernels round their components.
  QuatStore<T>(slot, static_cast<T>(value));
}

// The grid is walked by repeated addition in T, so voxel (j, i, k) holds the point
// (XL + i dX, YB + j dY, ZF + k dZ, W) as the accumulated sums give it.
template <typename T, bool Reciprocal>
void ScanRows(const TQuatScanInput& in, const std::vector<T>& rowY, std::int32_t first, std::int32_t end,
              T3DMem& volume) {
  TQuatWork work;
  const T dX = QuatLoad<T>(in.StepX), dZ = QuatLoad<T>(in.StepZ);
  // Mandelbrot kernels never read JX..JW, so those slots stay zero.
  if (in.Julia != 0) {
    work.JX = in.JX;
    work.JY = in.JY;
    work.JZ = in.JZ;
    work.JW = in.JW;
  }
  work.W = in.area.W;
  const T w = QuatLoad<T>(in.area.W);
  work.BailoutSquare = in.BailoutSquare;
  work.MaxIterations = in.MaxIterations;
  // Lives until the band ends, so all of this band's arithmetic runs inside the scope.
  const platform::X87CalcScope fpu;

  std::vector<std::uint8_t> column(static_cast<std::size_t>(in.ResZ));
  for (std::int32_t j = first; j < end; ++j) {
    const T y = rowY[static_cast<std::size_t>(j)];
    QuatStore<T>(work.Y, y);
    T x = QuatLoad<T>(in.area.XL);
    for (std::int32_t i = 0; i < in.ResX; ++i) {
      QuatStore<T>(work.X, x);
      T z = QuatLoad<T>(in.area.ZF);
      for (std::int32_t k = 0; k < in.ResZ; ++k) {
        QuatStore<T>(work.Z, z);
        if constexpr (Reciprocal) {
          const long double lx = x, ly = y, lz = z, lw = w;
          const T s = static_cast<T>(((lx * lx + ly * ly) + lz * lz) + lw * lw);
          // A point with s == 0 has all components zero in T, so the factor 100000 only avoids
          // dividing by zero. Both s and f are rounded to T first.
          const T f = s == T{0} ? static_cast<T>(100000) : static_cast<T>(1.0L / static_cast<long double>(s));
          const long double lf = f;
          StoreWidth<T>(work.RX, lx * lf);
          StoreWidth<T>(work.RY, -ly * lf);
          StoreWidth<T>(work.RZ, -lz * lf);
          StoreWidth<T>(work.RW, -lw * lf);
        }
        // Kernels return 0 or 1, so each byte is 0 or 64.
        column[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(64 * in.Kernel(work));
        // Each step rounds to T, so rounding error builds up along z, as it does along x and y.
        z = static_cast<T>(static_cast<long double>(z) + dZ);
      }
      volume.SetCell(j, i, column);
      x = static_cast<T>(static_cast<long double>(x) + dX);
    }
  }
}

// The grid is walked by repeated addition in T, so voxel (j, i, k) holds the point
// (XL + i dX, YB + j dY, ZF + k dZ, W) as the accumulated sums give it. The rows' sums are taken
// in order first; every row then stands on its own and the bands of rows fill their cells at once.
template <typename T, bool Reciprocal>
void ScanVolume(const TQuatScanInput& in, T3DMem& volume) {
  // An empty grid or a missing kernel leaves the volume untouched.
  if (in.Kernel == nullptr || in.ResX <= 0 || in.ResY <= 0 || in.ResZ <= 0) return;
  // Each y depends on the previous sum. Computing them all up front gives every band the exact
  // values a serial walk would.
  std::vector<T> rowY(static_cast<std::size_t>(in.ResY));
  {
    const platform::X87CalcScope fpu;
    const T dY = QuatLoad<T>(in.StepY);
    T y = QuatLoad<T>(in.area.YB);
    for (T& row : rowY) {
      row = y;
      y = static_cast<T>(static_cast<long double>(y) + dY);
    }
  }
  // Bands share in, rowY and volume, but each writes only the cells of its own rows.
  kernels::RunRowBands(0, in.ResY, [&](std::int32_t first, std::int32_t end) {
    ScanRows<T, Reciprocal>(in, rowY, first, end, volume);
  });
}

constexpr std::array<std::array<TQuatScan, 2>, 3> kScanTable{{
    {&ScanVolume<float, false>, &ScanVolume<float, true>},
    {&ScanVolume<double, false>, &ScanVolume<double, true>},
    {&ScanVolume<long double, false>, &ScanVolume<long double, true>},
}};

}  // namespace

TQuatKernel QuatKernel(std::int32_t numericType, std::int32_t formula, std::int32_t julia) {
  if (!IsQuatNumericType(numericType) || formula < 1 || formula > 8 || julia < 0 || julia > 1) return nullptr;
  return kKernelTable[static_cast<std::size_t>(numericType)][static_cast<std::size_t>(formula - 1)]
                     [static_cast<std::size_t>(julia)];
}

TQuatScan QuatScan(std::int32_t numericType, std::int32_t formula) {
  if (!IsQuatNumericType(numericType) || formula < 1 || formula > 8) return nullptr;
  // All four formulas of a kind share one scan, since the kernel in the input picks the formula.
  return kScanTable[static_cast<std::size_t>(numericType)][formula >= 5 ? 1 : 0];
}

}  // namespace qv32
