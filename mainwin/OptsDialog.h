#pragma once
// The options dialog. It only holds values: the main window hands it the current options, shows
// it modally and, when it closes with OK, reads them back and applies them.
#include <QDialog>
#include <QSize>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv32 {

class RadioGroup;
class OptsDialogDirList;

class TOptsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDirectoryCount = 7;
  // The desktop's opener, found on the PATH: it starts the user's own browser.
  static constexpr const char* kDefaultBrowser = "xdg-open";

  explicit TOptsDlg(QWidget* parent = nullptr);
  ~TOptsDlg() override;

  // Shows the dialog modally; true when it was closed with OK.
  bool ShowModal();

  [[nodiscard]] std::int32_t GetFormSize() const { return formSize_; }
  void SetFormSize(std::int32_t mode);  // kept in 1..5
  [[nodiscard]] bool GetEnvir() const { return envir_; }
  void SetEnvir(bool on) { envir_ = on; }
  [[nodiscard]] bool GetWideScreen() const { return wideScreen_; }
  void SetWideScreen(bool on) { wideScreen_ = on; }
  [[nodiscard]] bool GetMatchRatio() const { return matchRatio_; }
  void SetMatchRatio(bool on) { matchRatio_ = on; }
  [[nodiscard]] bool GetAnimWind() const { return animWind_; }
  void SetAnimWind(bool on) { animWind_ = on; }
  [[nodiscard]] std::int32_t GetZoomInFac() const { return zoomInFac_; }
  void SetZoomInFac(std::int32_t percent);  // kept in 10..99
  [[nodiscard]] std::int32_t GetThreads() const { return threads_; }
  // Also checks the matching button; a count the system cannot run becomes 1, and counts other
  // than 0, 1, 2 and 4 are ignored.
  void SetThreads(std::int32_t count);
  [[nodiscard]] std::int32_t GetJPGQuality() const { return jpgQuality_; }
  void SetJPGQuality(std::int32_t quality);  // kept in 1..100
  [[nodiscard]] std::uint8_t GetMemoryMode() const { return memoryMode_; }
  void SetMemoryMode(std::uint8_t mode);  // 1 or 2; anything else is ignored
  [[nodiscard]] std::uint8_t GetOptionFlags() const { return optionFlags_; }
  void SetOptionFlags(std::uint8_t flags) { optionFlags_ = flags; }

  // Entries 0..6 in the order of the global directory list; missing entries leave empty edits.
  void SetDirectories(const std::vector<std::string>& directories);
  // Always seven entries, one per edit.
  [[nodiscard]] std::vector<std::string> GetDirectories() const;
  // One path: directory (with its trailing separator) followed by the program name.
  void SetBrowser(const std::string& path);
  [[nodiscard]] std::string GetBrowser() const;

  // Puts the values into the controls; the screen decides which window sizes are offered.
  void FormShow(QSize screen);
  // The selected directory slot takes the directory shown by the directory list.
  void TakeDirectory();
  // Handlers of the number edits, run when they lose the focus.
  void ZoomInFacMEExit();
  void ZoomOutFacMEExit();
  void JPGMEExit();
  // "&OK": takes what is still typed into the number edits, then closes with OK.
  void OkBtnClick();

  [[nodiscard]] int selectedSlot() const { return selectedSlot_; }

  // The controls, reachable for the window's tests.
  RadioGroup* FormSizeRG = nullptr;
  RadioGroup* ThreadsRG = nullptr;
  RadioGroup* MemoryGB = nullptr;
  QCheckBox* EnvirCB = nullptr;
  QCheckBox* WideScreenCB = nullptr;
  QCheckBox* MatchRatioCB = nullptr;
  QCheckBox* AnimWindCB = nullptr;
  QCheckBox* CaptureMouseCB = nullptr;
  QLineEdit* ZoomInFacME = nullptr;
  QLineEdit* ZoomOutFacME = nullptr;
  QLineEdit* JPGME = nullptr;
  std::array<QLineEdit*, kDirectoryCount> DirEdits{};    // ImageDirEdit .. BuffDirEdit
  std::array<QPushButton*, kDirectoryCount> DirBtns{};   // ImageDirBtn .. BuffDirBtn
  QComboBox* OptsDriveCB = nullptr;
  OptsDialogDirList* OptsDirLB = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* DirectEdit = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CloseBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void createSizeAndThreadGroups();
  void createFlagsAndNumbers();
  void createDirectories();
  void createBrowserAndButtons();
  void ShowZoomOut();
  void OptsDriveCBChange();

  std::int32_t formSize_ = 1;
  std::int32_t selectedSlot_ = 0;
  bool envir_ = false;
  bool wideScreen_ = false;
  bool matchRatio_ = false;
  bool animWind_ = false;
  std::int32_t zoomInFac_ = 50;
  std::int32_t threads_ = 0;
  std::int32_t jpgQuality_ = 100;
  std::uint8_t memoryMode_ = 1;
  std::uint8_t optionFlags_ = 0;
};

}  // namespace qv32
