#pragma once
// The five window-size modes and the two layout tables. The window is never freely resized: each
// mode is a fixed window size, and every control's place comes from the small layout (mode 1) or
// the large layout (modes 2 to 5), with the main picture area grown by a fixed amount per mode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv32 {

// The placed controls, in the order their rows are applied: a parent before its children.
#define QV32_LAYOUT_CONTROLS(X)                                                                              \
  X(MainSB) X(BottomPanel) X(RightPanel) X(QuatPanel) X(ViewPanel) X(LoadBtn) X(SaveBtn) X(CalcBtn) X(AnimBtn) \
  X(QuatBtn) X(ColsBtn) X(OptsBtn) X(HelpBtn) X(ExitBtn) X(ViewsPG) X(HistorySheet) X(HistDescrLab)            \
  X(HistImageLab) X(HistLB) X(HistPanel) X(HistPB) X(HistOptsGB) X(HistRecalcBtn) X(PreviewSheet)             \
  X(SearchSheet) X(JuliaSheet) X(PreviewPanel) X(SearchPanel) X(JuliaPanel) X(PreviewPB) X(SearchPB)          \
  X(JuliaPB) X(MainPG) X(ParamsSheet) X(ColorsSheet) X(ViewsSheet) X(InfosSheet) X(ParamsPG)                  \
  X(CalculationSheet) X(GraphicSheet) X(OptimSheet) X(InfosPG) X(TypesSheet) X(SystemSheet) X(QV32Sheet)      \
  X(XLeftLab) X(XRightLab) X(YTopLab) X(YBottomLab) X(JXLab) X(JYLab) X(LimLab) X(IterLab) X(XLeftME)          \
  X(XRightME) X(YTopME) X(YBottomME) X(JuliaXME) X(JuliaYME) X(LimitME) X(IterME) X(FracTypeLab)              \
  X(FracTypeLB) X(IterModeRG) X(FracTypeRG) X(NumTypeRG) X(PrecModeRG) X(ColorModeLab) X(ColorModeSG)         \
  X(ResolutionLab) X(ResolutionSG) X(SelfResPanel) X(XSizeLab) X(YSizeLab) X(XSizeME) X(YSizeME)              \
  X(OptimHintsLab) X(OptimHintsMemo) X(OptimLab) X(OptimME) X(OptimModeRG) X(OptimizLab) X(OptsLab)           \
  X(OptRelLab) X(OptRelME) X(IterPlusLab) X(IterPlusME) X(ResStepLab) X(ResStepME) X(PalNamesLab)             \
  X(PalNamesLB) X(ColLab) X(ColMemo) X(PalNameLab) X(PalNameED) X(ColorsCntLab) X(ColCntLab) X(LoadPalBtn)    \
  X(SavePalBtn) X(NewPalBtn) X(TestPalBtn) X(AddPalBtn) X(RmvPalBtn) X(CycleBtn) X(CycleDirSpeedTB)           \
  X(ColorsPanel) X(ColorsPB) X(ViewSizesGB) X(SearchParamsGB) X(FTInfoLab1) X(FTInfoLB) X(FTInfoLab2)         \
  X(FTInfoPanel) X(FTInfoPB) X(FTFeaturesGB) X(FTInfoJuliaCB) X(FTInfoZoomCB) X(FTInfoLargeCB)                \
  X(FTInfoQuatCB) X(HardSoftGB) X(ProcNumbLabel) X(ProcNumbLab) X(ProcTypeLabel) X(ProcTypeLab) X(OSLabel)    \
  X(OSLab) X(MemoryGB) X(MemTotalLabel) X(MemTotalLab) X(MemAvailLabel) X(MemAvailLab) X(DiskSpaceLabel)      \
  X(DiskSpaceLab) X(DisplayGB) X(ScreenSizeLabel) X(ScreenSizeLab) X(ColorsLabel) X(ColorsLab)                \
  X(InfoSelfMemo) X(InfoAddrMemo) X(PreviewSizeCB) X(PreviewSizeLab) X(SearchSizeCB) X(SearchSizeLab)         \
  X(JuliaSizeCB) X(JuliaSizeLab) X(ThreeDSizeCB) X(ThreeDSizeLab) X(SearchFactorCB) X(SearchFactorLab)        \
  X(SearchAccelTB) X(SearchAccelLab) X(SearchSpeedTB) X(SearchSpeedLab) X(ThreeDSheet) X(ThreeDPanel)          \
  X(ThreeDPB) X(ThreeDOptsPC) X(ThreeDBasicTS) X(ThreeDSurfaceTS) X(ThreeDColorsTS) X(ThreeDTypeLab)            \
  X(ThreeDTypeCB) X(ThreeDSolidCB) X(ThreeDPerspectCB) X(ThreeDShadingCB) X(ThreeDShadingLab)                  \
  X(ThreeDShadowingCB) X(ThreeDShadowingLab) X(ThreeDDisplayCB) X(ThreeDDisplayLab) X(ThreeDBufferME)          \
  X(ThreeDBufferUD) X(ThreeDBufferLab) X(ThreeDSrcDstME) X(ThreeDSrcDstUD) X(ThreeDSrcDstLab1)                 \
  X(ThreeDSrcDstLab2) X(ThreeDShadDisplME) X(ThreeDShadDisplUD) X(ThreeDShadDisplLab1) X(ThreeDShadDisplLab2)  \
  X(ThreeDLightnME) X(ThreeDLightnUD) X(ThreeDLightnLab) X(ThreeDIntensME) X(ThreeDIntensUD) X(ThreeDIntensLab) \
  X(ThreeDAmbientME) X(ThreeDAmbientUD) X(ThreeDAmbientLab) X(ThreeDSmoothME) X(ThreeDSmoothUD)                \
  X(ThreeDSmoothLab) X(ThreeDAccuracyME) X(ThreeDAccuracyUD) X(ThreeDAccuracyLab) X(ThreeDMaterialME)          \
  X(ThreeDMaterialLab) X(ThreeDFocusME) X(ThreeDFocusLab) X(ThreeDLightLab) X(ThreeDLightXME)                  \
  X(ThreeDLightXLab) X(ThreeDLightYME) X(ThreeDLightYLab) X(ThreeDLightZME) X(ThreeDLightZLab)                 \
  X(ThreeDReliefME) X(ThreeDReliefLab) X(ThreeDTopologyCB) X(ThreeDPaletteCB) X(ThreeDPaletteLab)              \
  X(ThreeDSymmCB) X(ThreeDBaseColLab) X(ThreeDRedME) X(ThreeDRedLab) X(ThreeDGreenME) X(ThreeDGreenLab)        \
  X(ThreeDBlueME) X(ThreeDBlueLab) X(ThreeDOutsideCB) X(ThreeDOutsideLab) X(ThreeDInsideCB) X(ThreeDInsideLab) \
  X(ThreeDSolidStyleCB) X(ThreeDSolidStyleLab) X(ThreeDSurfaceCB) X(ThreeDSurfaceLab)

