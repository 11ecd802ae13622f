#pragma once
// Finds the texts a window cuts: every shown caption, button, tab, combo item, group title and
// list item whose text, measured with the control's own font, is wider than the room the
// control's style leaves it. A caption or a check box's text also has no more room than up to the
// next control beside it on its line: a wider one runs under that control or into its text. Every
// page of every tab widget is brought up in turn, so the controls of hidden sheets are measured
// as a user would see them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qv32::testing {

struct CutText {
  std::string control;  // object name, or the class of an unnamed control, with its parent's name
  std::string text;
  int needed = 0;
  int room = 0;
};

inline std::ostream& operator<<(std::ostream& out, const CutText& cut) {
  return out << cut.control << " \"" << cut.text << "\" needs " << cut.needed << " px, has " << cut.room;
}

namespace cut_texts_detail {

// What a mnemonic caption shows: "&&" is an ampersand, a single '&' underlines the next letter.
inline QString shownText(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

inline int widestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

inline std::string describe(const QWidget* w) {
  std::string name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
  for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget())
    if (!up->objectName().isEmpty()) return name + " in " + up->objectName().toStdString();
  return name;
}

// How far from its left edge `w` stays inside every ancestor's width.
inline int shownWidth(const QWidget* w) {
  int right = w->width();
  for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget()) {
    right = std::min(right, w->mapFrom(up, QPoint(up->width(), 0)).x());
    if (up->isWindow()) break;
  }
  return std::max(right, 0);
}

// How far a text drawn at `text` (in `w`'s coordinates) may run right before it meets a shown
// sibling of `w` that begins beside it across the middle of its line; `unlimited` when none does.
inline int roomBesideSiblings(const QWidget* w, const QRect& text, int unlimited) {
  const QWidget* parent = w->parentWidget();
  if (parent == nullptr) return unlimited;
  const QRect line = text.translated(w->pos());
  int room = unlimited;
  for (const QObject* object : parent->children()) {
    const auto* sibling = qobject_cast<const QWidget*>(object);
    if (sibling == nullptr || sibling == w || !sibling->isVisible() || sibling->isWindow()) continue;
    const QRect place = sibling->geometry();
    const bool onTheLine = place.top() <= line.center().y() && place.bottom() >= line.center().y();
    if (onTheLine && place.left() > line.left()) room = std::min(room, place.left() - line.left());
  }
  return room;
}

class Walker {
 public:
  void measure(QWidget* w) {
    if (skipped.contains(w->objectName())) return;
    if (auto* label = qobject_cast<QLabel*>(w)) return measureLabel(label);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return measureButton(button);
    if (auto* tabs = qobject_cast<QTabBar*>(w)) return measureTabs(tabs);
    if (auto* combo = qobject_cast<QComboBox*>(w)) return measureCombo(combo);
    if (auto* list = qobject_cast<QListWidget*>(w)) return measureList(list);
    if (auto* box = qobject_cast<QGroupBox*>(w)) return measureGroupTitle(box);
  }

  std::vector<CutText> cuts;
  QStringList skipped;

 private:
  void report(const QWidget* w, const QString& text, int needed, int room) {
    // What runs past an enclosing widget's edge is cut as well.
    room -= std::max(0, w->width() - shownWidth(w));
    if (needed <= room) return;
    if (!seen_.insert({w, text}).second) return;
    cuts.push_back({describe(w), text.toStdString(), needed, room});
  }

