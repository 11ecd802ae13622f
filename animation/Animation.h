#pragma once
// The full-screen zoom animation window: a borderless black window with the animation picture
// in the middle and floating panels for the navigator, the information box and the play
// control. The main window hands it a 2D view, shows it modally and, when the user left a
// bookmark, takes the view back as its own.
//
// Where the members are defined:
//   AnimForm.cpp       creation, entry methods, view preparation, painting, bookmark and exit
//   Frame2D.cpp        the 2D frame step's steps, quality and frame count (the step: core/FrameStep2D)
//   Navigation.cpp     the navigation loop, the navigator buttons and the trackbars
//   AnimTimer.cpp      the animation timer, the information box and colour cycling
//   DisplayModes.cpp   display modes, resolutions, picture placement and panels
//   InstructionEditor.cpp  the "Editor" sheet: instruction lines and record options
//   ScoutNavigation.cpp    the scout preview and the flight to the place it shows
//   Recorder.cpp       the record buffer: recording, the animation file buttons
//   Player.cpp         replaying records: animations, pictures, text pages
//   Composer.cpp       the composer sheet, play lists and the play control panel
//   Display3D.cpp      the relief and shaded display modes with their renderer and options
//   Frame3D.cpp        the 3D frame step's relief field and frame count (the step: core/FrameStep3D)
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

class TAnimForm;

// The live navigation: one pass takes at most one input event of the window, turns buttons,
// cursor zones, wheel and keys into a flag word and makes one frame. It ends when both mouse
// buttons are down or Escape is pressed.
class NavigationLoop {
 public:
  enum class Pass { Busy, Idle, Finished };

  NavigationLoop(TAnimForm& form, platform::InputPump& pump, std::uint8_t mode);
  ~NavigationLoop();  // end()
  NavigationLoop(const NavigationLoop&) = delete;
  NavigationLoop& operator=(const NavigationLoop&) = delete;

  void begin();
  Pass step();
  void end();

  // The zone thresholds X2, X4, Y2, Y4 in picture coordinates.
  [[nodiscard]] std::array<std::int32_t, 4> zones() const { return {x2_, x4_, y2_, y4_}; }
  [[nodiscard]] bool leftDown() const { return left_; }
  [[nodiscard]] bool rightDown() const { return right_; }
  // The flag words the last pass made (before the frames split them).
  [[nodiscard]] TNavFlags lastFlags2D() const { return flags2D_; }
  [[nodiscard]] TNavFlags lastFlags3D() const { return flags3D_; }

 private:
  void take(const platform::InputEvent& event);

  TAnimForm& form_;
  platform::InputPump& pump_;
  const std::uint8_t mode_;
  bool left_ = false;
  bool right_ = false;
  bool began_ = false;
  std::int32_t x2_ = 0, x4_ = 0, y2_ = 0, y4_ = 0;
  platform::ScreenPoint origin_{};  // the picture's client origin on the screen
  TNavFlags flags2D_ = 0;
  TNavFlags flags3D_ = 0;
};

// The scout preview's loop: one pass takes at most one input event of the window, pans the
// scout by one of its pixels toward the edge the cursor is near and draws it. Both buttons or
// Escape end it; Space flies the view to the scout's place.
class ScoutLoop {
 public:
  enum class Pass { Busy, Idle, Finished };

  ScoutLoop(TAnimForm& form, platform::InputPump& pump);
  ~ScoutLoop();  // end()
  ScoutLoop(const ScoutLoop&) = delete;
  ScoutLoop& operator=(const ScoutLoop&) = delete;

  void begin();
  Pass step();
  void end();

  // The thresholds X1..X5 and Y1..Y5 in scout paint box coordinates.
  [[nodiscard]] const std::array<std::int32_t, 5>& xZones() const { return xZones_; }
  [[nodiscard]] const std::array<std::int32_t, 5>& yZones() const { return yZones_; }
  // The scout picture's place inside the paint box.
  [[nodiscard]] const platform::ScreenRect& pictureRect() const { return picture_; }
  // What the last pass did: the pan directions given to the scout and the wait after it (ms).
  [[nodiscard]] std::uint32_t lastDirections() const { return directions_; }
  [[nodiscard]] std::int32_t lastDelay() const { return delay_; }

 private:
  static std::int32_t delayOf(std::int32_t at, std::int32_t size, const std::array<std::int32_t, 5>& zones, bool low);

