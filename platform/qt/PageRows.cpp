#include "platform/qt/PageRows.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv32::platform {

namespace {

// A control fitted onto a shorter page keeps the place it was given, and the one the fit gave it.
constexpr const char* kRowPlacedAt = "qv32RowPlacedAt";
constexpr const char* kRowFittedAt = "qv32RowFittedAt";

QStyleOptionTab tabOption(const QTabBar& bar, int index) {
  QStyleOptionTab option;
  option.initFrom(&bar);
  option.shape = bar.shape();
  option.documentMode = bar.documentMode();
  option.text = bar.tabText(index);
  return option;
}

// The height of the tab row at its present font, as the bar sizes its tabs: the font's whole line.
int tabRowHeight(const QTabBar& bar) {
  QStyle* style = bar.style();
  int height = 0;
  for (int i = 0; i < bar.count(); ++i) {
    const QStyleOptionTab option = tabOption(bar, i);
    const int padding = style->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, &bar);
    const QSize contents(bar.fontMetrics().size(Qt::TextShowMnemonic, option.text).width(),
                         bar.fontMetrics().height() + padding);
    height = std::max(height, style->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, &bar).height());
  }
  return height;
}

bool tabsAboveOrBelow(const QTabWidget& tabs) {
  return tabs.tabPosition() == QTabWidget::North || tabs.tabPosition() == QTabWidget::South;
}

// The height of the area the page control gives its pages, found as it lays them out: a page
// control never shown has not done so yet, and its pages keep a made-up size until then.
int pageAreaHeight(const QTabWidget& tabs) {
  QStyle* style = tabs.style();
  QStyleOptionTabWidgetFrame option;
  option.initFrom(&tabs);
  option.lineWidth = tabs.documentMode() ? 0 : style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &tabs);
  option.shape = tabs.tabBar()->shape();
  option.tabBarSize = QSize(tabs.width(), tabRowHeight(*tabs.tabBar()));
  return style->subElementRect(QStyle::SE_TabWidgetTabContents, &option, &tabs).height();
}

// The rows a control takes: a control only moved takes its size hint when it is first shown.
QRect rowSpan(const QWidget& w) {
  const QRect place = w.geometry();
  return w.testAttribute(Qt::WA_Resized) ? place : QRect(place.topLeft(), QSize(place.width(), w.sizeHint().height()));
}

void setRowSpan(QWidget& w, int top, int height) {
  if (w.testAttribute(Qt::WA_Resized)) {
    w.setGeometry(w.x(), top, w.width(), height);
  } else {
    w.move(w.x(), top);
  }
}

// Back to the rows it was given, unless it was placed anew since the fit; the width a caption
// was fitted to stays.
void restoreRows(QWidget& w) {
  const QVariant placed = w.property(kRowPlacedAt);
  if (!placed.isValid()) return;
  const QRect fitted = w.property(kRowFittedAt).toRect();
  const QRect now = rowSpan(w);
  if (now.top() == fitted.top() && now.height() == fitted.height()) {
    const QRect given = placed.toRect();
    setRowSpan(w, given.top(), given.height());
  }
  w.setProperty(kRowPlacedAt, QVariant());
  w.setProperty(kRowFittedAt, QVariant());
}

// A panel or group box with controls of its own: they were placed for its height.
bool holdsControls(const QWidget& w) {
  // A list or memo scrolls what it holds: it may shorten.
  const bool scrolls = qobject_cast<const QAbstractScrollArea*>(&w) != nullptr;
  const bool panel = qobject_cast<const QFrame*>(&w) != nullptr && !scrolls;
  if (!panel && qobject_cast<const QGroupBox*>(&w) == nullptr) return false;
  const QList<QWidget*> inner = w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  return std::any_of(inner.begin(), inner.end(), [](const QWidget* c) { return !c->isWindow(); });
}

// Maps the rows of a page from `lowest` pixels onto `room`: the spans of the controls that hold
// controls keep their length, the rest of the page shrinks evenly (all of it, when those spans
// alone need more than the room). The map keeps the order of any two rows, so controls that did
// not overlap do not.
class RowSqueeze {
 public:
  RowSqueeze(std::vector<std::pair<int, int>> kept, int lowest, int room) {
    std::sort(kept.begin(), kept.end());
    for (const auto& [top, end] : kept) {
      const int from = std::clamp(top, 0, lowest);
      const int to = std::clamp(end, from, lowest);
      if (!kept_.empty() && from <= kept_.back().second) {
        kept_.back().second = std::max(kept_.back().second, to);
      } else if (from < to) {
        kept_.emplace_back(from, to);
      }
    }
    if (keptBelow(lowest) >= room) kept_.clear();
    const int keptLength = keptBelow(lowest);
    // Only rows that need more than the room are squeezed: `lowest` exceeds it.
    share_ = static_cast<double>(room - keptLength) / (lowest - keptLength);
  }

  [[nodiscard]] int at(int y) const {
    const int kept = keptBelow(y);
    return static_cast<int>(std::lround(kept + share_ * (y - kept)));
  }

 private:
  [[nodiscard]] int keptBelow(int y) const {
    int length = 0;
    for (const auto& [top, end] : kept_) length += std::clamp(y, top, end) - top;
    return length;
  }

  std::vector<std::pair<int, int>> kept_;
  double share_ = 1.0;
};

// The rows of a page were placed for the tab row of the font they were drawn with; a font with
// a taller line leaves the page less room. Then the rows move up and shorten so that the lowest
// ends on the page; a control of fixed height keeps it.
void fitRows(QWidget& page, int room) {
  if (page.layout() != nullptr || room <= 0) return;
  std::vector<QWidget*> controls;
  std::vector<std::pair<int, int>> kept;
  int lowest = 0;
  for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->isWindow()) continue;
    restoreRows(*w);
    controls.push_back(w);
    if (!w->isVisibleTo(&page)) continue;
    const QRect placed = rowSpan(*w);
    lowest = std::max(lowest, placed.bottom() + 1);
    if (holdsControls(*w)) kept.emplace_back(placed.top(), placed.bottom() + 1);
  }
  if (lowest <= room) return;
  const RowSqueeze squeeze(std::move(kept), lowest, room);
  for (QWidget* w : controls) {
    const QRect placed = rowSpan(*w);
    const int top = squeeze.at(placed.top());
    const int end = squeeze.at(placed.bottom() + 1);
    const int height = w->testAttribute(Qt::WA_Resized)
                           ? std::clamp(end - top, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight()))
                           : placed.height();
    setRowSpan(*w, std::max(0, std::min(top, end - height)), height);
    w->setProperty(kRowPlacedAt, placed);
    w->setProperty(kRowFittedAt, rowSpan(*w));
  }
}

}  // namespace

void fitPageRows(QTabWidget& pages) {
  if (!tabsAboveOrBelow(pages)) return;
  const int room = pageAreaHeight(pages);
  for (int i = 0; i < pages.count(); ++i) fitRows(*pages.widget(i), room);
}

}  // namespace qv32::platform
