/*
 * Builds, once and on first use, two tables of rectangles indexed by control: one for the small
 * window and one for the large. It also gives each control its name, keeps a table of five window
 * size modes, and picks a size mode that a screen can hold. Each place* function writes a small
 * and a large rectangle for each control it handles, in a fixed order, into one LayoutPair.
 * buildLayouts runs them in turn and layouts() keeps the result in a static. The mode functions
 * and centredWindow then turn a mode and the screen's size into the window's rectangle.
 */
#include "mainwin/WindowLayout.h"

#include <algorithm>
#include <utility>

namespace qv32 {

namespace {

// The X-macro expands to the stringized name of each control, in the order the macro lists them;
// controlName reads this array by the control's numeric value.
constexpr std::array<std::string_view, kLayoutControlCount> kControlNames = {
#define QV32_NAME_ENTRY(name) #name,
    QV32_LAYOUT_CONTROLS(QV32_NAME_ENTRY)
#undef QV32_NAME_ENTRY
};

// Tab sheets are placed by their page control; their rows keep this marker.
constexpr LayoutRect kPlacedByPageControl{0, 0, -1, -1};

// Both tables are filled side by side; any row that no place* function sets keeps its
// value-initialised LayoutRect.
struct LayoutPair {
  LayoutTable small{};
  LayoutTable large{};

