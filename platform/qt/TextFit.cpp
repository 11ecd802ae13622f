#include "platform/qt/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/qt/PageRows.h"

namespace qv32::platform {

namespace {

// Kept on a control whose font the fitting shrank: the font it had and whether it was its own.
constexpr const char* kFittedFrom = "qv32FittedFrom";
constexpr const char* kFittedTo = "qv32FittedTo";
constexpr const char* kHadOwnFont = "qv32HadOwnFont";
constexpr const char* kShowsData = "qv32ShowsData";
constexpr const char* kFitsAlike = "qv32FitsAlike";

constexpr int kNeighbourGap = 2;
constexpr double kFontStep = 0.05;

constexpr int kNoCaption = -1;

// What a mnemonic caption shows: "&&" is an ampersand, a single '&' underlines the next letter.
QString shownText(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

int labelWidth(const QLabel& label) {
  if (label.text().trimmed().isEmpty() || label.wordWrap() || label.textFormat() == Qt::RichText) return kNoCaption;
  const QString text = label.buddy() != nullptr ? shownText(label.text()) : label.text();
  const int frame = label.width() - label.contentsRect().width();
  return widestLine(label.fontMetrics(), text) + frame + 2 * label.margin() + std::max(label.indent(), 0);
}

int buttonWidth(const QAbstractButton& button) {
  const QString text = shownText(button.text());
  if (text.trimmed().isEmpty()) return kNoCaption;
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
    contents = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
    contents = QStyle::SE_RadioButtonContents;
  } else if (qobject_cast<const QPushButton*>(&button) == nullptr) {
    return kNoCaption;  // tool buttons size themselves
  }
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  const int chrome = button.width() - button.style()->subElementRect(contents, &option, &button).width();
  return widestLine(button.fontMetrics(), text) + chrome;
}

int comboWidth(const QComboBox& combo) {
  if (combo.count() == 0) return kNoCaption;
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  int widest = 0;
  for (int i = 0; i < combo.count(); ++i)
    widest = std::max(widest, combo.fontMetrics().horizontalAdvance(combo.itemText(i)));
  return widest + combo.width() - field.width();
}

int listWidth(const QListWidget& list) {
  if (list.count() == 0) return kNoCaption;
  int widest = 0;
  for (int i = 0; i < list.count(); ++i)
    widest = std::max(widest, list.fontMetrics().horizontalAdvance(list.item(i)->text()));
  // The item delegate keeps a focus margin and one pixel clear on either side of the text.
  const int itemMargins = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
  const int frame = 2 * list.frameWidth();
  const int rowsHeight = list.sizeHintForRow(0) * list.count();
  const bool scrolls =
      list.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
      (list.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && rowsHeight > list.height() - frame);
  const int scrollBar = scrolls ? list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) : 0;
  return widest + itemMargins + frame + scrollBar;
}

// The width the control needs to show its caption whole at its present font.
int neededWidth(const QWidget& w) {
  if (const auto* label = qobject_cast<const QLabel*>(&w)) return labelWidth(*label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) return buttonWidth(*button);
  if (const auto* combo = qobject_cast<const QComboBox*>(&w)) return comboWidth(*combo);
  if (const auto* list = qobject_cast<const QListWidget*>(&w)) return listWidth(*list);
  return kNoCaption;
}

// Rows of a grid may touch by a pixel or two: only an overlap of half a control makes two
// controls neighbours on one row.
bool sharesRow(const QRect& a, const QRect& b) {
  const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
  return 2 * overlap >= std::min(a.height(), b.height());
}

// The right edge a sibling's caption really uses: all of a control that shows none.
int usedRight(const QWidget& sibling) {
  if (qobject_cast<const QLabel*>(&sibling) == nullptr) return sibling.geometry().right();
  const int needed = neededWidth(sibling);
  return needed == kNoCaption ? sibling.geometry().right()
                              : std::min(sibling.geometry().right(), sibling.x() + needed - 1);
}

// The right edge of the parent's inside. A tab widget's page that was never shown keeps a
// made-up size until then: the tab widget's own width, which its owner placed, bounds it.
int innerRight(const QWidget& parent) {
  int right = parent.contentsRect().right();
  const auto* stack = qobject_cast<const QStackedWidget*>(parent.parentWidget());
  const auto* tabs = stack != nullptr ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
  if (tabs != nullptr) {
    const int frame =
        tabs->documentMode() ? 0 : tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    right = std::min(right, tabs->width() - 2 * frame - 1);
  }
  return right;
}

// The widest span on the control's row that no sibling covers, within the parent.
QRect freeSpan(const QWidget& w) {
  const QRect place = w.geometry();
  const QWidget* parent = w.parentWidget();
  int left = parent->contentsRect().left();
  int right = innerRight(*parent);
  for (const QObject* child : parent->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(child);
    if (sibling == nullptr || sibling == &w || sibling->isWindow()) continue;
    const QRect other = sibling->geometry();
    if (!sharesRow(place, other)) continue;
    if (other.left() > place.left()) {
      right = std::min(right, other.left() - kNeighbourGap);
    } else if (other.right() < place.right()) {
      left = std::max(left, usedRight(*sibling) + 1 + kNeighbourGap);
    }
  }
  return {QPoint(std::min(left, place.left()), place.top()), QPoint(right, place.bottom())};
}

// Takes the room the control needs from the free span: to the right first, then to the left.
void widen(QWidget& w, int needed) {
  const QRect span = freeSpan(w);
  const int width = std::min(needed, span.width());
  const int left = std::max(span.left(), std::min(w.x(), span.right() + 1 - width));
  // A caption on the left that gave up its unused end ends where its text does.
  for (QObject* child : w.parentWidget()->children()) {
    auto* sibling = qobject_cast<QLabel*>(child);
    if (sibling == nullptr || sibling == &w || !sharesRow(w.geometry(), sibling->geometry())) continue;
    if (sibling->x() < w.x() && sibling->geometry().right() >= left)
      sibling->resize(left - kNeighbourGap - sibling->x(), sibling->height());
  }
  w.setGeometry(left, w.y(), width, w.height());
}

bool sizedInPixels(const QFont& font) { return font.pixelSize() > 0; }

QFont scaled(const QFont& font, double share) {
  QFont smaller = font;
  if (sizedInPixels(font)) {
    smaller.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * share))));
  } else {
    smaller.setPointSizeF(font.pointSizeF() * share);
  }
  return smaller;
}

