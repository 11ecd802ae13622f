// The special navigation: a small scout picture the user pans around first, and the flight of
// the animation view to the place the scout shows, frame by frame like any navigation.
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "animation/Animation.h"
#include "animation/DisplayModes.h"
#include "animation/FrameSteps.h"
#include "animation/Scout.h"
#include "engine/ZoomPan.h"
#include "numerics/Utilities.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

namespace {

// Side of the square scout box in pixels; the panel is 4 larger, so the box, placed at (2, 2),
// gets a 2-pixel frame all round.
constexpr std::int32_t kScoutSize = 98;
// Waits after a pan, picked by delayOf: the shortest on the box's edge pixel, the middle one in
// the outer sixth, the longest in the second sixth.
constexpr std::int32_t kEdgeDelayMs = 1;
constexpr std::int32_t kOuterDelayMs = 25;
constexpr std::int32_t kInnerDelayMs = 250;
// Below this a fractional part counts as none in ScoutApply, both for the distances and for the
// pixel ratio.
constexpr long double kScoutTolerance = 1e-10L;

// The i-th sixth mark of size, rounded to the nearest pixel: for 98, i = 1..5 gives 16, 33, 49, 65
// and 82.
std::int32_t Sixth(std::int32_t size, std::int32_t i) {
  return static_cast<std::int32_t>(std::nearbyint(i * (static_cast<double>(size) / 6.0)));
}

// A press on the group box itself (not on a control inside it) runs the handler.
class GroupPress final : public QObject {
 public:
  GroupPress(QWidget* group, std::function<void()> onPress) : QObject(group), onPress_(std::move(onPress)) {
    group->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    onPress_();
    return true;
  }

 private:
  std::function<void()> onPress_;
};

// A press on the scout box starts the preview, and the whole preview loop runs inside this filter
// call.
class ScoutPress final : public QObject {
 public:
  ScoutPress(QWidget* box, TScout& scout) : QObject(box), scout_(scout) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    scout_.ScoutPBMouseDown();
    return true;
  }

 private:
  TScout& scout_;
};

struct AreaValues {
  long double xl, xr, yt, yb;
};

AreaValues ValuesOf(const TFractal& f) {
  TFracArea a;
  f.GetArea(a);
  return {f.NumberToFloat(a.XL), f.NumberToFloat(a.XR), f.NumberToFloat(a.YT), f.NumberToFloat(a.YB)};
}

long double Frac(long double v) { return v - std::trunc(v); }

}  // namespace

// ---- The groups ----

