// The "Editor" sheet: the record buffer's instruction code as readable lines, edited line by
// line and written back with "Reali&ze", and the record options changed in place.
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/InstructionEditor.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

namespace {

// The largest pause in seconds. It is also the parameter spin's range until an instruction is
// selected.
constexpr std::int32_t kMaxPauseSeconds = 127;

// The list reacts to the press itself: a left press selects the line under the cursor first,
// then the handler sees the buttons held and whether it was a double click.
class SequencePress final : public QObject {
 public:
  // The filter is parented to the list, so it goes when the list goes. It sits on the viewport
  // because the viewport receives the mouse events.
  SequencePress(QListWidget* list, TInstructionEditor& editor) : QObject(list), list_(list), editor_(editor) {
    list->viewport()->installEventFilter(this);
  }

 protected:
  // A double click counts as a press too. Returning true keeps the list's own selection handling
  // out, so only a left press here moves the current line.
  bool eventFilter(QObject*, QEvent* event) override {
    const bool twice = event->type() == QEvent::MouseButtonDblClick;
    if (event->type() != QEvent::MouseButtonPress && !twice) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      if (QListWidgetItem* item = list_->itemAt(mouse->position().toPoint()); item != nullptr)
        list_->setCurrentItem(item);
    }
    // buttons() gives every button held, not just the one pressed, so a left and right press
    // together reaches the editor as both.
    editor_.EditInstrSequLBMouseDown(platform::mouseButtonCode(mouse->buttons()), twice);
    return true;
  }

 private:
  QListWidget* list_;
  TInstructionEditor& editor_;
};

// The titles over the list's columns: each starts where its column's characters start in the
// list's fixed-pitch lines, wherever the list's frame puts them. They share one size of the
// list's font, the largest at which every title fits its column ("Param." is wider than its five
// characters), so no title reads smaller than the others.
class ColumnTitles final : public QWidget {
 public:
  // Every title gets the same fitted font. The strip is as tall as the tallest title.
  ColumnTitles(QWidget* parent, QListWidget* list) : QWidget(parent), list_(list) {
    const QFont font = fittedFont();
    int height = 0;
    for (const Column& column : kColumns) {
      auto* title = new QLabel(column.title, this);
      title->setFont(font);
      title->adjustSize();
      height = std::max(height, title->height());
      titles_.push_back(title);
    }
    setMinimumHeight(height);
    // The filter on the list places the titles again whenever the list moves, resizes or shows.
    list_->installEventFilter(this);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void showEvent(QShowEvent*) override { place(); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show) place();
    return false;
  }

 private:
  struct Column {
    const char* title;
    std::size_t characters;  // before the column in a line
  };
  // Each entry gives a column's title and the number of characters before that column in a line:
  // 0, kInstrColumn and kParamColumns.
  static constexpr std::array<Column, 3> kColumns{{{"Instructions", 0}, {"Param.", kInstrColumn}, {"Count", kParamColumns}}};
  static constexpr double kSmallestTitleShare = 0.5;

  // Pixels from the start of a line's text to column `i`.
  [[nodiscard]] int columnOffset(std::size_t i) const {
    // The list's font is fixed-pitch, so that many zeros measure where the column starts in
    // pixels.
    return QFontMetrics(list_->font()).horizontalAdvance(QString(static_cast<qsizetype>(kColumns[i].characters), u'0'));
  }

  // The list's font at the largest size, in steps of a quarter point (or a pixel), at which every
  // title fits its column; never below half the list's size.
  [[nodiscard]] QFont fittedFont() const {
    QFont font = list_->font();
    // pointSizeF is not positive when the font was set in pixels, and then pixel steps are used.
    const bool points = font.pointSizeF() > 0;
    const double step = points ? 0.25 : 1.0;
    const double full = points ? font.pointSizeF() : font.pixelSize();
    // The size is only lowered after a check fails, so a font that fits at full size stays
    // unchanged. For example, 10 points can go down through 9.75, 9.5 and so on to 5 points and no
    // lower.
    for (double size = full - step; !fitsEveryColumn(font) && size >= full * kSmallestTitleShare; size -= step) {
      if (points) {
        font.setPointSizeF(size);
      } else {
        font.setPixelSize(static_cast<int>(size));
      }
    }
    return font;
  }

  [[nodiscard]] bool fitsEveryColumn(const QFont& font) const {
    const QFontMetrics metrics(font);
    // The last title has no next column to reach, so it is never checked.
    for (std::size_t i = 0; i + 1 < kColumns.size(); ++i)
      if (metrics.horizontalAdvance(QString::fromLatin1(kColumns[i].title)) > columnRoom(i)) return false;
    return true;
  }

