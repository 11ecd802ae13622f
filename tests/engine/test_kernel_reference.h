#pragma once
// A plain reference iteration for the kernel tests, written from the formulas alone: one pixel
// at a time, coordinates as a rounded running sum, the periodicity check in its "confirm at
// 2m - start" form, and the fast block layout assembled from the parts, blocks judged by the
// pixel values of their samples.
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv32::testref {

using E = long double;

enum class Width { Single = 0, Double = 1, Extended = 2 };

inline E InWidth(Width w, E v) {
  if (w == Width::Single) return static_cast<E>(static_cast<float>(v));
  if (w == Width::Double) return static_cast<E>(static_cast<double>(v));
  return v;
}

struct View {
  int type = 1;  // 1..8
  Width width = Width::Extended;
  bool julia = false;
  E xl = 0, yt = 0, stepX = 0, stepY = 0;
  E limitSqr = 4, tolerance = 0, juliaRe = 0, juliaIm = 0;
  std::int32_t maxIter = 1, optimStart = 0;
  bool optim = false;
  std::int32_t w = 0, h = 0;
};

struct Escape {
  std::int32_t n = -1;  // -1: inside
  E x = 0, y = 0, XX = 0, YY = 0;
};

struct Image {
  std::int32_t w = 0, h = 0;
  std::vector<Escape> pixels;
  std::int32_t optimEnds = 0;
  [[nodiscard]] const Escape& at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y * w + x)];
  }
};

// z -> z^k + c with the operation order of each formula.
inline void Step(int type, E& x, E& y, E XX, E YY, E cx, E cy, E five) {
  const E ox = x, oy = y;
  switch ((type - 1) % 4) {
    case 0: {  // z^2
      const E xy = ox * oy;
      x = (XX - YY) + cx;
      y = (xy + xy) + cy;
      break;
    }
    case 1: {  // z^3 = x(XX - 3YY) + i y(3XX - YY)
      const E d = XX - YY;
      const E re = (d - YY) - YY;
      const E im = (d + XX) + XX;
      x = re * ox + cx;
      y = im * oy + cy;
      break;
    }
    case 2: {  // (z^2)^2
      const E a = XX - YY;
      const E xy = ox * oy;
      const E b = xy + xy;
      const E aa = a * a;
      const E bb = b * b;
      x = (aa - bb) + cx;
      y = ((b + b) * a) + cy;
      break;
    }
    default: {  // z^5
      const E d = XX - YY;
      const E prod = YY * XX;
      const E f = (prod + prod) + (prod + prod);
      const E A = d * XX;
      const E B = d * YY;
      const E B5 = B * five;
      const E A5 = A * five;
      x = ((A - B5) - f) * ox + cx;
      y = ((A5 - B) - f) * oy + cy;
      break;
    }
  }
}

// One kernel call over a view: returns the escape of every pixel.
inline Image Compute(const View& v) {
  Image img;
  img.w = v.w;
  img.h = v.h;
  img.pixels.resize(static_cast<std::size_t>(v.w) * static_cast<std::size_t>(v.h > 0 ? v.h : 0));
  const E five = 5;
  const E minModulus = 0.001;  // the double nearest 0.001, widened
  bool previousInside = false;
  E py = InWidth(v.width, v.yt);
  for (std::int32_t row = 0; row < v.h; ++row) {
    E px = InWidth(v.width, v.xl);
    for (std::int32_t col = 0; col < v.w; ++col) {
      E x = px, y = py, cx = px, cy = py;
      if (v.type >= 5) {
        E r = px * px + py * py;
        if (r <= minModulus) r = minModulus;
        x = px / r;
        y = -(py / r);
        cx = InWidth(v.width, x);
        cy = InWidth(v.width, y);
      }
      if (v.julia) {
        cx = v.juliaRe;
        cy = v.juliaIm;
      }
      const bool check = previousInside && v.optim;
      // Periodicity: reference R at the start iteration; a later R within the tolerance at m
      // becomes the reference and is confirmed at 2m - start; a failed confirmation starts over.
      bool haveRef = false;
      E ref = 0;
      std::int64_t confirmAt = -1;
      Escape e;
      bool ended = false;
      for (std::int32_t n = 0; n < v.maxIter; ++n) {
        const E XX = x * x, YY = y * y, R = YY + XX;
        if (check && n >= v.optimStart) {
          if (confirmAt >= 0) {
            if (n == confirmAt) {
              if (std::fabs(R - ref) < v.tolerance) {
                ended = true;
                ++img.optimEnds;
                break;
              }
              haveRef = false;
              confirmAt = -1;
            }
          } else if (!haveRef) {
            ref = InWidth(v.width, R);
            haveRef = true;
          } else if (std::fabs(R - ref) < v.tolerance) {
            ref = InWidth(v.width, R);
            confirmAt = 2 * static_cast<std::int64_t>(n) - v.optimStart;
          }
        }
        if (!(R < v.limitSqr)) {
          e = Escape{n, x, y, XX, YY};
          break;
        }
        Step(v.type, x, y, XX, YY, cx, cy, five);
      }
      (void)ended;
      img.pixels[static_cast<std::size_t>(row * v.w + col)] = e;
      previousInside = e.n < 0;
      px = InWidth(v.width, px + InWidth(v.width, v.stepX));
    }
    py = InWidth(v.width, py - InWidth(v.width, v.stepY));
  }
  return img;
}

