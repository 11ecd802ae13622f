// The page "Text to display" of the composer: it makes text pages and keeps their settings in
// ".QVT" files.
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "animation/AnimDialogs.h"
#include "animation/Animation.h"
#include "animation/Composer.h"
#include "animation/TextPages.h"
#include "animation/core/TextPage.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

// Parented to the widget, it eats the widget's double-clicks, so the line edit's own double-click
// handling does not run alongside the handler.
class DoubleClick final : public QObject {
 public:
  DoubleClick(QWidget* widget, std::function<void()> onDouble) : QObject(widget), onDouble_(std::move(onDouble)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    onDouble_();
    return true;
  }

 private:
  std::function<void()> onDouble_;
};

// Makes a named list with its items and starting index; an index outside the items leaves no
// current item, which definitionOf reads as 0.
QComboBox* MakeList(QWidget* page, const char* name, const QStringList& items, int initial) {
  auto* box = new QComboBox(page);
  box->setObjectName(name);
  box->addItems(items);
  box->setCurrentIndex(initial);
  return box;
}

}  // namespace

// Row 0 holds the text line and row 1 the hidden memo across four columns. The ten lists follow
// two to a row over five rows, then the three buttons in columns 1 to 3.
TTextPages::TTextPages(TAnimForm& form, QWidget* page) : QObject(nullptr), form_(form) {
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(4, 4, 4, 4);
  int row = 0;
  grid->addWidget(new QLabel("Text:", page), row, 0);
  TextEdit = new QLineEdit(page);
  TextEdit->setObjectName("TextEdit");
  grid->addWidget(TextEdit, row, 1, 1, 3);
  TextMemo = new QPlainTextEdit(page);
  TextMemo->setObjectName("TextMemo");
  TextMemo->hide();
  grid->addWidget(TextMemo, ++row, 0, 1, 4);
  ++row;
  QStringList fonts = QFontDatabase::families();
  // The form's own font keeps the list from being empty when the database lists no families.
  if (fonts.isEmpty()) fonts << form_.font().family();
  TextFontCB = MakeList(page, "TextFontCB", fonts, 0);
  TextFontCB->setEditable(true);  // a loaded name shows even when the font is not installed
  QStringList heights;
  // Heights are multiples of 16 and stored by index, so the starting index 7 shows 128.
  for (int i = 1; i <= kTextHeightItems; ++i) heights << QString::number(i * 16);
  TextHeightCB = MakeList(page, "TextHeightCB", heights, 7);
  TextStyleCB = MakeList(page, "TextStyleCB", {"Normal", "Italic", "Bold", "Underline"}, 0);
  // Starting index 15 is White.
  TextColorCB = MakeList(page, "TextColorCB",
                         {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver", "Red", "Lime",
                          "Yellow", "Blue", "Fuchsia", "Aqua", "White"},
                         15);
  TextAlignCB = MakeList(page, "TextAlignCB", {"Center", "Left", "Right"}, 0);
  TextEffModCB = MakeList(page, "TextEffModCB", {"Opaque", "Transpar."}, 0);
  TextEffTypCB = MakeList(page, "TextEffTypCB",
                          {"Immediately", "Line by line", "Letter by letter", "Tape letter by letter", "Tape continuous"},
                          0);
  TextSpeedCB = MakeList(page, "TextSpeedCB", {"Highest", "High", "Normal", "Slow", "Slowest"}, 2);
  TextYDistCB = MakeList(page, "TextYDistCB", {"1 line", "1.25 lines", "1.5 lines"}, 0);
  // The list runs 1 to 10, then 15 to 60 by fives, then Esc: 21 items stored by index, so the
  // starting index 4 is 5 and index 10 is 15.
  QStringList pauses;
  for (int i = 1; i <= 10; ++i) pauses << QString::number(i);
  for (int i = 15; i <= 60; i += 5) pauses << QString::number(i);
  pauses << "Esc";
  TextPauseCB = MakeList(page, "TextPauseCB", pauses, 4);
  const std::array<std::pair<const char*, QComboBox*>, 10> lists{{{"Font:", TextFontCB},
                                                                  {"Hght.:", TextHeightCB},
                                                                  {"Style:", TextStyleCB},
                                                                  {"Color:", TextColorCB},
                                                                  {"Align:", TextAlignCB},
                                                                  {"Mode:", TextEffModCB},
                                                                  {"Effect:", TextEffTypCB},
                                                                  {"Speed:", TextSpeedCB},
                                                                  {"YDist:", TextYDistCB},
                                                                  {"Pause:", TextPauseCB}}};
  // Item i goes to row row + i / 2, with its label in column (i % 2) * 2: Color, i = 3, lands in
  // the second row's third column.
  for (std::size_t i = 0; i < lists.size(); ++i) {
    const int r = row + static_cast<int>(i / 2);
    const int c = static_cast<int>(i % 2) * 2;
    grid->addWidget(new QLabel(lists[i].first, page), r, c);
    grid->addWidget(lists[i].second, r, c + 1);
  }
  row += static_cast<int>(lists.size() / 2);
  EditTextBtn = new QPushButton("Ed&it", page);
  EditTextBtn->setObjectName("EditTextBtn");
  auto* save = new QPushButton("Sav&e", page);
  save->setObjectName("SaveTextBtn");
  auto* load = new QPushButton("Loa&d", page);
  load->setObjectName("LoadTextBtn");
  grid->addWidget(EditTextBtn, row, 1);
  grid->addWidget(save, row, 2);
  grid->addWidget(load, row, 3);
  connect(EditTextBtn, &QPushButton::clicked, this, [this] { EditTextBtnClick(); });
  connect(save, &QPushButton::clicked, this, [this] { SaveTextBtnClick(); });
  connect(load, &QPushButton::clicked, this, [this] { LoadTextBtnClick(); });
  new DoubleClick(TextEdit, [this] { TextEditDblClick(); });
}