void restoreFont(QWidget& w) {
  const QVariant from = w.property(kFittedFrom);
  if (!from.isValid()) return;
  // Someone else set a font since the fit: that one stands.
  if (w.font() == w.property(kFittedTo).value<QFont>()) {
    if (w.property(kHadOwnFont).toBool()) {
      w.setFont(from.value<QFont>());
    } else {
      w.setFont(QFont());
    }
  }
  w.setProperty(kFittedFrom, QVariant());
  w.setProperty(kFittedTo, QVariant());
  w.setProperty(kHadOwnFont, QVariant());
}

// Shrinks the font while `tooWide` holds, not below the floor; records the fit for restoring.
template <typename TooWide>
void shrinkFont(QWidget& w, TooWide tooWide) {
  const QFont own = w.font();
  const bool hadOwnFont = w.testAttribute(Qt::WA_SetFont);
  bool shrunk = false;
  for (double share = 1.0 - kFontStep; tooWide() && share >= kSmallestFontShare - 1e-9; share -= kFontStep) {
    w.setFont(scaled(own, share));
    shrunk = true;
  }
  if (!shrunk) return;
  w.setProperty(kFittedFrom, own);
  w.setProperty(kFittedTo, w.font());
  w.setProperty(kHadOwnFont, hadOwnFont);
}