TScout::TScout(TAnimForm& form, QWidget* sheet, QGroupBox* navigationGB)
    : QObject(nullptr), form_(form), NavigationGB(navigationGB) {
  ScoutPB = new platform::PaintBoxWidget(&form_, 0x000000);
  ScoutPB->setObjectName("ScoutPB");
  ScoutPB->hide();
  ScoutGB = new QGroupBox("Special navigation", sheet);
  ScoutGB->setObjectName("ScoutGB");
  auto* layout = new QHBoxLayout(ScoutGB);
  ScoutPanel = new QFrame(ScoutGB);
  ScoutPanel->setObjectName("ScoutPanel");
  ScoutPanel->setFrameShape(QFrame::Panel);
  ScoutPanel->setFrameShadow(QFrame::Sunken);
  ScoutPanel->setFixedSize(kScoutSize + 4, kScoutSize + 4);
  ScoutPB->setParent(ScoutPanel);
  ScoutPB->move(2, 2);
  ScoutPB->setBoxSize(kScoutSize, kScoutSize);
  ScoutPB->show();
  layout->addWidget(ScoutPanel);

  auto* radios = new QVBoxLayout;
  ScoutModeRG = new QGroupBox("Mode", ScoutGB);
  ScoutModeRG->setObjectName("ScoutModeRG");
  auto* modes = new QVBoxLayout(ScoutModeRG);
  ScoutSimultRB = new QRadioButton("Simult.", ScoutModeRG);
  ScoutSimultRB->setObjectName("ScoutSimultRB");
  ScoutSeparRB = new QRadioButton("Separ.", ScoutModeRG);
  ScoutSeparRB->setObjectName("ScoutSeparRB");
  ScoutSimultRB->setChecked(true);
  modes->addWidget(ScoutSimultRB);
  modes->addWidget(ScoutSeparRB);
  radios->addWidget(ScoutModeRG);
  ScoutOrderRG = new QGroupBox("Order", ScoutGB);
  ScoutOrderRG->setObjectName("ScoutOrderRG");
  auto* orders = new QVBoxLayout(ScoutOrderRG);
  ScoutXYRB = new QRadioButton("X-Y", ScoutOrderRG);
  ScoutXYRB->setObjectName("ScoutXYRB");
  ScoutYXRB = new QRadioButton("Y-X", ScoutOrderRG);
  ScoutYXRB->setObjectName("ScoutYXRB");
  ScoutXYRB->setChecked(true);
  orders->addWidget(ScoutXYRB);
  orders->addWidget(ScoutYXRB);
  // The order matters only for the separate flight; ScoutModeRGClick enables it while Separ. is
  // checked.
  ScoutOrderRG->setEnabled(false);
  radios->addWidget(ScoutOrderRG);
  layout->addLayout(radios);
  ScoutGB->hide();

  // Both groups share one place: whichever is shown covers the other.
  if (NavigationGB != nullptr && NavigationGB->parentWidget() != nullptr) {
    // Put right after the pad in the same box layout; when there is no box layout or the pad is
    // not in it, the scout group stays outside any layout.
    if (auto* box = qobject_cast<QBoxLayout*>(NavigationGB->parentWidget()->layout()); box != nullptr) {
      const int at = box->indexOf(NavigationGB);
      if (at >= 0) box->insertWidget(at + 1, ScoutGB);
    }
  }
  if (NavigationGB != nullptr) new GroupPress(NavigationGB, [this] { NavigationGBClick(); });
  new GroupPress(ScoutGB, [this] { ScoutGBClick(); });
  new ScoutPress(ScoutPB, *this);
  connect(ScoutSimultRB, &QRadioButton::clicked, this, [this] { ScoutModeRGClick(); });
  connect(ScoutSeparRB, &QRadioButton::clicked, this, [this] { ScoutModeRGClick(); });
}

TScout::~TScout() = default;

// Must run before ScoutPrepare, which dereferences Scout; ScoutPrepare then sets the fractal to a
// kScoutSize square.
void TScout::createFractal() {
  Scout = std::make_unique<TFractal>(&ScoutPB->paintBox(), false);
  Scout->SetSize(100, 100);
  ScoutPB->setBoxSize(98, 98);
}

// The scout replaces the pad only in the plane display mode, and otherwise the press does nothing;
// going back through ScoutGBClick works in any mode.
void TScout::NavigationGBClick() {
  if (form_.displayModes().displayMode() != TDisplayMode::Plane) return;
  ScoutGB->show();
  if (NavigationGB != nullptr) NavigationGB->hide();
  form_.fitMainPanel();
}

void TScout::ScoutGBClick() {
  if (NavigationGB != nullptr) NavigationGB->show();
  ScoutGB->hide();
  form_.fitMainPanel();
}

void TScout::ScoutModeRGClick() { ScoutOrderRG->setEnabled(ScoutSeparRB->isChecked()); }

// ---- Start ----

bool TScout::ScoutPrepare(platform::InputPump& pump) {
  TFractal& view = form_.view();
  if (view.GetState() < fsCalculated || !IsFloatType(view.GetNumericType())) return false;
  // The clip and the centre are in global coordinates, taken from the box's top-left corner.
  const QPoint origin = ScoutPB->mapToGlobal(QPoint(0, 0));
  // Whatever the mouse-capture option says: the scout's zones are felt at its edges only.
  pump.clipCursor(platform::ScreenRect{origin.x(), origin.y(), origin.x() + ScoutPB->width(),
                                       origin.y() + ScoutPB->height()});
  pump.centreCursor({origin.x() + ScoutPB->width() / 2, origin.y() + ScoutPB->height() / 2});
  // The scout gets all of the view's parameters except its size, so it shows the view's place in a
  // kScoutSize square.
  TFracParams params;
  view.GetParams(params);
  params.Width = kScoutSize;
  params.Height = kScoutSize;
  Scout->SetParams(params);
  ScoutPB->setBoxSize(kScoutSize, kScoutSize);
  Scout->ScrollBy(0, 0);
  return true;
}

