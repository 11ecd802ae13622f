// The main picture as navigation surface: the zoom rectangle, Alt-click zooming, the
// Mandelbrot/Julia switch and the live preview and Julia views that follow the cursor.
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "engine/TypeDefaults.h"
#include "engine/ZoomPan.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/ZoomFeature.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// Shows the zoom rectangle over the picture. Drawn with XOR, white on white, so the picture
// under it stays readable and the picture itself is never touched.
class ZoomRectWidget final : public QWidget {
 public:
  ZoomRectWidget(QWidget* parent, const ZoomFeature& form) : QWidget(parent), form_(form) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (form_.zoomRectPhase() == 0) return;
    const auto& r = form_.zoomRect();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(r[0], r[1], r[2] - r[0], r[3] - r[1]), Qt::white);
  }

 private:
  const ZoomFeature& form_;
};

// Hands the paint box's mouse events to the window's handlers and keeps the rectangle's layer
// as large as the picture.
class MainPBMouseFilter final : public QObject {
 public:
  MainPBMouseFilter(ZoomFeature& form, QWidget* overlay) : QObject(overlay), form_(form), overlay_(overlay) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {  // a quick second click is still a click
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        form_.MainPBMouseDown(mouse->buttons() | mouse->button(), mouse->modifiers(), p.x(), p.y());
        return true;
      }
      case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        form_.MainPBMouseMove(p.x(), p.y());
        return true;
      }
      case QEvent::Resize:
        overlay_->setGeometry(static_cast<QWidget*>(watched)->rect());
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  ZoomFeature& form_;
  QWidget* overlay_;
};

// side x num / den rounded to the nearest integer, halves to even, from the exact quotient: in
// floating point 150 x 0.41 lands just below 61.5 and would round the wrong way.
std::int32_t scaledRoundHalfEven(std::int32_t side, std::int32_t num, std::int32_t den) {
  const std::int64_t product = std::int64_t{side} * num;
  std::int64_t quotient = product / den;
  const std::int64_t twiceRemainder = 2 * (product % den);
  if (twiceRemainder > den || (twiceRemainder == den && quotient % 2 != 0)) ++quotient;
  return static_cast<std::int32_t>(quotient);
}

platform::Rect toRect(const std::array<std::int32_t, 4>& r) { return {r[0], r[1], r[2] - r[0], r[3] - r[1]}; }

// Moves the fractal's window to the pixel rectangle. False, with nothing changed, when the
// engine refuses it or the rectangle holds less than two pixels across (no picture to zoom into).
bool zoomInto(TFractal& fractal, const std::array<std::int32_t, 4>& r) {
  if (r[2] - r[0] < 2 || r[3] - r[1] < 2) return false;
  TFracArea before;
  fractal.GetArea(before);
  ZoomToRect(fractal, toRect(r));
  TFracArea after;
  fractal.GetArea(after);
  return !(after == before);
}

// base + pixels x step (or - when `down`), in the fractal's numeric type.
TFracNumber offsetCell(const TFractal& f, TFracNumber base, std::int32_t pixels, const TFracNumber& step, bool down) {
  TFracNumber t;
  f.IntToNumber(pixels, t);
  f.NumMul(t, step);
  if (down) {
    f.NumSub(base, t);
  } else {
    f.NumAdd(base, t);
  }
  return base;
}

}  // namespace

void ZoomFeature::attach() {
  QWidget* picture = &form_.mainPaintBox();
  ZoomRectOverlay = new ZoomRectWidget(picture, *this);
  ZoomRectOverlay->setGeometry(picture->rect());
  picture->installEventFilter(new MainPBMouseFilter(*this, ZoomRectOverlay));
  // Without tracking the live views would see the cursor only while a button is held.
  picture->setMouseTracking(true);
  // Live views are calculated once the queued moves are through, for the newest position only:
  // a slow view never builds a backlog of stale cursor positions.
  LiveViewTimer = new QTimer(&form_);
  LiveViewTimer->setSingleShot(true);
  LiveViewTimer->setInterval(0);
  QObject::connect(LiveViewTimer, &QTimer::timeout, &form_, [this] { runPendingLiveViews(); });
}

void ZoomFeature::setDefaults() {
  ZoomRectPhase = 0;
  ZoomRectAnchor = {-1, -1};
  ZoomRectOffset = {-1, -1};
  ZoomRect = {-1, -1, -1, -1};
  ZoomFactor = 25;
}

bool ZoomFeature::mainImageDisplayed() const {
  return form_.hasFractals() && form_.mainFractal().GetState() == fsDisplayed && !form_.foreignPicture() &&
         !form_.fourDMode();
}

void ZoomFeature::SetZoomFactor(std::int32_t percent) {
  // A factor of 0 from a damaged settings file would divide by zero when zooming out.
  ZoomFactor = std::clamp(percent, kMinZoomFactor, kMaxZoomFactor);
}

void ZoomFeature::drawZoomRect() {
  if (ZoomRectOverlay != nullptr) ZoomRectOverlay->update();
}

