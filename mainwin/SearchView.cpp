// The search loop and its pacing, and the search sheet's handlers of the main window.
#include "mainwin/SearchView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>

#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "engine/ZoomPan.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/SearchFeature.h"
#include "mainwin/ViewsFeature.h"
#include "numerics/Utilities.h"
#include "platform/qt/BoxClickFilter.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

// The period falls by 5 ms per track bar step. The default position 5 gives 50 - 25 = 25 ms, the
// same as the starting SearchPeriod of SearchFeature, and a stored 12 is clamped to 9 and gives 5
// ms.
std::int32_t SearchPeriodMs(std::int32_t speedPosition) {
  return 50 - 5 * std::clamp(speedPosition, kSearchSlowest, kSearchFastest);
}

// The threshold falls by 10 per step, so a faster acceleration needs fewer ticks in a kept
// direction before the next move. Position 5 gives 40. Position 9 gives 0, where any tick that
// raised the accumulator allows a move.
std::int32_t SearchThreshold(std::int32_t accelPosition) {
  return 90 - 10 * std::clamp(accelPosition, kSearchSlowest, kSearchFastest);
}

// Worked through: index 1 gives (4 - 1) >> 1 = 1, plus 1 = 2 pixels, and index 4 gives 0 >> 1 = 0,
// plus 1 = 1. Indices outside 0..4 are clamped first, so -2 counts as 0 and gives 3.
std::int32_t SearchBaseStep(std::int32_t sizeIndex) {
  return ((4 - std::clamp(sizeIndex, 0, kSearchSizeCount - 1)) >> 1) + 1;
}

// The two axes are tested apart, so a cursor in a corner zone pans two ways: (10, 200) gives left
// and down. The values 85 and 170 themselves lie in the middle band and add nothing.
std::uint32_t SearchDirections(std::int32_t x, std::int32_t y, bool leftHeld, bool rightHeld) {
  std::uint32_t d = 0;
  if (x < kSearchZoneLow) d |= kScrollLeft;
  if (x > kSearchZoneHigh) d |= kScrollRight;
  if (y < kSearchZoneLow) d |= kScrollUp;
  if (y > kSearchZoneHigh) d |= kScrollDown;
  // With both buttons held only the zoom-in bit is set. step() ends the loop on both buttons
  // before it asks for directions.
  if (leftHeld)
    d |= kScrollZoomIn;
  else if (rightHeld)
    d |= kScrollZoomOut;
  return d;
}

// ---- SearchPace ----

void SearchPace::restart() {
  // Every counter goes back to its start and due_ is set, so the first move after a restart
  // happens on the next pass without waiting for a tick.
  accumulator_.store(0);
  increment_.store(1);
  due_.store(true);
  previous_.store(0);
  multiplier_.store(1);
}

void SearchPace::tick() {
  // A direction counts as kept when the two sets share any bit, so going from left to left-and-up
  // keeps the acceleration. The increment grows by one per tick: with threshold 40 the accumulator
  // reaches 1+2+...+9 = 45 on the ninth tick. takeMove clears only the accumulator, so the next
  // ticks add 10, 11, 12 and 13, and the second move comes after four.
  if ((previous_.load() & direction_.load()) != 0) {
    accumulator_.fetch_add(increment_.fetch_add(1));
  } else {
    // A new or empty direction drops all acceleration and makes the next move due at once.
    accumulator_.store(0);
    increment_.store(1);
    multiplier_.store(1);
    due_.store(true);
  }
}

// The multiplier used is the one before the increase. With factor item 2 the highest is 3, so
// successive moves use 1, 2, 3, 3 and so on; with base step 2 that scrolls 2, 4, 6, 6 pixels.
// Clearing the accumulator and the due flag makes the next move wait for ticks again.
std::int32_t SearchPace::takeMove(std::int32_t highestMultiplier) {
  const std::int32_t m = multiplier_.load();
  accumulator_.store(0);
  due_.store(false);
  multiplier_.store(std::min(m + 1, highestMultiplier));
  return m;
}

// ---- SearchLoop ----

SearchLoop::SearchLoop(platform::InputPump& pump, TFractal& fractal, SearchSettings settings, SearchActions actions)
    : ViewLoop(pump),
      fractal_(fractal),
      settings_(settings),
      actions_(std::move(actions)),
      periodMs_(SearchPeriodMs(settings.speedPosition)),
      threshold_(SearchThreshold(settings.accelPosition)),
      sizeIndex_(std::clamp(settings.sizeIndex, 0, kSearchSizeCount - 1)),
      factorIndex_(std::clamp(settings.factorIndex, 0, kSearchFactorCount - 1)),
      baseStep_(SearchBaseStep(sizeIndex_)) {}