  void measureLabel(QLabel* label) {
    if (label->text().trimmed().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText) return;
    const QString text = label->buddy() != nullptr ? shownText(label->text()) : label->text();
    const int margins = 2 * label->margin() + std::max(label->indent(), 0);
    const int needed = widestLine(label->fontMetrics(), text);
    const int own = label->contentsRect().width() - margins;
    const QRect drawn = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                            QSize(needed, label->fontMetrics().height() * int(text.count(u'\n') + 1)),
                                            label->contentsRect());
    report(label, text, needed, std::min(own, roomBesideSiblings(label, drawn, own)));
  }

  void measureButton(QAbstractButton* button) {
    const QString text = shownText(button->text());
    if (text.trimmed().isEmpty()) return;
    QStyle* style = button->style();
    const int needed = widestLine(button->fontMetrics(), text);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const auto checkText = [&](QStyle::SubElement contents) {
      const QRect room = style->subElementRect(contents, &option, button);
      const QRect drawn(room.left(), room.top(), needed, room.height());
      report(button, text, needed, std::min(room.width(), roomBesideSiblings(button, drawn, room.width())));
    };
    if (qobject_cast<QCheckBox*>(button) != nullptr) {
      checkText(QStyle::SE_CheckBoxContents);
    } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
      checkText(QStyle::SE_RadioButtonContents);
    } else if (qobject_cast<QPushButton*>(button) != nullptr) {
      report(button, text, needed, style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width());
    } else {
      report(button, text, needed, button->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin));
    }
  }

  void measureTabs(QTabBar* tabs) {
    const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
    for (int i = 0; i < tabs->count(); ++i) {
      const QString text = shownText(tabs->tabText(i));
      const QRect place = tabs->tabRect(i);
      // A tab pushed past the bar's end by the ones before it shows nothing of its caption.
      const int shownWidth = std::min(place.right(), tabs->width() - 1) - std::max(place.left(), 0) + 1;
      report(tabs, text, tabs->fontMetrics().horizontalAdvance(text) + padding, std::max(shownWidth, 0));
    }
  }

  void measureCombo(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
      const QString text = combo->itemText(i);
      report(combo, text, combo->fontMetrics().horizontalAdvance(text), field.width());
    }
  }

  void measureList(QListWidget* list) {
    // The item delegate keeps a focus margin and one pixel clear on either side of the text.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
      const QString text = list->item(i)->text();
      report(list, text, metrics.horizontalAdvance(text) + margins, list->viewport()->width());
    }
  }

  void measureGroupTitle(QGroupBox* box) {
    if (box->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The style sizes the title's rectangle from the text; cut is what runs past the frame.
    report(box, shownText(box->title()), title.right() + 1, box->width());
  }

  std::set<std::pair<const QWidget*, QString>> seen_;
};

// Brings up the page of every tab widget around `w`, outermost first.
inline void reveal(QWidget* w) {
  std::vector<std::pair<QTabWidget*, QWidget*>> path;
  for (QWidget* child = w; child != nullptr && child->parentWidget() != nullptr; child = child->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr) path.emplace_back(tabs, child);
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) it->first->setCurrentWidget(it->second);
}

inline void measureShown(QWidget* window, Walker& walker) {
  QApplication::processEvents();
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->isVisible() && !w->isWindow() && w->window() == window) walker.measure(w);
}

}  // namespace cut_texts_detail

// The cut texts of a shown window, every page of each of its tab widgets visited; the pages
// shown before are shown again afterwards. `showsData` names controls that list data of any
// length, such as file names, rather than captions.
inline std::vector<CutText> cutTexts(QWidget* window, const QStringList& showsData = {}) {
  using namespace cut_texts_detail;
  Walker walker;
  walker.skipped = showsData;
  const QList<QTabWidget*> allTabs = window->findChildren<QTabWidget*>();
  std::vector<int> shownPages;
  for (QTabWidget* tabs : allTabs) shownPages.push_back(tabs->currentIndex());
  measureShown(window, walker);
  for (QTabWidget* tabs : allTabs) {
    if (tabs->window() != window) continue;
    for (int page = 0; page < tabs->count(); ++page) {
      reveal(tabs->widget(page));
      measureShown(window, walker);
    }
  }
  for (qsizetype i = 0; i < allTabs.size(); ++i) allTabs[i]->setCurrentIndex(shownPages[static_cast<std::size_t>(i)]);
  QApplication::processEvents();
  return walker.cuts;
}

}  // namespace qv32::testing
