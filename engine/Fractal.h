#pragma once
// TFractal: one 2D escape-time image with its parameters, pixel buffer, palette, kernels and
// auxiliary fractals. The fields are public: engine code (kernels, fast blocks, workers, files)
// reads them directly; code outside engine/ goes through the accessors.
//
// Where the members are defined:
//   Fractal.cpp            construction, destruction, kernel table, states, errors
//   FractalParams.cpp      getters and setters of the parameters
//   FractalNumbers.cpp     the number-cell operations (numeric-type layer)
//   FractalArea.cpp        area texts, steps, size, pixel buffer, automatic rules
//   FractalPalette.cpp     palettes and colour tables (the text parser is PaletteDef.cpp)
//   FractalCalc.cpp        Calculate, CallKernel, DisplayEx, Display, DisplayStretched
//   FastBlocks.cpp         CalcFastBlocks
//   ZoomPan.cpp            ZoomToRect, ScrollBy
//   CalcThread.cpp         SetThreadCount and the worker branch of Calculate
//   FracParams.cpp         GetParams, SetParams
//   FractalFile.cpp        SaveToFile, LoadFromFileEx, LoadFromFile
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/FracNumber.h"
#include "engine/KernelTable.h"
#include "numerics/Globals.h"
#include "numerics/PixelFormats.h"
#include "platform/Bitmap.h"
#include "platform/PaintBox.h"

namespace qv32 {

struct TCalcContext;
struct TFracParams;
class TCalcThread;

using TFractalType = std::int32_t;     // 1..8
using TFractalState = std::int32_t;    // 0 not initialised, 1 changed, 2 calculated, 3 displayed
using TColorSetMode = std::uint8_t;    // 0..29
using TPrecisionMode = std::uint8_t;   // 0 fast blocks, 1 kernel with, 2 kernel without periodicity check
using TAutoMode = std::int32_t;        // 0 automatic, 1 self-defined

inline constexpr TFractalState fsNotInitialized = 0;
inline constexpr TFractalState fsChanged = 1;
inline constexpr TFractalState fsCalculated = 2;
inline constexpr TFractalState fsDisplayed = 3;

inline constexpr std::int32_t kMaxIterations = 1000000;
inline constexpr std::int32_t kMaxColors = 235;
inline constexpr std::int32_t kColorSetModes = 30;

// Width then height.
struct TSize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};
void MakeSize(std::int32_t width, std::int32_t height, TSize& size);

// The error texts by code (0..29; 27 to 29 are empty).
extern const std::array<std::string_view, 30> FractalErrorMessages;

// The construction variants without a paint box.
enum class TFractalKind {
  Auxiliary,  // no paint box, no bitmap, no auxiliaries of its own
  OffScreen,  // no paint box, no bitmap, but the three auxiliaries the fast mode needs
};

class TFractal {
 public:
  // With a paint box; nullptr gives error 3 and an unusable object in state 0.
  explicit TFractal(platform::PaintBox* paintBox, bool showProgress = false, bool flag = false);
  explicit TFractal(TFractalKind kind, bool showProgress = false, bool flag = false);
  ~TFractal();
  TFractal(const TFractal&) = delete;
  TFractal& operator=(const TFractal&) = delete;