// The destructor also covers a loop left without end(), as RunSearch does when the form is gone,
// so the timer stops and the cursor is freed.
SearchLoop::~SearchLoop() { end(); }

void SearchLoop::startTimer() {
  // The old timer goes first, so no thread ticks while restart() rewrites the counters, and at
  // most one timer runs.
  stopTimer();
  pace_.restart();
  // With manualTicks no timer is made, and the pace advances only through the owner's calls to
  // pace().tick().
  if (!settings_.manualTicks) timer_.emplace(periodMs_, [this] { pace_.tick(); });
}

void SearchLoop::stopTimer() { timer_.reset(); }

void SearchLoop::begin() {
  ClipCursorToRect(pump_, settings_.boxOrigin, 0, 0, settings_.boxWidth, settings_.boxHeight);
  // began_ tells end() that there is a cursor clip to undo. Clearing drawn_ makes the first step
  // draw the picture even when nothing moves.
  began_ = true;
  held_ = {};
  drawn_ = false;
  startTimer();
}

void SearchLoop::end() {
  stopTimer();
  // Because of began_, a second end(), such as the destructor's after an explicit one, leaves the
  // cursor alone.
  if (began_) pump_.clipCursor(std::nullopt);
  began_ = false;
}

bool SearchLoop::resizeBy(std::int32_t delta) {
  const std::int32_t old = sizeIndex_;
  // A lower index is a larger view, with 0 at 256 pixels, so delta -1 grows the view. At either
  // end the clamp keeps the index, yet the resize and the recalculation still run.
  sizeIndex_ = std::clamp(sizeIndex_ + delta, 0, kSearchSizeCount - 1);
  if (actions_.resize) actions_.resize(sizeIndex_);
  // The view is resized first. If it grew and the numeric type is not a float type, a second call
  // sizes it back. The base step is recomputed only for a size that stays.
  if (delta < 0 && !IsFloatType(fractal_.GetNumericType())) {
    // The fixed-point types are too slow for a larger view: back to the size it had.
    sizeIndex_ = old;
    if (actions_.resize) actions_.resize(sizeIndex_);
  } else {
    baseStep_ = SearchBaseStep(sizeIndex_);
  }
  fractal_.Calculate();
  // Always true, because the fractal was recalculated and the picture has changed.
  return true;
}

void SearchLoop::stepFactor(std::int32_t delta) {
  // The factor bounds the multiplier: index i allows moves of up to i + 1 times the base step. The
  // picture does not change, so handle() reports nothing.
  factorIndex_ = std::clamp(factorIndex_ + delta, 0, kSearchFactorCount - 1);
  if (actions_.showFactor) actions_.showFactor(factorIndex_);
}

bool SearchLoop::handle(const platform::InputEvent& e) {
  using platform::InputKind;
  // An event taken by held_ only updates the button state, which currentDirections() reads for
  // zooming. It does not count as a change of the picture.
  if (held_.follow(e)) return false;
  switch (e.kind) {
    case InputKind::DoubleClick:
      // Resizes the view; the second press holds no button.
      if (e.buttons == platform::kMouseLeft) return resizeBy(-1);
      if (e.buttons == platform::kMouseRight) return resizeBy(1);
      return false;
    case InputKind::KeyDown:
      if (e.key == platform::kKeySpace) {
        // The timer is stopped while the main picture is recalculated and started afresh
        // afterwards, so the acceleration starts over and the next move is due at once.
        stopTimer();
        if (actions_.apply) actions_.apply();
        startTimer();
      } else if (e.key == platform::kKeyPlus) {
        stepFactor(1);
      } else if (e.key == platform::kKeyMinus) {
        stepFactor(-1);
      }
      return false;
    default:
      return false;
  }
}

std::uint32_t SearchLoop::currentDirections() const {
  // The cursor is taken relative to the box's screen origin, so the zones of SearchDirections are
  // in the view's own pixels.
  const platform::ScreenPoint p = cursorIn(settings_.boxOrigin);
  return SearchDirections(p.x, p.y, held_.left, held_.right);
}