// Raw counts as colour mode -1 stores them.
inline std::uint16_t RawCount(const Escape& e) {
  return e.n < 0 ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(e.n & 0xFFFF);
}

// The pixel value a sample shows; a block is uniform when its sample and its four neighbours
// show the same value, whatever counts lie behind them.
using PixelValueFn = std::function<std::uint32_t(const Escape&)>;

// Fast block mode over a view of w x h with block b: the coarse samples, the four strips and the
// inner blocks, each a call of its own; xr and yb are the right and bottom edges.
inline Image ComputeFastBlocks(View v, E xr, E yb, std::int32_t b, std::int32_t percentage,
                               const PixelValueFn& value = RawCount) {
  const Width wd = v.width;
  auto rnd = [&](E a) { return InWidth(wd, a); };
  v.optim = true;
  v.optimStart = static_cast<std::int32_t>(static_cast<std::int64_t>(v.maxIter) * percentage / 100);
  const std::int32_t W = v.w, H = v.h, hb = b / 2;
  const E dX = v.stepX, dY = v.stepY, XL = v.xl, YT = v.yt;
  const E BX = rnd(b * dX), BY = rnd(b * dY);
  Image out;
  out.w = W;
  out.h = H;
  out.pixels.resize(static_cast<std::size_t>(W * H));
  auto paste = [&](const Image& part, std::int32_t x0, std::int32_t y0) {
    for (std::int32_t y = 0; y < part.h; ++y)
      for (std::int32_t x = 0; x < part.w; ++x)
        out.pixels[static_cast<std::size_t>((y0 + y) * W + x0 + x)] = part.at(x, y);
    out.optimEnds += part.optimEnds;
  };
  View coarse = v;
  coarse.w = W / b;
  coarse.h = H / b;
  coarse.maxIter = v.maxIter / 4 * 4 > 0 ? v.maxIter / 4 * 4 : v.maxIter;  // never 0 iterations
  coarse.optimStart = static_cast<std::int32_t>(static_cast<std::int64_t>(coarse.maxIter) * percentage / 100);
  coarse.xl = rnd(XL + (hb - 1) * dX);
  coarse.yt = rnd(YT - (hb - 1) * dY);
  const E cxr = rnd(xr + (hb + 1) * dX), cyb = rnd(yb - (hb + 1) * dY);
  coarse.stepX = rnd((cxr - coarse.xl) / coarse.w);
  coarse.stepY = rnd((coarse.yt - cyb) / coarse.h);
  const Image samples = Compute(coarse);
  out.optimEnds += samples.optimEnds;

  View top = v;
  top.h = b;
  top.stepX = rnd((xr - XL) / W);
  top.stepY = rnd((YT - rnd(YT - BY)) / b);
  paste(Compute(top), 0, 0);
  View bottom = top;
  bottom.yt = rnd(YT - (H - b) * dY);
  bottom.stepY = rnd((bottom.yt - yb) / b);
  paste(Compute(bottom), 0, H - b);
  View left = v;
  left.w = b;
  left.h = H - 2 * b;
  left.yt = rnd(YT - BY);
  left.stepX = rnd((rnd(XL + BX) - XL) / b);
  left.stepY = rnd((left.yt - rnd(yb + BY)) / left.h);
  if (left.h > 0) paste(Compute(left), 0, b);
  View right = left;
  right.xl = rnd(XL + (W - b) * dX);
  right.stepX = rnd((xr - right.xl) / b);
  if (left.h > 0) paste(Compute(right), W - b, b);

  View block = v;
  block.w = b;
  block.h = b;
  const E firstXL = rnd(XL + BX), firstYT = rnd(YT - BY);
  block.stepX = rnd((rnd(XL + 2 * BX) - firstXL) / b);
  block.stepY = rnd((firstYT - rnd(YT - 2 * BY)) / b);
  block.yt = firstYT;
  for (std::int32_t j = 1; j + 1 < H / b; ++j) {
    block.xl = firstXL;
    for (std::int32_t i = 1; i + 1 < W / b; ++i) {
      const std::uint32_t c = value(samples.at(i, j));
      const bool uniform = value(samples.at(i - 1, j)) == c && value(samples.at(i + 1, j)) == c &&
                           value(samples.at(i, j - 1)) == c && value(samples.at(i, j + 1)) == c;
      if (uniform) {
        for (std::int32_t y = 0; y < b; ++y)
          for (std::int32_t x = 0; x < b; ++x)
            out.pixels[static_cast<std::size_t>((j * b + y) * W + i * b + x)] = samples.at(i, j);
      } else {
        paste(Compute(block), i * b, j * b);
      }
      block.xl = rnd(block.xl + BX);
    }
    block.yt = rnd(block.yt - BY);
  }
  return out;
}

}  // namespace qv32::testref
