// LZW encoding of whole GIF files against giflib's encoder: a smooth fractal picture (escape
// counts of the Mandelbrot set) and a noise picture that refills the dictionary constantly.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "gif/GifExport.h"
#include "gif/GifPicture.h"
#include "platform/Bitmap.h"

namespace {

using qv32::gif::TGifMemoryOutput;
using qv32::gif::TGifPicture;
using qv32::platform::Bitmap;

constexpr int Side = 1024;
constexpr int Colors = 256;

// Covers [-2.1, 0.7] x [-1.25, 1.25] on a 1024 x 1024 grid.
std::vector<std::uint8_t> MandelbrotIndexes() {
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(Side) * Side);
  constexpr int maxIterations = 600;
  for (int y = 0; y < Side; ++y) {
    const double ci = -1.25 + 2.5 * y / Side;
    for (int x = 0; x < Side; ++x) {
      const double cr = -2.1 + 2.8 * x / Side;
      double zr = 0.0;
      double zi = 0.0;
      int n = 0;
      while (n < maxIterations && zr * zr + zi * zi <= 4.0) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2.0 * zr * zi + ci;
        zr = t;
        ++n;
      }
      // Taking n % 236 keeps every index below 236. Points of the set, at n = 600, all get 600 %
      // 236 = 128.
      indexes[static_cast<std::size_t>(y) * Side + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(n % 236);
    }
  }
  return indexes;
}

std::vector<std::uint8_t> NoiseIndexes() {
  // The fixed seed makes every run encode the same noise. Each pixel keeps the low byte of one
  // output.
  std::mt19937 random(12345);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(Side) * Side);
  for (auto& v : indexes) v = static_cast<std::uint8_t>(random());
  return indexes;
}

// Masked to the low 24 bits. Both encoders get their palette from this function, so their files
// hold the same colours.
std::uint32_t PaletteEntry(int i) { return static_cast<std::uint32_t>(i * 0x00030507) & 0xFFFFFF; }

struct Workload {
  const char* name;
  std::vector<std::uint8_t> indexes;
  TGifPicture picture;
};

// The pixels are converted into the picture here, outside the timed loops, so EncodeOurs times
// only the encoding.
void Prepare(Workload& work) {
  Bitmap bitmap(Side, Side, 8);
  for (int i = 0; i < Colors; ++i) bitmap.colorTable()[static_cast<std::size_t>(i)] = PaletteEntry(i);
  for (int y = 0; y < Side; ++y)
    std::copy_n(work.indexes.begin() + static_cast<std::ptrdiff_t>(y) * Side, Side, bitmap.scanLine(y));
  work.picture.Assign(bitmap);
}

std::vector<std::uint8_t> EncodeOurs(TGifPicture& picture) {
  TGifMemoryOutput out;
  picture.SaveToStream(out);
  return out.Take();
}

// giflib's output callback: UserData is the vector handed to EGifOpen. Returning count reports
// every byte as written.
int WriteToVector(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
  return count;
}

std::vector<std::uint8_t> EncodeGiflib(const std::vector<std::uint8_t>& indexes) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  GifColorType colors[Colors];
  for (int i = 0; i < Colors; ++i) {
    const std::uint32_t rgb = PaletteEntry(i);
    colors[i] = {static_cast<GifByteType>(rgb >> 16), static_cast<GifByteType>(rgb >> 8), static_cast<GifByteType>(rgb)};
  }
  ColorMapObject* map = GifMakeMapObject(Colors, colors);
  EGifSetGifVersion(gif, false);
  // A screen without a global colour map; the image carries the 256-entry map as its local one.
  bool ok = EGifPutScreenDesc(gif, Side, Side, 8, 0, nullptr) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, Side, Side, false, map) == GIF_OK;
  std::vector<GifPixelType> row(Side);
  // Stops at the first failed line; the file is still closed before the failure is thrown.
  for (int y = 0; ok && y < Side; ++y) {
    std::copy_n(indexes.begin() + static_cast<std::ptrdiff_t>(y) * Side, Side, row.begin());
    ok = EGifPutLine(gif, row.data(), Side) == GIF_OK;
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("giflib failed to encode");
  return out;
}

Workload& Mandelbrot() {
  // Function-local statics build each workload once, on the first call, which the benchmarks make
  // before their timed loops. The comma expression runs Prepare exactly once after the indexes
  // exist.
  static Workload work{"mandelbrot", MandelbrotIndexes(), {}};
  static const bool ready = (Prepare(work), true);
  (void)ready;
  return work;
}