enum class Ctl : std::int32_t {
#define QV32_ENUM_ENTRY(name) name,
  QV32_LAYOUT_CONTROLS(QV32_ENUM_ENTRY)
#undef QV32_ENUM_ENTRY
      Count
};

inline constexpr std::size_t kLayoutControlCount = static_cast<std::size_t>(Ctl::Count);

std::string_view controlName(Ctl control);

// Left, top, width, height relative to the control's parent.
struct LayoutRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

using LayoutTable = std::array<LayoutRect, kLayoutControlCount>;

const LayoutTable& smallLayout();
const LayoutTable& largeLayout();
// The small layout for mode 1, the large one for every other mode.
const LayoutTable& layoutForMode(std::int32_t mode);

struct SizeModeSpec {
  std::int32_t screenWidth, screenHeight;  // the smallest screen that holds the mode
  std::int32_t windowWidth, windowHeight;
  std::int32_t fontHeight;
  std::int32_t extendWidth, extendHeight;  // added to the large layout's main picture area
  std::int32_t editFontHeight, buttonFontHeight;
};

inline constexpr std::int32_t kMinSizeMode = 1;
inline constexpr std::int32_t kMaxSizeMode = 5;

// Modes 1 to 5; nullptr for any other number.
const SizeModeSpec* sizeModeSpec(std::int32_t mode);

// The largest mode whose screen the given screen holds in width and in height; 1 on a screen
// smaller than every mode's, which then refuses mode 1 when it is applied.
std::int32_t sizeModeForScreen(std::int32_t screenWidth, std::int32_t screenHeight);

// The mode the maximise command steps to from `mode` on a screen of the given size: up to the
// largest mode the screen holds, then alternating between that mode and the one below (a stored
// mode above the largest steps down from it); never to a mode the screen cannot hold.
std::int32_t maximiseStep(std::int32_t mode, std::int32_t screenWidth, std::int32_t screenHeight);

// The mode table's window sizes include a frame the window once drew itself (4 pixels each side
// and a caption): the controls fill the size less this allowance.
inline constexpr std::int32_t kFrameAllowanceWidth = 8;
inline constexpr std::int32_t kFrameAllowanceHeight = 32;

// The width and height the controls of a mode fill.
[[nodiscard]] constexpr std::int32_t layoutWidth(const SizeModeSpec& spec) {
  return spec.windowWidth - kFrameAllowanceWidth;
}
[[nodiscard]] constexpr std::int32_t layoutHeight(const SizeModeSpec& spec) {
  return spec.windowHeight - kFrameAllowanceHeight;
}

// What the window manager's frame adds around the window's client area.
struct FrameExtent {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The window's client size, and the top-left corner of its frame on the screen: the table's size
// centred (truncating toward zero) where the screen holds it with its frame; otherwise the client
// gives up as much of the frame allowance as the screen needs, and the frame keeps to the screen's
// left and top edges.
LayoutRect centredWindow(const SizeModeSpec& spec, std::int32_t screenWidth, std::int32_t screenHeight,
                         FrameExtent frame = {});

}  // namespace qv32