void TScout::ScoutPBMouseDown() {
  // Without a host pump, a Qt pump on the form is used, and it lives only until this call returns.
  std::optional<platform::QtInputPump> qtPump;
  platform::InputPump* pump = form_.hostInput();
  if (pump == nullptr) pump = &qtPump.emplace(&form_);
  if (!ScoutPrepare(*pump)) return;
  ScoutNavigate(*pump);
}

void TScout::ScoutNavigate(platform::InputPump& pump) {
  // processEvents may delete the form; the guarded pointer then makes the loop return without
  // another pass.
  const QPointer<TAnimForm> self(&form_);
  auto* qtPump = dynamic_cast<platform::QtInputPump*>(&pump);
  ScoutLoop loop(form_, pump);
  QTimer wake;  // a cursor resting at an edge pans without events
  wake.start(50);
  loop.begin();
  while (!form_.dismissed() && (qtPump == nullptr || !qtPump->windowGone())) {
    const ScoutLoop::Pass pass = loop.step();
    if (pass == ScoutLoop::Pass::Finished) break;
    // The pace of the pans; the window keeps painting and queues its input meanwhile.
    WaitMs(pump, loop.lastDelay(), false);
    // An Idle pass blocks until an event arrives, the 50 ms wake timer's included; a Busy pass
    // only drains what is already queued.
    QCoreApplication::processEvents(pass == ScoutLoop::Pass::Idle ? QEventLoop::WaitForMoreEvents
                                                                  : QEventLoop::AllEvents);
    if (self.isNull()) return;
  }
  // Restores at once; the destructor's second end() finds began_ cleared and does nothing.
  loop.end();
}

// ---- The loop ----

ScoutLoop::ScoutLoop(TAnimForm& form, platform::InputPump& pump)
    : scout_(form.specialNavigation()), form_(form), pump_(pump) {}

ScoutLoop::~ScoutLoop() { end(); }

// Origin and size are read once, so every cursor position is measured against the box as it is
// now. In 4:3 mode the picture is the middle band 3/4 high: for a 98-high box, 73 rows from 12 to
// 85. The zones still split the whole box.
void ScoutLoop::begin() {
  platform::PaintBoxWidget& box = *scout_.ScoutPB;
  const QPoint origin = box.mapToGlobal(QPoint(0, 0));
  origin_ = {origin.x(), origin.y()};
  width_ = box.width();
  height_ = box.height();
  picture_ = {0, 0, width_, height_};
  if (form_.displayModes().is4x3()) {
    const std::int32_t band = (height_ * 3) / 4;
    picture_ = {0, (height_ - band) / 2, width_, (height_ - band) / 2 + band};
  }
  for (std::int32_t i = 1; i <= 5; ++i) {
    xZones_[static_cast<std::size_t>(i - 1)] = Sixth(width_, i);
    yZones_[static_cast<std::size_t>(i - 1)] = Sixth(height_, i);
  }
  form_.keepBackground(true);
  left_ = right_ = false;
  began_ = true;
}

// Does something only after begin(): it hands the view parameters back to the form, redraws the
// scout at rest and frees the cursor.
void ScoutLoop::end() {
  if (!began_) return;
  began_ = false;
  form_.TakeViewParams();
  form_.keepBackground(false);
  scout_.ScoutPBPaint();
  pump_.clipCursor(std::nullopt);
}

// Called only with the cursor in an outer third. On the low side, 0 or less waits kEdgeDelayMs, up
// to zones[0] waits kOuterDelayMs, and anything else waits kInnerDelayMs; the high side mirrors
// this from size - 1 and zones[4]. For 98, x = 10 waits 25 ms and x = 20 waits 250 ms.
std::int32_t ScoutLoop::delayOf(std::int32_t at, std::int32_t size, const std::array<std::int32_t, 5>& zones,
                                bool low) {
  if (low) {
    if (at <= 0) return kEdgeDelayMs;
    return at <= zones[0] ? kOuterDelayMs : kInnerDelayMs;
  }
  if (at >= size - 1) return kEdgeDelayMs;
  return at >= zones[4] ? kOuterDelayMs : kInnerDelayMs;
}

