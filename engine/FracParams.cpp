// The parameter record: its stored form, its checks, and TFractal::GetParams / SetParams.
#include "engine/FracParams.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/Fractal.h"
#include "numerics/Globals.h"

namespace qv32 {
namespace {

// Index 8 of FractalErrorMessages, "Error while loading fractal.", which SetError shows.
constexpr std::int32_t kErrorLoading = 8;
constexpr std::size_t kCellBytes = sizeof(TFracNumber);

// Indexed directly by the type, so the type must be 0..4. WriteCell calls it only after
// IsValidNumericType passes.
std::size_t ValueBytes(TNumericType type) {
  static constexpr std::array<std::size_t, 5> bytes{4, 8, 10, 16, 32};
  return bytes[static_cast<std::size_t>(type)];
}

// Example: -1 holds 0xFFFFFFFF in word 0, which reads as -1 signed, so it sorts below 0 without
// looking at the lower words.
template <typename Words>
std::int32_t CompareFixed(const Words& a, const Words& b) {
  // Word 0 is the most significant and carries the sign; the others compare unsigned.
  const auto a0 = static_cast<std::int32_t>(a[0]);
  const auto b0 = static_cast<std::int32_t>(b[0]);
  if (a0 != b0) return a0 < b0 ? -1 : 1;
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Any NaN operand gives 0, since neither comparison holds.
template <typename T>
std::int32_t CompareFloat(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Both bounds are inclusive.
bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

}  // namespace

// ---- Cells ----

void WriteCell(platform::ByteWriter& out, const TFracNumber& cell, TNumericType type) {
  // Keeping all 32 bytes means an unknown type still occupies one full cell slot, so the fields
  // after the cells stay at their offsets.
  if (!IsValidNumericType(type)) {
    out.raw(cell.Bytes, kCellBytes);
    return;
  }
  switch (type) {
    case ntSingle:
      out.f32(cell.get<float>());
      break;
    case ntDouble:
      out.f64(cell.get<double>());
      break;
    case ntExtended:
      out.f80(cell.get<long double>());
      break;
    case ntInt128:
      for (const std::uint32_t word : cell.getInt128()) out.u32(word);
      break;
    default:
      for (const std::uint32_t word : cell.getInt256()) out.u32(word);
      break;
  }
  // The value bytes are followed by the rest of the cell as it lies, so each cell takes exactly 32
  // bytes. Double writes 8 + 24 and Extended writes 10 + 22. The eight cells then end at offset
  // 256, which is kOffsetWidth.
  const std::size_t used = ValueBytes(type);
  out.raw(cell.Bytes + used, kCellBytes - used);
}

// The reader runs over the fixed 32-byte span. set and setInt128 zero the bytes past the value,
// and setInt256 fills all 32. The default case is Int256, since invalid types returned earlier.
TFracNumber DecodeCell(std::span<const std::uint8_t, 32> stored, TNumericType type) {
  TFracNumber cell;
  if (!IsValidNumericType(type)) {
    std::memcpy(cell.Bytes, stored.data(), kCellBytes);
    return cell;
  }
  platform::ByteReader in(stored);
  switch (type) {
    case ntSingle:
      cell.set(in.f32());
      break;
    case ntDouble:
      cell.set(in.f64());
      break;
    case ntExtended:
      cell.set(in.f80());
      break;
    case ntInt128: {
      TInt128 value{};
      for (auto& word : value) word = in.u32();
      cell.setInt128(value);
      break;
    }
    default: {
      TInt256 value{};
      for (auto& word : value) word = in.u32();
      cell.setInt256(value);
      break;
    }
  }
  return cell;
}

bool IsFiniteCell(const TFracNumber& cell, TNumericType type) {
  switch (type) {
    case ntSingle:
      return std::isfinite(cell.get<float>());
    case ntDouble:
      return std::isfinite(cell.get<double>());
    case ntExtended:
      return std::isfinite(cell.get<long double>());
    default:
      return true;
  }
}

// The default branch covers Int256. Any other type that reaches it is also compared as Int256
// words.
std::int32_t CompareCells(const TFracNumber& a, const TFracNumber& b, TNumericType type) {
  switch (type) {
    case ntSingle:
      return CompareFloat(a.get<float>(), b.get<float>());
    case ntDouble:
      return CompareFloat(a.get<double>(), b.get<double>());
    case ntExtended:
      return CompareFloat(a.get<long double>(), b.get<long double>());
    case ntInt128:
      return CompareFixed(a.getInt128(), b.getInt128());
    default:
      return CompareFixed(a.getInt256(), b.getInt256());
  }
}

// ---- The record ----

std::uint32_t TFracParams::PackedFlags() const {
  // The cast through uint8_t keeps a negative ColorMode from sign-extending over the lower bytes.
  // Julia 1, ColorSetMode 2, PrecisionMode 0 and ColorMode -1 give 0xFF020001.
  return Julia | (std::uint32_t{ColorSetMode} << 8) | (std::uint32_t{PrecisionMode} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(ColorMode)} << 24);
}

// The write order is the stored layout. Cells fill 0..255, Width and Height sit at 256 and 260,
// and the four flag bytes sit at 264. FractalType through ColorCount occupy 268..295 as seven
// int32s, and StoredPaletteRef is at 296, for 300 bytes in all.
void TFracParams::write(platform::ByteWriter& out) const {
  for (const TFracNumber* cell : {&XL, &XR, &YT, &YB, &JuliaRe, &JuliaIm, &Limit, &Optim}) {
    WriteCell(out, *cell, NumericType);
  }
  out.i32(Width);
  out.i32(Height);
  out.u8(Julia);
  out.u8(ColorSetMode);
  out.u8(PrecisionMode);
  out.i8(ColorMode);
  out.i32(FractalType);
  out.i32(NumericType);
  out.i32(Iterations);
  out.i32(OptimPercentage);
  out.i32(IterAddition);
  out.i32(BlockSize);
  out.i32(ColorCount);
  out.u32(StoredPaletteRef);
}

bool TFracParams::read(platform::ByteReader& in) {
  // The cells come before the numeric type that tells how to read them.
  std::array<std::array<std::uint8_t, 32>, 8> cells{};
  for (auto& cell : cells) in.raw(cell.data(), cell.size());
  // Everything is read into a local record, so a short read returns false before *this is touched.
  TFracParams r;
  r.Width = in.i32();
  r.Height = in.i32();
  r.Julia = in.u8();
  r.ColorSetMode = in.u8();
  r.PrecisionMode = in.u8();
  r.ColorMode = in.i8();
  r.FractalType = in.i32();
  r.NumericType = in.i32();
  r.Iterations = in.i32();
  r.OptimPercentage = in.i32();
  r.IterAddition = in.i32();
  r.BlockSize = in.i32();
  r.ColorCount = in.i32();
  r.StoredPaletteRef = in.u32();
  // The check comes after all reads, so a reader that ran short at any point fails here.
  if (!in.ok()) return false;
  TFracNumber* const targets[] = {&r.XL, &r.XR, &r.YT, &r.YB, &r.JuliaRe, &r.JuliaIm, &r.Limit, &r.Optim};
  // NumericType is taken straight from the stream. An out-of-range type keeps each cell's raw
  // bytes, and IsValidRecord later refuses the record.
  for (std::size_t i = 0; i < cells.size(); ++i) *targets[i] = DecodeCell(cells[i], r.NumericType);
  r.Palette = nullptr;
  *this = r;
  return true;
}

std::vector<std::uint8_t> TFracParams::toBytes() const {
  platform::ByteWriter out;
  write(out);
  return out.take();
}

std::optional<TFracParams> TFracParams::fromBytes(std::span<const std::uint8_t> bytes) {
  // The length check happens before any read, so a 299- or 301-byte span is refused outright.
  if (bytes.size() != kByteSize) return std::nullopt;
  platform::ByteReader in(bytes);
  TFracParams record;
  if (!record.read(in)) return std::nullopt;
  return record;
}

bool IsCalculableSize(std::int32_t width, std::int32_t height) {
  return InRange(width, 1, MaxResolutionX) && InRange(height, 1, MaxResolutionY);
}

// The optimisation percentage is not checked: like its setter, a calculation takes any value (it
// only moves the iteration where the periodicity check starts, and that product wraps by design).
bool IsValidRecord(const TFracParams& r) {
  // Iterations has only an upper bound, because a negative count means automatic.
  if (!InRange(r.FractalType, 1, 8) || !IsValidNumericType(r.NumericType) || r.Julia > 1 ||
      r.ColorSetMode >= kColorSetModes || r.PrecisionMode > 2 || !InRange(r.ColorCount, 1, kMaxColors) ||
      !InRange(r.BlockSize, 1, kMaxBlockSize) || !IsCalculableSize(r.Width, r.Height) || r.Iterations > kMaxIterations) {
    return false;
  }
  for (const TFracNumber* cell : {&r.XL, &r.XR, &r.YT, &r.YB, &r.JuliaRe, &r.JuliaIm, &r.Limit, &r.Optim}) {
    if (!IsFiniteCell(*cell, r.NumericType)) return false;
  }
  // Both comparisons are strict, so a window of zero width or height is refused.
  return CompareCells(r.XL, r.XR, r.NumericType) < 0 && CompareCells(r.YB, r.YT, r.NumericType) < 0;
}

// ---- TFractal ----

void TFractal::GetParams(TFracParams& params) {
  // The record is assembled locally and copied into params at the end. Palette points at this
  // fractal's own LogPalette and stays valid only while that palette does.
  TFracParams r;
  TFracArea area;
  GetArea(area);
  r.XL = area.XL;
  r.XR = area.XR;
  r.YT = area.YT;
  r.YB = area.YB;
  GetLimitAndOptim(r.Limit, r.Optim);
  GetTypeAndIterations(r.FractalType, r.Iterations);
  r.NumericType = NumericType;
  r.BlockSize = BlockSize;
  r.ColorCount = ColorCount;
  r.Width = Width;
  r.Height = Height;
  r.OptimPercentage = OptimPercentage;
  r.IterAddition = IterAddition;
  r.Palette = &LogPalette;
  r.Julia = Julia;
  r.ColorSetMode = ColorSetMode;
  r.PrecisionMode = PrecisionMode;
  r.ColorMode = ColorMode;
  // Julia constants are exported only for a Julia image. A Mandelbrot record carries zeros.
  if (Julia == 1) {
    GetJuliaConst(r.JuliaRe, r.JuliaIm);
  } else {
    NumZero(r.JuliaRe);
    NumZero(r.JuliaIm);
  }
  params = r;
}

void TFractal::SetParams(const TFracParams& params) {
  // Copied first: the caller may pass a record that lives inside this fractal.
  const TFracParams r = params;
  // A damaged record would index past the kernel and colour tables or divide by a zero block;
  // refuse it whole rather than leave the fractal half set.
  if (!IsValidRecord(r)) {
    // Returns before any field is assigned, so the fractal keeps its previous settings.
    SetError(kErrorLoading);
    return;
  }
  // The order matters: later steps read fields that earlier ones set and replace values that
  // earlier ones derived.
  BlockSize = r.BlockSize;
  ColorCount = r.ColorCount;
  SetPalette(r.ColorCount, r.Palette);
  SetFlagsPacked(r.PackedFlags());
  SetSizeNoCheck(TSize{r.Width, r.Height});
  // Receives the fractal's current type, which is still in NumericType until the next line
  // replaces it.
  ConvertSteps(NumericType, r.NumericType);
  NumericType = r.NumericType;  // the cells below are already in this type
  SetLimitAndOptim(r.Limit, r.Optim);
  SetTypeAndIterations(r.FractalType, r.Iterations);
  SetJuliaConst(r.JuliaRe, r.JuliaIm);
  SetIterAddition(r.IterAddition);
  TFracArea area;
  MakeArea(r.XL, r.XR, r.YT, r.YB, area);
  // The area is applied after the size, type, limits and Julia constant have been set.
  SetArea(area);
  SetOptimPercentage(r.OptimPercentage);
}

}  // namespace qv32