SearchLoop::Pass SearchLoop::step() {
  const std::optional<platform::InputEvent> event = pump_.nextEvent();
  const bool changed = event && handle(*event);
  // When both buttons are held the pass ends before any direction is published, so the press that
  // ends the mode neither zooms nor draws.
  if (held_.both()) return Pass::Finished;

  const std::uint32_t directions = currentDirections();
  // publish() before the move and settle() after it bracket the pass. Ticks that fall between them
  // compare this pass's directions with the last pass's. Ticks between passes see the two sets
  // equal and, if a direction is set, count it as kept.
  pace_.publish(directions);
  bool moved = false;
  if (directions != 0 && pace_.moveAllowed(threshold_)) {
    // The product stays small, at most a base step of 3 times a multiplier of 5, which the 16-bit
    // cast holds.
    const std::int32_t pixels = baseStep_ * pace_.takeMove(highestMultiplier());
    fractal_.ScrollBy(directions, static_cast<std::uint16_t>(pixels));
    moved = true;
  }
  // The picture changes only by a move or a resize; redrawing an unchanged one would keep the
  // caller's wait from ever settling.
  const bool draw = moved || changed || !drawn_;
  if (draw && actions_.display) actions_.display();
  drawn_ = true;
  pace_.settle(directions);
  // The pass is Busy while an event was taken or something was drawn, so the caller keeps polling.
  // Idle lets the caller sleep until an event or the wake timer.
  return event || draw ? Pass::Busy : Pass::Idle;
}

// ---- The main window's search sheet ----


void SearchFeature::attach() {
  // The box comes from the views feature and the three controls come from the form's registry,
  // which must hold them by now.
  SearchPB = &form_.views().searchBox();
  SearchFactorCB = static_cast<QComboBox*>(form_.control(Ctl::SearchFactorCB));
  SearchSpeedTB = static_cast<QSlider*>(form_.control(Ctl::SearchSpeedTB));
  SearchAccelTB = static_cast<QSlider*>(form_.control(Ctl::SearchAccelTB));
  // A press and its release over the box: the releases that end the mode start nothing.
  new platform::BoxClickFilter(SearchPB, Qt::LeftButton, [this](Qt::MouseButton) { SearchPBClick(); });
  QObject::connect(SearchSpeedTB, &QSlider::valueChanged, &form_, [this] { SearchSpeedTBChange(); });
  QObject::connect(SearchAccelTB, &QSlider::valueChanged, &form_, [this] { SearchAccelTBChange(); });
  // Both handlers run once, so the pacing values follow the sliders' current positions before any
  // change signal arrives.
  SearchSpeedTBChange();
  SearchAccelTBChange();
}

void SearchFeature::setDefaults() {
  // Factor item 2 allows a multiplier of 3. Positions of 5 give 25 ms and a threshold of 40.
  setComboItem(*SearchFactorCB, 2);
  setTrackBarPosition(*SearchSpeedTB, 5);
  setTrackBarPosition(*SearchAccelTB, 5);
}

void SearchFeature::storeIn(EnvironmentRecord& e) const {
  // An empty combo answers -1, which is stored as 0. The slider values are stored as bytes.
  e.searchFactor = static_cast<std::uint8_t>(std::max(0, SearchFactorCB->currentIndex()));
  e.searchSpeed = static_cast<std::uint8_t>(SearchSpeedTB->value());
  e.searchAccel = static_cast<std::uint8_t>(SearchAccelTB->value());
}

void SearchFeature::restoreFrom(const EnvironmentRecord& e) {
  // A factor the combo does not have is ignored. setValue emits valueChanged when the value
  // changes, and the connections made in attach() then update the pacing values.
  if (e.searchFactor < SearchFactorCB->count()) SearchFactorCB->setCurrentIndex(e.searchFactor);
  SearchSpeedTB->setValue(e.searchSpeed);  // track bars keep their own range
  SearchAccelTB->setValue(e.searchAccel);
}

void SearchFeature::SearchSpeedTBChange() { SearchPeriod = SearchPeriodMs(SearchSpeedTB->value()); }

void SearchFeature::SearchAccelTBChange() { SearchThresholdValue = SearchThreshold(SearchAccelTB->value()); }

