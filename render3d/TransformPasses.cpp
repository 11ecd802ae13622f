// The plateau and sphere passes: every source pixel becomes a point (or a column of points) in
// object space, handed to PlotPoint.
#include <cmath>
#include <numbers>

#include "render3d/ReliefVector.h"
#include "render3d/Transformation.h"

namespace qv32 {

using relief::RoundEven;
using relief::RoundSat;
using relief::Scale;

namespace {

constexpr double kPi = std::numbers::pi;

// Non-negative remainder: a start column or row that the angles put before the source wraps.
std::int32_t Wrap(std::int64_t v, std::int32_t n) {
  // Wrap(-1, 10) is 9 and Wrap(23, 10) is 3; an empty axis gives 0.
  if (n <= 0) return 0;
  const std::int64_t r = v % n;
  return static_cast<std::int32_t>(r < 0 ? r + n : r);
}

}  // namespace

// Lays the source out as a height field centred on the origin, one step apart per pixel. Each
// pixel's height is scaled to the destination depth and by Relief, and extends towards negative z.
// The Z angle is negated for the pass and the caller's angles are restored at the end.
void TTransform::PlateauPass(const TVector4& step) {
  const TVector4 saved = Angles;
  SetRotation({Angles.X, Angles.Y, -Angles.Z, Angles.W});
  // Without colours there is no height scale: the plateau stays flat.
  const double hf = ColorCount > 0 ? static_cast<double>(DestDesc.Z) / ColorCount : 0.0;
  const TMem& source = *SourceDesc.Buffer;
  const std::int32_t rows = SourceDesc.Y, cols = SourceDesc.X;
  double y = -static_cast<double>(SourceDesc.HalfY) * step.Y;
  for (std::int32_t r = 0; r < rows; ++r) {
    double x = -static_cast<double>(SourceDesc.HalfX) * step.X;
    for (std::int32_t c = 0; c < cols; ++c, x += step.X) {
      const auto v = static_cast<std::int32_t>(source.GetValue2D(r, c));
      std::int32_t colour = v;
      const std::int32_t h = HeightOf(colour);
      // With 256 colours and depth 128, hf is 0.5, so level 200 stands 100 cells high before step
      // and Relief apply.
      const std::int32_t hh = RoundSat(h * hf);
      // Hidden 0xFFFF pixels have a negative height and are skipped.
      if (h < 0 || hh < 0) continue;
      const auto z = static_cast<float>(-static_cast<double>(hh) * step.Z * Relief);
      const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
      if (Solid) {
        // A solid plateau draws a column from the base plane up to the pixel's height.
        SolidColumn({fx, fy, 0.0f, 0.0f}, {fx, fy, z, 0.0f}, v);
      } else {
        PlotPoint({fx, fy, z, 0.0f}, v);
      }
    }
    y += step.Y;
    // r runs up to rows - 1, so the last row reports 100%.
    ReportProgress("Calculating (", r, rows - 1);
  }
  // In voxel mode the points only marked occupancy; the shading pass then lights and draws them.
  if (IsVoxelMode()) RunShadingPass();
  SetRotation(saved);
}

// Plots n + 1 points, one cell apart, from the top towards the base, where n is the height
// difference. Style 1 fades the colour linearly towards zero, so colour 100 over n = 4 gives 100,
// 75, 50, 25, 0; other styles repeat one colour. With shading on, one extra point closes the
// column.
void TTransform::SolidColumn(const TVector4& base, const TVector4& top, std::int32_t colour) {
  const std::int32_t n = RoundSat(double{base.Z} - top.Z);
  if (SolidStyle == 1) {
    double v = colour;
    // For 0xFFFF the inside colour goes on top, and the column fades from the highest level.
    if (colour == 0xFFFF) {
      PlotPoint(top, InsideColor);
      v = ColorCount - 1;
    }
    TVector4 cursor = top;
    cursor.Z += 1.0f;
    double c = v;
    const double dc = n == 0 ? 0.0 : v / n;
    for (std::int32_t i = 0; i <= n; ++i) {
      PlotPoint(cursor, RoundSat(c));
      cursor.Z += 1.0f;
      c -= dc;
    }
    if (ShadingOn) PlotPoint(cursor, RoundSat(c));
    return;
  }
  TVector4 cursor = top;
  for (std::int32_t i = 0; i <= n; ++i) {
    PlotPoint(cursor, colour);
    cursor.Z += 1.0f;
  }
  // The extra point lies one cell beyond the top, on the side away from the base.
  if (ShadingOn) PlotPoint({top.X, top.Y, top.Z - 1.0f, top.W}, colour);
}

// Plots a radial column from the surface raised by the pixel's height (factor ft) back in to the
// unit sphere point: Relief 0.5 at level 128 of 256 gives ft = 1.25.
void TTransform::SphereColumn(const TVector4& p, std::int32_t colour) {
  std::int32_t c = colour;
  const std::int32_t hh = RoundSat(HeightOf(c));
  if (hh < 0) return;
  if (colour == 0xFFFF) PlotPoint(Scale(p, 1.0 + Relief), InsideColor);
  const double inv = ColorCount > 0 ? 1.0 / ColorCount : 0.0;
  const double ft = hh * inv * Relief + 1.0;
  // n is the distance between the raised point and the sphere point, so the steps are roughly one
  // cell long.
  const std::int32_t n = RoundSat(relief::Length(relief::Sub(p, Scale(p, ft))));
  const double d = n == 0 ? 0.0 : (ft - 1.0) / n;
  double f = ft;
  for (std::int32_t i = 0; i <= n; ++i, f -= d) PlotPoint(Scale(p, f), colour);
  if (!ShadingOn) return;
  // Inwards to half the radius, so the shading sees a closed shell.
  const std::int32_t m = RoundSat(relief::Length(relief::Sub(p, Scale(p, 0.5))));
  if (m <= 0) return;
  // Plots m more points, from just inside the sphere point down to half its distance from the
  // centre.
  const double dm = 0.5 / m;
  f = 1.0 - dm;
  for (std::int32_t i = 0; i < m; ++i, f -= dm) PlotPoint(Scale(p, f), colour);
}

// Wraps the source onto a sphere in the layout chosen by SphereMode, plotting each pixel as one
// raised point or, when Solid, a radial column; an unknown mode plots nothing. The rotation is
// changed per layout and the caller's angles are restored at the end.
void TTransform::SpherePass(const TVector4& step) {
  const TVector4 saved = Angles;
  const double inv = ColorCount > 0 ? 1.0 / ColorCount : 0.0;
  const TMem& source = *SourceDesc.Buffer;
  const std::int32_t rows = SourceDesc.Y, cols = SourceDesc.X;

  auto plot = [&](const TVector4& p, std::int32_t v) {
    if (Solid) {
      SphereColumn(p, v);
      return;
    }
    std::int32_t c = v;
    const std::int32_t h = HeightOf(c);
    const std::int32_t hh = RoundSat(h);
    if (h < 0 || hh < 0) return;
    PlotPoint(Scale(p, hh * inv * Relief + 1.0), v);
  };
  auto value = [&](std::int32_t r, std::int32_t c) { return static_cast<std::int32_t>(source.GetValue2D(r, c)); };
  const TVector4 halfStep{static_cast<float>(step.X * SourceDesc.HalfX), static_cast<float>(step.Y * SourceDesc.HalfY),
                          static_cast<float>(step.Z * SourceDesc.HalfZ), 0.0f};
  // Inverse stereographic projection of (u, v) onto the unit sphere, scaled by the step.
  auto disc = [&](double u, double v) {
    // (0,0) maps to the pole at (0, 0, -halfZ), and u² + v² = 4 maps to the equator, since k
    // becomes 1/8 and 2sk - 1 becomes 0.
    const double s = u * u + v * v;
    const double k = 1.0 / (s + 4.0);
    return TVector4{static_cast<float>(4.0 * v * k * halfStep.X), static_cast<float>(4.0 * u * k * halfStep.Y),
                    static_cast<float>((2.0 * s * k - 1.0) * halfStep.Z), 0.0f};
  };
  constexpr double R = 4.0;

  switch (SphereMode) {
    case kSphereNorm: {
      // In this layout only the Y angle turns the sphere, applied as a rotation about Z.
      SetRotation({0.0f, 0.0f, -Angles.Y, Angles.W});
      // The angles about X and Z scroll the map instead of turning the sphere; any angle wraps.
      const std::int32_t c0 = Wrap(RoundSat((kPi + saved.Z) / (2.0 * kPi) * cols) - std::int64_t{1}, cols);
      const std::int32_t r0 = Wrap(RoundSat((kPi + saved.X) / (2.0 * kPi) * rows) - std::int64_t{1}, rows);
      double v = R;
      for (std::int32_t r = 0; r < rows; ++r) {
        double u = -R;
        const std::int32_t sr = Wrap(std::int64_t{r0} + r, rows);
        for (std::int32_t c = 0; c < cols; ++c, u += 8.0 / cols) {
          // Only the disc u² + v² < 5 is plotted.
          if (u * u + v * v >= 1.25 * R) continue;
          plot(disc(u, v), value(sr, Wrap(std::int64_t{c0} + c, cols)));
        }
        v -= 8.0 / rows;
        ReportProgress("Calculating (", r, rows - 1);
      }
      break;
    }
    case kSphereWrap: {
      // Longitude runs over 0..1 along a row and latitude rises from -pi/2 by one step per row, on
      // an ellipsoid whose radius is the mean source half size times the step.
      const double radius = (SourceDesc.HalfX + SourceDesc.HalfY + SourceDesc.HalfZ) / 3.0;
      const double rx = radius * step.X, ry = radius * step.Y, rz = radius * step.Z;
      double v = -0.5;
      for (std::int32_t r = 0; r < rows; ++r) {
        double u = 0.0;
        const double b = kPi * v;
        for (std::int32_t c = 0; c < cols; ++c, u += 1.0 / cols) {
          const double a = 2.0 * kPi * u;
          plot({static_cast<float>(std::cos(a) * rx * std::cos(b)), static_cast<float>(std::sin(a) * ry * std::cos(b)),
                static_cast<float>(-rz * std::sin(b)), 0.0f},
               value(r, c));
        }
        v += 1.0 / rows;
        ReportProgress("Calculating (", r, rows - 1);
      }
      break;
    }
    case kSphereHole: {
      SetRotation({Angles.X, -Angles.Z, -Angles.Y, Angles.W});
      double v = R;
      for (std::int32_t r = 0; r < rows; ++r) {
        double u = -R;
        for (std::int32_t c = 0; c < cols; ++c, u += 8.0 / cols) {
          const double radius = std::sqrt(u * u + v * v);
          // Within radius 2 the point lies on the lower hemisphere; the far side is then plotted
          // mirrored onto the upper one.
          if (radius > 2.0) continue;
          const TVector4 p = disc(u, v);
          plot(p, value(r, c));
          // The far side mirrors the rim of the disc through its centre; the pixel it reads is
          // kept inside the source (at the rim the formula lands one pixel beyond it).
          const double t = std::atan2(v, u);
          const double rr = R - radius;
          const std::int32_t fc = ClampInt(RoundSat(std::cos(t) * rr * cols / 8.0 + SourceDesc.HalfX - 1), 0, cols - 1);
          const std::int32_t fr = ClampInt(RoundSat(SourceDesc.HalfY - std::sin(t) * rr * rows / 8.0), 0, rows - 1);
          plot({p.X, p.Y, -p.Z, p.W}, value(fr, fc));
        }
        v -= 8.0 / rows;
        ReportProgress("Calculating (", r, rows - 1);
      }
      break;
    }
    default:
      break;
  }
  // Norm is shaded as well: left out, a shaded solid Norm sphere would come out empty.
  if (IsVoxelMode()) RunShadingPass();
  // The caller's angles are restored.
  SetRotation(saved);
}

// A volume source yields only voxels: resampled into bits or into VoxelMem by step, then lit by
// the shading pass. Outside voxel mode the pass does nothing.
void TTransform::VolumePass(const TVector4& step) {
  if (!IsVoxelMode()) return;
  const TMem& source = *SourceDesc.Buffer;
  if (UsesLists()) {
    ResampleBits(source, VoxelBits, step);
  } else if (VoxelMem) {
    ResampleVolume(source, *VoxelMem, step);
  }
  RunShadingPass();
}

}  // namespace qv32