  // The control's value is the index into both tables, and operator[] does not check it, so c must
  // be a real control and not the Ctl::Count sentinel.
  void row(Ctl c, LayoutRect s, LayoutRect l) {
    small[static_cast<std::size_t>(c)] = s;
    large[static_cast<std::size_t>(c)] = l;
  }
  void same(Ctl c, LayoutRect r) { row(c, r, r); }
};

// The frame, the buttons and the view pages.
void placeFrameAndViewPages(LayoutPair& t) {
  // The main picture is 512x512 small and 736x680 large. The bottom panel starts at its bottom
  // edge with a height of 56, and the right panel starts at its right edge with a height of
  // 512+56=568 or 680+56=736.
  t.row(Ctl::MainSB, {0, 0, 512, 512}, {0, 0, 736, 680});
  t.row(Ctl::BottomPanel, {0, 512, 512, 56}, {0, 680, 736, 56});
  t.row(Ctl::RightPanel, {512, 0, 282, 568}, {736, 0, 282, 736});
  // The quaternion panel takes exactly the right panel's rectangle.
  t.row(Ctl::QuatPanel, {512, 0, 282, 568}, {736, 0, 282, 736});
  t.same(Ctl::ViewPanel, {-1, -1, 284, 304});

  constexpr std::array buttons{Ctl::LoadBtn, Ctl::SaveBtn, Ctl::CalcBtn, Ctl::AnimBtn,
                               Ctl::QuatBtn, Ctl::ColsBtn, Ctl::OptsBtn};
  // Small buttons step 62 pixels with a width of 60, and large ones step 70 with a width of 67.
  // For example OptsBtn (i=6) is at 4+372=376 and ends at 436 small, or at 6+420=426 ending at 493
  // large, just left of Help at 438 or 496.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(buttons.size()); ++i)
    t.row(buttons[static_cast<std::size_t>(i)], {4 + 62 * i, 5, 60, 46}, {6 + 70 * i, 5, 67, 46});
  t.row(Ctl::HelpBtn, {438, 5, 60, 22}, {496, 5, 67, 22});
  // Help and Exit share one column, stacked: 5+22=27, so Exit starts two pixels lower at 29.
  t.row(Ctl::ExitBtn, {438, 29, 60, 22}, {496, 29, 67, 22});

  // The view pages: the same in both layouts.
  t.same(Ctl::ViewsPG, {2, 2, 280, 300});
  // These five sheets, like the other sheets below, get the marker rather than a rectangle.
  for (const Ctl sheet : {Ctl::HistorySheet, Ctl::PreviewSheet, Ctl::SearchSheet, Ctl::JuliaSheet, Ctl::ThreeDSheet})
    t.same(sheet, kPlacedByPageControl);
  t.same(Ctl::HistDescrLab, {4, 2, 156, 16});
  t.same(Ctl::HistImageLab, {164, 2, 106, 16});
  t.same(Ctl::HistLB, {4, 18, 156, 150});
  t.same(Ctl::HistPanel, {164, 18, 106, 106});
  // The 104-pixel box inside the 106-pixel panel at offset 1 leaves a one-pixel border on each
  // side; the 256 boxes in the 258 panels below follow the same rule.
  t.same(Ctl::HistPB, {1, 1, 104, 104});
  t.same(Ctl::HistOptsGB, {4, 172, 266, 92});
  t.same(Ctl::HistRecalcBtn, {164, 130, 106, 26});
  for (const Ctl panel : {Ctl::PreviewPanel, Ctl::SearchPanel, Ctl::JuliaPanel, Ctl::ThreeDPanel})
    t.same(panel, {6, 6, 258, 258});
  for (const Ctl box : {Ctl::PreviewPB, Ctl::SearchPB, Ctl::JuliaPB, Ctl::ThreeDPB}) t.same(box, {1, 1, 256, 256});

  // MainPG starts at 306, under ViewsPG (2+300=302). It ends at 306+258=564 small and 306+426=732
  // large, inside the right panel's 568 or 736.
  t.row(Ctl::MainPG, {5, 306, 272, 258}, {5, 306, 272, 426});
  for (const Ctl sheet : {Ctl::ParamsSheet, Ctl::ColorsSheet, Ctl::ViewsSheet, Ctl::InfosSheet, Ctl::CalculationSheet,
                          Ctl::GraphicSheet, Ctl::OptimSheet, Ctl::TypesSheet, Ctl::SystemSheet, Ctl::QV32Sheet})
    t.same(sheet, kPlacedByPageControl);
  t.row(Ctl::ParamsPG, {2, 0, 262, 227}, {2, 0, 262, 395});
  t.row(Ctl::InfosPG, {2, 0, 262, 227}, {2, 0, 262, 395});
}

// The parameter pages: calculation, graphic and optimization sheets.
void placeParameterSheets(LayoutPair& t) {
  // Calculation sheet: label and field per value.
  constexpr std::array labels{Ctl::XLeftLab, Ctl::XRightLab, Ctl::YTopLab, Ctl::YBottomLab,
                              Ctl::JXLab,    Ctl::JYLab,     Ctl::LimLab,  Ctl::IterLab};
  constexpr std::array fields{Ctl::XLeftME,  Ctl::XRightME,  Ctl::YTopME,   Ctl::YBottomME,
                              Ctl::JuliaXME, Ctl::JuliaYME, Ctl::LimitME, Ctl::IterME};
  // Small rows pair the eight values two per row: i%2 picks the column and i/2 the row. Large rows
  // stack one per row.
  for (std::int32_t i = 0; i < 8; ++i) {
    const std::int32_t column = i % 2;
    // Example for i=5 (JYLab/JuliaYME): the column is 1 and smallTop is 2+22*2=46. The label goes
    // at x=128, y=48 and the field at x=152, y=46. In the large layout largeTop is 2+23*5=117, the
    // label sits at 120 and the field at 117.
    const std::int32_t smallTop = 2 + 22 * (i / 2);
    const std::int32_t largeTop = 2 + 23 * i;
    // Labels sit 2 or 3 pixels below their field's top.
    t.row(labels[static_cast<std::size_t>(i)], {2 + 126 * column, smallTop + 2, 24, 16}, {2, largeTop + 3, 28, 16});
    t.row(fields[static_cast<std::size_t>(i)], {26 + 126 * column, smallTop, 100, 20}, {32, largeTop, 222, 22});
  }
  // The type label follows the value rows: the small layout has four rows ending near 2+22*4=90,
  // and the large label sits at 188, just after 2+23*8=186.
  t.row(Ctl::FracTypeLab, {2, 90, 130, 14}, {2, 188, 124, 16});
  t.row(Ctl::FracTypeLB, {2, 104, 130, 54}, {2, 204, 124, 160});
  t.row(Ctl::IterModeRG, {136, 88, 118, 34}, {130, 186, 124, 42});
  t.row(Ctl::FracTypeRG, {136, 124, 118, 34}, {130, 228, 124, 42});
  t.row(Ctl::NumTypeRG, {2, 160, 252, 34}, {130, 268, 124, 94});

  // Graphic sheet.
  t.row(Ctl::PrecModeRG, {2, 2, 252, 54}, {2, 2, 252, 66});
  t.row(Ctl::ColorModeLab, {2, 58, 160, 14}, {2, 70, 200, 16});
  t.row(Ctl::ColorModeSG, {2, 72, 252, 46}, {2, 86, 252, 128});
  t.row(Ctl::ResolutionLab, {2, 120, 160, 14}, {2, 216, 200, 16});
  t.row(Ctl::ResolutionSG, {2, 134, 252, 38}, {2, 232, 252, 104});
  t.row(Ctl::SelfResPanel, {2, 173, 252, 24}, {2, 336, 252, 28});
  t.row(Ctl::XSizeLab, {2, 4, 36, 16}, {2, 5, 86, 18});
  t.row(Ctl::YSizeLab, {100, 4, 36, 16}, {128, 5, 86, 18});
  t.row(Ctl::XSizeME, {40, 2, 48, 20}, {88, 3, 38, 22});
  t.row(Ctl::YSizeME, {138, 2, 48, 20}, {214, 3, 38, 22});

  // Optimization sheet.
  t.row(Ctl::OptimHintsLab, {2, 2, 252, 14}, {2, 2, 252, 16});
  t.row(Ctl::OptimHintsMemo, {2, 16, 252, 64}, {2, 18, 252, 150});
  t.row(Ctl::OptimLab, {2, 86, 60, 16}, {2, 175, 60, 18});
  t.row(Ctl::OptimME, {64, 84, 100, 20}, {64, 173, 190, 22});
  t.row(Ctl::OptimModeRG, {168, 82, 86, 46}, {2, 198, 252, 40});
  t.row(Ctl::OptimizLab, {2, 108, 90, 16}, {2, 242, 200, 18});
  t.row(Ctl::OptsLab, {94, 108, 70, 16}, {204, 242, 50, 18});
  t.row(Ctl::OptRelLab, {2, 132, 190, 16}, {2, 268, 210, 18});
  t.row(Ctl::OptRelME, {196, 130, 58, 20}, {214, 266, 40, 22});
  t.row(Ctl::IterPlusLab, {2, 154, 190, 16}, {2, 294, 210, 18});
  t.row(Ctl::IterPlusME, {196, 152, 58, 20}, {214, 292, 40, 22});
  t.row(Ctl::ResStepLab, {2, 176, 190, 16}, {2, 320, 210, 18});
  t.row(Ctl::ResStepME, {196, 174, 58, 20}, {214, 318, 40, 22});
}

// The colors sheet, the views sheet's boxes and the info pages.
void placeColorsAndInfoSheets(LayoutPair& t) {
  // Colors sheet.
  t.row(Ctl::PalNamesLab, {2, 2, 120, 14}, {2, 2, 252, 16});
  t.row(Ctl::PalNamesLB, {2, 16, 120, 88}, {2, 18, 252, 120});
  t.row(Ctl::ColLab, {126, 2, 128, 14}, {2, 142, 252, 16});
  t.row(Ctl::ColMemo, {126, 16, 128, 88}, {2, 158, 252, 100});
  t.row(Ctl::PalNameLab, {2, 110, 60, 16}, {2, 266, 60, 18});
  t.row(Ctl::PalNameED, {64, 108, 190, 20}, {64, 264, 190, 22});
  t.row(Ctl::ColorsCntLab, {2, 132, 60, 16}, {2, 292, 100, 18});
  t.row(Ctl::ColCntLab, {64, 132, 60, 16}, {104, 292, 60, 18});
  constexpr std::array paletteButtons{Ctl::LoadPalBtn, Ctl::SavePalBtn, Ctl::NewPalBtn,
                                      Ctl::TestPalBtn, Ctl::AddPalBtn,  Ctl::RmvPalBtn};
  // Six palette buttons step 42 pixels with a width of 40, so the sixth (i=5) starts at 212 and
  // ends at 252, the sheet's content width.
  for (std::int32_t i = 0; i < 6; ++i)
    t.row(paletteButtons[static_cast<std::size_t>(i)], {2 + 42 * i, 152, 40, 22}, {2 + 42 * i, 314, 40, 24});
  t.row(Ctl::CycleBtn, {2, 178, 60, 22}, {2, 342, 60, 24});
  t.row(Ctl::CycleDirSpeedTB, {64, 178, 190, 22}, {64, 342, 190, 24});
  t.row(Ctl::ColorsPanel, {2, 202, 252, 24}, {2, 368, 252, 26});
  // The colour box fills the 252x24 or 252x26 panel less a one-pixel border.
  t.row(Ctl::ColorsPB, {1, 1, 250, 22}, {1, 1, 250, 24});

  // Views sheet: view sizes, search parameters and the 3D options. The small sheet pairs the
  // view sizes and the search track bars two per row to leave room for the 3D options.
  t.row(Ctl::ViewSizesGB, {2, 2, 258, 54}, {2, 2, 258, 136});
  t.row(Ctl::SearchParamsGB, {2, 58, 258, 54}, {2, 142, 258, 112});

  // Types sheet.
  t.row(Ctl::FTInfoLab1, {2, 2, 124, 14}, {2, 2, 124, 16});
  t.row(Ctl::FTInfoLB, {2, 16, 124, 128}, {2, 18, 124, 160});
  t.row(Ctl::FTInfoLab2, {130, 2, 124, 14}, {130, 2, 124, 16});
  t.row(Ctl::FTInfoPanel, {130, 16, 126, 126}, {130, 18, 126, 126});
  // The types preview box fits in its 126-pixel panel with a one-pixel border.
  t.row(Ctl::FTInfoPB, {1, 1, 124, 124}, {1, 1, 124, 124});
  t.row(Ctl::FTFeaturesGB, {2, 145, 252, 52}, {2, 184, 252, 64});
  // The four feature checkboxes form a two-by-two grid at x 6 and 130, with rows at 14 and 32
  // small or 18 and 40 large.
  t.row(Ctl::FTInfoJuliaCB, {6, 14, 118, 16}, {6, 18, 118, 18});
  t.row(Ctl::FTInfoZoomCB, {130, 14, 118, 16}, {130, 18, 118, 18});
  t.row(Ctl::FTInfoLargeCB, {6, 32, 118, 16}, {6, 40, 118, 18});
  t.row(Ctl::FTInfoQuatCB, {130, 32, 118, 16}, {130, 40, 118, 18});

  // System sheet: three boxes of label pairs.
  const auto pairRow = [&t](Ctl label, Ctl value, std::int32_t smallTop, std::int32_t largeTop) {
    t.row(label, {6, smallTop, 104, 16}, {6, largeTop, 104, 18});
    t.row(value, {112, smallTop, 136, 16}, {112, largeTop, 136, 18});
  };
  t.row(Ctl::HardSoftGB, {2, 2, 252, 66}, {2, 2, 252, 86});
  pairRow(Ctl::ProcNumbLabel, Ctl::ProcNumbLab, 14, 20);
  pairRow(Ctl::ProcTypeLabel, Ctl::ProcTypeLab, 31, 41);
  pairRow(Ctl::OSLabel, Ctl::OSLab, 48, 62);
  // The group boxes stack with a two-pixel gap: the first ends at 2+66=68 small, so the next
  // starts at 70.
  t.row(Ctl::MemoryGB, {2, 70, 252, 66}, {2, 92, 252, 86});
  pairRow(Ctl::MemTotalLabel, Ctl::MemTotalLab, 14, 20);
  pairRow(Ctl::MemAvailLabel, Ctl::MemAvailLab, 31, 41);
  pairRow(Ctl::DiskSpaceLabel, Ctl::DiskSpaceLab, 48, 62);
  t.row(Ctl::DisplayGB, {2, 138, 252, 50}, {2, 182, 252, 66});
  pairRow(Ctl::ScreenSizeLabel, Ctl::ScreenSizeLab, 14, 20);
  pairRow(Ctl::ColorsLabel, Ctl::ColorsLab, 31, 41);

  // QV32 sheet.
  t.row(Ctl::InfoSelfMemo, {2, 2, 252, 96}, {2, 2, 252, 180});
  t.row(Ctl::InfoAddrMemo, {2, 100, 252, 96}, {2, 186, 252, 176});
}

// The views sheet's sizes and search parameters.
void placeViewsSheet(LayoutPair& t) {
  // Views sheet contents: view sizes, then the search parameters.
  const auto comboRow = [&t](Ctl label, Ctl combo, std::int32_t smallTop, std::int32_t largeTop) {
    // The label sits 2 or 3 pixels lower than the combo's top. The combo starts at 118 with a
    // width of 132, ending at 250.
    t.row(label, {6, smallTop + 2, 110, 16}, {6, largeTop + 3, 110, 18});
    t.row(combo, {118, smallTop, 132, 20}, {118, largeTop, 132, 24});
  };
  comboRow(Ctl::PreviewSizeLab, Ctl::PreviewSizeCB, 16, 20);
  comboRow(Ctl::SearchSizeLab, Ctl::SearchSizeCB, 38, 48);
  comboRow(Ctl::JuliaSizeLab, Ctl::JuliaSizeCB, 60, 76);
  comboRow(Ctl::ThreeDSizeLab, Ctl::ThreeDSizeCB, 82, 104);
  // The search rows start again from tops 16 and 20, the same tops as the size rows.
  comboRow(Ctl::SearchFactorLab, Ctl::SearchFactorCB, 16, 20);
  comboRow(Ctl::SearchAccelLab, Ctl::SearchAccelTB, 40, 50);
  comboRow(Ctl::SearchSpeedLab, Ctl::SearchSpeedTB, 64, 80);
  // Small sheet: two label-and-combo pairs per row.
  const auto pairCell = [&t](Ctl label, Ctl combo, std::int32_t column, std::int32_t top) {
    // This writes only the small table, replacing the small rows comboRow set above and leaving
    // the large rows as they are. Column 1 puts the label at 131 and the combo at 183, which is 70
    // wide and ends at 253.
    t.small[static_cast<std::size_t>(label)] = {4 + 127 * column, top + 2, 52, 16};
    t.small[static_cast<std::size_t>(combo)] = {56 + 127 * column, top, 70, 18};
  };
  pairCell(Ctl::PreviewSizeLab, Ctl::PreviewSizeCB, 0, 14);
  pairCell(Ctl::SearchSizeLab, Ctl::SearchSizeCB, 1, 14);
  pairCell(Ctl::JuliaSizeLab, Ctl::JuliaSizeCB, 0, 34);
  pairCell(Ctl::ThreeDSizeLab, Ctl::ThreeDSizeCB, 1, 34);
  // The search factor row is also replaced for the small sheet, as one wider row rather than a
  // pair.
  t.small[static_cast<std::size_t>(Ctl::SearchFactorLab)] = {4, 16, 80, 16};
  t.small[static_cast<std::size_t>(Ctl::SearchFactorCB)] = {88, 14, 120, 18};
  // The track bars' row gives its room to the long caption: "Acceleration:" would not fit half.
  t.small[static_cast<std::size_t>(Ctl::SearchAccelLab)] = {4, 36, 78, 16};
  t.small[static_cast<std::size_t>(Ctl::SearchAccelTB)] = {84, 34, 44, 18};
  t.small[static_cast<std::size_t>(Ctl::SearchSpeedLab)] = {134, 36, 44, 16};
  t.small[static_cast<std::size_t>(Ctl::SearchSpeedTB)] = {180, 34, 74, 18};
}

// The 3D options on the views sheet.
void placeThreeDOptions(LayoutPair& t) {
  // 3D options: a page control of three sheets, each a grid of two columns of label and field.
  t.row(Ctl::ThreeDOptsPC, {2, 114, 258, 116}, {2, 256, 258, 142});
  for (const Ctl sheet : {Ctl::ThreeDBasicTS, Ctl::ThreeDSurfaceTS, Ctl::ThreeDColorsTS})
    t.same(sheet, kPlacedByPageControl);
  // pitch is the step between rows, height is each control's height, and labelWidth is the width
  // of the label column that fields are offset from.
  struct Grid {
    std::int32_t pitch, height, labelWidth;
  };
  static constexpr Grid smallGrid{17, 17, 50};
  static constexpr Grid largeGrid{22, 20, 54};
  const auto place = [&t](Ctl c, std::int32_t column, std::int32_t row, std::int32_t offset, std::int32_t width,
                          bool isLabel) {
    const auto rect = [&](const Grid& g) {
      // A negative offset places the control in the label slot at the column's start with
      // labelWidth as its width. Otherwise it starts labelWidth+offset pixels in, with the given
      // width. isLabel only moves the top down by two. Example: ThreeDBufferME (column 1, row 1)
      // small is left 2+127+50=179, top 19, width 54; its up-down then sits at 233 with a width of
      // 14, ending at 247.
      const std::int32_t left = 2 + 127 * column + (offset < 0 ? 0 : g.labelWidth + offset);
      return LayoutRect{left, 2 + g.pitch * row + (isLabel ? 2 : 0), offset < 0 ? g.labelWidth : width, g.height};
    };
    t.row(c, rect(smallGrid), rect(largeGrid));
  };
  // A label and a field; with `upDown` the field leaves 14 pixels to its companion on the right.
  const auto cell = [&place](Ctl label, Ctl field, std::int32_t column, std::int32_t row, Ctl upDown = Ctl::Count,
                             std::int32_t fieldWidth = 68) {
    place(label, column, row, -1, 0, true);
    if (upDown == Ctl::Count) {
      place(field, column, row, 0, fieldWidth, false);
      return;
    }
    place(field, column, row, 0, fieldWidth - 14, false);
    place(upDown, column, row, fieldWidth - 14, 14, false);
  };
  cell(Ctl::ThreeDTypeLab, Ctl::ThreeDTypeCB, 0, 0);
  cell(Ctl::ThreeDShadingLab, Ctl::ThreeDShadingCB, 1, 0);
  cell(Ctl::ThreeDDisplayLab, Ctl::ThreeDDisplayCB, 0, 1);
  cell(Ctl::ThreeDBufferLab, Ctl::ThreeDBufferME, 1, 1, Ctl::ThreeDBufferUD);
  cell(Ctl::ThreeDShadowingLab, Ctl::ThreeDShadowingCB, 0, 2);
  cell(Ctl::ThreeDShadDisplLab1, Ctl::ThreeDShadDisplME, 1, 2, Ctl::ThreeDShadDisplUD, 40);
  // The field of 40 is split into 26 plus the up-down's 14, so this label at offset 42 with a
  // width of 26 ends at 68, the default field's right edge.
  place(Ctl::ThreeDShadDisplLab2, 1, 2, 42, 26, true);
  cell(Ctl::ThreeDSrcDstLab1, Ctl::ThreeDSrcDstME, 0, 3, Ctl::ThreeDSrcDstUD, 48);
  // The same pattern applies: 48 splits into 34 plus 14, and the label at 50 with a width of 18
  // ends at 68.
  place(Ctl::ThreeDSrcDstLab2, 0, 3, 50, 18, true);
  // The checkbox takes the label slot (offset -1) but keeps the field's top, because isLabel is
  // false.
  place(Ctl::ThreeDSolidCB, 1, 3, -1, 0, false);
  place(Ctl::ThreeDPerspectCB, 1, 3, 0, 68, false);

  // Row numbers start again at 0 here, and again at the palette row, one grid for each of the
  // three sheets.
  cell(Ctl::ThreeDLightnLab, Ctl::ThreeDLightnME, 0, 0, Ctl::ThreeDLightnUD);
  cell(Ctl::ThreeDIntensLab, Ctl::ThreeDIntensME, 1, 0, Ctl::ThreeDIntensUD);
  cell(Ctl::ThreeDAmbientLab, Ctl::ThreeDAmbientME, 0, 1, Ctl::ThreeDAmbientUD);
  cell(Ctl::ThreeDSmoothLab, Ctl::ThreeDSmoothME, 1, 1, Ctl::ThreeDSmoothUD);
  cell(Ctl::ThreeDAccuracyLab, Ctl::ThreeDAccuracyME, 0, 2, Ctl::ThreeDAccuracyUD);
  cell(Ctl::ThreeDMaterialLab, Ctl::ThreeDMaterialME, 1, 2);
  cell(Ctl::ThreeDFocusLab, Ctl::ThreeDFocusME, 0, 3);
  cell(Ctl::ThreeDReliefLab, Ctl::ThreeDReliefME, 1, 3);
  place(Ctl::ThreeDLightLab, 0, 4, -1, 0, true);
  // The X, Y and Z pairs step 66 pixels: a 12-pixel letter, then a 50-pixel field. Z ends at
  // offset 194, which is x=246 small or 250 large.
  place(Ctl::ThreeDLightXLab, 0, 4, 0, 12, true);
  place(Ctl::ThreeDLightXME, 0, 4, 12, 50, false);
  place(Ctl::ThreeDLightYLab, 0, 4, 66, 12, true);
  place(Ctl::ThreeDLightYME, 0, 4, 78, 50, false);
  place(Ctl::ThreeDLightZLab, 0, 4, 132, 12, true);
  place(Ctl::ThreeDLightZME, 0, 4, 144, 50, false);
  place(Ctl::ThreeDTopologyCB, 1, 4, 0, 68, false);  // never shown

  cell(Ctl::ThreeDPaletteLab, Ctl::ThreeDPaletteCB, 0, 0);
  t.row(Ctl::ThreeDSymmCB, {122, 2, 134, 17}, {129, 2, 124, 20});
  place(Ctl::ThreeDBaseColLab, 0, 1, -1, 0, true);
  // The red, green and blue pairs step 56 pixels with a field of 40, so blue ends at offset 164.
  place(Ctl::ThreeDRedLab, 0, 1, 0, 12, true);
  place(Ctl::ThreeDRedME, 0, 1, 12, 40, false);
  place(Ctl::ThreeDGreenLab, 0, 1, 56, 12, true);
  place(Ctl::ThreeDGreenME, 0, 1, 68, 40, false);
  place(Ctl::ThreeDBlueLab, 0, 1, 112, 12, true);
  place(Ctl::ThreeDBlueME, 0, 1, 124, 40, false);
  cell(Ctl::ThreeDOutsideLab, Ctl::ThreeDOutsideCB, 0, 2);
  cell(Ctl::ThreeDInsideLab, Ctl::ThreeDInsideCB, 1, 2);
  cell(Ctl::ThreeDSolidStyleLab, Ctl::ThreeDSolidStyleCB, 0, 3);
  cell(Ctl::ThreeDSurfaceLab, Ctl::ThreeDSurfaceCB, 1, 3);
}

// Small layout: sheets of the parameter pages are about 256 x 200 pixels, so the fields pair up
// two per row. Large layout: about 256 x 368 pixels, one field per row.
LayoutPair buildLayouts() {
  // placeViewsSheet has to run its comboRow calls before its pairCell overrides; those sit in one
  // function, so the order of these calls only matters where two of them write the same control.
  LayoutPair t;
  placeFrameAndViewPages(t);
  placeParameterSheets(t);
  placeColorsAndInfoSheets(t);
  placeViewsSheet(t);
  placeThreeDOptions(t);
  return t;
}

const LayoutPair& layouts() {
  // The function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe. Both tables come from this single build.
  static const LayoutPair tables = buildLayouts();
  return tables;
}

// Mode m reads entry m-1 through sizeModeSpec. The rows grow in size from one to the next, which
// is why sizeModeForScreen can keep the last row that fits.
constexpr std::array<SizeModeSpec, 5> kSizeModes{{
    {800, 600, 802, 600, 15, -224, -168, 12, 14},
    {1024, 768, 1026, 768, 16, 0, 0, 15, 19},
    {1152, 864, 1154, 864, 16, 128, 96, 15, 19},
    {1280, 1024, 1282, 1024, 16, 256, 256, 15, 19},
    {1600, 1200, 1602, 1200, 16, 576, 432, 15, 19},
}};

}  // namespace

std::string_view controlName(Ctl control) {
  const auto index = static_cast<std::size_t>(control);
  // An index past the name list, such as Ctl::Count, gives an empty view.
  return index < kControlNames.size() ? kControlNames[index] : std::string_view{};
}

const LayoutTable& smallLayout() { return layouts().small; }
const LayoutTable& largeLayout() { return layouts().large; }
// Only mode 1 uses the small table; every other value, including any out of range, gets the large
// one.
const LayoutTable& layoutForMode(std::int32_t mode) { return mode == 1 ? smallLayout() : largeLayout(); }

const SizeModeSpec* sizeModeSpec(std::int32_t mode) {
  // Out-of-range modes give nullptr, so callers have to check before they dereference.
  if (mode < kMinSizeMode || mode > kMaxSizeMode) return nullptr;
  return &kSizeModes[static_cast<std::size_t>(mode - 1)];
}

std::int32_t sizeModeForScreen(std::int32_t screenWidth, std::int32_t screenHeight) {
  std::int32_t held = kMinSizeMode;
  // This walks every mode and keeps the last one whose screen size fits; if none fits, the result
  // stays at kMinSizeMode. The dereference here is always on a mode within range.
  for (std::int32_t mode = kMinSizeMode; mode <= kMaxSizeMode; ++mode) {
    const SizeModeSpec& spec = *sizeModeSpec(mode);
    if (screenWidth >= spec.screenWidth && screenHeight >= spec.screenHeight) held = mode;
  }
  return held;
}

// Maximising steps up one mode until the largest the screen holds, then steps down. Example with
// largest 4: mode 2 gives 3, while modes 4 and 5 both give 3. If largest is kMinSizeMode, the step
// down stays at that minimum.
std::int32_t maximiseStep(std::int32_t mode, std::int32_t screenWidth, std::int32_t screenHeight) {
  const std::int32_t largest = sizeModeForScreen(screenWidth, screenHeight);
  // A stored mode the screen no longer holds is shown as the largest one it does: that counts
  // as the top of the climb.
  if (mode < largest) return std::max(mode + 1, kMinSizeMode);
  return std::max(largest - 1, kMinSizeMode);
}

namespace {

// One side of the window: the table's size where the screen has room for it and the frame, at
// least the size the controls fill, centred and never before the screen's first pixel.
std::pair<std::int32_t, std::int32_t> placeOnAxis(std::int32_t tableSize, std::int32_t allowance, std::int32_t screen,
                                                  std::int32_t frame) {
  // The size is the table size clipped to the screen less the frame, but never below the table
  // size less the allowance. Example: a table of 1000, an allowance of 100, a screen of 900 and a
  // frame of 20 give min(1000, 880)=880, then max(900, 880)=900. The offset is (900-900-20)/2=-10,
  // which is raised to 0.
  const std::int32_t size = std::max(tableSize - allowance, std::min(tableSize, screen - frame));
  return {std::max(0, (screen - size - frame) / 2), size};
}

}  // namespace

LayoutRect centredWindow(const SizeModeSpec& spec, std::int32_t screenWidth, std::int32_t screenHeight,
                         FrameExtent frame) {
  // The width and height are placed independently, each with its own allowance and frame extent.
  const auto [left, width] = placeOnAxis(spec.windowWidth, kFrameAllowanceWidth, screenWidth, frame.width);
  const auto [top, height] = placeOnAxis(spec.windowHeight, kFrameAllowanceHeight, screenHeight, frame.height);
  return {left, top, width, height};
}

}  // namespace qv32
