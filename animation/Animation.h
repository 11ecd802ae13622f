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
//   Frame2D.cpp        the 2D frame step's steps, quality and frame count (the step: core/FrameStep2D)
//   ColourCycling.cpp  colour cycling of the shown picture
//   DisplayModes.cpp   display modes, resolutions, picture placement and panels
//   PlayDisplay.cpp    a play's display: restoring a record, pictures, text pages
//   Display3D.cpp      the relief and shaded display modes with their renderer and options
//   Frame3D.cpp        the 3D frame step's relief field and frame count (the step: core/FrameStep3D)
// The feature classes:
//   Composer.h           TComposer: the composer sheet, play lists and the play control panel
//   TextPages.h          TTextPages: the page "Text to display"
//   InstructionEditor.h  TInstructionEditor: the "Editor" sheet
//   InfoPanel.h          TInfoPanel: the information box and the animation timer
//   Recorder.h           TRecorder: the recorder group and the animation file buttons
//   Player.h             TPlayer: replaying records, the play keys and "&Play", "&Rep"
//   Scout.h              TScout: the special navigation (ScoutNavigation.cpp)
//   Navigator.h          TNavigator: the navigation loop, the pad and the trackbars (Navigation.cpp)
//   AnimSession.h        TAnimSession: the record buffer and the timer's counters they share
#include <QSize>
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
#include "animation/core/FrameStep2D.h"
#include "animation/core/InstructionLines.h"
#include "animation/core/NavFlags.h"
#include "animation/core/PlayList.h"
#include "engine/FracParams.h"
#include "engine/Fractal.h"
#include "platform/qt/FileDialogs.h"
#include "numerics/PixelFormats.h"
#include "platform/Input.h"
#include "platform/PeriodicTimer.h"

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
class QSlider;
class QSpinBox;
class QTabWidget;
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
struct TNavigatorControls;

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
  std::function<QSize()> screenSize;  // default: the primary screen
  // The input of the navigation loop; default: the window's own Qt input pump.
  platform::InputPump* input = nullptr;
  // No timer thread: tests call AnimTimerTick themselves.
  bool manualTimer = false;
  // The open and save dialogs of the file buttons; default: the toolkit's own.
  platform::FileDialogs* dialogs = nullptr;
  // Called by the player after each replayed frame is painted.
  std::function<void()> frameShown;
};

// The window keeps creation, layout, the 2D and 3D display and the names the main window uses;
// each feature (navigator, special navigation, recorder, player, composer, text pages,
// instruction editor, information panel) is a class of its own that owns its controls and
// handlers and reaches the window through its public members and the shared session.
class TAnimForm : public QWidget, private TAnimSession {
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

  // ---- Creation, view, painting (AnimForm.cpp) ----
  void PrepareView(std::uint8_t mode, bool calculate);
  void AnimPBPaint();
  void ExitBtnClick();
  void BookmarkOffSBClick();
  void BookmarkOnSBClick();
  void FormActivate();

  // ---- 2D frame step (Frame2D.cpp, the step itself in animation/core/FrameStep2D) ----
  void Frame2D(TNavFlags flags, std::int32_t param);
  void SetSteps(std::int32_t n);
  void SetZoomQuality(std::int32_t quality);
  void BuildCoordTables();

  // ---- Colour cycling (ColourCycling.cpp) ----
  // One step of colour cycling; the timer queues it to the window's thread.
  void RotateShownPalette();

  // ---- Display modes, resolutions, layout (DisplayModes.cpp) ----
  bool SwitchDisplay(std::int32_t index, bool calculate, bool loadBuffer);
  void DisplayAsCBChange();
  void ApplyResolution(bool calculate);
  void ResolCBChange();
  void PlacePicture(bool repaint);
  void PlaceInfoPanel(std::int32_t corner);
  void PlaceCtrlPanel();
  void NavCaptionPanelMouseDown(std::int32_t button, std::int32_t x, std::int32_t y);
  void InfoCaptionPanelMouseDown(std::int32_t button, std::int32_t x, std::int32_t y);
  void CtrlCaptionPanelMouseDown(std::int32_t button, std::int32_t x, std::int32_t y);
  void FullSizedCBClick();
  void InfoBoxedCBClick();
  void ClearWindow(bool repaintPicture);