  // Pixels a title over column `i` may take: up to a small gap before the next column.
  [[nodiscard]] int columnRoom(std::size_t i) const {
    // The gap is half a space of the list's font, and never under 2 pixels.
    const int gap = std::max(2, QFontMetrics(list_->font()).horizontalAdvance(u' ') / 2);
    return columnOffset(i + 1) - columnOffset(i) - gap;
  }

  void place() {
    // An item's text starts one pixel inside the style's focus frame margin.
    const int margin = list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1;
    // The viewport's text start is mapped through the window into this widget's coordinates, so
    // the titles line up whatever frame and margins lie between them.
    const int origin = mapFrom(window(), list_->viewport()->mapTo(window(), QPoint(margin, 0))).x();
    for (std::size_t i = 0; i < kColumns.size(); ++i) titles_[i]->move(origin + columnOffset(i), 0);
  }

  QListWidget* list_;
  std::vector<QLabel*> titles_;
};

}  // namespace

TInstructionEditor::TInstructionEditor(TAnimSession& session, QWidget* sheet) : session_(session) {
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(4, 4, 4, 4);

  EditInstrSequCB = new QCheckBox("Edit instruction sequence:", sheet);
  EditInstrSequCB->setObjectName("EditInstrSequCB");
  layout->addWidget(EditInstrSequCB);

  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // The list and the instruction combo use the system's fixed font, so the columns in the line
  // texts line up with ColumnTitles.
  EditInstrSequLB = new QListWidget(sheet);
  EditInstrSequLB->setObjectName("EditInstrSequLB");
  EditInstrSequLB->setFont(fixed);
  layout->addWidget(new ColumnTitles(sheet, EditInstrSequLB));
  EditInstrSequLB->setSelectionMode(QAbstractItemView::SingleSelection);
  EditInstrSequLB->setMinimumHeight(160);
  layout->addWidget(EditInstrSequLB);
  // The filter is owned by the list and needs no pointer kept here.
  new SequencePress(EditInstrSequLB, *this);

  auto* edit = new QGridLayout;
  EditInstrCB = new QComboBox(sheet);
  EditInstrCB->setObjectName("EditInstrCB");
  EditInstrCB->setFont(fixed);
  edit->addWidget(EditInstrCB, 0, 0, 1, 2);
  EditParamSE = new QSpinBox(sheet);
  EditParamSE->setObjectName("EditParamSE");
  EditParamSE->setRange(0, kMaxPauseSeconds);
  edit->addWidget(EditParamSE, 1, 0);
  EditCountSE = new QSpinBox(sheet);
  EditCountSE->setObjectName("EditCountSE");
  // The spin shows the count one higher than it is stored. SelectInstruction adds 1 and
  // EditUpdateBtnClick takes 1 off.
  EditCountSE->setRange(1, kMaxRunCount + 1);
  EditCountSE->setValue(1);
  edit->addWidget(EditCountSE, 1, 1);
  EditUpdateBtn = new QPushButton("&Update", sheet);
  EditUpdateBtn->setObjectName("EditUpdateBtn");
  EditUpdateBtn->setToolTip("Take over edited instruction");
  edit->addWidget(EditUpdateBtn, 2, 0);
  EditRealizeBtn = new QPushButton("Reali&ze", sheet);
  EditRealizeBtn->setObjectName("EditRealizeBtn");
  EditRealizeBtn->setToolTip("Install instruction sequence");
  edit->addWidget(EditRealizeBtn, 2, 1);
  layout->addLayout(edit);

  createRecordOptions(sheet, layout);

  // Nothing is editable before the sheet was filled for a record.
  for (QWidget* control : std::initializer_list<QWidget*>{EditInstrSequCB, EditInstrSequLB, EditInstrCB, EditParamSE,
                                                          EditCountSE, EditUpdateBtn, EditRealizeBtn, EditRecOptsGB})
    control->setEnabled(false);

  // Only the check box's own click refills the sheet.
  connect(EditInstrSequCB, &QCheckBox::clicked, this, [this] { EditInstrSequCBClick(); });
  // Combos set from code run no handler: only the user's choice does.
  connect(EditInstrCB, &QComboBox::activated, this, [this] { EditInstrCBChange(); });
  connect(EditUpdateBtn, &QPushButton::clicked, this, [this] { EditUpdateBtnClick(); });
  connect(EditRealizeBtn, &QPushButton::clicked, this, [this] { EditRealizeBtnClick(); });
  connect(EditFullSizedCB, &QCheckBox::clicked, this, [this] { EditFullSizedCBClick(); });
  connect(EditInfoPanPosCB, &QComboBox::activated, this, [this] { EditInfoPanPosCBChange(); });
  connect(EditColorModeCB, &QComboBox::activated, this, [this] { EditColorModeCBChange(); });
}