Workload& Noise() {
  static Workload work{"noise", NoiseIndexes(), {}};
  static const bool ready = (Prepare(work), true);
  (void)ready;
  return work;
}

void BM_EncodeOurs(benchmark::State& state, Workload& (*workload)()) {
  Workload& work = workload();
  std::size_t size = 0;
  for (auto _ : state) size = EncodeOurs(work.picture).size();
  // One byte per pixel is counted as processed, so the MB/s figures of both encoders compare by
  // pixel count. file_bytes is the size from the last run.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Side * Side);
  state.counters["file_bytes"] = static_cast<double>(size);
}

void BM_EncodeGiflib(benchmark::State& state, Workload& (*workload)()) {
  Workload& work = workload();
  std::size_t size = 0;
  for (auto _ : state) size = EncodeGiflib(work.indexes).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Side * Side);
  state.counters["file_bytes"] = static_cast<double>(size);
}

// The whole export of a true-colour picture: Floyd-Steinberg reduction to the cube, then LZW.
void BM_ExportTrueColour(benchmark::State& state) {
  Bitmap picture(Side, Side, 24);
  const std::vector<std::uint8_t>& indexes = Mandelbrot().indexes;
  for (int y = 0; y < Side; ++y) {
    std::uint8_t* row = picture.scanLine(y);
    for (int x = 0; x < Side; ++x) {
      const std::uint32_t rgb = PaletteEntry(indexes[static_cast<std::size_t>(y) * Side + static_cast<std::size_t>(x)]);
      // Channels are stored low byte first. Only encodeGif, reduction plus LZW, lies inside the
      // timed loop, and three bytes per pixel are counted.
      row[3 * x] = static_cast<std::uint8_t>(rgb);
      row[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
  std::size_t size = 0;
  for (auto _ : state) size = qv32::gif::encodeGif(picture).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Side * Side * 3);
  state.counters["file_bytes"] = static_cast<double>(size);
}

BENCHMARK_CAPTURE(BM_EncodeOurs, mandelbrot, Mandelbrot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeGiflib, mandelbrot, Mandelbrot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeOurs, noise, Noise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeGiflib, noise, Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTrueColour)->Unit(benchmark::kMillisecond);

// Best of several runs, so one slow run (a page fault, another process) does not decide.
template <class Encode>
double BestSeconds(Encode encode) {
  double best = 1e30;
  // Nine runs, of which the shortest wall time counts. DoNotOptimize keeps the encoded result from
  // being discarded.
  for (int run = 0; run < 9; ++run) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(encode());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Number text without the C locale's say.
std::string Fixed(double value, int precision) {
  char buffer[64];
  // std::to_chars ignores the locale and writes precision digits after the point: Fixed(1.23456,
  // 3) gives "1.235".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return std::string(buffer, result.ptr);
}

// A ratio above 1 means the encoder here is faster. The overall ratio sums the times, so the
// slower workload weighs more. The file sizes come from one extra encode each, outside the timing.
void PrintRatios() {
  double oursTotal = 0.0;
  double giflibTotal = 0.0;
  std::string table;
  std::string ratios;
  for (Workload* work : {&Mandelbrot(), &Noise()}) {
    const double ours = BestSeconds([&] { return EncodeOurs(work->picture); });
    const double reference = BestSeconds([&] { return EncodeGiflib(work->indexes); });
    oursTotal += ours;
    giflibTotal += reference;
    const double megabytes = static_cast<double>(Side) * Side / 1e6;
    table += std::string(work->name) + ": ours " + Fixed(megabytes / ours, 1) + " MB/s, " +
             std::to_string(EncodeOurs(work->picture).size()) + " bytes; giflib " + Fixed(megabytes / reference, 1) +
             " MB/s, " + std::to_string(EncodeGiflib(work->indexes).size()) + " bytes\n";
    ratios += std::string("ratio encode-") + work->name + " vs giflib: " + Fixed(reference / ours, 3) + "\n";
  }
  std::fputs(table.c_str(), stdout);
  std::fputs(ratios.c_str(), stdout);
  std::fputs(("ratio encode vs giflib: " + Fixed(giflibTotal / oursTotal, 3) + "\n").c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Unknown flags end the program with 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs both workloads whatever benchmark filter was given.
  PrintRatios();
  return 0;
}
