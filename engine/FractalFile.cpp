// The 2D fractal file: writer, reader and the TFractal members that wrap them.
#include "engine/FractalFile.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "numerics/Globals.h"
#include "numerics/PixelFormats.h"
#include "platform/ByteIO.h"
#include "platform/FileIO.h"

namespace qv32 {
namespace {

constexpr std::int32_t kErrorLoading = 8;
constexpr std::int32_t kErrorNotDisplayed = 13;
constexpr std::int32_t kErrorSaving = 18;
constexpr std::int32_t kErrorNoQv32File = 20;
constexpr std::int32_t kErrorNoFractalFile = 21;
constexpr std::int32_t kErrorOldEdition = 26;

constexpr std::string_view kCurrentVersion = "F002";  // the first version that stores an image
constexpr std::size_t kStoredCells = 10;               // StepX .. YB
constexpr std::size_t kCellBytes = 32;
// The largest file a valid fractal can give: the header and the biggest image.
constexpr std::uintmax_t kMaxFileBytes = fractalfile::kOffsetImage + std::uintmax_t{4096} * 4096 * 4 + 4096;

using StoredCell = std::array<std::uint8_t, kCellBytes>;

// The fields block as stored, before it is checked.
struct StoredFields {
  std::array<StoredCell, kStoredCells> cells{};  // StepX, StepY, LimitSqr, OptimTolerance, JuliaRe, JuliaIm, XL..YB
  std::int32_t MaxIter = 0;
  std::int32_t OptimStart = 0;
  std::int32_t OptimEnabled = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t ColorCount = 0;
  std::uint8_t Julia = 0;
  std::uint8_t ColorSetMode = 0;
  std::uint8_t PrecisionMode = 0;
  std::int8_t ColorMode = 0;
  std::int32_t FractalType = 0;
  TNumericType NumericType = 0;
  std::int32_t IterMode = 0;
  std::int32_t IterAddition = 0;
  std::int32_t OptimMode = 0;
  std::int32_t OptimPercentage = 0;
  std::int32_t BufferSize = 0;  // the byte count of the stored image, as its writer had it
};

// Everything a load applies, checked and decoded.
struct LoadedFractal {
  StoredFields fields;
  TFracNumber LimitSqr, OptimTolerance, JuliaRe, JuliaIm, XL, XR, YT, YB, Limit;
  TPalette256 palette;
  std::int32_t marker = -1;
  TSize size;                                  // after the fractal's rounding
  std::span<const std::uint8_t> image;         // empty: no image to take
  TColorMode imageMode = 1;
};

std::string_view Tag(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// ---- Writing ----

void WriteFields(platform::ByteWriter& out, const TFractal& f) {
  for (const TFracNumber* cell :
       {&f.StepX, &f.StepY, &f.LimitSqr, &f.OptimTolerance, &f.JuliaRe, &f.JuliaIm, &f.XL, &f.XR, &f.YT, &f.YB}) {
    WriteCell(out, *cell, f.NumericType);
  }
  out.u32(0);  // the writer's buffer address: meaningless in a file
  out.i32(f.MaxIter);
  out.i32(f.OptimStart);
  out.i32(f.OptimEnabled);
  out.i32(f.Width);
  out.i32(f.Height);
  out.i32(f.ColorCount);
  out.u8(f.Julia);
  out.u8(f.ColorSetMode);
  out.u8(f.PrecisionMode);
  out.i8(f.ColorMode);
  out.i32(f.FractalType);
  out.i32(f.NumericType);
  out.i32(f.IterMode);
  out.i32(f.IterAddition);
  out.i32(f.OptimMode);
  out.i32(f.OptimPercentage);
  out.i32(f.BlockSize);
  out.i32(f.BufferSize);
  out.u32(0);  // the writer's paint box: meaningless in a file
  out.i32(f.State);
  out.i32(f.CalcTime);
  out.u8(f.ShowProgress);
  out.zeros(3);
}

// ---- Reading ----

StoredFields ReadFields(platform::ByteReader& in) {
  StoredFields s;
  for (auto& cell : s.cells) in.raw(cell.data(), cell.size());
  in.skip(4);  // buffer address
  s.MaxIter = in.i32();
  s.OptimStart = in.i32();
  s.OptimEnabled = in.i32();
  s.Width = in.i32();
  s.Height = in.i32();
  s.ColorCount = in.i32();
  s.Julia = in.u8();
  s.ColorSetMode = in.u8();
  s.PrecisionMode = in.u8();
  s.ColorMode = in.i8();
  s.FractalType = in.i32();
  s.NumericType = in.i32();
  s.IterMode = in.i32();
  s.IterAddition = in.i32();
  s.OptimMode = in.i32();
  s.OptimPercentage = in.i32();
  in.skip(4);  // BlockSize
  s.BufferSize = in.i32();
  in.skip(4 * 3 + 1 + 3);  // paint box, State, CalcTime; ShowProgress; padding
  return s;
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

// Values that would index past the kernel and colour tables, size a buffer absurdly or overflow
// the iteration arithmetic. Files the program writes always pass: the optimisation percentage,
// which the options take up to 999 and any calculation takes whole, is not checked.
bool FieldsAreUsable(const StoredFields& s) {
  return InRange(s.FractalType, 1, 8) && IsValidNumericType(s.NumericType) && s.Julia <= 1 &&
         s.ColorSetMode < kColorSetModes && s.PrecisionMode <= 2 && InRange(s.ColorCount, 1, kMaxColors) &&
         InRange(s.Width, 1, MaxResolutionX) && InRange(s.Height, 1, MaxResolutionY) && InRange(s.IterMode, 0, 1) &&
         InRange(s.OptimMode, 0, 1) && InRange(s.MaxIter, 1, kMaxIterations);
}

bool CellsAreUsable(const LoadedFractal& l) {
  const TNumericType type = l.fields.NumericType;
  for (const TFracNumber* cell : {&l.LimitSqr, &l.OptimTolerance, &l.JuliaRe, &l.JuliaIm, &l.XL, &l.XR, &l.YT, &l.YB,
                                  &l.Limit}) {
    if (!IsFiniteCell(*cell, type)) return false;
  }
  return CompareCells(l.XL, l.XR, type) < 0 && CompareCells(l.YB, l.YT, type) < 0;
}

std::int32_t RoundUp(std::int32_t value, std::int32_t unit) { return (value + unit - 1) / unit * unit; }

// The size the fractal will take: rounded to its block (4 in the fast mode, 1 otherwise),
// doubled while it has workers.
TSize RoundedSize(const TFractal& fractal, const StoredFields& s) {
  std::int32_t unit = s.PrecisionMode == 0 ? 4 : 1;
  if (fractal.ThreadCount > 0) unit *= 2;
  return TSize{RoundUp(s.Width, unit), RoundUp(s.Height, unit)};
}

// Parses and checks the whole file; the error code, or 0 with `loaded` complete.
std::int32_t ParseFile(const TFractal& fractal, std::span<const std::uint8_t> file, LoadedFractal& loaded) {
  platform::ByteReader in(file);
  const auto product = in.view(4);
  if (!in.ok()) return kErrorLoading;
  if (Tag(product) == "QVR:" || Tag(product) == "QVF:") return kErrorOldEdition;
  if (Tag(product) != ProductTag) return kErrorNoQv32File;
  const std::string version(Tag(in.view(4)));
  if (!in.ok()) return kErrorLoading;
  if (version.front() != 'F') return kErrorNoFractalFile;

  loaded.fields = ReadFields(in);
  const bool paletteRead = loaded.palette.read(in);
  StoredCell limit{};
  in.raw(limit.data(), limit.size());
  const std::uint8_t imageFlag = in.u8();
  if (!in.ok() || !paletteRead) return kErrorLoading;

  const StoredFields& s = loaded.fields;
  if (!FieldsAreUsable(s)) return kErrorLoading;
  TFracNumber* const cells[] = {nullptr,          nullptr,     &loaded.LimitSqr, &loaded.OptimTolerance,
                                &loaded.JuliaRe,  &loaded.JuliaIm, &loaded.XL,   &loaded.XR,
                                &loaded.YT,       &loaded.YB};
  for (std::size_t i = 0; i < kStoredCells; ++i) {
    if (cells[i] != nullptr) *cells[i] = DecodeCell(s.cells[i], s.NumericType);  // the steps are recomputed
  }
  loaded.Limit = DecodeCell(limit, s.NumericType);
  if (!CellsAreUsable(loaded)) return kErrorLoading;

  if (loaded.palette.version != TPalette256::kPlatformVersion) loaded.marker = loaded.palette.version;
  loaded.palette.version = TPalette256::kPlatformVersion;
  loaded.size = RoundedSize(fractal, s);

  const bool imageStored = imageFlag != 0 && version >= kCurrentVersion;
  if (!imageStored) return 0;
  loaded.imageMode = s.ColorMode == 0 ? 1 : s.ColorMode;
  if (loaded.imageMode != 1 && loaded.imageMode != 2 && loaded.imageMode != 4) return kErrorLoading;
  // A count that disagrees with the stored size and colour mode is a damaged file, not a hint.
  if (static_cast<std::int64_t>(s.BufferSize) !=
      static_cast<std::int64_t>(RowBytes(s.ColorMode, s.Width)) * s.Height) {
    return kErrorLoading;
  }
  const auto imageBytes = static_cast<std::size_t>(RowBytes(loaded.imageMode, s.Width)) * static_cast<std::size_t>(s.Height);
  const auto image = in.view(imageBytes);
  if (!in.ok()) return kErrorLoading;
  // Rows stored for another size would not fit the rounded buffer: calculate instead.
  if (loaded.size == TSize{s.Width, s.Height}) loaded.image = image;
  return 0;
}

// The parameters a failed apply restores.
struct Snapshot {
  TFracParams params;
  TPalette256 palette;
};

// False while a caller's buffer is installed with SetBuffer.
bool HoldsOwnBuffer(const TFractal& f) {
  if (f.RawBuffer == nullptr || f.Buffer == nullptr) return false;
  const auto offset = reinterpret_cast<std::uintptr_t>(f.Buffer) - reinterpret_cast<std::uintptr_t>(f.RawBuffer.get());
  return offset < 16;
}

void Apply(TFractal& f, const LoadedFractal& l, TColorMode screenColorMode) {
  const StoredFields& s = l.fields;
  f.FractalType = s.FractalType;
  f.NumericType = s.NumericType;
  f.IterMode = s.IterMode;
  f.IterAddition = s.IterAddition;
  f.OptimMode = s.OptimMode;
  f.OptimPercentage = s.OptimPercentage;
  f.BlockSize = 4;
  f.SetColorSetMode(s.ColorSetMode);
  f.SetPrecisionMode(s.PrecisionMode);
  f.XL = l.XL;
  f.XR = l.XR;
  f.YT = l.YT;
  f.YB = l.YB;
  // The buffer in the display's colour mode; a new block only when the layout changes. Either
  // way the old block stays until a new one was had.
  const bool sameMode = f.ColorMode == static_cast<std::int8_t>(screenColorMode);
  f.ColorMode = static_cast<std::int8_t>(screenColorMode);
  if (l.size != TSize{f.Width, f.Height}) {
    f.SetSizeNoCheck(TSize{s.Width, s.Height});
  } else {
    if (!sameMode || !HoldsOwnBuffer(f)) f.ReallocBuffer();  // also leaves a buffer installed by a caller alone
    // A resize would have recomputed the steps; the stored ones are never taken.
    f.UpdateSteps(false);
  }
  f.NumericType = s.NumericType;
  f.LimitSqr = l.LimitSqr;
  f.OptimTolerance = l.OptimTolerance;
  f.JuliaRe = l.JuliaRe;
  f.JuliaIm = l.JuliaIm;
  f.Limit = l.Limit;
  f.MaxIter = s.MaxIter;
  f.OptimStart = s.OptimStart;
  f.OptimEnabled = s.OptimEnabled;
  f.ColorCount = s.ColorCount;
  f.SetJulia(s.Julia);  // also replaces the automatic iteration limit and tolerance
  f.SelectKernel();
  f.LogPalette = l.palette;
  f.BuildColorTable(f.ColorCount);
  f.PropagatePalette(f.ColorCount, f.LogPalette);
}

bool BufferHolds(const TFractal& f, const TSize& size) {
  return f.Buffer != nullptr && f.Width == size.Width && f.Height == size.Height &&
         f.BufferSize == RowBytes(f.ColorMode, f.Width) * f.Height;
}

void TakeImage(TFractal& f, const LoadedFractal& l, TColorMode screenColorMode) {
  const auto destination = std::span(f.Buffer, static_cast<std::size_t>(f.BufferSize));
  if (l.imageMode == screenColorMode) {
    std::memcpy(destination.data(), l.image.data(), destination.size());
  } else {
    ConvertPixelRows(destination, l.palette.entries, TPoint{f.Width, f.Height}, l.imageMode, screenColorMode, l.image);
  }
}

}  // namespace

std::string FractalFileName(std::string_view name, bool withImage) {
  const std::size_t lastSeparator = name.find_last_of("\\/:");
  const std::size_t lastPoint = name.find_last_of('.');
  const bool hasExtension =
      lastPoint != std::string_view::npos && (lastSeparator == std::string_view::npos || lastPoint > lastSeparator);
  std::string result(name);
  if (!hasExtension) result += withImage ? ".QVF" : ".QVR";
  return result;
}

bool SaveFractalFile(TFractal& fractal, std::string_view fileName, std::uint16_t paletteMarker, bool withImage) {
  if (fractal.State < fsCalculated) return false;
  // Checked before the file is touched, so a refused save leaves no truncated file behind.
  if (fractal.State != fsDisplayed) {
    fractal.SetError(kErrorNotDisplayed);
    return false;
  }
  if (withImage && (fractal.Buffer == nullptr || fractal.BufferSize < 0)) {
    fractal.SetError(kErrorSaving);
    return false;
  }
  platform::ByteWriter out;
  out.fixedText(ProductTag, 4);
  out.fixedText(FractalFileTag, 4);
  WriteFields(out, fractal);
  TPalette256 palette = fractal.LogPalette;  // the fractal's own record keeps 0x300
  palette.version = paletteMarker;
  palette.write(out);
  WriteCell(out, fractal.Limit, fractal.NumericType);
  out.u8(withImage ? 1 : 0);
  if (withImage) out.raw(fractal.Buffer, static_cast<std::size_t>(fractal.BufferSize));
  if (!platform::writeFileAtomically(FractalFileName(fileName, withImage), out.bytes())) {
    fractal.SetError(kErrorSaving);
    return false;
  }
  return true;
}

bool LoadFractalFile(TFractal& fractal, std::string_view fileName, std::int32_t& paletteMarker, bool calculate,
                     TColorMode screenColorMode) {
  paletteMarker = -1;
  const auto file = platform::readWholeFile(std::filesystem::path(fileName), kMaxFileBytes);
  if (!file) {
    fractal.SetError(kErrorLoading);
    return false;
  }
  LoadedFractal loaded;
  if (const std::int32_t error = ParseFile(fractal, *file, loaded); error != 0) {
    fractal.SetError(error);
    return false;
  }

  Snapshot before;
  fractal.GetParams(before.params);
  before.palette = fractal.LogPalette;
  before.params.Palette = &before.palette;
  Apply(fractal, loaded, screenColorMode);
  if (!BufferHolds(fractal, loaded.size)) {
    // No pixel buffer for the new layout: the old block is still in place, so put back the
    // parameters it was made for.
    fractal.ColorMode = before.params.ColorMode;
    fractal.SetParams(before.params);
    fractal.SetError(kErrorLoading);
    return false;
  }
  paletteMarker = loaded.marker;
  if (!loaded.image.empty()) {
    TakeImage(fractal, loaded, screenColorMode);
  } else if (calculate) {
    fractal.Calculate();
  }
  fractal.ColorMode = static_cast<std::int8_t>(screenColorMode);
  if (fractal.PaintBox != nullptr) {
    fractal.RealizePalette(fractal.LogPalette);
    fractal.Display();
  }
  return true;
}

// ---- TFractal members ----

bool TFractal::SaveToFile(std::string_view fileName, std::uint16_t paletteMarker, bool withPicture) {
  return SaveFractalFile(*this, fileName, paletteMarker, withPicture);
}

bool TFractal::LoadFromFileEx(std::string_view fileName, std::int32_t& paletteMarker, bool calculate,
                              std::int32_t screenColorMode) {
  return LoadFractalFile(*this, fileName, paletteMarker, calculate, screenColorMode);
}

bool TFractal::LoadFromFile(std::string_view fileName, std::int32_t& paletteMarker, std::int32_t screenColorMode) {
  return LoadFromFileEx(fileName, paletteMarker, true, screenColorMode);
}

}  // namespace qv32
