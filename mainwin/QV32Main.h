#pragma once
// The main window: its creation with every default, the layout and window-size modes, the
// numbered messages and the Calculate road. Each other feature of the window is a class of its
// own (the *Feature.h headers and ParameterSheets.h) that owns its widgets and handlers; the
// form creates every widget, files it under its control for the layout, and hands each feature
// its own.
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Fractal.h"
#include "mainwin/Controls.h"
#include "mainwin/files/Environment.h"
#include "platform/qt/FileDialogs.h"
#include "mainwin/FourD.h"
#include "mainwin/MainHistory.h"
#include "mainwin/ViewSync.h"
#include "mainwin/WindowLayout.h"
#include "platform/Bitmap.h"
#include "platform/qt/WindowSystem.h"

class QFrame;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace qv32 {

namespace platform {
class PaintBoxWidget;
}
class ThreeDFeature;
class FourDFeature;
class PaletteFeature;
class ZoomFeature;
class HistoryFeature;
class ParameterSheets;
class SearchFeature;
class FilesFeature;
class ScreenPlacement;
class OptionsFeature;
class ViewsFeature;

// ---- The end of the program ----
// Requests the end with an exit status. Before the event loop runs the request is only
// remembered: main() tests it and never enters the loop; inside the loop the loop ends.
void RequestProgramEnd(int exitStatus);
[[nodiscard]] bool ProgramEndRequested();
[[nodiscard]] int ProgramExitStatus();
// Forgets a request (tests create several windows in one process).
void ResetProgramEndRequest();

// The start-up check of the window's module: refuses processors below the 486.
void QV32MainInitialization();

// Where the environment file is read and written. The window asks for it only when it was
// created completely, so a half-created window never overwrites a good file.
class EnvironmentStore {
 public:
  virtual ~EnvironmentStore() = default;
  virtual void load(class TMainForm& form) = 0;
  virtual void save(class TMainForm& form) = 0;
};

// What the window asks of its surroundings; tests replace any of it.
struct MainFormHost {
  std::function<std::int32_t()> displayBitsPerPixel;  // default: platform::displayBitsPerPixel
  std::function<QSize()> screenSize;                  // default: the primary screen
  std::int32_t forcedSizeMode = 0;                    // 1..5 overrides the screen's choice
  EnvironmentStore* environment = nullptr;            // none: the settings folder's "QV32.QVE"
  // ---- Options, help and animation buttons ----
  std::filesystem::path programDirectory;  // empty: the directory of the running program
  // Starts `program` on `document` in `workingDir`, answering whether it started; default:
  // a detached process.
  std::function<bool(const std::filesystem::path& program, const std::filesystem::path& document,
                     const std::filesystem::path& workingDir)>
      launchBrowser;
  // The full path of a program the desktop offers under `name`, or empty; default: the PATH.
  std::function<std::filesystem::path(const std::string& name)> findProgram;
  // Runs the animation window once the checks passed; empty: the window is not part of this build.
  std::function<void(class TMainForm&, Qt::MouseButton)> animationWindow;
  // ---- The window system ----
  std::optional<platform::WindowPlacement> windowPlacement;  // default: the running platform's
};

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormHost host = {});
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // True when creation ran to its end; otherwise the program has been asked to end.
  [[nodiscard]] bool created() const { return created_; }

  // ---- Messages ----
  // `detail` follows the message's text in the box: what the message alone cannot say.
  void ShowError(std::int32_t number, std::string_view detail = {});
  [[nodiscard]] std::int32_t lastError() const { return LastError; }

  // ---- Window-size modes ----
  std::int32_t ScreenSizeMode(bool store);
  bool SetScreenSizeMode(std::int32_t mode);
  void SetWideView(bool on);
  [[nodiscard]] std::int32_t sizeMode() const { return SizeMode; }
  [[nodiscard]] bool wideView() const { return WideView; }
  // The system commands of the window frame.
  enum class SystemCommand { Size, Minimize, Maximize, Close, Other };
  void WMSysCommand(SystemCommand command);

  // The screen the window sizes itself to.
  [[nodiscard]] QSize screenSize() const;

  // ---- Calculation road ----
  void CalcBtnClick();
  void MainPBPaint();
  void UpdateCaption();
  void UpdateAll();

  // ---- Calculation, graphic, optimisation and system sheets (ParameterSheets.h) ----
  [[nodiscard]] ParameterSheets& sheets() { return *sheets_; }

  void AppOnActivate();
  void ExitBtnClick();

  // ---- Palette list, palette files, colour cycling and the designer (PaletteFeature.h) ----
  [[nodiscard]] PaletteFeature& palettes() { return *palettes_; }

  // ---- Loading, saving, export and the file dialogs (FilesFeature.h) ----
  [[nodiscard]] FilesFeature& files() { return *files_; }

  // ---- Mouse zoom, Mandelbrot/Julia switch and live views (ZoomFeature.h) ----
  [[nodiscard]] ZoomFeature& zoom() { return *zoom_; }
  // Set while the main picture shows something else than the main fractal (3D view, 4D mode).
  void setForeignPicture(bool on) { ForeignPicture = on; }

  // ---- View sizes, view synchronisation and the fractal-types preview (ViewsFeature.h) ----
  [[nodiscard]] ViewsFeature& views() { return *views_; }

  // ---- History sheet (HistoryFeature.h) ----
  [[nodiscard]] HistoryFeature& historySheet() { return *history_; }

  // ---- Environment file, options, help and animation buttons (OptionsFeature.h) ----
  [[nodiscard]] OptionsFeature& options() { return *options_; }
  // Stores `mode` as the chosen window size and shows it; the choice stays when the screen
  // refuses it.
  void setSizeMode(std::int32_t mode);
  // The pages shown and the views' sizes, for the environment file.
  void storeWindowIn(EnvironmentRecord& record) const;
  void restoreWindowFrom(const EnvironmentRecord& record);

  // ---- Search view (SearchFeature.h) ----
  [[nodiscard]] SearchFeature& search() { return *search_; }

  // ---- 3D sheet, 3D options and 3D view (ThreeDFeature.h) ----
  [[nodiscard]] ThreeDFeature& threeD() { return *threeD_; }

  // ---- 4D mode: slice views, options and the 4D view (FourDFeature.h) ----
  [[nodiscard]] FourDFeature& fourD() { return *fourD_; }

  // ---- Access for the other parts of the window and for tests ----
  [[nodiscard]] TFractal& mainFractal() { return *MainFractal; }
  [[nodiscard]] platform::PaintBoxWidget& mainPaintBox() { return *MainPB; }
  [[nodiscard]] bool foreignPicture() const { return ForeignPicture; }
  [[nodiscard]] bool fourDMode() const;
  [[nodiscard]] QWidget* control(Ctl c) const { return controls_[static_cast<std::size_t>(c)]; }
  // Names a widget and files it under its control, for the layout and the tests.
  void registerControl(Ctl c, QWidget* widget);
  [[nodiscard]] std::uint32_t backgroundColor() const { return BackgroundColor; }
  // The window's caption with a calculation time.
  void showCaptionSeconds(double seconds);
  // Sizes the main picture's box to the main fractal.
  void followMainFractalSize();
  // False only in a window whose creation was refused before its fractals were made.
  [[nodiscard]] bool hasFractals() const { return MainFractal != nullptr; }

  static constexpr const char* kTitle = "QuivaView32 v4.01";

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Creation, in the order FormCreate runs it.
  bool readDisplayDepth();
  void makeFirstStartFolder();
  void createControls();
  void createButtons();
  void createViewPages();
  void createParameterSheets();
  void createViewsSheet(QWidget* sheet);
  void createInfoSheets();
  void attachFeatures();
  bool createOwnedObjects();
  void calculateStartImage();
  void setSheetDefaults();
  void FormDestroy();

  void ApplyLayout(std::int32_t mode);

  template <typename T>
  T* make(Ctl c, QWidget* parent);

  MainFormHost host_;
  bool created_ = false;
  std::unique_ptr<EnvironmentStore> ownEnvironment_;  // the program's file when the host names none
  ScreenPlacement* placement_ = nullptr;               // a child of the window
  // The features of the window, each owning its widgets and handlers.
  std::unique_ptr<ThreeDFeature> threeD_;
  std::unique_ptr<FourDFeature> fourD_;
  std::unique_ptr<PaletteFeature> palettes_;
  std::unique_ptr<ZoomFeature> zoom_;
  std::unique_ptr<HistoryFeature> history_;
  std::unique_ptr<ParameterSheets> sheets_;
  std::unique_ptr<SearchFeature> search_;
  std::unique_ptr<FilesFeature> files_;
  std::unique_ptr<OptionsFeature> options_;
  std::array<QWidget*, kLayoutControlCount> controls_{};

  // ---- State, in the window's own order ----
  std::int32_t LastError = 0;
  std::unique_ptr<TFractal> MainFractal;
  std::unique_ptr<ViewsFeature> views_;  // the view fractals, their boxes and sizes
  std::int32_t SizeMode = 1;
  std::int32_t appliedSizeMode_ = 0;  // the mode the window shows
  bool ForeignPicture = false;
  bool WideView = false;
  std::uint32_t BackgroundColor = 0;

  // ---- Components ----
  QScrollArea* MainSB = nullptr;
  platform::PaintBoxWidget* MainPB = nullptr;
  QFrame* BottomPanel = nullptr;
  QFrame* RightPanel = nullptr;
  QFrame* QuatPanel = nullptr;
  QPushButton* LoadBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* CalcBtn = nullptr;
  QPushButton* AnimBtn = nullptr;
  QPushButton* QuatBtn = nullptr;
  QPushButton* ExitBtn = nullptr;
  QTabWidget* MainPG = nullptr;
  QTabWidget* ParamsPG = nullptr;
  QTabWidget* InfosPG = nullptr;
  QWidget* ParamsSheet = nullptr;
  QWidget* CalculationSheet = nullptr;
};

// (width, height) of the grid cells of ResolutionSG, by column x 5 + row; entry 0 is never offered.
inline constexpr std::array<std::array<std::int32_t, 2>, 15> ResolutionTable{{{64, 64},
                                                                              {128, 128},
                                                                              {192, 144},
                                                                              {192, 192},
                                                                              {256, 192},
                                                                              {256, 256},
                                                                              {320, 240},
                                                                              {400, 400},
                                                                              {480, 360},
                                                                              {512, 512},
                                                                              {640, 480},
                                                                              {800, 600},
                                                                              {800, 800},
                                                                              {1024, 768},
                                                                              {1024, 1024}}};

}  // namespace qv32