void ZoomFeature::CancelZoomRect() {
  if (ZoomRectPhase == 0) return;
  ZoomRectPhase = 0;
  drawZoomRect();
}

void ZoomFeature::MainPBMouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, std::int32_t x,
                                std::int32_t y) {
  if (!form_.created()) return;
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  if (buttons.testFlag(Qt::LeftButton)) {
    if (!mainImageDisplayed()) return;
    if (alt && ZoomRectPhase == 0) {
      ZoomByFactor(true, x, y);
    } else {
      ZoomRectClick(x, y);
    }
    form_.sheets().ShowParams();
  } else if (buttons.testFlag(Qt::RightButton)) {
    if (alt && ZoomRectPhase == 0 && !form_.foreignPicture() && !form_.fourDMode()) {
      ZoomByFactor(false, x, y);
    } else if (ZoomRectPhase != 0) {
      CancelZoomRect();
    } else if (mainImageDisplayed()) {
      MandelJuliaSwitch(x, y);
    }
  }
}

void ZoomFeature::ZoomRectClick(std::int32_t x, std::int32_t y) {
  TFractal& fractal = form_.mainFractal();
  switch (ZoomRectPhase) {
    case 0: {
      const std::int32_t block = std::max(fractal.GetBlockSize(), 1);
      const std::int32_t w = fractal.GetWidth();
      const std::int32_t h = fractal.GetHeight();
      if (w < 1 || h < 1) return;
      // The image's proportions, the smaller side one block.
      const std::int32_t rw = w < h ? block : w * block / h;
      const std::int32_t rh = w < h ? h * block / w : block;
      ZoomRect = {x - rw / 2, y - rh / 2, x + rw / 2, y + rh / 2};
      ZoomRectAnchor = {x, y};
      ZoomRectPhase = 1;
      drawZoomRect();
      break;
    }
    case 1:
      ZoomRectOffset = {x - ZoomRectAnchor[0], y - ZoomRectAnchor[1]};
      ZoomRectPhase = 2;
      break;
    default: {
      TFracParams before;
      fractal.GetParams(before);
      const bool wasDisplayed = fractal.GetState() == fsDisplayed;
      if (!zoomInto(fractal, ZoomRect)) {
        CancelZoomRect();
        return;
      }
      if (wasDisplayed) form_.historySheet().appendHistory(before);
      finishMouseZoom();
      ZoomRectPhase = 0;
      drawZoomRect();
      break;
    }
  }
}

void ZoomFeature::ZoomByFactor(bool zoomIn, std::int32_t x, std::int32_t y) {
  if (ZoomFactor <= 0) return;
  TFractal& fractal = form_.mainFractal();
  const std::int32_t num = zoomIn ? ZoomFactor : 100;
  const std::int32_t den = zoomIn ? 100 : ZoomFactor;
  const std::int32_t w = scaledRoundHalfEven(fractal.GetWidth(), num, den);
  const std::int32_t h = scaledRoundHalfEven(fractal.GetHeight(), num, den);
  TFracParams before;
  fractal.GetParams(before);
  const bool wasDisplayed = fractal.GetState() == fsDisplayed;
  if (!zoomInto(fractal, {x - w / 2, y - h / 2, x + w / 2, y + h / 2})) return;
  if (wasDisplayed) form_.historySheet().appendHistory(before);
  finishMouseZoom();
  form_.sheets().ShowParams();
}

void ZoomFeature::finishMouseZoom() {
  form_.mainFractal().Calculate();
  form_.MainPBPaint();
  form_.views().SyncViews(kSyncAll);
  form_.UpdateCaption();
}

void ZoomFeature::MandelJuliaSwitch(std::int32_t x, std::int32_t y) {
  TFractal& fractal = form_.mainFractal();
  TFracParams before;
  fractal.GetParams(before);
  form_.historySheet().AddHistory(before);
  const TFracTypeDefaults& defaults = FracTypeDefaults(fractal.GetFractalType());
  if (fractal.GetJulia() == 0) {
    // The clicked point of the Mandelbrot image becomes the constant; the numeric type stays.
    TFracNumber re, im;
    fractal.PixelToCoord(x, y, re, im);
    fractal.SetJuliaConst(re, im);
    fractal.SetJulia(1);
  } else {
    fractal.SetNumericType(defaults.NumericType);
    TFracNumber zero;
    fractal.NumZero(zero);
    fractal.SetJuliaConst(zero, zero);
    fractal.SetJulia(0);
  }
  const auto cell = [&fractal](const TFracNumber& single) {
    TFracNumber c;
    fractal.FloatToNumber(c, single.get<float>());
    return c;
  };
  TFracArea area;
  MakeArea(cell(defaults.XL), cell(defaults.XR), cell(defaults.YT), cell(defaults.YB), area);
  fractal.SetArea(area);
  fractal.Calculate();
  form_.MainPBPaint();
  form_.sheets().ShowParams();
  form_.UpdateCaption();
  form_.views().SyncViews(kSyncNumericType | kSyncJulia);
}

