#pragma once
// The full-screen zoom animation window: a borderless black window with the animation picture
// in the middle and floating panels for the navigator, the information box and the play
// control. The main window hands it a 2D view, shows it modally and, when the user left a
// bookmark, takes the view back as its own.
//
// The window keeps creation, layout, display and the names the main window uses; each feature is
// a class of its own with its controls and handlers (see the class comment below).
//
// Where the members are defined:
//   AnimForm.cpp       creation, entry methods, view preparation, painting, bookmark and exit
// The feature classes:
//   DisplayModes.h       TDisplayModes: display modes, resolutions, picture placement, picture items
//   FrameSteps.h         TFrameSteps: steps, zoom quality, the 2D step, recording and counting frames
//                        (Frame2D.cpp, Frame3D.cpp; the steps: core/FrameStep2D, core/FrameStep3D)
//   ColourCycling.h      TColourCycling: colour cycling of the shown picture
//   Composer.h           TComposer: the composer sheet, play lists and the play control panel
//   TextPages.h          TTextPages: the page "Text to display"
//   InstructionEditor.h  TInstructionEditor: the "Editor" sheet
//   InfoPanel.h          TInfoPanel: the information box and the animation timer
//   Display3D.h          TDisplay3D: the relief and shaded displays, their renderer and options
//   Panels.h             TPanels: the floating panels' corners and caption clicks
//   Recorder.h           TRecorder: the recorder group and the animation file buttons
//   Player.h             TPlayer: replaying records, the play keys and "&Play", "&Rep"; a play's
//                        display (PlayDisplay.cpp)
//   Scout.h              TScout: the special navigation (ScoutNavigation.cpp)
//   Navigator.h          TNavigator: the navigation loop, the pad and the trackbars (Navigation.cpp)
//   AnimSession.h        TAnimSession: the record buffer and the timer's counters they share
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "animation/AnimSession.h"
#include "animation/core/AnimRecord.h"
#include "animation/core/DisplayMode.h"
#include "animation/core/InstructionLines.h"
#include "animation/core/NavFlags.h"
#include "animation/core/PlayList.h"
#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "platform/qt/FileDialogs.h"
#include "numerics/PixelFormats.h"
#include "platform/Input.h"
#include "platform/PeriodicTimer.h"
#include "platform/qt/WindowSystem.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QToolButton;

namespace qv32 {

namespace platform {
class Bitmap;
class PaintBoxWidget;
}  // namespace platform
class TTransform;
class TComposer;
class TTextPages;
class TInstructionEditor;
class TInfoPanel;
class TRecorder;
class TPlayer;
class TScout;
class TNavigator;
class TDisplay3D;
class TPanels;
class TDisplayModes;
class TFrameSteps;
class TColourCycling;

inline constexpr std::int32_t kMaxCyclingSpeed = 4;

// The square resolutions of the resolution list; item 7 (200 * 200) is the default.
inline constexpr std::array<std::int32_t, 25> AnimResolutions{64,  80,  96,  100, 128, 160, 192, 200, 240,
                                                              256, 300, 320, 384, 400, 480, 512, 576, 600,
                                                              640, 720, 768, 800, 864, 1000, 1024};
inline constexpr std::int32_t kDefaultResolutionItem = 7;

inline constexpr const char* kAnimRatioText = "Animation mode not possible.\nUse width:height ratios of 1:1 or 4:3.";

// The items of "Dimension:": 0 "2D plane", 1 "3D plateau", 2..4 the spheres, 5 "3D/4D shaded".
inline constexpr std::int32_t kShadedItem = 5;
// Region or picture class of a height-to-width ratio: 2 (4:3), 1 (1:1) or 0.
[[nodiscard]] std::int32_t RatioClass(long double ratio);
// The numeric type's text of the information box.
[[nodiscard]] std::string NumericTypeLabel(TNumericType type);

// What the window asks of its surroundings; tests replace any of it.
struct AnimFormHost {
  std::function<QSize()> screenSize;  // default: the screen of the window the user works in
  // The input of the navigation loop; default: the window's own Qt input pump.
  platform::InputPump* input = nullptr;
  // No timer thread: tests call AnimTimerTick themselves.
  bool manualTimer = false;
  // The open and save dialogs of the file buttons; default: the toolkit's own.
  platform::FileDialogs* dialogs = nullptr;
  // Called by the player after each replayed frame is painted.
  std::function<void()> frameShown;
  // True once the program is ending: the window's loops end then, whatever the window shows.
  std::function<bool()> programEnding;
  // The folder the composer's file list was last walked to, shared by the windows of one run so
  // that a new window's list starts there; default: the window's own.
  std::shared_ptr<QString> composerFolder;
  // How the window comes to cover the screen; default: the running platform's.
  std::optional<platform::WindowPlacement> windowPlacement;
};

// The window keeps creation, layout, the 2D display and the names the main window uses;
// each feature (navigator, special navigation, recorder, player, composer, text pages,
// instruction editor, information panel, 3D display, panels, display modes, frame steps, colour
// cycling) is a class of its own that owns its controls and
// handlers and reaches the window through its public members and the shared session.
class TAnimForm : public QWidget {
  Q_OBJECT

