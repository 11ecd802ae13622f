// Text pages: the page "Text to display" of the composer that makes them and keeps their
// settings in ".QVT" files, and showing a page in a play: the lines in the page's font, colour
// and alignment, written with one of five effects, then the page's pause.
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
#include "animation/core/TextPage.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"

namespace qv32 {

namespace {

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

QComboBox* MakeList(QWidget* page, const char* name, const QStringList& items, int initial) {
  auto* box = new QComboBox(page);
  box->setObjectName(name);
  box->addItems(items);
  box->setCurrentIndex(initial);
  return box;
}

platform::FileDialogRequest TextRequest(const char* title, bool saving) {
  platform::FileDialogRequest request;
  request.title = title;
  request.filters = {platform::FileFilter{"*.QVT (Text definition)", "*.QVT"}};
  if (saving) request.defaultSuffix = "QVT";
  request.initialDirectory = AnimDirectoryEntry(kTextsDirectory);
  return request;
}

// 0x00BBGGRR to the paint box's 0x00RRGGBB.
std::uint32_t BoxColor(std::int32_t bgr) {
  const auto v = static_cast<std::uint32_t>(bgr);
  return ((v & 0xFFU) << 16) | (v & 0xFF00U) | ((v >> 16) & 0xFFU);
}

}  // namespace

void TAnimForm::createTextPage(QWidget* page) {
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
  if (fonts.isEmpty()) fonts << font().family();
  TextFontCB = MakeList(page, "TextFontCB", fonts, 0);
  TextFontCB->setEditable(true);  // a loaded name shows even when the font is not installed
  QStringList heights;
  for (int i = 1; i <= kTextHeightItems; ++i) heights << QString::number(i * 16);
  TextHeightCB = MakeList(page, "TextHeightCB", heights, 7);
  TextStyleCB = MakeList(page, "TextStyleCB", {"Normal", "Italic", "Bold", "Underline"}, 0);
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

namespace {

TTextDefinition DefinitionOf(const QString& text, const QComboBox& fontBox,
                             const std::array<const QComboBox*, 9>& lists) {
  TTextDefinition d;
  d.Text = text.toStdString();
  d.FontName = fontBox.currentText().toStdString();
  std::array<std::int32_t*, 9> fields{&d.Effect, &d.Style, &d.Height, &d.Alignment, &d.Mode,
                                      &d.Color,  &d.Pause, &d.Speed,  &d.LineDistance};
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = std::max(lists[i]->currentIndex(), 0);
  return d;
}

}  // namespace

void TAnimForm::TextEditDblClick() {
  const TTextDefinition definition =
      DefinitionOf(TextEdit->text(), *TextFontCB,
                   {TextEffTypCB, TextStyleCB, TextHeightCB, TextAlignCB, TextEffModCB, TextColorCB, TextPauseCB,
                    TextSpeedCB, TextYDistCB});
  std::optional<TAnimObj> page = MakeTextPage(definition);
  if (!page) {
    ShowAnimMessage(kTextNoDisplayText);
    AnimPBPaint();
    return;
  }
  TPlayList items;
  items.push_back(std::move(*page));
  composer_->InsertAtSelection(std::move(items));
}

void TAnimForm::EditTextBtnClick() {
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

void TAnimForm::SaveTextBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer = fileDialogs().save(TextRequest("Save text", true));
  if (!answer || answer->path.isEmpty()) return;
  QString text = TextEdit->text();
  if (TextMemoEditing) text = TextMemo->toPlainText().split('\n').join('|');
  const TTextDefinition definition =
      DefinitionOf(text, *TextFontCB,
                   {TextEffTypCB, TextStyleCB, TextHeightCB, TextAlignCB, TextEffModCB, TextColorCB, TextPauseCB,
                    TextSpeedCB, TextYDistCB});
  if (const auto failure = SaveTextDefinition(answer->path.toStdString(), definition)) ShowAnimMessage(*failure);
  AnimPBPaint();
}

bool TAnimForm::LoadTextDefinition(const std::filesystem::path& path) {
  TTextDefinition definition;
  if (const auto failure = qv32::LoadTextDefinition(path, definition)) {
    ShowAnimMessage(*failure);
    AnimPBPaint();
    return false;
  }
  const QString text = QString::fromStdString(definition.Text);
  if (TextMemoEditing) {
    TextMemo->setPlainText(text.split('|').join('\n'));
  } else {
    TextEdit->setText(text);
  }
  const QString font = QString::fromStdString(definition.FontName);
  TextFontCB->setCurrentIndex(std::max(TextFontCB->findText(font), 0));
  TextFontCB->setEditText(font);
  const std::array<std::pair<QComboBox*, std::int32_t>, 9> lists{
      {{TextEffTypCB, definition.Effect},
       {TextStyleCB, definition.Style},
       {TextHeightCB, definition.Height},
       {TextAlignCB, definition.Alignment},
       {TextEffModCB, definition.Mode},
       {TextColorCB, definition.Color},
       {TextPauseCB, definition.Pause},
       {TextSpeedCB, definition.Speed},
       {TextYDistCB, definition.LineDistance}}};
  for (const auto& [box, index] : lists) box->setCurrentIndex(index);
  AnimPBPaint();
  return true;
}

void TAnimForm::LoadTextBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer = fileDialogs().open(TextRequest("Load text", false));
  if (!answer || answer->path.isEmpty()) return;
  LoadTextDefinition(answer->path.toStdString());
}

void TAnimForm::ShowTextPage(const TAnimObj& record) {
  const TAnimTxtPars& t = record.Pars.TxtPars;
  AnimPB->show();
  const std::vector<std::string> lines = SplitTextLines(t.Text);
  const auto n = static_cast<std::int32_t>(lines.size());

  QFont font(QString::fromStdString(t.FontName));
  font.setPixelSize(std::clamp(t.FontHeight, 1, 1024));
  font.setBold((t.Style & 1) != 0);
  font.setItalic((t.Style & 2) != 0);
  font.setUnderline((t.Style & 4) != 0);
  const QFont oldFont = AnimPB->font();
  AnimPB->setFont(font);
  const QFontMetrics metrics(font);
  platform::PaintBox& box = AnimPB->paintBox();

  const bool opaque = t.EffectMode != 2;
  const QPoint oldPos = AnimPB->pos();
  const QSize oldSize = AnimPB->size();
  if (opaque) {
    // The page covers the whole window, cleared to the window's black.
    AnimPB->move(0, 0);
    AnimPB->setBoxSize(width(), height());
    box.fillRect({0, 0, width(), height()}, 0x000000);
  }
  const std::int32_t W = AnimPB->width(), H = AnimPB->height();
  const std::int32_t lh = TextLineHeight(t.FontHeight, t.LineDistance);
  const std::int32_t top = TextBlockTop(H, n, lh, t.LineDistance);
  const std::uint32_t colour = BoxColor(t.TextColor);
  // The lines are always written without their cells, so a line never blots out the descenders
  // of the one above; only the tape of an opaque page draws its cells, which wipe its own trail.
  // Transparent pages write their letters over the picture on display.
  const platform::TextBackground background = platform::TextBackground::Transparent;
  const platform::TextBackground tapeBackground =
      opaque ? platform::TextBackground::Opaque : platform::TextBackground::Transparent;
  bool aborted = false;

  const auto scrollTape = [&](const std::string& line, std::int32_t y, bool letters) {
    const QString text = QString::fromStdString(line);
    const std::int32_t w = metrics.horizontalAdvance(text);
    std::int32_t x = W;
    qsizetype k = 0;
    do {
      if (letters && !text.isEmpty()) {
        x -= std::max(metrics.horizontalAdvance(text.at(k)), 1);
        k = (k + 1) % text.size();
      } else {
        x -= 4;
      }
      if (!opaque) AnimPBPaint();
      box.drawText(x, y, line + "     ", colour, tapeBackground);
      AnimPB->update();
      const std::int32_t ms = letters ? TextLetterWaitMs(t.TextSpeed) : TextTapeWaitMs(t.TextSpeed);
      if (WaitPlay(ms)) return;  // Escape ends the tape; the pause still follows
    } while (x + w >= 0);
  };

  for (std::int32_t i = 0; i < n && !aborted; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    const std::int32_t w = metrics.horizontalAdvance(QString::fromStdString(line));
    const std::int32_t x = TextLineX(t.Alignment, W, w);
    const std::int32_t y = top + i * lh;
    if (t.Effect == 1) {
      box.drawText(x, y, line, colour, background);
    } else if (t.Effect == 2) {
      box.drawText(x, y, line, colour, background);
      AnimPB->update();
      aborted = WaitPlay(TextLineWaitMs(t.TextSpeed));
    } else if (t.Effect == 3) {
      const QString text = QString::fromStdString(line);
      for (qsizetype k = 1; k <= text.size() && !aborted; ++k) {
        box.drawText(x, y, text.left(k).toStdString(), colour, background);
        AnimPB->update();
        aborted = WaitPlay(TextLetterWaitMs(t.TextSpeed));
      }
    } else if (t.Effect == 4 || t.Effect == 5) {
      scrollTape(line, y, t.Effect == 4);
      break;  // the tapes show the first line only
    }
  }
  AnimPB->update();
  if (host_.frameShown) host_.frameShown();
  if (!aborted) WaitPlay(t.TextPause * 1000);
  AnimPB->setFont(oldFont);
  if (opaque) {
    AnimPB->setBoxSize(oldSize.width(), oldSize.height());
    AnimPB->move(oldPos);
  }
}

}  // namespace qv32