void TInstructionEditor::createRecordOptions(QWidget* sheet, QVBoxLayout* layout) {
  EditRecOptsGB = new QGroupBox("Record options", sheet);
  EditRecOptsGB->setObjectName("EditRecOptsGB");
  auto* options = new QGridLayout(EditRecOptsGB);
  options->addWidget(new QLabel("Position of information box:", EditRecOptsGB), 0, 0);
  EditInfoPanPosCB = new QComboBox(EditRecOptsGB);
  EditInfoPanPosCB->setObjectName("EditInfoPanPosCB");
  EditInfoPanPosCB->addItems({"Hidden", "Top left", "Top right", "Bottom right", "Bottom left"});
  options->addWidget(EditInfoPanPosCB, 0, 1);
  options->addWidget(new QLabel("Color set mode:", EditRecOptsGB), 1, 0);
  EditColorModeCB = new QComboBox(EditRecOptsGB);
  EditColorModeCB->setObjectName("EditColorModeCB");
  for (const std::string_view name : ColorSetModeNames)
    EditColorModeCB->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  options->addWidget(EditColorModeCB, 1, 1);
  EditFullSizedCB = new QCheckBox("Maximum size image", EditRecOptsGB);
  EditFullSizedCB->setObjectName("EditFullSizedCB");
  options->addWidget(EditFullSizedCB, 2, 0, 1, 2);
  layout->addWidget(EditRecOptsGB);
  layout->addStretch();
}

void TInstructionEditor::EditInstrSequCBClick() {
  // The sheet is refilled only while a record is available. Without one, the check box leaves the
  // controls as they are.
  if (session_.RecordAvailable) FillEditorSheet();
}

// Editing needs both an available record and the check box checked.
bool TInstructionEditor::EditorEditing() const { return session_.RecordAvailable && EditInstrSequCB->isChecked(); }

void TInstructionEditor::FillEditorSheet() {
  EditInstrSequLB->clear();
  EditInstrCB->clear();
  EditorLines.clear();

  const bool editing = EditorEditing();
  EditRecOptsGB->setEnabled(editing);
  // The record options always show the record's values, but they can only be changed while
  // editing.
  EditFullSizedCB->setChecked(session_.AnimRecord.FullSize != 0);
  EditFullSizedCB->setEnabled(editing);
  EditInfoPanPosCB->setCurrentIndex(session_.AnimRecord.InfoCorner);  // -1 ("keep the window's") selects nothing
  EditInfoPanPosCB->setEnabled(editing);
  EditColorModeCB->setCurrentIndex(session_.AnimRecord.Pars.Params.ColorSetMode);
  // The colour set mode stays disabled for a shaded record even while editing.
  EditColorModeCB->setEnabled(editing && session_.AnimRecord.Kind != ak3DShaded);
  EditInstrSequCB->setEnabled(session_.RecordAvailable);
  for (QWidget* control : std::initializer_list<QWidget*>{EditInstrSequLB, EditInstrCB, EditParamSE, EditCountSE})
    control->setEnabled(editing);
  // Without a record being edited the buttons would write an empty list into the record.
  EditUpdateBtn->setEnabled(editing);
  EditRealizeBtn->setEnabled(editing);

  if (!editing) return;
  FillSequenceList();
  for (const std::string& text : EditorChoiceTexts(session_.AnimRecord.Kind))
    EditInstrCB->addItem(QString::fromStdString(text));
  // No choice is shown until a line is selected.
  EditInstrCB->setCurrentIndex(-1);
}

// The lines are replaced by the decoded record, and an empty decode gives false. FillSequenceList
// ignores that result and shows whatever came out.
bool TInstructionEditor::DecodeInstructions(std::vector<TEditorLine>& lines) const {
  lines = DecodeEditorLines(session_.AnimRecord.Instructions, session_.AnimRecord.Kind);
  return !lines.empty();
}

void TInstructionEditor::FillSequenceList() {
  DecodeInstructions(EditorLines);
  EditInstrSequLB->clear();
  for (const TEditorLine& line : EditorLines) {
    auto* item = new QListWidgetItem(QString::fromStdString(line.text));
    // Each item carries its packed instruction, as the matching entry in EditorLines does.
    item->setData(Qt::UserRole, QVariant::fromValue(line.packed));
    EditInstrSequLB->addItem(item);
  }
  EditInstrSequLB->update();
}