 public:
  explicit TAnimForm(AnimFormHost host = {});
  ~TAnimForm() override;  // FormDestroy
  TAnimForm(const TAnimForm&) = delete;
  TAnimForm& operator=(const TAnimForm&) = delete;

  // ---- Entry methods of the main window ----
  bool SetStartParams(const TFracParams& params, bool calculate);
  void GetCurrentParams(TFracParams& params) const;
  void SetCurrentParams(const TFracParams& params);
  [[nodiscard]] bool IsBookmarkSet() const;
  // Shows the window full screen and returns when its modal result is set or it is closed.
  std::int32_t ShowModal();
  [[nodiscard]] std::int32_t modalResult() const { return ModalResult; }
  // True from a close request or a hide by the program until the window is shown again, and
  // once the program is ending: nobody can press Escape in a window that is gone, so every loop
  // and wait of the window ends as if Escape had been pressed. A minimised window is not gone:
  // restored, it goes on (the rule is platform::endsWindowLoops, which the input pump shares).
  [[nodiscard]] bool dismissed() const;

  // ---- Creation, view, painting (AnimForm.cpp) ----
  void PrepareView(TDisplayMode mode, bool calculate);
  void AnimPBPaint();
  void ExitBtnClick();
  void BookmarkOffSBClick();
  void BookmarkOnSBClick();
  void FormActivate();

  // ---- 2D frame step, colour cycling ----
  [[nodiscard]] TFrameSteps& frames() { return *frames_; }
  [[nodiscard]] TColourCycling& colourCycling() { return *colourCycling_; }

  // ---- Display modes, resolutions, layout (DisplayModes.cpp) ----
  [[nodiscard]] TDisplayModes& displayModes() { return *displayModes_; }
  // The window's background, and with `repaintPicture` the picture on it, painted anew.
  void ClearWindow(bool repaintPicture);

  // ---- For the player ----
  // The picture is hidden and the background kept while a record plays.
  void setPlaying(bool playing);
  // The view's record becomes the window's current one.
  void TakeViewParams();
  // While a loop or the player runs the background stays as it is, so frames do not flicker.
  void keepBackground(bool keep);

  // ---- Features ----
  [[nodiscard]] TComposer& composer() { return *composer_; }
  [[nodiscard]] TTextPages& textPages() { return *textPages_; }
  [[nodiscard]] TInstructionEditor& editor() { return *editor_; }
  [[nodiscard]] TInfoPanel& infoPanel() { return *info_; }
  [[nodiscard]] TRecorder& recorder() { return *recorder_; }
  [[nodiscard]] TPlayer& player() { return *player_; }
  [[nodiscard]] TScout& specialNavigation() { return *scout_; }
  [[nodiscard]] TNavigator& navigator() { return *navigator_; }
  [[nodiscard]] TDisplay3D& display3D() { return *display3D_; }
  [[nodiscard]] const TDisplay3D& display3D() const { return *display3D_; }
  [[nodiscard]] TPanels& panels() { return *panels_; }
  [[nodiscard]] TAnimSession& session() { return session_; }
  [[nodiscard]] const TAnimSession& session() const { return session_; }
  platform::FileDialogs& fileDialogs();
  // The navigator panel with its sheets; hidden while a play or a loop runs.
  void showMainPanel(bool shown);
  // Sizes the navigator panel for its sheets and the screen, in its corner: after the screen
  // changed or a sheet's groups changed their room.
  void fitMainPanel();
  // The status line of the navigator sheet ("Recording", "Replayed", ...).
  void setAnimStatus(const QString& text);