  TAnimForm& form_;
  platform::InputPump& pump_;
  platform::ScreenPoint origin_{};
  std::int32_t width_ = 0, height_ = 0;
  platform::ScreenRect picture_{};
  std::array<std::int32_t, 5> xZones_{}, yZones_{};
  bool left_ = false, right_ = false, began_ = false;
  std::uint32_t directions_ = 0;
  std::int32_t delay_ = 0;
};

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

  // ---- Navigation (Navigation.cpp) ----
  void NavigateBtnClick();
  // Runs the loop on the window's input until it ends.
  void Navigate(std::uint8_t mode);
  void NoteIdle(bool idle);
  // The navigator buttons: index 0..7 = "&7" "&8" "&9" "&4" "&6" "&1" "&2" "&3".
  void NavButtonClick(std::int32_t index);
  void NavZoomSBMouseDown(Qt::MouseButton button);
  void StepsTBChange();
  void ZoomQualityTBChange();

  // ---- Timer, information box, cycling (AnimTimer.cpp) ----
  void SetTimer(bool on);
  // The body of the timer's callback; runs on the timer thread and touches only atomics, the
  // rest it queues to the window's thread.
  void AnimTimerTick();
  void ShowInfo(const QString& statusText);
  void ShowStatus(const QString& text);
  void CyclingTBChange();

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

  // ---- Recorder and animation file (Recorder.cpp) ----
  void RecAnimSBClick();
  void StopAnimSBClick();
  void IdleMinimCBChange();
  void SaveAnimBtnClick();
  void LoadAnimBtnClick();
  // Reads a ".QVA" file into `record`; true when a record was read.
  bool LoadAnimation(const std::filesystem::path& path, TAnimObj& record);
  // The hooks of the frame steps and of the special events while recording.
  void RecordFrame2D(TNavFlags flags, std::int32_t param);
  void RecordFrame3D(TNavFlags flags, std::int32_t param);
  void RecordSpecial(std::uint8_t type, std::uint8_t param);

  // ---- Player (Player.cpp) ----
  // 0: ran to its end, 1: Escape ended it, 2: the Pause key ended it.
  std::int32_t PlayRecord(TAnimObj& record);
  void PlayAnimSBClick();
  void RepeatAnimSBClick();

  // ---- Composer, play lists, control panel (Composer.cpp) ----
  void CompFileLBDblClick(const std::filesystem::path& path);
  void PlayListLBMouseDown(bool left, bool right);
  void SavePlayListBtnClick();
  void LoadPlayListBtnClick();
  void NewPlayListBtnClick();
  void PlayPlayListBtnClick();
  void RepeatPlayListBtnClick();
  void PlayItems(std::int32_t first, std::int32_t last, bool once);
  void ShowPlayItem();
  void CtrlPrevBtnMouseDown(Qt::MouseButton button);
  void CtrlNextBtnMouseDown(Qt::MouseButton button);
  void CtrlPlayBtnClick();
  void CtrlRepeatBtnClick();
  void CtrlRunBtnClick();
  void CtrlEndBtnClick();

  // ---- Text pages (TextPages.cpp) ----
  void TextEditDblClick();
  void EditTextBtnClick();
  void SaveTextBtnClick();
  void LoadTextBtnClick();
  // Reads a ".QVT" file into the page "Text to display"; true when it was read.
  bool LoadTextDefinition(const std::filesystem::path& path);

  // ---- Instruction editor (InstructionEditor.cpp) ----
  void AnimationPCChange();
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

  // ---- Special navigation (ScoutNavigation.cpp) ----
  void NavigationGBClick();
  void ScoutGBClick();
  void ScoutModeRGClick();
  void ScoutPBMouseDown();
  // Confines the cursor to the scout and calculates it from the view; false (nothing done) for
  // a view that is not calculated or has a fixed-point numeric type.
  bool ScoutPrepare(platform::InputPump& pump);
  void ScoutNavigate(platform::InputPump& pump);
  void ScoutApply();
  bool ScoutStepX(bool left, bool once);
  bool ScoutStepY(bool up, bool once);
  std::pair<bool, bool> ScoutStepXY(bool left, bool up, bool once);
  void ScoutPBPaint();
  [[nodiscard]] TFractal& scout() { return *Scout; }
  [[nodiscard]] platform::PaintBoxWidget& scoutPaintBox() { return *ScoutPB; }

  // ---- Read access for the main window and tests ----
  [[nodiscard]] const TAnimObj& animRecord() const { return AnimRecord; }
  [[nodiscard]] TAnimObj& animRecord() { return AnimRecord; }
  [[nodiscard]] bool recording() const { return Recording.load(); }
  [[nodiscard]] bool recordAvailable() const { return RecordAvailable; }
  void setRecordAvailable(bool available) { RecordAvailable = available; }
  [[nodiscard]] const TPlayList& playList() const { return PlayList; }
  [[nodiscard]] std::int32_t currentItem() const { return CurrentItem; }
  [[nodiscard]] TFractal& view() { return *View; }
  [[nodiscard]] platform::PaintBoxWidget& animPaintBox() { return *AnimPB; }
  [[nodiscard]] std::uint8_t displayMode() const { return DisplayMode; }
  [[nodiscard]] bool is4x3() const { return Is4x3 != 0; }
  [[nodiscard]] std::int32_t steps() const { return Steps; }
  [[nodiscard]] std::int32_t zoomQuality() const { return ZoomQuality; }
  [[nodiscard]] std::int32_t zoomLines() const { return Frames->zoomLines(); }
  [[nodiscard]] std::uint8_t zoomMethod() const { return static_cast<std::uint8_t>(Frames->zoomMethod()); }
  [[nodiscard]] FrameStep2D& frameStep() { return *Frames; }
  [[nodiscard]] std::int32_t frameCount() const { return FrameCount.load(); }
  [[nodiscard]] std::int32_t idleSeconds() const { return IdleSeconds.load(); }
  [[nodiscard]] std::int32_t seconds() const { return Seconds.load(); }
  [[nodiscard]] std::int32_t timerPeriod() const { return TimerPeriod.load(); }
  [[nodiscard]] bool timerRunning() const { return TimerOn; }
  [[nodiscard]] std::int32_t cyclingSpeed() const { return CyclingSpeed.load(); }
  [[nodiscard]] std::int32_t cyclePosition() const { return CyclePosition.load(); }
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
  void setRecording(bool on) { Recording.store(on); }
  void setIdleMinimum(std::int32_t seconds) { IdleMinimum = seconds; }
  // Position of the trackbars as the user would set them (fires their change handlers).
  void setStepsPosition(std::int32_t position);
  void setZoomQualityPosition(std::int32_t position);
  void setCyclingPosition(std::int32_t position);
  [[nodiscard]] std::int32_t stepsPosition() const;
  [[nodiscard]] std::int32_t zoomQualityPosition() const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class NavigationLoop;
  friend class ScoutLoop;

  void createControls();
  void createNavigatorSheet(QWidget* sheet);
  void createInfoPanel();
  void createCtrlPanel();
  void setControlDefaults();

  void RotateShownPalette();
  void createOptionsSheet(QWidget* sheet);
  void createEditorSheet(QWidget* sheet);
  void FillEditorSheet();
  [[nodiscard]] bool EditorEditing() const;
  [[nodiscard]] std::int32_t selectedEditorLine() const;
  void createScoutGroup(QWidget* sheet);
  bool ScoutFrame(TNavFlags flags);
  void SetUpRelief(std::int32_t index, bool calculate, std::uint8_t oldMode, std::uint8_t oldSubMode);
  void SetUpShaded(bool calculate, std::uint8_t oldMode, std::uint8_t oldSubMode);
  void Release3D();
  void Replace3DPalette(const TPalette256* record);
  void Paint3D();
  void ApplyInfo(const QString& status, std::int32_t frames);

  // Recorder, player and composer helpers.
  void createRecorderGroup(QWidget* sheet);
  void createComposerSheet(QWidget* sheet);
  void createCtrlButtons();
  void createTextPage(QWidget* page);
  platform::FileDialogs& fileDialogs();
  platform::InputPump& playInput();
  void PlaySpecial(const std::vector<std::uint8_t>& code, std::size_t& pos);
  std::int32_t CheckPlayKeys();
  bool WaitPlay(std::int32_t ms);
  void PlayPicture(TAnimObj& record);
  void ShowTextPage(const TAnimObj& record);
  void refreshPlayListBox();

  AnimFormHost host_;

  // ---- State, in the window's own order ----
  TFracParams CurParams;
  TPalette256 CurPalette{};  // CurParams' palette: the record outlives the view's changes
  std::int32_t Steps = 1;
  std::int32_t ZoomQuality = 4;
  std::uint8_t DisplayMode = 1;
  std::int32_t IdleMinimum = 5;
  std::uint8_t Is4x3 = 0;
  std::uint8_t FullSized = 1;
  std::uint8_t InfoBoxed = 1;
  std::int32_t NavPanelCorner = 2;
  std::int32_t InfoPanelCorner = 1;
  std::int32_t CtrlPanelCorner = 3;
  // Shared with the timer thread.
  std::atomic<std::int32_t> FrameCount{0};
  std::atomic<std::int32_t> IdleSeconds{0};
  std::atomic<std::int32_t> Seconds{0};
  std::atomic<std::int32_t> MsAccumulator{0};
  std::atomic<std::int32_t> TimerPeriod{0};
  std::atomic<std::int32_t> CyclingSpeed{0};
  std::atomic<std::int32_t> CyclePosition{0};
  std::atomic<bool> IdleFlag{false};
  std::atomic<bool> Recording{false};
  bool TimerOn = false;
  bool EraseEnabled = true;
  std::int32_t ModalResult = 0;

  std::unique_ptr<TFractal> View;
  // The 2D frame step with its tables, buffers and line fractals; goes before the view it lends
  // a buffer to.
  std::unique_ptr<FrameStep2D> Frames;
  std::unique_ptr<TFractal> Scout;
  std::uint8_t SubMode3D = 0;
  std::optional<platform::ColorTable> ShownPalette;
  std::unique_ptr<TTransform> Transform;       // modes 2 and 3 only
  std::unique_ptr<TFractal> Source3D;          // mode 2 only
  std::unique_ptr<platform::Bitmap> Bitmap3D;  // 1 x 1 in mode 1
  PaletteHandle HPalette3D;

  // The record buffer and the composer's play.
  TAnimObj AnimRecord;
  bool RecordAvailable = false;
  TPlayList PlayList;
  std::int32_t CurrentItem = 0;
  bool PlayPaused = false;
  std::unique_ptr<platform::FileDialogs> ownDialogs_;
  std::unique_ptr<platform::InputPump> playPump_;  // the window's input while the player runs
  std::optional<platform::ColorTable> PictureColors;
  std::unique_ptr<TFractal> PictureFractal;  // the picture item shown in display mode 4

  std::vector<TEditorLine> EditorLines;
  bool ScoutStuck = false;  // the flight made a frame that did not move the view

  std::optional<platform::PeriodicTimer> Timer;  // last of the timer's state: its thread reads the above

  // ---- Components ----
  platform::PaintBoxWidget* AnimPB = nullptr;
  platform::PaintBoxWidget* ScoutPB = nullptr;
  QFrame* InfoPanel = nullptr;
  QFrame* InfoCaptionPanel = nullptr;
  QLabel* IterLab = nullptr;
  QLabel* NumTypeLab = nullptr;
  QLabel* FramesCntLab = nullptr;
  QLabel* StatusLab = nullptr;
  QLabel* InfoLab = nullptr;
  QFrame* MainPanel = nullptr;
  QFrame* NavCaptionPanel = nullptr;
  QTabWidget* AnimationPC = nullptr;
  QFrame* CtrlPanel = nullptr;
  QFrame* CtrlCaptionPanel = nullptr;
  QPushButton* NavigateBtn = nullptr;
  QPushButton* ExitBtn = nullptr;
  QToolButton* BookmarkOnSB = nullptr;
  QToolButton* BookmarkOffSB = nullptr;
  std::array<QToolButton*, 8> NavSB{};
  QToolButton* NavZoomSB = nullptr;
  QSlider* StepsTB = nullptr;
  QSlider* ZoomQualityTB = nullptr;
  QSlider* CyclingTB = nullptr;
  QComboBox* ResolCB = nullptr;
  QComboBox* DisplayAsCB = nullptr;
  QComboBox* EditColorModeCB = nullptr;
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
  // Recorder group and composer.
  QPushButton* RecAnimSB = nullptr;
  QPushButton* StopAnimSB = nullptr;
  QPushButton* PlayAnimSB = nullptr;
  QPushButton* RepeatAnimSB = nullptr;
  QPushButton* SaveAnimBtn = nullptr;
  QPushButton* LoadAnimBtn = nullptr;
  QComboBox* IdleMinimCB = nullptr;
  QCheckBox* CacheInitialImageCB = nullptr;
  QListWidget* PlayListLB = nullptr;
  QListWidget* CompFileLB = nullptr;
  QComboBox* PlayPauseCB = nullptr;
  QLabel* PlayItemLab = nullptr;
  QLabel* PlayFileLab = nullptr;
  // The page "Text to display".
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
  // Instruction editor.
  QCheckBox* EditInstrSequCB = nullptr;
  QListWidget* EditInstrSequLB = nullptr;
  QComboBox* EditInstrCB = nullptr;
  QSpinBox* EditParamSE = nullptr;
  QSpinBox* EditCountSE = nullptr;
  QPushButton* EditUpdateBtn = nullptr;
  QPushButton* EditRealizeBtn = nullptr;
  QGroupBox* EditRecOptsGB = nullptr;
  QComboBox* EditInfoPanPosCB = nullptr;
  QCheckBox* EditFullSizedCB = nullptr;
  // Special navigation.
  QGroupBox* NavigationGB = nullptr;
  QGroupBox* ScoutGB = nullptr;
  QFrame* ScoutPanel = nullptr;
  QGroupBox* ScoutModeRG = nullptr;
  QRadioButton* ScoutSimultRB = nullptr;
  QRadioButton* ScoutSeparRB = nullptr;
  QGroupBox* ScoutOrderRG = nullptr;
  QRadioButton* ScoutXYRB = nullptr;
  QRadioButton* ScoutYXRB = nullptr;
};

}  // namespace qv32