// The range changes only when the parameter is enabled. A disabled parameter keeps its last range
// and value.
void TInstructionEditor::SetParamRange(std::int32_t minimum, std::int32_t maximum, bool paramEnabled, bool countEnabled) {
  if (paramEnabled) EditParamSE->setRange(minimum, maximum);
  EditParamSE->setEnabled(paramEnabled);
  EditCountSE->setEnabled(countEnabled);
}

void TInstructionEditor::SelectInstruction(TInstrPacked packed) {
  const std::uint8_t kind = session_.AnimRecord.Kind;
  // A special is a pause, a colour cycling speed or a resolution item. Its parameter is edited and
  // its count is not.
  if (PackedIsSpecial(packed)) {
    switch (PackedSpecialType(packed)) {
      case stPause:
        EditInstrCB->setCurrentIndex(kEditorPauseChoice);
        SetParamRange(0, kMaxPauseSeconds, true, false);
        break;
      case stCycling:
        EditInstrCB->setCurrentIndex(kEditorCyclingChoice);
        SetParamRange(-kMaxCyclingSpeed, kMaxCyclingSpeed, true, false);
        break;
      case stResolution:
        EditInstrCB->setCurrentIndex(kEditorResolutionChoice);
        SetParamRange(0, static_cast<std::int32_t>(AnimResolutions.size()) - 1, true, false);
        break;
      default:
        // A special "&Update" cannot make (a hand-made file): no choice fits, so nothing can be
        // taken over for it, and the edits keep what they show.
        EditInstrCB->setCurrentIndex(-1);
        SetParamRange(0, 0, false, false);
        return;
    }
  } else {
    const std::uint16_t flags = PackedFlags(packed);
    const std::span<const std::uint16_t> choices = EditorFrameChoices(kind);
    const auto found = std::find(choices.begin(), choices.end(), flags);
    // The "none" frame is checked before the choice list, so it takes kEditorNoneChoice whether or
    // not the list holds its flags.
    if (flags == kNoneFrameFlags) {
      EditInstrCB->setCurrentIndex(kEditorNoneChoice);
      SetParamRange(0, 0, false, false);
    } else if (found == choices.end()) {
      EditInstrCB->setCurrentIndex(-1);
      SetParamRange(0, 0, false, true);
    } else {
      EditInstrCB->setCurrentIndex(static_cast<int>(found - choices.begin()) + kEditorFirstFrameChoice);
      // Steps and quality use their own parameter ranges. Relief up and down take neither a
      // parameter nor a count, and any other frame takes only a count.
      if (kind == ak2D && flags == kNavSetSteps) {
        SetParamRange(kMinSteps, kMaxSteps, true, false);
      } else if (kind == ak2D && flags == kNavSetQuality) {
        SetParamRange(0, kMaxZoomQuality, true, false);
      } else if (kind != ak2D && flags == kNavSetSteps3D) {
        SetParamRange(kMinSteps, kMaxSteps, true, false);
      } else if (kind != ak2D && (flags == kNavReliefUp || flags == kNavReliefDown)) {
        SetParamRange(0, 0, false, false);
      } else {
        SetParamRange(0, 0, false, true);
      }
    }
  }
  // The parameter byte is shown signed, so a stored 253 shows as a cycling speed of -3.
  // EditUpdateBtnClick turns it back into 253.
  EditParamSE->setValue(static_cast<std::int8_t>(PackedParameter(packed)));
  EditCountSE->setValue(PackedCount(packed) + 1);
}

// The combo items run from kEditorPauseChoice to kEditorResolutionChoice for the specials, then
// kEditorNoneChoice, then this kind's frame choices from kEditorFirstFrameChoice on. Specials get
// kPackedSpecialCount in place of `count`. No selection, or an item past the frame choices, gives
// nullopt.
std::optional<TInstrPacked> TInstructionEditor::packChoice(std::uint8_t parameter, std::uint8_t count) const {
  const int index = EditInstrCB->currentIndex();
  const std::span<const std::uint16_t> choices = EditorFrameChoices(session_.AnimRecord.Kind);
  const auto frame = static_cast<std::size_t>(index - kEditorFirstFrameChoice);
  if (index >= kEditorPauseChoice && index <= kEditorResolutionChoice)
    return PackInstr(kEditorSpecialChoices[index - kEditorPauseChoice], parameter, kPackedSpecialCount);
  if (index == kEditorNoneChoice) return PackInstr(kNoneFrameFlags, parameter, count);
  if (index >= kEditorFirstFrameChoice && frame < choices.size()) return PackInstr(choices[frame], parameter, count);
  return std::nullopt;
}