  // ---- Fields (in the order of the parameter block of the 2D file up to ShowProgress) ----
  TFracNumber StepX;
  TFracNumber StepY;
  TFracNumber LimitSqr;
  TFracNumber OptimTolerance;
  TFracNumber JuliaRe;
  TFracNumber JuliaIm;
  TFracNumber XL;
  TFracNumber XR;
  TFracNumber YT;
  TFracNumber YB;
  std::uint8_t* Buffer = nullptr;  // 16-byte aligned; Height rows of RowBytes(ColorMode, Width)
  std::int32_t MaxIter = 0;
  std::int32_t OptimStart = 0;
  std::int32_t OptimEnabled = -1;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t ColorCount = 0;
  std::uint8_t Julia = 0;
  TColorSetMode ColorSetMode = 0;
  TPrecisionMode PrecisionMode = 0;
  std::int8_t ColorMode = 0;
  TFractalType FractalType = 1;
  TNumericType NumericType = ntSingle;
  TAutoMode IterMode = 0;
  std::int32_t IterAddition = 0;
  TAutoMode OptimMode = 0;
  std::int32_t OptimPercentage = 0;
  std::int32_t BlockSize = 0;
  std::int32_t BufferSize = 0;
  platform::PaintBox* PaintBox = nullptr;  // not owned
  TFractalState State = fsNotInitialized;
  std::int32_t CalcTime = 0;
  std::uint8_t ShowProgress = 0;
  std::int32_t ErrorCode = 0;
  std::optional<platform::Bitmap> Bitmap;  // only with a paint box; depth of ScreenColorMode
  TPalette256 LogPalette{};
  ::qv32::PaletteHandle PaletteHandle;  // LogPalette as realised on the paint box (0x00RRGGBB)
  // Indexed [FractalType - 1][NumericType][Julia].
  std::array<std::array<std::array<KernelFn, 2>, 5>, 8> KernelTable{};
  TColorTable ColorTable{};
  KernelFn Kernel = nullptr;
  TFracNumber Limit;
  std::uint32_t BackgroundColor = 0;  // 0x00RRGGBB of the paint box
  std::unique_ptr<TFractal> Aux1;
  std::unique_ptr<TFractal> Aux2;
  std::unique_ptr<TFractal> Aux3;
  std::unique_ptr<std::uint8_t[]> RawBuffer;  // BufferSize + 16 bytes; Buffer lies inside
  TCalcContext* CalcContext = nullptr;        // 16-byte aligned, owned through RawCalcContext
  std::unique_ptr<TCalcContext> RawCalcContext;
  std::int32_t ThreadCount = 0;
  // The workers; shared_ptr so that their owner's deleter runs whatever sees the complete type.
  std::array<std::shared_ptr<TCalcThread>, 4> Threads{};
  // Pixels that the periodicity check ended in the last calculation: reset by Calculate,
  // counted by the kernels.
  std::int32_t OptimCount = 0;

  // ---- Accessors (no checks, no change notification) ----
  [[nodiscard]] std::int32_t GetError() const { return ErrorCode; }
  [[nodiscard]] std::int32_t GetCalcTime() const { return CalcTime; }
  [[nodiscard]] TFractalState GetState() const { return State; }
  void SetState(TFractalState state) { State = state; }
  [[nodiscard]] std::uint8_t* GetBuffer() const { return Buffer; }
  void SetBuffer(std::uint8_t* buffer) { Buffer = buffer; }
  [[nodiscard]] const platform::Bitmap* GetBitmap() const { return Bitmap ? &*Bitmap : nullptr; }
  [[nodiscard]] platform::Bitmap* GetBitmap() { return Bitmap ? &*Bitmap : nullptr; }
  [[nodiscard]] const ::qv32::PaletteHandle& GetPaletteHandle() const { return PaletteHandle; }
  [[nodiscard]] const TPalette256& GetLogPalette() const { return LogPalette; }
  [[nodiscard]] std::int32_t GetOptimCount() const { return OptimCount; }
  void Invalidate() { Changed(); }

  // Stores the code; a code above 0 shows its text in an error box first.
  void SetError(std::int32_t code);
  // State 1, time 0, error 0; with progress display on, wipes the paint box.
  void Changed();

  // Fills KernelTable through KernelFor and selects Kernel.
  void InitKernelTable();
  // Kernel := KernelTable[FractalType][NumericType][Julia]; out-of-range fields keep the old one.
  void SelectKernel();