  // ---- 3D display modes and the 3D frame step (Display3D.cpp, Frame3D.cpp) ----
  void Frame3D(TNavFlags flags, std::int32_t param);
  // A relief, or a shaded view with a loaded buffer: something a 3D frame can turn.
  [[nodiscard]] bool Has3DPicture() const;
  void SetViewScale(std::uint8_t mode);
  void FitBitmapToTransform();
  void SrcDstMEExit();
  void SrcDstUDClick();
  [[nodiscard]] TTransform* transform() { return Transform.get(); }
  [[nodiscard]] TFractal* source3D() { return Source3D.get(); }
  [[nodiscard]] const platform::Bitmap& bitmap3D() const { return *Bitmap3D; }
  [[nodiscard]] std::uint8_t subMode3D() const { return SubMode3D; }

  // ---- For the recorder ----
  // The window's state at the start of a record: display, view, steps, options and, with
  // `cache`, the initial image.
  void FillStartRecord(TAnimObj& record, bool cache);
  // "Dimension:" cannot change while recording.
  void setDisplayChoiceEnabled(bool enabled);

  // ---- For the player (PlayDisplay.cpp) ----
  // Restores an animation record's settings, display mode and starting image (cached or
  // calculated) and shows it; false when its display mode could not be set up.
  bool RestoreRecord(TAnimObj& record);
  void PlayPicture(TAnimObj& record);
  void ShowTextPage(const TAnimObj& record);
  // The picture is hidden and the background kept while a record plays.
  void setPlaying(bool playing);
  // A recorded change of resolution; an item beyond the list is left out.
  void PlayResolution(std::uint8_t item);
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
  [[nodiscard]] TAnimSession& session() { return *this; }
  [[nodiscard]] const TAnimSession& session() const { return *this; }
  platform::FileDialogs& fileDialogs();
  // The navigator panel with its sheets; hidden while a play or a loop runs.
  void showMainPanel(bool shown);
  // The status line of the navigator sheet ("Recording", "Replayed", ...).
  void setAnimStatus(const QString& text);

  // The sheets' tabs: the "Editor" sheet is filled from the record buffer when it comes up.
  void AnimationPCChange();