ScoutLoop::Pass ScoutLoop::step() {
  directions_ = 0;
  delay_ = 0;
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  if (event) {
    using platform::InputKind;
    switch (event->kind) {
      case InputKind::MouseDown:
      case InputKind::DoubleClick:
        // Buttons are remembered across passes: both held, or Escape, finishes the loop; a
        // double-click counts as a press.
        if ((event->buttons & platform::kMouseLeft) != 0) left_ = true;
        if ((event->buttons & platform::kMouseRight) != 0) right_ = true;
        break;
      case InputKind::MouseUp:
        if ((event->buttons & platform::kMouseLeft) != 0) left_ = false;
        if ((event->buttons & platform::kMouseRight) != 0) right_ = false;
        break;
      case InputKind::KeyDown:
        if (event->key == platform::kKeyEscape) left_ = right_ = true;
        // The view flies to the scout's place within this pass, which then still pans and draws.
        if (event->key == platform::kKeySpace) scout_.ScoutApply();
        break;
      default:
        break;
    }
  }
  if (left_ && right_) return Pass::Finished;

  const platform::ScreenPoint cursor = pump_.cursorPos();
  const std::int32_t x = cursor.x - origin_.x;
  const std::int32_t y = cursor.y - origin_.y;
  std::int32_t delayX = 0, delayY = 0;
  // The axes pan independently, so a corner pans diagonally at the slower of the two waits; the
  // middle third never pans. For a 98 box, x <= 33 pans left and x >= 65 pans right.
  if (x <= xZones_[1]) {
    directions_ |= kScrollLeft;
    delayX = delayOf(x, width_, xZones_, true);
  } else if (x >= xZones_[3]) {
    directions_ |= kScrollRight;
    delayX = delayOf(x, width_, xZones_, false);
  }
  if (y <= yZones_[1]) {
    directions_ |= kScrollUp;
    delayY = delayOf(y, height_, yZones_, true);
  } else if (y >= yZones_[3]) {
    directions_ |= kScrollDown;
    delayY = delayOf(y, height_, yZones_, false);
  }
  if (directions_ != 0) {
    scout_.Scout->ScrollBy(directions_, 1);
    delay_ = std::max(delayX, delayY);
  }
  scout_.Scout->DisplayStretched(picture_.left, picture_.top, picture_.right - picture_.left,
                                picture_.bottom - picture_.top);
  scout_.ScoutPB->update();
  return event || directions_ != 0 ? Pass::Busy : Pass::Idle;
}

// Uses the same 4:3 band as ScoutLoop::begin, from the current height; an uncalculated scout is
// not drawn, only updated.
void TScout::ScoutPBPaint() {
  if (Scout && Scout->GetState() >= fsCalculated) {
    std::int32_t top = 0, height = ScoutPB->height();
    if (form_.displayModes().is4x3()) {
      height = (ScoutPB->height() * 3) / 4;
      top = (ScoutPB->height() - height) / 2;
    }
    Scout->DisplayStretched(0, top, ScoutPB->width(), height);
  }
  ScoutPB->update();
}

// ---- The flight ----

// A frame that does not move the view (a step count the frame step refuses) would repeat for
// ever: the flight gives up instead.
bool TScout::ScoutFrame(std::uint16_t flags) {
  // Only the left and top edges are compared: a frame that changes neither sets ScoutStuck. It
  // stays set until ScoutApply clears it, so any later ScoutFrame call still makes its frame but
  // returns false.
  const AreaValues before = ValuesOf(form_.view());
  form_.frames().Frame2D(flags, form_.frames().steps());
  form_.AnimPBPaint();
  const AreaValues after = ValuesOf(form_.view());
  if (after.xl == before.xl && after.yt == before.yt) ScoutStuck = true;
  return !ScoutStuck;
}

// Going left lowers the view's left edge, so X is reached once the scout's left edge is at or
// right of it. With once there is one frame at most, and false comes back even if that frame
// reached the target; the next call sees it.
bool TScout::ScoutStepX(bool left, bool once) {
  const TNavFlags flags = left ? kNavLeft : kNavRight;
  for (;;) {
    const long double view = ValuesOf(form_.view()).xl, scout = ValuesOf(*Scout).xl;
    const bool reached = left ? scout >= view : scout <= view;
    if (reached) return true;
    if (!ScoutFrame(flags) || once) return false;
  }
}

