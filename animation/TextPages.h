#pragma once
// The page "Text to display" of the composer: it makes text pages for the play list and keeps
// their settings in ".QVT" files.
#include <QObject>
#include <array>
#include <filesystem>

#include "animation/core/TextPage.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QString;
class QWidget;

namespace qv32 {

class TAnimForm;

class TTextPages final : public QObject {
  Q_OBJECT

 public:
  // Builds the page's controls on `page`.
  TTextPages(TAnimForm& form, QWidget* page);

  // Adds the page as set up to the play list, before its selected line.
  void TextEditDblClick();
  void EditTextBtnClick();
  void SaveTextBtnClick();
  void LoadTextBtnClick();
  // Reads a ".QVT" file into the page; true when it was read.
  bool LoadTextDefinition(const std::filesystem::path& path);

 private:
  // The lists in the order of the definition's fields: effect, style, height, alignment, mode,
  // colour, pause, speed, line distance.
  [[nodiscard]] std::array<QComboBox*, 9> settingLists() const;
  [[nodiscard]] TTextDefinition definitionOf(const QString& text) const;

  TAnimForm& form_;
  QLineEdit* TextEdit = nullptr;
  QPlainTextEdit* TextMemo = nullptr;
  bool TextMemoEditing = false;
  QPushButton* EditTextBtn = nullptr;
  QComboBox* TextFontCB = nullptr;
  QComboBox* TextHeightCB = nullptr;
  QComboBox* TextStyleCB = nullptr;
  QComboBox* TextColorCB = nullptr;
  QComboBox* TextAlignCB = nullptr;
  QComboBox* TextEffModCB = nullptr;
  QComboBox* TextEffTypCB = nullptr;
  QComboBox* TextSpeedCB = nullptr;
  QComboBox* TextYDistCB = nullptr;
  QComboBox* TextPauseCB = nullptr;
};

}  // namespace qv32
