#pragma once
// The "Editor" sheet: the record buffer's instruction code as readable lines, edited line by line
// and written back with "Reali&ze", and the record options changed in place.
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

#include "animation/core/InstructionLines.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace qv32 {

struct TAnimSession;

class TInstructionEditor final : public QObject {
  Q_OBJECT

 public:
  // Builds the sheet's controls on `sheet`; they stay disabled until the sheet is filled.
  TInstructionEditor(TAnimSession& session, QWidget* sheet);

  // Fills the sheet from the record buffer; editable when a record is available and "Edit
  // instruction sequence:" is checked.
  void FillEditorSheet();
  void EditInstrSequCBClick();
  void EditFullSizedCBClick();
  void EditInfoPanPosCBChange();
  void EditColorModeCBChange();
  // The record buffer's instruction code as lines; true when there is at least one.
  bool DecodeInstructions(std::vector<TEditorLine>& lines) const;
  void FillSequenceList();
  void SelectInstruction(TInstrPacked packed);
  void SetParamRange(std::int32_t minimum, std::int32_t maximum, bool paramEnabled, bool countEnabled);
  // buttons: platform::kMouseLeft / kMouseRight held at the press.
  void EditInstrSequLBMouseDown(std::int32_t buttons, bool doubleClick);
  void EditInstrCBChange();
  void EditUpdateBtnClick();
  void EditRealizeBtnClick();
  [[nodiscard]] const std::vector<TEditorLine>& editorLines() const { return EditorLines; }

 private:
  void createRecordOptions(QWidget* sheet, QVBoxLayout* layout);
  [[nodiscard]] bool EditorEditing() const;
  [[nodiscard]] std::int32_t selectedEditorLine() const;
  // The instruction of the choice list's entry with these values; none when nothing is chosen.
  [[nodiscard]] std::optional<TInstrPacked> packChoice(std::uint8_t parameter, std::uint8_t count) const;

  TAnimSession& session_;
  std::vector<TEditorLine> EditorLines;

  QCheckBox* EditInstrSequCB = nullptr;
  QListWidget* EditInstrSequLB = nullptr;
  QComboBox* EditInstrCB = nullptr;
  QSpinBox* EditParamSE = nullptr;
  QSpinBox* EditCountSE = nullptr;
  QPushButton* EditUpdateBtn = nullptr;
  QPushButton* EditRealizeBtn = nullptr;
  QGroupBox* EditRecOptsGB = nullptr;
  QComboBox* EditInfoPanPosCB = nullptr;
  QComboBox* EditColorModeCB = nullptr;
  QCheckBox* EditFullSizedCB = nullptr;
};

}  // namespace qv32