  // ---- Calculation and display (FractalCalc*.cpp, FastBlocks*.cpp) ----
  bool Calculate();
  bool CallKernel();
  bool DisplayEx(bool direct, bool realizePalette, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  bool Display();
  bool DisplayStretched(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  bool CalcFastBlocks();

  // ---- Parameters (FractalParams.cpp) ----
  [[nodiscard]] TFractalType GetFractalType() const { return FractalType; }
  [[nodiscard]] std::int32_t GetIterAddition() const { return IterAddition; }
  [[nodiscard]] std::int32_t GetColorCount() const { return ColorCount; }
  [[nodiscard]] std::int32_t GetWidth() const { return Width; }
  [[nodiscard]] std::int32_t GetHeight() const { return Height; }
  [[nodiscard]] std::int32_t GetBlockSize() const { return BlockSize; }
  [[nodiscard]] std::int32_t GetBufferSize() const { return BufferSize; }
  [[nodiscard]] TNumericType GetNumericType() const { return NumericType; }
  [[nodiscard]] std::int32_t GetOptimPercentage() const { return OptimPercentage; }
  [[nodiscard]] platform::PaintBox* GetPaintBox() const { return PaintBox; }
  [[nodiscard]] std::int32_t GetColorSetMode() const { return ColorSetMode; }
  [[nodiscard]] std::int32_t GetPrecisionMode() const { return PrecisionMode; }
  [[nodiscard]] std::int32_t GetJulia() const { return Julia; }
  [[nodiscard]] std::int32_t GetColorMode() const { return ColorMode; }
  // MaxIter, negated in automatic mode.
  [[nodiscard]] std::int32_t GetIterations() const;
  void GetTypeAndIterations(TFractalType& type, std::int32_t& iterations) const;
  void GetSize(TSize& size) const;
  // Bytes Julia, ColorSetMode, PrecisionMode, ColorMode from the lowest up.
  [[nodiscard]] std::uint32_t GetFlags() const;
  void GetLimit(TFracNumber& cell) const { cell = Limit; }
  void GetOptim(TFracNumber& cell) const { cell = OptimTolerance; }
  void GetLimitAndOptim(TFracNumber& limit, TFracNumber& optim) const;
  void GetSteps(TFracNumber& stepX, TFracNumber& stepY) const;
  void GetJuliaConst(TFracNumber& re, TFracNumber& im) const;
  void GetArea(TFracArea& area) const;
  void GetLimitStr(std::string& text) const;
  void GetOptimStr(std::string& text) const;  // '-' in front in automatic mode
  void GetJuliaStr(std::string& re, std::string& im) const;

  void SetFractalType(TFractalType type);         // 1..8, else error 14
  void SetIterations(std::int32_t iterations);    // see GetIterations; > 1000000: error 12
  void SetTypeAndIterations(TFractalType type, std::int32_t iterations);
  void SetIterAddition(std::int32_t addition);    // no change notification
  void SetColorCount(std::int32_t count);         // 1..235, else error 7; no change notification
  bool SetSizeRec(const TSize& size);
  void SetColorSetMode(std::int32_t mode);        // 0..29; other values are ignored
  void SetPrecisionMode(std::uint8_t mode);
  void SetJulia(std::int32_t julia);              // 0 or 1; other values are ignored
  void SetColorMode(std::int32_t mode);           // -1..4 and not the current mode, else nothing
  void SetFlags(std::int32_t julia, std::int32_t colorSetMode, std::uint8_t precisionMode, std::int32_t colorMode);
  void SetFlagsPacked(std::uint32_t flags);
  void SelectNumericType(TNumericType type);      // 0..4, no cell converted; other values ignored
  void SetNumericType(TNumericType type);         // converts every cell; other values ignored
  void SetLimit(const TFracNumber& limit);
  // In Int128 and Int256 a bailout of about 181 or more squares past the fixed-point range:
  // LimitSqr then holds the largest representable value instead of a wrapped one. The setters
  // call it; a reader that stores LimitSqr itself calls it afterwards.
  void SaturateLimitSqr();
  // Empty text: the type's default. False (nothing changed) for a text that is no number.
  bool SetLimitStr(std::string_view text);
  void SetOptim(const TFracNumber& optim);        // negative: automatic
  bool SetOptimStr(std::string_view text);        // empty: automatic
  void SetOptimPercentage(std::int32_t percentage);  // no change notification
  void SetLimitAndOptim(const TFracNumber& limit, const TFracNumber& optim);
  bool SetJuliaStr(std::string_view re, std::string_view im);  // error 11
  void SetJuliaConst(const TFracNumber& re, const TFracNumber& im);
  void SetAreaRaw(const TFracArea& area);         // steps are left alone
  void SetArea(const TFracArea& area);

  // ---- Number cells in the current numeric type (FractalNumbers.cpp) ----
  void PixelToCoord(std::int32_t x, std::int32_t y, TFracNumber& re, TFracNumber& im) const;
  void NumberToStr(const TFracNumber& cell, std::string& text) const;
  // False (cell untouched) when a floating type meets a text that is no number; a fixed-point
  // type reads such a text as 0.
  bool StrToNumber(std::string_view text, TFracNumber& cell) const;
  void FloatToNumber(TFracNumber& cell, long double value) const;
  [[nodiscard]] long double NumberToFloat(const TFracNumber& cell) const;
  void IntToNumber(std::int32_t value, TFracNumber& cell) const;
  void NumAdd(TFracNumber& a, const TFracNumber& b) const;
  void NumSub(TFracNumber& a, const TFracNumber& b) const;
  void NumMul(TFracNumber& a, const TFracNumber& b) const;
  void NumDiv(TFracNumber& a, const TFracNumber& b) const;
  void NumHalf(TFracNumber& a) const;
  void NumAbs(TFracNumber& a) const;
  void NumNeg(TFracNumber& a) const;
  void NumZero(TFracNumber& cell) const;
  [[nodiscard]] std::int32_t NumCompare(const TFracNumber& a, const TFracNumber& b) const;
  bool ConvertAllNumbers(TNumericType from, TNumericType to);
  bool ConvertSteps(TNumericType from, TNumericType to);
  bool ConvertArea(TNumericType from, TNumericType to, TFracArea& area) const;
  // The smaller pixel step of an area given as texts, in TInt256 whatever the type.
  void ExtentFromStr(std::string_view xl, std::string_view xr, std::string_view yt, std::string_view yb,
                     TInt256& extent) const;
  void ExtentOfArea(const TFracArea& area, TInt256& extent) const;

  // ---- Area, steps, size, buffer, automatic rules (FractalArea.cpp) ----
  bool SetAreaStr(std::string_view xl, std::string_view xr, std::string_view yt, std::string_view yb);
  void GetAreaStr(std::string& xl, std::string& xr, std::string& yt, std::string& yb);
  bool UpdateSteps(bool reselect);
  bool SetSize(std::int32_t width, std::int32_t height);  // 1..MaxResolution after rounding, else error 6
  void SetSizeNoCheck(const TSize& size);
  void SetSizeRaw(std::int32_t width, std::int32_t height);
  bool ReallocBuffer();  // error 2 keeps the old buffer
  void AutoIterations();
  void AutoOptim();

  // ---- Palettes (FractalPalette.cpp) ----
  void SetPaletteDef(std::string_view text);
  // count >= 0: new colour count (1..235, else error 7); negative keeps it; -2 also leaves the
  // colour table. A null record changes nothing.
  void SetPalette(std::int32_t count, const TPalette256* palette);
  void SetLogPalette(const TPalette256& palette);
  void GetPalette(std::int32_t& count, const TPalette256*& palette) const;
  [[nodiscard]] const TColorTable& GetColorTable() const { return ColorTable; }
  void ApplyPaletteColors(const TPaletteEntries& entries, std::int32_t count);
  void BuildColorTable(std::int32_t count);
  [[nodiscard]] static std::uint32_t PaletteEntryToPixel(const TPaletteEntry& entry);
  void PropagatePalette(std::int32_t count, const TPalette256& palette);
  void RealizePalette(const TPalette256& palette);

  // ---- Zoom and pan, workers, parameter record, 2D file (their own files) ----
  bool ZoomToRect(const platform::Rect& rect);
  bool ScrollBy(std::uint32_t directions, std::uint16_t pixels);
  void SetThreadCount(std::int32_t count);
  void GetParams(TFracParams& params);
  void SetParams(const TFracParams& params);
  bool SaveToFile(std::string_view fileName, std::uint16_t paletteMarker, bool withPicture);
  // The image ends in the screen's colour mode, given by the caller.
  bool LoadFromFileEx(std::string_view fileName, std::int32_t& paletteMarker, bool calculate,
                      std::int32_t screenColorMode);
  bool LoadFromFile(std::string_view fileName, std::int32_t& paletteMarker, std::int32_t screenColorMode);

 private:
  void Construct(platform::PaintBox* paintBox, bool withAuxiliaries, bool showProgress);
  [[nodiscard]] std::int32_t BlockRounding() const;
  [[nodiscard]] TSize RoundedSize(std::int32_t width, std::int32_t height) const;
  bool ApplySize(const TSize& size, bool reselectType);
  // Allocates a buffer for the colour mode and size and only then drops the old one; error 2
  // keeps the old buffer.
  bool ReplaceBuffer(std::int32_t colorMode, std::int32_t width, std::int32_t height);
  void ComputeOptimStart();
  void SmallerStep(TFracNumber& step) const;
};

}  // namespace qv32