  // The sheets' tabs: the "Editor" sheet is filled from the record buffer when it comes up.
  void AnimationPCChange();

  // ---- Read access for the main window and tests ----
  [[nodiscard]] TFractal& view() { return *View; }
  [[nodiscard]] platform::PaintBoxWidget& animPaintBox() { return *AnimPB; }
  [[nodiscard]] bool eraseEnabled() const { return EraseEnabled; }
  [[nodiscard]] QSize screenSize() const;
  [[nodiscard]] platform::InputPump* hostInput() const { return host_.input; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:

  void createControls();
  void createNavigatorSheet(QWidget* sheet);
  [[nodiscard]] QSize mainPanelNaturalSize() const;
  void scrollSheets(bool scrolled);
  void connectNavigatorSheet();
  void createInfoPanel();
  void createCtrlPanel();
  void setControlDefaults();


  // Recorder, player and composer helpers.

  // The record buffer and the timer's counters the features share; the timer thread reads it
  // until the last feature is gone.
  TAnimSession session_;
  AnimFormHost host_;

  // ---- State, in the window's own order ----
  TFracParams CurParams;
  TPalette256 CurPalette{};  // CurParams' palette: the record outlives the view's changes
  bool EraseEnabled = true;
  std::int32_t ModalResult = 0;
  bool Dismissed = false;  // closed or hidden by the program since it was last shown (not minimised)

  std::unique_ptr<TFractal> View;
  // The 2D frame step with its tables, buffers and line fractals; goes before the view it lends
  // a buffer to.
  std::unique_ptr<TFrameSteps> frames_;
  std::unique_ptr<TColourCycling> colourCycling_;
  // The features ask it for the display mode until the last of them is gone.
  std::unique_ptr<TDisplayModes> displayModes_;

  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  std::optional<platform::ColorTable> PictureColors;


  // ---- Features ----
  std::unique_ptr<TComposer> composer_;
  std::unique_ptr<TTextPages> textPages_;
  std::unique_ptr<TInstructionEditor> editor_;
  std::unique_ptr<TRecorder> recorder_;
  std::unique_ptr<TPlayer> player_;
  std::unique_ptr<TScout> scout_;
  std::unique_ptr<TNavigator> navigator_;
  std::unique_ptr<TInfoPanel> info_;  // its timer thread reads the session
  std::unique_ptr<TDisplay3D> display3D_;
  std::unique_ptr<TPanels> panels_;

  // ---- Components ----
  platform::PaintBoxWidget* AnimPB = nullptr;
  QFrame* InfoPanel = nullptr;
  QFrame* InfoCaptionPanel = nullptr;
  QFrame* MainPanel = nullptr;
  QFrame* NavCaptionPanel = nullptr;
  QTabWidget* AnimationPC = nullptr;
  QVBoxLayout* mainLayout_ = nullptr;
  QScrollArea* sheetsScroll_ = nullptr;  // only while the sheets do not fit the screen
  QFrame* CtrlPanel = nullptr;
  QFrame* CtrlCaptionPanel = nullptr;
  QPushButton* ExitBtn = nullptr;
  QToolButton* BookmarkOnSB = nullptr;
  QToolButton* BookmarkOffSB = nullptr;
  QCheckBox* InfoBoxedCB = nullptr;
  QLabel* AnimStatusLab = nullptr;
  QGroupBox* NavigationGB = nullptr;  // the navigator pad
};

}  // namespace qv32