bool TScout::ScoutStepY(bool up, bool once) {
  const TNavFlags flags = up ? kNavUp : kNavDown;
  for (;;) {
    const long double view = ValuesOf(form_.view()).yt, scout = ValuesOf(*Scout).yt;
    const bool reached = up ? scout <= view : scout >= view;
    if (reached) return true;
    if (!ScoutFrame(flags) || once) return false;
  }
}

// A reached axis is dropped from the flags; the pair tells which axes were reached before the last
// frame.
std::pair<bool, bool> TScout::ScoutStepXY(bool left, bool up, bool once) {
  TNavFlags flags = static_cast<TNavFlags>((left ? kNavLeft : kNavRight) | (up ? kNavUp : kNavDown));
  for (;;) {
    const AreaValues view = ValuesOf(form_.view()), scout = ValuesOf(*Scout);
    const bool x = left ? scout.xl >= view.xl : scout.xl <= view.xl;
    const bool y = up ? scout.yt <= view.yt : scout.yt >= view.yt;
    if (x) flags &= static_cast<TNavFlags>(~(kNavLeft | kNavRight));
    if (y) flags &= static_cast<TNavFlags>(~(kNavUp | kNavDown));
    if ((x && y) || flags == 0) return {x, y};
    if (!ScoutFrame(flags) || once) return {x, y};
  }
}

void TScout::ScoutApply() {
  ScoutStuck = false;
  const AreaValues view = ValuesOf(form_.view()), scout = ValuesOf(*Scout);
  const long double dx = std::fabs(view.xl - scout.xl);
  const long double dy = std::fabs(view.yt - scout.yt);
  // A distance with no fractional part, such as 0 or 2.0, takes the separate flight even with
  // Simult. checked.
  const bool simultaneous =
      Frac(dx) >= kScoutTolerance && Frac(dy) >= kScoutTolerance && ScoutSimultRB->isChecked();
  if (simultaneous) {
    const bool left = view.xl > scout.xl;
    const bool up = view.yt < scout.yt;
    // The needed horizontal pixel distance over the vertical one.
    long double r = (dx / dy) * ((view.yt - view.yb) / (view.xr - view.xl)) + 1e-15L;
    if (r - std::trunc(r) < kScoutTolerance) r = std::trunc(r);
    bool xDone = false, yDone = false;
    // Mostly vertical: acc gathers r per step, and each time it reaches 1 a diagonal frame
    // replaces a vertical one. For r = 0.5 the frames go Y, XY, Y, XY.
    if (r < 1.0L) {
      long double acc = r;
      xDone = true;
      do {
        if (acc >= 1.0L) {
          std::tie(xDone, yDone) = ScoutStepXY(left, up, true);
          acc -= 1.0L;
        } else {
          yDone = ScoutStepY(up, true);
        }
        acc += r;
      } while (!(xDone && yDone) && !ScoutStuck);
    } else {
      // Mostly horizontal: the same scheme with 1 / r, so r = 2 gives X, XY, X, XY.
      r = 1.0L / r;
      long double acc = r;
      yDone = true;
      do {
        if (acc >= 1.0L) {
          std::tie(xDone, yDone) = ScoutStepXY(left, up, true);
          acc -= 1.0L;
        } else {
          xDone = ScoutStepX(left, true);
        }
        acc += r;
      } while (!(xDone && yDone) && !ScoutStuck);
    }
    return;
  }
  // Each axis is flown once. Flying Y again after X would take its direction from a view that
  // has passed the target already and turn it back by one frame.
  bool xDone = false, yDone = false;
  // With X-Y the first pass flies X then Y; with Y-X it flies Y, and the second pass, seeing
  // yDone, flies X. Each direction is taken from the positions at that moment.
  do {
    if (yDone || ScoutXYRB->isChecked()) {
      ScoutStepX(ValuesOf(form_.view()).xl > ValuesOf(*Scout).xl, false);
      xDone = true;
    }
    if (!yDone) {
      ScoutStepY(ValuesOf(form_.view()).yt < ValuesOf(*Scout).yt, false);
      yDone = true;
    }
  } while (!(xDone && yDone));
}

}  // namespace qv32
