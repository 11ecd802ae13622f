#pragma once
// The few control kinds the main window is built from, with the one rule that keeps start-up
// defaults right: setting a radio group's item or a track bar's position from code runs its
// change handler, setting a combo box's item does not (callers run that handler themselves).
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QRadioButton;

namespace qv32 {

// A titled group of radio buttons laid out in columns, one of which is chosen.
class RadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  RadioGroup(QWidget* parent, const QString& name);

  void setItems(const QStringList& items);
  void setColumns(int columns);
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int count() const { return static_cast<int>(buttons_.size()); }
  [[nodiscard]] QString itemText(int index) const;
  [[nodiscard]] int itemIndex() const { return index_; }
  // Chooses an item (-1: none); when the choice changes the change handler runs, as for a click.
  void setItemIndex(int index);
  [[nodiscard]] QRadioButton* button(int index) const;

  std::function<void()> onChange;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrangeButtons();
  void userChose(int index);

  std::vector<QRadioButton*> buttons_;
  int columns_ = 1;
  int index_ = -1;
};

// A grid of read-only text cells with one selected cell; columns and rows count from 0.
class StringGrid : public QTableWidget {
  Q_OBJECT

 public:
  StringGrid(QWidget* parent, const QString& name);

  void setGridSize(int columns, int rows);
  void setCell(int column, int row, const QString& text);
  [[nodiscard]] QString cell(int column, int row) const;
  // Every column, also those made later.
  void setDefaultColumnWidth(int width);
  // Selecting from code runs no handler.
  void selectCell(int column, int row);
  [[nodiscard]] int selectedColumn() const { return currentColumn(); }
  [[nodiscard]] int selectedRow() const { return currentRow(); }
};

// The pair of arrow buttons beside a numeric edit. Its position stays within its range, whatever
// it is given; a click moves it by one and then runs the click handler, setting it from code runs
// none.
class UpDown : public QWidget {
  Q_OBJECT

 public:
  UpDown(QWidget* parent, const QString& name, int minimum, int maximum);

  void setPosition(int position);
  [[nodiscard]] int position() const { return position_; }
  [[nodiscard]] int minimum() const { return minimum_; }
  [[nodiscard]] int maximum() const { return maximum_; }
  // A click on the upper (true) or lower arrow.
  void click(bool up);

  std::function<void()> onClick;
  // Runs before a click moves the position; false refuses the click.
  std::function<bool()> onChanging;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* upButton_ = nullptr;
  QWidget* downButton_ = nullptr;
  int minimum_;
  int maximum_;
  int position_;
};

// A combo box's handler listens to the user's choice only; this sets the item from code and,
// like the toolkit the window was designed for, runs no handler.
void setComboItem(QComboBox& combo, int index);

// A track bar's handler listens to every change of position, from code as well.
void setTrackBarPosition(QSlider& trackBar, int position);

// Pages as the environment file numbers them: from 1, with 0 for none. Page 0 and pages the
// control does not have leave it as it is.
inline constexpr std::uint8_t kNoStoredPage = 0;
[[nodiscard]] std::uint8_t storedPage(const QTabWidget& pages);
void showStoredPage(QTabWidget& pages, std::uint8_t page);

// A one-line edit whose text must match `pattern` (empty: any text). Its handler, connected to
// textChanged, runs for changes from code as well as from the user.
QLineEdit* makeMaskEdit(QWidget* parent, const QString& name, const QString& pattern);

// The main window's caption font at `pixelSize`. Its controls and its dialogs' stand where tables
// drawn for that font put them, so they keep it, whatever font a desktop theme gives programs.
[[nodiscard]] QFont captionFont(int pixelSize);
// The dialogs' size of it: the main window's in every size mode.
inline constexpr int kDialogFontPixels = 12;

// The fields' texts, in their order.
[[nodiscard]] std::vector<std::string> textsOf(std::initializer_list<const QLineEdit*> fields);

// The decimal fields that one action reads together: nothing when each holds a decimal number,
// else what the message refusing them adds to its text (see DecimalRefusal).
[[nodiscard]] std::optional<std::string_view> decimalRefusal(std::initializer_list<const QLineEdit*> fields);

}  // namespace qv32