// The width the tab row needs for every caption whole, as the bar sizes its tabs; the bar's own
// size hint lags behind a font change while the bar is hidden.
int tabRowWidth(const QTabBar& bar) {
  QStyle* style = bar.style();
  int width = 0;
  for (int i = 0; i < bar.count(); ++i) {
    QStyleOptionTab option;
    option.initFrom(&bar);
    option.shape = bar.shape();
    option.text = bar.tabText(i);
    const int padding = style->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, &bar);
    const QSize text = bar.fontMetrics().size(Qt::TextShowMnemonic, option.text);
    const QSize contents(text.width() + padding, text.height());
    width += style->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, &bar).width();
  }
  return width;
}

void fitTabRow(QTabWidget& tabs) {
  QTabBar* bar = tabs.tabBar();
  restoreFont(*bar);
  shrinkFont(*bar, [&] { return tabRowWidth(*bar) > tabs.width(); });
}

// A control Qt sizes, by its layout or to its size hint when first shown, never cuts.
bool placedByHand(const QWidget& control) {
  const QWidget* parent = control.parentWidget();
  return parent != nullptr && parent->layout() == nullptr && control.testAttribute(Qt::WA_Resized);
}

// A control whose caption the fitting may change: placed by hand and showing captions.
bool placedCaption(const QWidget& control) { return !control.property(kShowsData).toBool() && placedByHand(control); }

void fitAlone(QWidget& control) {
  restoreFont(control);
  const int needed = neededWidth(control);
  if (needed == kNoCaption || needed <= control.width()) return;
  widen(control, needed);
  shrinkFont(control, [&control] { return neededWidth(control) > control.width(); });
}

double fontSize(const QFont& font) { return sizedInPixels(font) ? font.pixelSize() : font.pointSizeF(); }

// Gives a control the size of `font`, recorded as a fit so that the next fit starts afresh.
void takeFittedSize(QWidget& w, const QFont& font) {
  if (!w.property(kFittedFrom).isValid()) {
    w.setProperty(kFittedFrom, w.font());
    w.setProperty(kHadOwnFont, w.testAttribute(Qt::WA_SetFont));
  }
  QFont sized = w.font();
  if (sizedInPixels(font)) {
    sized.setPixelSize(font.pixelSize());
  } else {
    sized.setPointSizeF(font.pointSizeF());
  }
  w.setFont(sized);
  w.setProperty(kFittedTo, w.font());
}

// Fits every caption of the group alone, then gives them all the smallest size any one needed.
void fitAlike(QWidget& group) {
  std::vector<QWidget*> captions;
  for (QObject* child : group.children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && placedCaption(*w) && neededWidth(*w) != kNoCaption) captions.push_back(w);
  }
  if (captions.empty()) return;
  for (QWidget* w : captions) fitAlone(*w);
  const QWidget* smallest = *std::min_element(captions.begin(), captions.end(), [](const QWidget* a, const QWidget* b) {
    return fontSize(a->font()) < fontSize(b->font());
  });
  const QFont shared = smallest->font();
  for (QWidget* w : captions)
    if (fontSize(w->font()) != fontSize(shared)) takeFittedSize(*w, shared);
}

}  // namespace

void fitText(QWidget* control) {
  if (control == nullptr) return;
  if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
    fitTabRow(*tabs);
    // A page control a layout sizes may not have its size yet.
    if (placedByHand(*tabs)) fitPageRows(*tabs);
    return;
  }
  if (qobject_cast<QTabBar*>(control) != nullptr) return;  // fitted with its tab widget
  if (!placedCaption(*control)) return;
  QWidget* parent = control->parentWidget();
  if (parent->property(kFitsAlike).toBool()) return fitAlike(*parent);
  fitAlone(*control);
}

void markFitsAlike(QWidget* group) {
  if (group != nullptr) group->setProperty(kFitsAlike, true);
}

void markShowsData(QWidget* control) {
  if (control != nullptr) control->setProperty(kShowsData, true);
}

void fitTexts(QWidget* root) {
  if (root == nullptr) return;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (w->window() == root->window()) fitText(w);  // a dialog owned by the window fits itself
  }
}

}  // namespace qv32::platform
