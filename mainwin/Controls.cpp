/*
 * Thin widget wrappers and helpers. RadioGroup keeps its own index_ beside the buttons' checked
 * states and reports changes through onChange, whether they come from a click (userChose) or from
 * setItemIndex. StringGrid and the combo helper set values from code with signals blocked.
 */
#include "mainwin/Controls.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "numerics/NumberText.h"
#include "platform/qt/TextFit.h"

namespace qv32 {

RadioGroup::RadioGroup(QWidget* parent, const QString& name) : QGroupBox(parent) {
  setObjectName(name);
  // Choices of one question in different fonts would look like different kinds of thing.
  platform::markFitsAlike(this);
}

void RadioGroup::setItems(const QStringList& items) {
  // Reuse the buttons that exist so that a change of captions keeps the chosen item.
  while (static_cast<int>(buttons_.size()) > items.size()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (static_cast<int>(buttons_.size()) < items.size()) {
    auto* button = new QRadioButton(this);
    const int index = static_cast<int>(buttons_.size());
    button->setObjectName(objectName() + QString::number(index));
    // The index is fixed when the button is made; since buttons are only ever removed from the
    // back, it stays equal to the button's position.
    connect(button, &QRadioButton::clicked, this, [this, index] { userChose(index); });
    button->show();
    buttons_.push_back(button);
  }
  for (int i = 0; i < items.size(); ++i) buttons_[static_cast<std::size_t>(i)]->setText(items[i]);
  // A choice past the new count falls back to none without running onChange, for example when item
  // 3 is chosen and the list is cut to two items.
  if (index_ >= count()) index_ = -1;
  arrangeButtons();
}

void RadioGroup::setColumns(int columns) {
  columns_ = std::max(1, columns);
  arrangeButtons();
}

QString RadioGroup::itemText(int index) const {
  const QRadioButton* b = button(index);
  return b != nullptr ? b->text() : QString();
}

QRadioButton* RadioGroup::button(int index) const {
  return index >= 0 && index < count() ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

void RadioGroup::setItemIndex(int index) {
  // Out-of-range indices are ignored silently; -1 is the only value below 0 that is accepted.
  if (index < -1 || index >= count()) return;
  if (index == index_) return;
  // Radio buttons of one parent are exclusive among themselves; uncheck by hand for -1.
  for (int i = 0; i < count(); ++i) {
    QRadioButton* b = buttons_[static_cast<std::size_t>(i)];
    const QSignalBlocker blocker(b);
    // With auto-exclusivity on, the toolkit refuses to uncheck the checked button, so it is
    // switched off around setChecked. The blocker keeps the buttons' own signals quiet, leaving
    // onChange to run once below.
    b->setAutoExclusive(false);
    b->setChecked(i == index);
    b->setAutoExclusive(true);
  }
  index_ = index;
  if (onChange) onChange();
}

void RadioGroup::userChose(int index) {
  // A click on the item already chosen runs no handler.
  if (index == index_) return;
  index_ = index;
  if (onChange) onChange();
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  arrangeButtons();
}

void RadioGroup::arrangeButtons() {
  if (buttons_.empty()) return;
  // Buttons fill column by column: five items in two columns give three rows, with items 0 to 2 in
  // the first column and items 3 and 4 in the second.
  const int rows = (count() + columns_ - 1) / columns_;
  // Without a title the buttons start 2 pixels down; with one, they start below a line of the
  // caption's height.
  const int top = title().isEmpty() ? 2 : fontMetrics().height();
  const int innerWidth = std::max(1, width() - 8);
  const int innerHeight = std::max(1, height() - top - 2);
  const int columnWidth = innerWidth / columns_;
  const int rowHeight = std::max(1, innerHeight / rows);
  for (int i = 0; i < count(); ++i) {
    const int column = i / rows;
    const int row = i % rows;
    buttons_[static_cast<std::size_t>(i)]->setGeometry(4 + column * columnWidth, top + row * rowHeight, columnWidth,
                                                       rowHeight);
  }
  platform::fitText(buttons_.front());  // fits every button of the group alike
}

StringGrid::StringGrid(QWidget* parent, const QString& name) : QTableWidget(parent) {
  setObjectName(name);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
}

void StringGrid::setGridSize(int columns, int rows) {
  setColumnCount(columns);
  setRowCount(rows);
  // Existing items are kept, so texts survive a resize. Only missing cells get a fresh item, which
  // setCell needs, since it ignores cells that have none.
  for (int r = 0; r < rows; ++r) {
    setRowHeight(r, fontMetrics().height() + 4);
    for (int c = 0; c < columns; ++c)
      if (item(r, c) == nullptr) setItem(r, c, new QTableWidgetItem());
  }
}

void StringGrid::setCell(int column, int row, const QString& text) {
  if (QTableWidgetItem* cellItem = item(row, column)) cellItem->setText(text);
}

QString StringGrid::cell(int column, int row) const {
  const QTableWidgetItem* cellItem = item(row, column);
  return cellItem != nullptr ? cellItem->text() : QString();
}

void StringGrid::setDefaultColumnWidth(int width) {
  horizontalHeader()->setDefaultSectionSize(width);
  for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, width);
}

void StringGrid::selectCell(int column, int row) {
  const QSignalBlocker blocker(this);
  setCurrentCell(row, column);
}

UpDown::UpDown(QWidget* parent, const QString& name, int minimum, int maximum)
    : QWidget(parent), minimum_(minimum), maximum_(std::max(minimum, maximum)), position_(minimum) {
  setObjectName(name);
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  // Holding an arrow repeats clicked, so each repeat counts as one click(up).
  for (QToolButton* b : {up, down}) b->setAutoRepeat(true);
  connect(up, &QToolButton::clicked, this, [this] { click(true); });
  connect(down, &QToolButton::clicked, this, [this] { click(false); });
  upButton_ = up;
  downButton_ = down;
}

void UpDown::setPosition(int position) { position_ = std::clamp(position, minimum_, maximum_); }

void UpDown::click(bool up) {
  if (onChanging && !onChanging()) return;
  // At either end of the range the position stays put, but onClick still runs.
  setPosition(position_ + (up ? 1 : -1));
  if (onClick) onClick();
}

void UpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  upButton_->setGeometry(0, 0, width(), half);
  // The lower arrow takes the odd pixel: height 21 gives 10 and 11.
  downButton_->setGeometry(0, half, width(), height() - half);
}

void setComboItem(QComboBox& combo, int index) {
  // Blocking stops currentIndexChanged, so no handler runs.
  const QSignalBlocker blocker(&combo);
  combo.setCurrentIndex(index);
}

void setTrackBarPosition(QSlider& trackBar, int position) { trackBar.setValue(position); }

QLineEdit* makeMaskEdit(QWidget* parent, const QString& name, const QString& pattern) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // The validator is parented to the edit, which therefore owns it.
  if (!pattern.isEmpty())
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
  return edit;
}

QFont captionFont(int pixelSize) {
  QFont font("Times New Roman");
  font.setPixelSize(pixelSize);
  return font;
}

std::vector<std::string> textsOf(std::initializer_list<const QLineEdit*> fields) {
  std::vector<std::string> texts;
  for (const QLineEdit* field : fields) texts.push_back(field->text().toStdString());
  return texts;
}

std::optional<std::string_view> decimalRefusal(std::initializer_list<const QLineEdit*> fields) {
  return DecimalRefusal(textsOf(fields));
}

// With no pages currentIndex is -1, which is stored as 0, kNoStoredPage.
std::uint8_t storedPage(const QTabWidget& pages) { return static_cast<std::uint8_t>(pages.currentIndex() + 1); }

void showStoredPage(QTabWidget& pages, std::uint8_t page) {
  if (page > kNoStoredPage && page <= pages.count()) pages.setCurrentIndex(page - 1);
}

}  // namespace qv32