void SearchFeature::SearchPBClick() {
  // SearchTimerOn blocks a second search while the loop's processEvents delivers another click on
  // the box.
  if (!form_.hasFractals() || SearchTimerOn) return;
  TFractal& mainFractal = form_.mainFractal();
  // A search needs a calculated main picture of a float numeric type that is neither a foreign
  // picture nor in the four-dimensional mode.
  if (mainFractal.GetState() < fsCalculated || !IsFloatType(mainFractal.GetNumericType()) || form_.foreignPicture() ||
      form_.fourDMode())
    return;
  TFractal& searchFractal = form_.views().viewFractal(ViewsFeature::ViewFractal::Search);
  // The search fractal starts from the main fractal's numeric type and area.
  searchFractal.SetNumericType(mainFractal.GetNumericType());
  TFracArea area;
  mainFractal.GetArea(area);
  searchFractal.SetArea(area);
  searchFractal.ScrollBy(0, 0);

  // The nested event loop may destroy the form. The guarded pointer tells afterwards whether form_
  // and SearchPB may still be touched.
  const QPointer<TMainForm> self(&form_);
  {
    // The pump lives only in this block, so it is gone before the box is cleared.
    platform::QtInputPump pump(&form_);
    const QPoint origin = SearchPB->mapToGlobal(QPoint(0, 0));
    RunSearch(searchFractal, pump, {origin.x(), origin.y()});
  }
  if (self.isNull()) return;
  // The box has no picture of its own outside the search.
  platform::PaintBox& surface = SearchPB->paintBox();
  surface.fillRect({0, 0, surface.width(), surface.height()}, form_.backgroundColor());
  SearchPB->update();
}

void SearchFeature::RunSearch(TFractal& fractal, platform::QtInputPump& pump, platform::ScreenPoint boxOrigin) {
  // The settings are read from the controls at the moment of the click. After that the loop keeps
  // its own size and factor indices and shows changes through the actions.
  SearchSettings settings;
  settings.speedPosition = SearchSpeedTB->value();
  settings.accelPosition = SearchAccelTB->value();
  settings.sizeIndex = form_.views().searchSizeIndex();
  settings.factorIndex = SearchFactorCB->currentIndex();
  settings.boxOrigin = boxOrigin;
  settings.boxWidth = SearchPB->width();
  settings.boxHeight = SearchPB->height();
  SearchLoop loop(pump, fractal, settings, searchActions(fractal));

  // Wakes the wait below at the timer's rate, so that a move the timer made due is not left
  // waiting for the next input event.
  QTimer wake;
  wake.start(loop.periodMs());
  // The flag stays set for the whole nested loop and is cleared only after loop.end().
  SearchTimerOn = true;
  loop.begin();
  const QPointer<TMainForm> self(&form_);
  // The loop runs until the pump reports the window gone or a pass returns Finished because both
  // buttons are held.
  while (!pump.windowGone()) {
    const SearchLoop::Pass pass = loop.step();
    if (pass == SearchLoop::Pass::Finished) break;
    // An Idle pass lets processEvents block, and the wake timer started above bounds that wait to
    // one period.
    QCoreApplication::processEvents(pass == SearchLoop::Pass::Idle ? QEventLoop::WaitForMoreEvents
                                                                   : QEventLoop::AllEvents);
    if (self.isNull()) return;  // the window went away with its search fractal
  }
  loop.end();
  SearchTimerOn = false;
}

SearchActions SearchFeature::searchActions(TFractal& fractal) {
  SearchActions actions;
  // A resize stores the index in the views feature and runs its size handler, which sizes the
  // search fractal to it.
  actions.resize = [this](std::int32_t index) {
    form_.views().setSearchSizeIndex(index);
    form_.views().SearchSizeCBChange();
  };
  actions.showFactor = [this](std::int32_t index) { SearchFactorCB->setCurrentIndex(index); };
  // The actions capture this and the fractal by reference. Only the loop made in RunSearch uses
  // them, while both are alive.
  actions.apply = [this, &fractal] { ApplySearch(fractal); };
  actions.display = [this, &fractal] {
    // The four numbers of the views' aspect box are passed unchanged to DisplayStretched.
    const std::array<std::int32_t, 4>& aspect = form_.views().aspectBox();
    fractal.DisplayStretched(aspect[0], aspect[1], aspect[2], aspect[3]);
    SearchPB->update();
  };
  return actions;
}

void SearchFeature::ApplySearch(TFractal& fractal) {
  std::string xl, xr, yt, yb, jx, jy;
  // The area and the Julia parameters move as strings from the search fractal to the main one.
  fractal.GetAreaStr(xl, xr, yt, yb);
  fractal.GetJuliaStr(jx, jy);
  TFracParams params;
  TFractal& mainFractal = form_.mainFractal();
  // The main fractal's parameters go into the history before they change, so the history keeps the
  // view being replaced.
  mainFractal.GetParams(params);
  form_.historySheet().AddHistory(params);
  mainFractal.SetAreaStr(xl, xr, yt, yb);
  mainFractal.SetJuliaStr(jx, jy);
  // The main picture is then recalculated and painted, and the other views follow with every sync
  // but clearing.
  mainFractal.Calculate();
  form_.MainPBPaint();
  form_.views().SyncViews(kSyncAllButClearing);
  form_.UpdateAll();
}

}  // namespace qv32