void TInstructionEditor::EditInstrCBChange() {
  // A new choice is shown with parameter 0 and count 0, which sets the spins' ranges and resets
  // them to 0 and 1. The line itself changes only on Update.
  if (const std::optional<TInstrPacked> packed = packChoice(0, 0)) SelectInstruction(*packed);
}

std::int32_t TInstructionEditor::selectedEditorLine() const {
  const int row = EditInstrSequLB->currentRow();
  // A line counts only when it is both current and selected and lies inside EditorLines. Otherwise
  // the result is -1.
  if (row < 0 || static_cast<std::size_t>(row) >= EditorLines.size()) return -1;
  const QListWidgetItem* item = EditInstrSequLB->item(row);
  return item != nullptr && item->isSelected() ? row : -1;
}

void TInstructionEditor::EditInstrSequLBMouseDown(std::int32_t buttons, bool doubleClick) {
  const std::int32_t row = selectedEditorLine();
  if (row < 0 || EditorLines.empty()) return;
  const bool left = (buttons & platform::kMouseLeft) != 0;
  const bool right = (buttons & platform::kMouseRight) != 0;
  // The right button alone only clears the selection.
  if (right && !left) {
    EditInstrSequLB->clearSelection();
    EditInstrSequLB->setCurrentRow(-1);
    return;
  }
  // Left and right together delete the line from both EditorLines and the list, so the two stay
  // index for index.
  if (left && right) {
    EditorLines.erase(EditorLines.begin() + row);
    delete EditInstrSequLB->takeItem(row);
    EditInstrSequLB->clearSelection();
    EditInstrSequLB->setCurrentRow(-1);
    return;
  }
  // A left double click inserts a "none" line before the clicked one and selects it.
  if (left && doubleClick) {
    const TInstrPacked packed = PackInstr(kNoneFrameFlags, 0, 0);
    const TEditorLine line{InstructionLineText(session_.AnimRecord.Kind, packed), packed};
    EditorLines.insert(EditorLines.begin() + row, line);
    auto* item = new QListWidgetItem(QString::fromStdString(line.text));
    item->setData(Qt::UserRole, QVariant::fromValue(packed));
    EditInstrSequLB->insertItem(row, item);
    EditInstrSequLB->setCurrentRow(row);
    SelectInstruction(packed);
    return;
  }
  SelectInstruction(EditorLines[static_cast<std::size_t>(row)].packed);
}

void TInstructionEditor::EditUpdateBtnClick() {
  const std::int32_t row = selectedEditorLine();
  if (row < 0) return;
  const auto parameter = static_cast<std::uint8_t>(EditParamSE->value());
  // The spin shows the count plus one, so one is taken off. The parameter's cast turns a negative
  // speed back into its byte.
  const auto count = static_cast<std::uint8_t>(EditCountSE->value() - 1);
  const std::optional<TInstrPacked> chosen = packChoice(parameter, count);
  // Nothing changes when no choice is selected.
  if (!chosen) return;  // no instruction chosen
  const TInstrPacked packed = *chosen;
  TEditorLine& line = EditorLines[static_cast<std::size_t>(row)];
  line = {InstructionLineText(session_.AnimRecord.Kind, packed), packed};
  QListWidgetItem* item = EditInstrSequLB->item(row);
  item->setText(QString::fromStdString(line.text));
  item->setData(Qt::UserRole, QVariant::fromValue(packed));
}

void TInstructionEditor::EditRealizeBtnClick() {
  if (!EditorEditing()) return;
  // Only here does the record's code change. Update and the mouse change only EditorLines and the
  // list.
  session_.AnimRecord.Instructions = RealizeEditorLines(EditorLines, session_.AnimRecord.Kind);
}

void TInstructionEditor::EditFullSizedCBClick() {
  // The record options are written straight into the record, with no Realize needed.
  if (session_.RecordAvailable) session_.AnimRecord.FullSize = EditFullSizedCB->isChecked() ? 1 : 0;
}

void TInstructionEditor::EditInfoPanPosCBChange() {
  if (session_.RecordAvailable)
    session_.AnimRecord.InfoCorner = static_cast<std::int8_t>(EditInfoPanPosCB->currentIndex());
}

void TInstructionEditor::EditColorModeCBChange() {
  if (session_.RecordAvailable)
    session_.AnimRecord.Pars.Params.ColorSetMode = static_cast<std::uint8_t>(EditColorModeCB->currentIndex());
}

}  // namespace qv32