  // ---- Read access for the main window and tests ----
  [[nodiscard]] TFractal& view() { return *View; }
  [[nodiscard]] platform::PaintBoxWidget& animPaintBox() { return *AnimPB; }
  [[nodiscard]] std::uint8_t displayMode() const { return DisplayMode; }
  [[nodiscard]] bool is4x3() const { return Is4x3 != 0; }
  [[nodiscard]] std::int32_t steps() const { return Steps; }
  [[nodiscard]] std::int32_t zoomQuality() const { return ZoomQuality; }
  [[nodiscard]] std::int32_t zoomLines() const { return Frames->zoomLines(); }
  [[nodiscard]] std::uint8_t zoomMethod() const { return static_cast<std::uint8_t>(Frames->zoomMethod()); }
  [[nodiscard]] FrameStep2D& frameStep() { return *Frames; }
  [[nodiscard]] bool eraseEnabled() const { return EraseEnabled; }
  [[nodiscard]] std::int32_t navPanelCorner() const { return NavPanelCorner; }
  [[nodiscard]] std::int32_t infoPanelCorner() const { return InfoPanelCorner; }
  [[nodiscard]] std::int32_t ctrlPanelCorner() const { return CtrlPanelCorner; }
  [[nodiscard]] const std::vector<TFracArea>& columnTable() const { return Frames->columnTable(); }
  [[nodiscard]] const std::vector<TFracArea>& rowTable() const { return Frames->rowTable(); }
  [[nodiscard]] TNumericType numType() const { return Frames->numType(); }
  [[nodiscard]] QSize screenSize() const;
  [[nodiscard]] platform::InputPump* hostInput() const { return host_.input; }
  // The colours the picture is shown with in palette mode (the cycled palette).
  [[nodiscard]] const std::optional<platform::ColorTable>& shownPalette() const { return ShownPalette; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:

  void createControls();
  void createNavigatorSheet(QWidget* sheet);
  void connectNavigatorSheet();
  // The navigator's pad of direction buttons and "&5" in its group box.
  QGridLayout* createNavigatorPad(QWidget* sheet, TNavigatorControls& controls);
  void createInfoPanel();
  void createCtrlPanel();
  void setControlDefaults();

  void createOptionsSheet(QWidget* sheet);
  void SetUpRelief(std::int32_t index, bool calculate, std::uint8_t oldMode, std::uint8_t oldSubMode);
  void SetUpShaded(bool calculate, std::uint8_t oldMode, std::uint8_t oldSubMode);
  void Release3D();
  void Replace3DPalette(const TPalette256* record);
  void Paint3D();

  // Recorder, player and composer helpers.

  AnimFormHost host_;

  // ---- State, in the window's own order ----
  TFracParams CurParams;
  TPalette256 CurPalette{};  // CurParams' palette: the record outlives the view's changes
  std::int32_t Steps = 1;
  std::int32_t ZoomQuality = 4;
  std::uint8_t DisplayMode = 1;
  std::uint8_t Is4x3 = 0;
  std::uint8_t FullSized = 1;
  std::uint8_t InfoBoxed = 1;
  std::int32_t NavPanelCorner = 2;
  std::int32_t InfoPanelCorner = 1;
  std::int32_t CtrlPanelCorner = 3;
  bool EraseEnabled = true;
  std::int32_t ModalResult = 0;

  std::unique_ptr<TFractal> View;
  // The 2D frame step with its tables, buffers and line fractals; goes before the view it lends
  // a buffer to.
  std::unique_ptr<FrameStep2D> Frames;
  std::uint8_t SubMode3D = 0;
  std::optional<platform::ColorTable> ShownPalette;
  std::unique_ptr<TTransform> Transform;       // modes 2 and 3 only
  std::unique_ptr<TFractal> Source3D;          // mode 2 only
  std::unique_ptr<platform::Bitmap> Bitmap3D;  // 1 x 1 in mode 1
  PaletteHandle HPalette3D;

  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  std::optional<platform::ColorTable> PictureColors;
  std::unique_ptr<TFractal> PictureFractal;  // the picture item shown in display mode 4


  // ---- Features ----
  std::unique_ptr<TComposer> composer_;
  std::unique_ptr<TTextPages> textPages_;
  std::unique_ptr<TInstructionEditor> editor_;
  std::unique_ptr<TRecorder> recorder_;
  std::unique_ptr<TPlayer> player_;
  std::unique_ptr<TScout> scout_;
  std::unique_ptr<TNavigator> navigator_;
  std::unique_ptr<TInfoPanel> info_;  // its timer thread reads the session

  // ---- Components ----
  platform::PaintBoxWidget* AnimPB = nullptr;
  QFrame* InfoPanel = nullptr;
  QFrame* InfoCaptionPanel = nullptr;
  QFrame* MainPanel = nullptr;
  QFrame* NavCaptionPanel = nullptr;
  QTabWidget* AnimationPC = nullptr;
  QFrame* CtrlPanel = nullptr;
  QFrame* CtrlCaptionPanel = nullptr;
  QPushButton* ExitBtn = nullptr;
  QToolButton* BookmarkOnSB = nullptr;
  QToolButton* BookmarkOffSB = nullptr;
  QComboBox* ResolCB = nullptr;
  QComboBox* DisplayAsCB = nullptr;
  QCheckBox* FullSizedCB = nullptr;
  QCheckBox* InfoBoxedCB = nullptr;
  QLabel* AnimStatusLab = nullptr;
  QTabWidget* OptionsPC = nullptr;
  QCheckBox* SolidCB = nullptr;
  QCheckBox* PerspectCB = nullptr;
  QComboBox* SolidStyleCB = nullptr;
  QLineEdit* ReliefME = nullptr;
  QLineEdit* SrcDstME = nullptr;
  QSpinBox* SrcDstUD = nullptr;
  QComboBox* InsideCB = nullptr;
  QComboBox* OutsideCB = nullptr;
  QGroupBox* NavigationGB = nullptr;  // the navigator pad
};

}  // namespace qv32
