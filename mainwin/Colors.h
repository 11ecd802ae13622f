#pragma once
// The palette designer: up to eight anchor colours, picked from a hue or grey picker or typed as
// RGB, blended into palette definition lines the Colors sheet takes after OK.
#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/FileDialogs.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv32 {

namespace platform {
class FileDialogs;
class QtFileDialogs;
}  // namespace platform

class ColorsDialogBox;

// The open or save dialog of a palette definition file (.QVC), starting in the palettes' directory.
[[nodiscard]] platform::FileDialogRequest PaletteFileRequest(const QString& title);

class TColsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::int32_t kMaxAnchors = 8;
  static constexpr std::int32_t kMaxColors = 235;
  static constexpr std::uint32_t EmptyColor = 0xC0C0C0;

  explicit TColsDlg(QWidget* parent = nullptr);
  ~TColsDlg() override;

  // Shows the dialog modally; true when it was closed with OK.
  bool ShowModal();
  // "// name", then one "red green blue" line per colour (whatever the memo holds now).
  [[nodiscard]] std::vector<std::string> GetPaletteLines() const;
  [[nodiscard]] std::string GetPaletteName() const;
  // The save dialog asks through these (the toolkit's own until set; null restores them).
  void setFileDialogs(platform::FileDialogs* dialogs);

  void FormShow();
  void LessBtnClick();
  void MoreBtnClick();
  void ZeroBtnClick();
  // A pointer move over a picker shows the colour under it; a left press picks it as an anchor.
  // A right press leads to typing a colour: the pickers leave the RGB fields alone until Take or
  // the next left press on a picker.
  void SpaceMouseMove(const ColorsDialogBox& space, QPoint position);
  void SpaceMouseDown(const ColorsDialogBox& space, Qt::MouseButton button, QPoint position);
  void TakeBtnClick();
  void AnchorMouseDown(std::int32_t index, Qt::MouseButton button);
  void TotalColorsMEExit();
  void PalCreateBtnClick();
  void NewBtnClick();
  void ColsSaveBtnClick();

  [[nodiscard]] std::int32_t CurrentAnchor() const { return currentAnchor_; }
  [[nodiscard]] std::int32_t AnchorCount() const { return anchorCount_; }
  [[nodiscard]] std::int32_t Brightness() const { return brightness_; }
  [[nodiscard]] std::int32_t DesiredColors() const { return desiredColors_; }
  [[nodiscard]] std::int32_t CreatedColors() const { return createdColors_; }
  // 0x00BBGGRR; slots 0..7.
  [[nodiscard]] std::uint32_t Anchor(std::int32_t slot) const;
  [[nodiscard]] std::int32_t Rows() const { return rows_; }
  [[nodiscard]] std::int32_t Steps() const { return steps_; }

  // The controls, reachable for the window's tests.
  ColorsDialogBox* GraySpacePB = nullptr;
  ColorsDialogBox* ColorSpacePB = nullptr;
  ColorsDialogBox* ResultColsPB = nullptr;
  ColorsDialogBox* AnchColPB = nullptr;
  std::array<QFrame*, kMaxAnchors> AnchPanels{};
  std::array<ColorsDialogBox*, kMaxAnchors> AnchPBs{};
  QLineEdit* PalNameEdit = nullptr;
  QLineEdit* RedME = nullptr;
  QLineEdit* GreenME = nullptr;
  QLineEdit* BlueME = nullptr;
  QLineEdit* TotalColorsME = nullptr;
  QLabel* CreatedColsLab = nullptr;
  QCheckBox* CircularPalCB = nullptr;
  QPlainTextEdit* ResultColsMemo = nullptr;
  QPushButton* TakeBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void createPickers();
  void createAnchors();
  void createRgbAndResult();
  void createButtons();
  void BuildColorSpace();
  void BuildGraySpace();
  void ClearResult();
  void pickAnchor(std::uint32_t color);
  void showAnchor(std::int32_t slot);
  void raisePanel(std::int32_t slot, bool raised);
  void showColorUnder(std::uint32_t color);
  platform::FileDialogs& fileDialogs();

  std::int32_t rows_ = 25;
  std::int32_t steps_ = 4;
  std::int32_t currentAnchor_ = 0;
  std::int32_t anchorCount_ = 0;
  std::int32_t brightness_ = 0;
  std::int32_t desiredColors_ = 100;
  std::int32_t createdColors_ = 0;
  bool typingColour_ = false;  // after a right press on a picker
  // One spare slot beyond the eight, so deleting moves a defined colour into every slot below.
  std::array<std::uint32_t, kMaxAnchors + 1> anchors_{};
  std::unique_ptr<platform::QtFileDialogs> qtFileDialogs_;
  platform::FileDialogs* fileDialogs_ = nullptr;
};

}  // namespace qv32