// The same order is used for definitionOf's fields and for LoadTextDefinition's indexes; changing
// one order without the others mixes the settings up.
std::array<QComboBox*, 9> TTextPages::settingLists() const {
  return {TextEffTypCB, TextStyleCB, TextHeightCB, TextAlignCB, TextEffModCB,
          TextColorCB,  TextPauseCB, TextSpeedCB,  TextYDistCB};
}

// The font name comes from the editable list's text, so a typed or loaded name that is not
// installed is kept; a list with no current item stores 0.
TTextDefinition TTextPages::definitionOf(const QString& text) const {
  TTextDefinition d;
  d.Text = text.toStdString();
  d.FontName = TextFontCB->currentText().toStdString();
  const std::array<QComboBox*, 9> lists = settingLists();
  std::array<std::int32_t*, 9> fields{&d.Effect, &d.Style, &d.Height, &d.Alignment, &d.Mode,
                                      &d.Color,  &d.Pause, &d.Speed,  &d.LineDistance};
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = std::max(lists[i]->currentIndex(), 0);
  return d;
}

// Reads the single text line, not the memo, so memo edits count only after Take. When no page can
// be made, the message shows and the animation box is repainted.
void TTextPages::TextEditDblClick() {
  const TTextDefinition definition = definitionOf(TextEdit->text());
  std::optional<TAnimObj> page = MakeTextPage(definition);
  if (!page) {
    ShowAnimMessage(kTextNoDisplayText);
    form_.AnimPBPaint();
    return;
  }
  TPlayList items;
  items.push_back(std::move(*page));
  form_.composer().InsertAtSelection(std::move(items));
}

void TTextPages::EditTextBtnClick() {
  // Each press switches editors. Entering copies the line into the memo, one memo line per piece
  // SplitTextLines gives; leaving joins the memo lines back with JoinTextLines. The caption shows
  // what the next press does.
  TextMemoEditing = !TextMemoEditing;
  TextMemo->setVisible(TextMemoEditing);
  if (TextMemoEditing) {
    QStringList lines;
    for (const std::string& line : SplitTextLines(TextEdit->text().toStdString())) lines << QString::fromStdString(line);
    TextMemo->setPlainText(lines.join('\n'));
    EditTextBtn->setText("&Take");
  } else {
    std::vector<std::string> lines;
    for (const QString& line : TextMemo->toPlainText().split('\n')) lines.push_back(line.toStdString());
    TextEdit->setText(QString::fromStdString(JoinTextLines(lines)));
    EditTextBtn->setText("&Edit");
  }
}

void TTextPages::SaveTextBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer =
      form_.fileDialogs().save(AnimFileRequest(kTextFiles, "Save text", AnimDialog::Save));
  // A cancelled dialog or an empty path saves nothing.
  if (!answer || answer->path.isEmpty()) return;
  QString text = TextEdit->text();
  // While the memo is open, its lines are joined here with '|', the separator LoadTextDefinition
  // splits on when it fills the memo.
  if (TextMemoEditing) text = TextMemo->toPlainText().split('\n').join('|');
  const TTextDefinition definition = definitionOf(text);
  // A failure text, if any, is shown; the animation box is repainted either way.
  if (const auto failure = SaveTextDefinition(answer->path.toStdString(), definition)) ShowAnimMessage(*failure);
  form_.AnimPBPaint();
}

bool TTextPages::LoadTextDefinition(const std::filesystem::path& path) {
  TTextDefinition definition;
  // On failure the page keeps its settings and false is returned.
  if (const auto failure = qv32::LoadTextDefinition(path, definition)) {
    ShowAnimMessage(*failure);
    form_.AnimPBPaint();
    return false;
  }
  const QString text = QString::fromStdString(definition.Text);
  // The text goes to whichever editor is open, with its lines split at '|' for the memo.
  if (TextMemoEditing) {
    TextMemo->setPlainText(text.split('|').join('\n'));
  } else {
    TextEdit->setText(text);
  }
  const QString font = QString::fromStdString(definition.FontName);
  // Picks the matching font or the first one, then sets the edit text so the stored name shows
  // even when it is not installed.
  TextFontCB->setCurrentIndex(std::max(TextFontCB->findText(font), 0));
  TextFontCB->setEditText(font);
  const std::array<std::int32_t, 9> indexes{definition.Effect,    definition.Style, definition.Height,
                                            definition.Alignment, definition.Mode,  definition.Color,
                                            definition.Pause,     definition.Speed, definition.LineDistance};
  const std::array<QComboBox*, 9> lists = settingLists();
  // Indexes are set unchecked; one outside its list leaves that list with no current item, which
  // definitionOf reads back as 0.
  for (std::size_t i = 0; i < lists.size(); ++i) lists[i]->setCurrentIndex(indexes[i]);
  form_.AnimPBPaint();
  return true;
}

void TTextPages::LoadTextBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer =
      form_.fileDialogs().open(AnimFileRequest(kTextFiles, "Load text", AnimDialog::Open));
  // A cancelled or empty choice loads nothing.
  if (!answer || answer->path.isEmpty()) return;
  LoadTextDefinition(answer->path.toStdString());
}

}  // namespace qv32