void ZoomFeature::MainPBMouseMove(std::int32_t x, std::int32_t y) {
  if (!form_.created()) return;
  if (ZoomRectPhase == 1) {
    const std::int32_t w = form_.mainFractal().GetWidth();
    const std::int32_t h = form_.mainFractal().GetHeight();
    const auto [ax, ay] = ZoomRectAnchor;
    const std::int32_t least = form_.mainFractal().GetBlockSize() / 2;
    // Two candidates in the image's proportions, from the horizontal and the vertical distance;
    // the larger keeps the cursor inside.
    const std::int32_t dx = std::max(std::abs(ax - x), least);
    const std::int32_t halfH = (2 * dx * h / w) / 2;
    const std::array<std::int32_t, 4> a{ax - dx, ay - halfH, ax + dx, ay + halfH};
    const std::int32_t dy = std::max(std::abs(ay - y), least);
    const std::int32_t halfW = (2 * dy * w / h) / 2;
    const std::array<std::int32_t, 4> b{ax - halfW, ay - dy, ax + halfW, ay + dy};
    ZoomRect = b[2] >= a[2] ? b : a;
    drawZoomRect();
  } else if (ZoomRectPhase == 2) {
    const std::int32_t halfW = (ZoomRect[2] - ZoomRect[0]) / 2;
    const std::int32_t halfH = (ZoomRect[3] - ZoomRect[1]) / 2;
    const std::int32_t cx = x - ZoomRectOffset[0];
    const std::int32_t cy = y - ZoomRectOffset[1];
    ZoomRect = {cx - halfW, cy - halfH, cx + halfW, cy + halfH};
    drawZoomRect();
  }
  LiveViewPos = {x, y};
  if (LiveViewTimer != nullptr && !LiveViewTimer->isActive()) LiveViewTimer->start();
}

void ZoomFeature::runPendingLiveViews() {
  updateLivePreview(LiveViewPos[0], LiveViewPos[1]);
  updateLiveJulia(LiveViewPos[0], LiveViewPos[1]);
}

void ZoomFeature::updateLivePreview(std::int32_t x, std::int32_t y) {
  if (!form_.views().pageShowing(ViewsFeature::ViewFractal::Preview) || ZoomRectPhase == 1) return;
  const TFractal& main = form_.mainFractal();
  if (!IsFloatType(main.GetNumericType()) || !mainImageDisplayed()) return;
  TFractal& preview = form_.views().viewFractal(ViewsFeature::ViewFractal::Preview);
  // The cells below are the main fractal's: the preview computes in the same type.
  if (preview.GetNumericType() != main.GetNumericType()) preview.SetNumericType(main.GetNumericType());

  const std::array<std::int32_t, 4> box = ZoomRectPhase == 2 ? ZoomRect : std::array{x - 2, y - 2, x + 2, y + 2};
  TFracArea mainArea;
  main.GetArea(mainArea);
  TFracNumber stepX, stepY;
  main.GetSteps(stepX, stepY);
  TFracArea area;
  MakeArea(offsetCell(preview, mainArea.XL, box[0], stepX, false),
           offsetCell(preview, mainArea.XL, box[2], stepX, false),
           offsetCell(preview, mainArea.YT, box[1], stepY, true),
           offsetCell(preview, mainArea.YT, box[3], stepY, true), area);
  if (ZoomRectPhase == 0) ZoomRect = {-1, -1, -1, -1};
  preview.SetArea(area);
  preview.Calculate();
  const std::array<std::int32_t, 4>& aspect = form_.views().aspectBox();
  preview.DisplayStretched(aspect[0], aspect[1], aspect[2], aspect[3]);
  form_.views().updateBox(ViewsFeature::ViewFractal::Preview);
}

void ZoomFeature::updateLiveJulia(std::int32_t x, std::int32_t y) {
  if (!form_.views().pageShowing(ViewsFeature::ViewFractal::Julia) || ZoomRectPhase != 0) return;
  const TFractal& main = form_.mainFractal();
  const TNumericType type = main.GetNumericType();
  if (main.GetJulia() != 0 || !IsFloatType(type) || !mainImageDisplayed()) return;
  TFractal& julia = form_.views().viewFractal(ViewsFeature::ViewFractal::Julia);
  if (julia.GetNumericType() != type) julia.SetNumericType(type);

  const TFracTypeDefaults& defaults = FracTypeDefaults(main.GetFractalType());
  TFracArea area;
  MakeArea(defaults.XL, defaults.XR, defaults.YT, defaults.YB, area);
  main.ConvertArea(ntSingle, type, area);
  julia.SetArea(area);
  TFracNumber re, im;
  main.PixelToCoord(x, y, re, im);
  julia.SetJuliaConst(re, im);
  julia.Calculate();
  julia.DisplayStretched(0, 0, 256, 256);
  form_.views().updateBox(ViewsFeature::ViewFractal::Julia);
}

}  // namespace qv32
