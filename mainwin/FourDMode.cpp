// 4D mode of the main window: the quaternion panel, switching between 2D/3D and 4D, the sizing and
// painting of the slice views, their navigation and Julia picking, and the 4D type, mode and
// resolution handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "mainwin/FourD.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "numerics/Globals.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"
#include "platform/qt/BoxClickFilter.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

namespace {

// Message number passed to ShowError when 4D mode is asked for while the main fractal's numeric
// type is above ntDouble.
constexpr std::int32_t kMsgNeedSingleOrDouble = 16;

QString qstr(const std::string& s) { return QString::fromStdString(s); }

// Runs a loop until it finishes or the window goes; a pass with nothing to do waits for input.
template <typename Loop>
void runLoop(Loop& loop, platform::InputPump& pump, QWidget* window) {
  // Null for any pump that is not a QtInputPump; such a pump gets no event processing below, and
  // an idle pass ends the loop.
  auto* qtPump = dynamic_cast<platform::QtInputPump*>(&pump);
  // Becomes null if the window is destroyed while events are processed, so the loop stops instead
  // of stepping on a dead window.
  const QPointer<QWidget> alive(window);
  QTimer wake;  // a cursor held still in a zone keeps panning without events
  // Every 20 ms the timer's timeout wakes the wait below, so an idle pass is repeated at least
  // that often.
  wake.start(20);
  while (true) {
    const typename Loop::Pass pass = loop.step();
    if (pass == Loop::Pass::Finished) break;
    // Another pump has no window to wait for: a pass with nothing to do means its input ran out.
    if (qtPump == nullptr) {
      if (pass == Loop::Pass::Idle) break;
      continue;
    }
    if (qtPump->windowGone() || alive.isNull()) break;
    // An idle pass blocks until some event arrives (the wake timer included); a busy pass only
    // handles what is pending and steps again at once.
    QCoreApplication::processEvents(pass == Loop::Pass::Idle ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  }
}

}  // namespace

// The control stored under Ctl::QuatBtn is taken to be a push button; the cast does not check it.
QPushButton* FourDFeature::quatButton() const { return static_cast<QPushButton*>(form_.control(Ctl::QuatBtn)); }

// ---- The panel ----

void FourDFeature::createQuatPanel() {
  QuatPanelState& q = Quat;
  q.mainPanel = new QFrame(form_.control(Ctl::QuatPanel));
  q.mainPanel->setObjectName("QuatMainPanel");
  // Fixed design size; fitPanel later stretches it to the window.
  q.mainPanel->setGeometry(0, 0, 282, 560);
  QFrame* p = q.mainPanel;
  const auto lab = [](QWidget* parent, const QString& caption, int x, int y, int w = 80) {
    auto* l = new QLabel(caption, parent);
    l->setGeometry(x, y, w, 16);
    return l;
  };
  // The window colour with its alpha byte masked off, so the three boxes start in the form's own
  // background.
  const std::uint32_t background = static_cast<std::uint32_t>(form_.palette().window().color().rgb()) & 0x00FFFFFFu;
  const auto box = [p, background](const char* name, int x, int y) {
    auto* b = new platform::PaintBoxWidget(p, background);
    b->setObjectName(name);
    b->setGeometry(x, y, kQuatBoxSize, kQuatBoxSize);
    b->setBoxSize(kQuatBoxSize, kQuatBoxSize);
    return b;
  };
  lab(p, "Mandelbrot set:", 6, 2, 128);
  q.mandPB = box("QuatMandPB", 6, 18);
  lab(p, "Julia set:", 146, 2, 128);
  q.juliaPB = box("QuatJuliaPB", 146, 18);
  lab(p, "Quaternion set:", 6, 148, 128);
  q.quatPB = box("QuatPB", 6, 164);
  q.panelCaption = new QLabel(p);
  q.panelCaption->setObjectName("QuatQuatPanel");
  q.panelCaption->setGeometry(146, 270, 128, 16);
  q.numericTypeLab = new QLabel("Num. type: Single", p);
  q.numericTypeLab->setObjectName("QuatNTLab");
  // Hidden here; enterFourD and ShowQuatParams keep its text current.
  q.numericTypeLab->hide();

  // The Mandelbrot and Julia boxes react to the left button only; the quaternion box passes
  // whichever button was pressed on to QuatPBMouseDown.
  new platform::BoxClickFilter(q.mandPB, Qt::LeftButton, [this](Qt::MouseButton) { QuatMandPBClick(); });
  new platform::BoxClickFilter(q.juliaPB, Qt::LeftButton, [this](Qt::MouseButton) { QuatJuliaPBClick(); });
  new platform::BoxClickFilter(q.quatPB, Qt::AllButtons, [this](Qt::MouseButton button) { QuatPBMouseDown(button); });

  // The quaternion box.
  q.paramsPG = new QTabWidget(p);
  q.paramsPG->setObjectName("QuatParamsPG");
  q.paramsPG->setGeometry(4, 296, 274, 118);
  auto* area = new QWidget();
  area->setObjectName("QuatAreaTS");
  q.paramsPG->addTab(area, "Area");
  auto* julia = new QWidget();
  julia->setObjectName("QuatJuliaTS");
  q.paramsPG->addTab(julia, "Julia");
  // Edits sit in two columns 134 px apart on rows 22 px apart: column 1, row 2 puts the caption at
  // (138, 50) and the edit at (164, 48).
  const auto coord = [&](QWidget* sheet, const char* name, const QString& caption, int column, int row) {
    lab(sheet, caption, 4 + column * 134, 6 + row * 22, 24);
    QLineEdit* e = makeMaskEdit(sheet, name, {});
    e->setGeometry(30 + column * 134, 4 + row * 22, 104, 20);
    return e;
  };
  q.xl = coord(area, "QuatXLME", "XL:", 0, 0);
  q.xr = coord(area, "QuatXRME", "XR:", 1, 0);
  q.yt = coord(area, "QuatYTME", "YT:", 0, 1);
  q.yb = coord(area, "QuatYBME", "YB:", 1, 1);
  q.zf = coord(area, "QuatZFME", "ZF:", 0, 2);
  q.zb = coord(area, "QuatZBME", "ZB:", 1, 2);
  q.w = coord(area, "QuatWME", "W:", 0, 3);
  q.jx = coord(julia, "QuatJXME", "JX:", 0, 0);
  q.jy = coord(julia, "QuatJYME", "JY:", 1, 0);
  q.jz = coord(julia, "QuatJZME", "JZ:", 0, 1);
  q.jw = coord(julia, "QuatJWME", "JW:", 1, 1);

  // The option controls are placed into mainPanel, so they can only be created once the panel
  // above exists.
  options_.createQuatOptions();
  QObject::connect(quatButton(), &QPushButton::clicked, &form_, [this] { QuatBtnClick(QuatSender::User); });
}

// ---- Switching ----

void FourDFeature::QuatBtnClick(QuatSender sender) {
  if (sender != QuatSender::None) {
    const bool user = sender == QuatSender::User;
    if (user) {
      // The mode is flipped first and flipped back at once if the main fractal's numeric type is
      // above double; the early return then leaves the panels and slice objects untouched.
      FourDMode = !FourDMode;
      if (FourDMode && form_.mainFractal().GetNumericType() > ntDouble) {
        FourDMode = false;
        form_.ShowError(kMsgNeedSingleOrDouble);
        return;
      }
      // Cycling is stopped before enterFourD copies the main palette for later restoring.
      if (FourDMode) form_.palettes().SetCycling(false);
    }
    // A non-user sender redoes the current mode without toggling it, and leaving then keeps the
    // main palette as it is.
    if (FourDMode)
      enterFourD();
    else
      leaveFourD(user);
  }
  quatButton()->setText(FourDMode ? "&2D/3D" : "&4D");
  form_.control(Ctl::QuatPanel)->setVisible(FourDMode);
  form_.control(Ctl::RightPanel)->setVisible(!FourDMode);
  form_.setForeignPicture(false);
}

void FourDFeature::enterFourD() {
  QuatPanelState& q = Quat;
  q.mandSlice = std::make_unique<TFractal>(&q.mandPB->paintBox(), false);
  q.juliaSlice = std::make_unique<TFractal>(&q.juliaPB->paintBox(), false);
  q.quat = std::make_unique<TQuatFrac>(&q.quatPB->paintBox());
  // Must be set before SetQuatResolution, which returns before touching the slices while it is
  // false.
  FourDObjects = true;
  const QuatResolution& row = QuatResolutionRow(q.resolCB->currentIndex());
  SetQuatResolution(row.width, row.height, false);

  const ParameterSheets::CalcTexts calc = form_.sheets().calcTexts();
  q.xl->setText(calc.xl);
  q.xr->setText(calc.xr);
  q.yt->setText(calc.yt);
  q.yb->setText(calc.yb);
  // Both z bounds start equal, as SyncQuatEdits writes them.
  q.zf->setText("0");
  q.zb->setText("0");
  q.jx->setText(calc.jx);
  q.jy->setText(calc.jy);
  q.jz->setText("0");
  q.jw->setText("0");

  setComboItem(*q.typeCB, form_.sheets().fractalTypeRow());
  q.typeRG->setItemIndex(form_.sheets().mandelJuliaIndex());
  // Each name is padded to eight characters; index 1 takes substr(8, 8), "Double  ", and the clamp
  // to 0..2 keeps the offset inside the string.
  static constexpr std::string_view kTypeNames = "Single  Double  Extended";
  const auto nt = static_cast<std::size_t>(std::clamp<std::int32_t>(form_.mainFractal().GetNumericType(), 0, 2));
  q.numericTypeLab->setText(QStringLiteral("Num. type: ") + qstr(std::string(kTypeNames.substr(nt * 8, 8))));
  // An eighth of the main iteration count, never below 1: 500 gives 62, and 5 gives 1.
  q.iter->setText(QString::number(std::max(std::abs(form_.mainFractal().GetIterations()) / 8, 1)));
  q.limit->setText(calc.limit);

  const TPalette256* palette = nullptr;
  // A copy of the main palette is kept so that leaveFourD can put it back.
  form_.mainFractal().GetPalette(q.savedColorCount, palette);
  q.savedPalette = *palette;
  // With no palette chosen yet, item 4 is selected; the change handler then enables or disables
  // the base-colour edits to match.
  if (q.paletteCB->currentIndex() < 0) setComboItem(*q.paletteCB, 4);
  options_.QuatPaletteCBChange();

  // The main picture is invalidated and its box cleared, so no 2D picture shows behind 4D mode.
  form_.mainFractal().Invalidate();
  platform::PaintBox& mainBox = form_.mainPaintBox().paintBox();
  mainBox.fillRect({0, 0, mainBox.width(), mainBox.height()}, mainBox.backgroundColor());
  form_.mainPaintBox().update();
}

void FourDFeature::leaveFourD(bool restorePalette) {
  QuatPanelState& q = Quat;
  q.mandSlice.reset();
  q.juliaSlice.reset();
  q.quat.reset();
  // From here on every 4D handler that checks FourDObjects returns at once.
  FourDObjects = false;
  // Only a user's switch back restores the palette saved in enterFourD.
  if (!restorePalette) return;
  form_.mainFractal().SetPalette(q.savedColorCount, &q.savedPalette);
  form_.mainFractal().Invalidate();
  form_.mainPaintBox().update();
  form_.views().SyncViews(kSyncClearBoxes | kSyncPalette);
}

// ---- Slice sizing and painting ----

namespace {

// Gives a slice a new picture size and keeps its pixels square: YB follows from the width.
void fitSlice(TFractal& slice, TSize size) {
  TSize old;
  slice.GetSize(old);
  // An unchanged size returns early and leaves the area as it was.
  if (old == size) return;
  slice.SetSizeNoCheck(size);
  TFracArea area;
  slice.GetArea(area);
  TFracNumber ratio;
  // Example: a 200*100 slice with XL -2, XR 2, YT 1.5 gives ratio 0.5, span 4 * 0.5 = 2 and YB =
  // 1.5 - 2 = -0.5.
  slice.FloatToNumber(ratio, static_cast<long double>(size.Height) / size.Width);
  TFracNumber span = area.XR;
  slice.NumSub(span, area.XL);
  slice.NumMul(span, ratio);
  area.YB = area.YT;
  slice.NumSub(area.YB, span);
  slice.SetArea(area);
}

}  // namespace

void FourDFeature::SetQuatResolution(std::int32_t width, std::int32_t height, bool keep) {
  QuatPanelState& q = Quat;
  TFracParams params;
  form_.mainFractal().GetParams(params);
  // A kept layout follows the radio group; a fresh one takes the Julia flag of the main fractal.
  const bool julia = keep ? q.typeRG->itemIndex() == 1 : params.Julia != 0;
  // Yields the slice size, the rectangle it fills within a box, and a hint number of 0, 1 or 2.
  const QuatSliceSizing s = QuatSliceSize(width, height, TSize{params.Width, params.Height});
  // Each hint is shown at most once until setQuatDefaults clears its flag.
  if (s.hint == 1 && !q.hint1Shown) {
    platform::messages().show(platform::MessageKind::Information, kQuatHint1Text);
    q.hint1Shown = true;
  } else if (s.hint == 2 && !q.hint2Shown) {
    platform::messages().show(platform::MessageKind::Information, kQuatHint2Text);
    q.hint2Shown = true;
  }
  params.Width = s.width;
  params.Height = s.height;
  q.aspect = s.aspect;
  // The slices always start with precision and colour-set modes 0, whatever the main fractal uses.
  params.PrecisionMode = 0;
  params.ColorSetMode = 0;
  // Without slice objects only the size, aspect and hints are updated.
  if (!FourDObjects) return;

  constexpr QuatRect kWhole{0, 0, kQuatBoxSize, kQuatBoxSize};
  constexpr TSize kWholeSize{kQuatBoxSize, kQuatBoxSize};
  // The slice of the current mode shows the main area in the 4D aspect ratio, the other slice a
  // whole box of its own area. Kept slices take the size of their new rectangle, or a changed
  // resolution would stretch the old picture into it.
  const auto other = [&](TFractal& slice, std::uint8_t juliaFlag) {
    if (!keep) {
      slice.SetPalette(params.ColorCount, params.Palette);
      slice.SetJulia(juliaFlag);
      slice.SetFractalType(params.FractalType);
      slice.SetSizeRec(kWholeSize);
    } else {
      fitSlice(slice, kWholeSize);
    }
  };
  const auto current = [&](TFractal& slice) {
    if (!keep)
      slice.SetParams(params);
    else
      fitSlice(slice, TSize{s.width, s.height});
  };

  // In Julia mode the Mandelbrot slice is the other one and fills the whole box.
  if (julia) {
    other(*q.mandSlice, 0);
    q.mandView = kWhole;
  } else {
    current(*q.mandSlice);
    q.mandView = q.aspect;
  }
  // The box size is set before calculating so that the painting right after fits the box.
  q.mandPB->setBoxSize(kQuatBoxSize, kQuatBoxSize);
  q.mandSlice->Calculate();
  QuatMandPBPaint();

  if (julia) {
    current(*q.juliaSlice);
    // The Julia flag is set after SetParams, which may carry the main fractal's flag.
    q.juliaSlice->SetJulia(1);
    q.juliaView = q.aspect;
  } else {
    other(*q.juliaSlice, 1);
    q.juliaView = kWhole;
  }
  q.juliaPB->setBoxSize(kQuatBoxSize, kQuatBoxSize);
  q.juliaSlice->Calculate();
  QuatJuliaPBPaint();
}

void FourDFeature::paintSlice(TFractal* slice, platform::PaintBoxWidget* box, const QuatRect& view) {
  // A missing slice, or one not yet calculated, leaves the box as it is.
  if (slice == nullptr || slice->GetState() < fsCalculated) return;
  platform::PaintBox& surface = box->paintBox();
  // The picture may cover only a band of the box; the rest shows the background.
  if (view != QuatRect{}) surface.fillRect({0, 0, surface.width(), surface.height()}, surface.backgroundColor());
  slice->DisplayStretched(view.x, view.y, view.width, view.height);
  box->update();
}

void FourDFeature::QuatMandPBPaint() { paintSlice(Quat.mandSlice.get(), Quat.mandPB, Quat.mandView); }

void FourDFeature::QuatJuliaPBPaint() { paintSlice(Quat.juliaSlice.get(), Quat.juliaPB, Quat.juliaView); }

void FourDFeature::PaintQuatViews() {
  QuatMandPBPaint();
  QuatJuliaPBPaint();
  QuatPBPaint();
}

// ---- Navigation ----

void FourDFeature::QuatMandPBClick() {
  if (!FourDObjects) return;
  // A fresh pump bound to the form is used for each click.
  platform::QtInputPump pump(&form_);
  // The loops take the box's top-left in screen coordinates to map the cursor and to clip it.
  const QPoint origin = Quat.mandPB->mapToGlobal(QPoint(0, 0));
  runMandSliceClick(pump, {origin.x(), origin.y()});
}

void FourDFeature::QuatJuliaPBClick() {
  if (!FourDObjects) return;
  platform::QtInputPump pump(&form_);
  const QPoint origin = Quat.juliaPB->mapToGlobal(QPoint(0, 0));
  runJuliaSliceClick(pump, {origin.x(), origin.y()});
}

void FourDFeature::runMandSliceClick(platform::InputPump& pump, platform::ScreenPoint origin) {
  // The loops process events, so the form may be gone when they return; the checks below stop
  // before touching it.
  const QPointer<TMainForm> self(&form_);
  const QuatRect v = Quat.mandView;
  const bool confine = (OptionFlags & kOptionCaptureMouse) != 0;
  // In Mandel mode the Mandelbrot box navigates its slice; in Julia mode a click there picks the
  // Julia constant.
  const bool slices = Quat.typeRG->itemIndex() == 0;
  // The Julia pick takes the point the pointer is shown at.
  if (confine) ClipCursorToRect(pump, origin, v.x, v.y, v.width, v.height, slices ? CursorUse::Steers : CursorUse::Points);
  if (slices) {
    RunSliceView(false, pump, origin);
    if (self.isNull()) return;
    // After navigation the box takes the Mandelbrot slice's area, with a zero Julia constant.
    SyncQuatEdits(false);
  } else {
    PickQuatJulia(pump, origin);
    if (self.isNull()) return;
    SyncQuatEdits(true);
  }
  // The clip is lifted only after the loop; the early return after a closed form skips it.
  if (confine) pump.clipCursor(std::nullopt);
  form_.update();
}

void FourDFeature::runJuliaSliceClick(platform::InputPump& pump, platform::ScreenPoint origin) {
  const QPointer<TMainForm> self(&form_);
  const QuatRect v = Quat.juliaView;
  const bool confine = (OptionFlags & kOptionCaptureMouse) != 0;
  if (confine) ClipCursorToRect(pump, origin, v.x, v.y, v.width, v.height);
  RunSliceView(true, pump, origin);
  if (self.isNull()) return;
  if (confine) pump.clipCursor(std::nullopt);
  // The box follows the Julia slice only in Julia mode, where that slice is the current one.
  if (Quat.typeRG->itemIndex() == 1) SyncQuatEdits(true);
  form_.update();
}

void FourDFeature::RunSliceView(bool julia, platform::InputPump& pump, platform::ScreenPoint boxOrigin) {
  if (!FourDObjects) return;
  QuatPanelState& q = Quat;
  TFractal& slice = julia ? *q.juliaSlice : *q.mandSlice;
  platform::PaintBoxWidget* box = julia ? q.juliaPB : q.mandPB;
  SliceViewSettings settings;
  settings.boxOrigin = boxOrigin;
  // The zone sizes come from the quaternion box, along with the aspect rectangle and the current
  // view.
  settings.zoneWidth = q.quatPB->width();
  settings.zoneHeight = q.quatPB->height();
  settings.aspect = q.aspect;
  settings.view = julia ? q.juliaView : q.mandView;
  // The loop calls back to repaint its own box and to reset that box's size.
  SliceViewLoop loop(
      pump, slice, settings, [this, julia] { julia ? QuatJuliaPBPaint() : QuatMandPBPaint(); },
      [box] { box->setBoxSize(kQuatBoxSize, kQuatBoxSize); });
  // begin, the loop run and end must come in this order; end runs even when the window went.
  loop.begin();
  runLoop(loop, pump, &form_);
  loop.end();
}

void FourDFeature::PickQuatJulia(platform::InputPump& pump, platform::ScreenPoint boxOrigin) {
  if (!FourDObjects) return;
  // The pick reads the Mandelbrot slice and updates the Julia slice, so only the Julia box is
  // repainted.
  JuliaPickLoop loop(pump, *Quat.mandSlice, *Quat.juliaSlice, boxOrigin, [this] { QuatJuliaPBPaint(); });
  loop.begin();
  runLoop(loop, pump, &form_);
  loop.end();
}

void FourDFeature::SyncQuatEdits(bool fromJulia) {
  if (!FourDObjects) return;
  QuatPanelState& q = Quat;
  // The Julia constant stays "0" when syncing from the Mandelbrot slice.
  std::string xl, xr, yt, yb, jx = "0", jy = "0";
  if (fromJulia) {
    q.juliaSlice->GetAreaStr(xl, xr, yt, yb);
    q.juliaSlice->GetJuliaStr(jx, jy);
  } else {
    q.mandSlice->GetAreaStr(xl, xr, yt, yb);
  }
  q.jx->setText(qstr(jx));
  q.jy->setText(qstr(jy));
  q.jz->setText("0");
  q.jw->setText("0");
  q.xl->setText(qstr(xl));
  q.xr->setText(qstr(xr));
  q.yt->setText(qstr(yt));
  q.yb->setText(qstr(yb));
  // Equal z bounds let the next 4D calculation choose the z range itself.
  q.zf->setText("0");
  q.zb->setText("0");
}

// ---- 4D type, mode and resolution ----

void FourDFeature::QuatTypeCBClick(bool userClick) {
  if (!FourDObjects) return;
  QuatPanelState& q = Quat;
  // Combo item 0 is fractal type 1.
  const std::int32_t type = q.typeCB->currentIndex() + 1;
  q.quat->SetFractalType(type);
  q.mandSlice->SetFractalType(type);
  q.juliaSlice->SetFractalType(type);
  // A user's choice resets both slices to single precision and the area -2..2, with a zero Julia
  // constant, and writes the same into the box with z from -2 to 2.
  if (userClick) {
    q.mandSlice->SetNumericType(ntSingle);
    q.mandSlice->SetAreaStr("-2", "2", "2", "-2");
    q.juliaSlice->SetNumericType(ntSingle);
    q.juliaSlice->SetAreaStr("-2", "2", "2", "-2");
    q.juliaSlice->SetJuliaStr("0", "0");
    q.juliaSlice->SetJulia(1);
    q.xl->setText("-2");
    q.xr->setText("2");
    q.yt->setText("2");
    q.yb->setText("-2");
    q.zf->setText("-2");
    q.zb->setText("2");
    for (QLineEdit* e : {q.jx, q.jy, q.jz, q.jw, q.w}) e->setText("0");
  }
  // Both slices are recalculated either way, as the new type applies to both.
  q.mandSlice->Calculate();
  q.juliaSlice->Calculate();
  QuatMandPBPaint();
  QuatJuliaPBPaint();
}

void FourDFeature::QuatTypeRGClick() {
  const QuatResolution& row = QuatResolutionRow(Quat.resolCB->currentIndex());
  // keep is true, so the slices keep their parameters and are only refitted.
  SetQuatResolution(row.width, row.height, true);
  SyncQuatEdits(Quat.typeRG->itemIndex() == 1);
  QuatMandPBPaint();
  QuatJuliaPBPaint();
}

void FourDFeature::createQuatBitmap() {
  constexpr std::int32_t kStartSide = 64;
  // A 64*64 start, with bits per pixel eight times ScreenColorMode; the resolution handler resizes
  // it.
  QuatBitmap = std::make_unique<platform::Bitmap>(kStartSide, kStartSide, ScreenColorMode * 8);
}

void FourDFeature::QuatResolCBChange() {
  const QuatResolution& row = QuatResolutionRow(Quat.resolCB->currentIndex());
  SetQuatResolution(row.width, row.height, true);
  // Needs createQuatBitmap to have run first.
  QuatBitmap->setSize(row.width, row.height);
  QuatMandPBPaint();
  QuatJuliaPBPaint();
}

}  // namespace qv32
