// The animation window: creation with every default, the entry methods the main window calls,
// the preparation of the 2D view with its line fractals, painting, bookmark and exit.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "animation/Animation.h"
#include "animation/ColourCycling.h"
#include "animation/Display3D.h"
#include "animation/DisplayModes.h"
#include "animation/FrameSteps.h"
#include "animation/Panels.h"
#include "animation/Composer.h"
#include "animation/Recorder.h"
#include "animation/Scout.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/Player.h"
#include "animation/InstructionEditor.h"
#include "animation/TextPages.h"
#include "numerics/Globals.h"
#include "platform/Bitmap.h"
#include "platform/ByteIO.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "platform/qt/Screen.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// Builds a raised frame filled with light grey and black text. Auto-fill is needed because the
// form itself paints only black, so without it the panel's palette colour would never be drawn.
QFrame* makePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setAutoFillBackground(true);
  QPalette colours = panel->palette();
  colours.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  colours.setColor(QPalette::WindowText, Qt::black);
  panel->setPalette(colours);
  return panel;
}

// Builds a navy strip with white text holding one label. The label gets the same palette, so its
// text is white like the strip's.
QFrame* makeCaption(QWidget* parent, const char* name, const QString& text) {
  auto* caption = new QFrame(parent);
  caption->setObjectName(name);
  caption->setAutoFillBackground(true);
  QPalette colours = caption->palette();
  colours.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
  colours.setColor(QPalette::WindowText, Qt::white);
  caption->setPalette(colours);
  auto* layout = new QHBoxLayout(caption);
  layout->setContentsMargins(4, 1, 4, 1);
  auto* label = new QLabel(text, caption);
  label->setPalette(colours);
  layout->addWidget(label);
  return caption;
}

// Page step and tick interval are both 1, so a click beside the handle moves one position and
// every integer value gets a tick. For example, the cycling bar from -kMaxCyclingSpeed to
// kMaxCyclingSpeed has one tick per speed.
QSlider* makeTrackBar(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(minimum, maximum);
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  return bar;
}

// Gives each pad and bookmark button at least 28 x 24 pixels, however short its caption.
QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setMinimumSize(28, 24);
  return button;
}

// The caption panels react to the press itself, with the button and the press position.
class CaptionPress final : public QObject {
 public:
  // Watches the caption and the children it has at this moment, which is its label, so a press
  // anywhere on the strip arrives here. Children added later are not watched. The caption is the
  // filter's QObject parent, so the bare `new` at each use is deleted with the caption.
  CaptionPress(QWidget* caption, std::function<void(TCaptionButton, std::int32_t, std::int32_t)> onPress)
      : QObject(caption), onPress_(std::move(onPress)) {
    caption->installEventFilter(this);
    for (QWidget* child : caption->findChildren<QWidget*>()) child->installEventFilter(this);
  }

 protected:
  // Only presses are taken; every other event passes on unchanged. The position is mapped from the
  // widget that got the press to the caption, so a press on the label reports caption coordinates:
  // label at (4, 1), press at (10, 5) gives (14, 6). Returning true consumes the press.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* widget = static_cast<QWidget*>(watched);
    const QPoint at = widget->mapTo(static_cast<QWidget*>(parent()), mouse->position().toPoint());
    const TCaptionButton button = mouse->button() == Qt::LeftButton    ? TCaptionButton::Left
                                  : mouse->button() == Qt::RightButton ? TCaptionButton::Right
                                                                       : TCaptionButton::Other;
    onPress_(button, at.x(), at.y());
    return true;
  }

 private:
  // Receives the button and the caption-relative x and y of each press.
  std::function<void(TCaptionButton, std::int32_t, std::int32_t)> onPress_;
};

// The navigator's pad of direction buttons and "&5" in its group box, which it shares with the
// scout preview (ScoutGB).
struct NavigatorPad {
  QGroupBox* group;
  // Handed back so the caller can add the Steps row under the pad, in row 3.
  QGridLayout* grid;
};

// The three arrays run in parallel: entry i gives the object name, caption and (row, column) cell
// of pad button i, stored in controls.pad[i]. The captions follow a numeric keypad, with "&7" top
// left and "&3" bottom right, and the "&" makes Alt plus the digit a shortcut. Zoom "&5" takes the
// centre cell (1, 1), which the eight cells leave free.
NavigatorPad makeNavigatorPad(QWidget* sheet, TNavigatorControls& controls) {
  auto* pad = new QGridLayout;
  static constexpr std::array<const char*, 8> names{"NavUpLeftSB", "NavUpSB",       "NavUpRightSB", "NavLeftSB",
                                                    "NavRightSB",  "NavDownLeftSB", "NavDownSB",    "NavDownRightSB"};
  static constexpr std::array<const char*, 8> captions{"&7", "&8", "&9", "&4", "&6", "&1", "&2", "&3"};
  static constexpr std::array<std::array<int, 2>, 8> cells{{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    controls.pad[i] = makeSpeedButton(sheet, names[i], captions[i]);
    pad->addWidget(controls.pad[i], cells[i][0], cells[i][1]);
  }
  controls.zoom = makeSpeedButton(sheet, "NavZoomSB", "&5");
  pad->addWidget(controls.zoom, 1, 1);
  auto* group = new QGroupBox("Special navigation", sheet);
  group->setObjectName("NavigationGB");
  group->setLayout(pad);
  return {group, pad};
}

}  // namespace

// Absent host hooks are filled with defaults before anything reads them. If no screen is in use,
// screenSize returns an empty size, which screenSize() later turns into 1024 x 768.
TAnimForm::TAnimForm(AnimFormHost host) : QWidget(nullptr), host_(std::move(host)) {
  if (!host_.screenSize) {
    host_.screenSize = [] {
      const QScreen* screen = platform::screenInUse();
      return screen != nullptr ? screen->size() : QSize();
    };
  }
  // The composer is always handed a non-null shared folder string, even when the host gives none.
  if (!host_.composerFolder) host_.composerFolder = std::make_shared<QString>();
  if (!host_.windowPlacement) host_.windowPlacement = platform::windowPlacement();
  setObjectName("AnimForm");
  setWindowTitle("Animation");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setAutoFillBackground(false);
  // Times New Roman at 16 pixels is set on the window, so the controls created below take it
  // unless they set their own.
  QFont font("Times New Roman");
  font.setPixelSize(16);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);

  // 1, 2: the defaults of the fields are their initialisers; ZoomMethod 2, no renderer.
  createControls();
  // Runs after createControls because the panels and helpers are built from the widgets it
  // created. For example, InfoBoxedCB only exists once the navigator sheet is built.
  colourCycling_ = std::make_unique<TColourCycling>(*this, session());
  panels_ = std::make_unique<TPanels>(*this, TPanelWidgets{MainPanel, NavCaptionPanel, InfoPanel, InfoCaptionPanel,
                                                           CtrlPanel, CtrlCaptionPanel, InfoBoxedCB});

  player_ = std::make_unique<TPlayer>(*this, session(), host_.input, host_.frameShown);

  // 3: the fractals; the view draws on AnimPB without progress text.
  View = std::make_unique<TFractal>(&AnimPB->paintBox(), false);
  scout_->createFractal();

  // 5: the view's start size; the frame step takes its steps and numeric type.
  View->SetSize(200, 200);
  // The frame steps are bound to the view, so they follow it. They must exist before
  // setControlDefaults, which reads their zoom quality and steps.
  frames_ = std::make_unique<TFrameSteps>(*this, session(), *View);
  // Reset first so no field of the previous params survives what the view does not fill.
  CurParams = TFracParams{};
  View->GetParams(CurParams);

  // 11: full screen; the navigator panel moves on to corner 3, the picture is a centred square.
  const QSize screen = screenSize();
  // Geometry example: on 1024 x 768 the picture is 768 x 768 at x = (1024 - 768) / 2 = 128.
  setGeometry(0, 0, screen.width(), screen.height());
  panels_->NavCaptionPanelMouseDown(TCaptionButton::Left, 0, 0);
  AnimPB->setBoxSize(screen.height(), screen.height());
  AnimPB->move((screen.width() - screen.height()) / 2, 0);

  // 12 and 14
  setControlDefaults();
  // Calculates the view once with the params it already holds, which fixes the 4x3 mode and places
  // the picture before the panels are placed.
  SetStartParams(CurParams, true);
  panels_->PlaceInfoPanel(panels_->infoPanelCorner());
  panels_->PlaceCtrlPanel();
}

TAnimForm::~TAnimForm() {
  // The timer thread reads the window's fields: it ends first.
  info_->SetTimer(false);
}

// A host that reports an empty size, for example with no screen, gets 1024 x 768.
QSize TAnimForm::screenSize() const {
  const QSize size = host_.screenSize();
  return size.isEmpty() ? QSize(1024, 768) : size;
}

// The order is fixed by what each step needs. The navigator sheet exists before the recorder is
// given it. CtrlPanel exists before the composer adds its buttons. NavigationGB, made in
// createNavigatorSheet, exists before the scout gets it. fitMainPanel runs here before panels_
// exists, hence its null check.
void TAnimForm::createControls() {
  AnimPB = new platform::PaintBoxWidget(this, 0x000000);
  AnimPB->setObjectName("AnimPB");

  MainPanel = makePanel(this, "MainPanel");
  auto* mainLayout = new QVBoxLayout(MainPanel);
  // Kept so that mainPanelNaturalSize and scrollSheets can reach the layout's margins, spacing and
  // slot.
  mainLayout_ = mainLayout;
  mainLayout->setContentsMargins(2, 2, 2, 2);
  mainLayout->setSpacing(2);
  NavCaptionPanel = makeCaption(MainPanel, "NavCaptionPanel", "Zoom animation");
  mainLayout->addWidget(NavCaptionPanel);
  // AnimationPCChange tells the sheets apart by object name, so "EditorSheet" and "ComposerSheet"
  // must stay as set here.
  AnimationPC = new QTabWidget(MainPanel);
  AnimationPC->setObjectName("AnimationPC");
  auto* navigator = new QWidget;
  navigator->setObjectName("NavigatorSheet");
  AnimationPC->addTab(navigator, "Navigator");
  auto* editor = new QWidget;
  editor->setObjectName("EditorSheet");
  AnimationPC->addTab(editor, "Editor");
  auto* composer = new QWidget;
  composer->setObjectName("ComposerSheet");
  AnimationPC->addTab(composer, "Composer");
  mainLayout->addWidget(AnimationPC);
  createNavigatorSheet(navigator);
  recorder_ = std::make_unique<TRecorder>(*this, session(), navigator);
  // The composer decides when to call back with its text page; textPages_ stays empty until then.
  composer_ = std::make_unique<TComposer>(*this, session(), composer, [this](QWidget* page) {
    textPages_ = std::make_unique<TTextPages>(*this, page);
  }, host_.composerFolder);
  editor_ = std::make_unique<TInstructionEditor>(session(), editor);
  connect(AnimationPC, &QTabWidget::currentChanged, this, [this] { AnimationPCChange(); });
  fitMainPanel();

  createInfoPanel();
  createCtrlPanel();
  composer_->createCtrlButtons(CtrlPanel);

  scout_ = std::make_unique<TScout>(*this, navigator, NavigationGB);
}

void TAnimForm::createNavigatorSheet(QWidget* sheet) {
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  auto* navigate = new QPushButton("&Navigate", sheet);
  navigate->setObjectName("NavigateBtn");
  ExitBtn = new QPushButton("E&xit", sheet);
  ExitBtn->setObjectName("ExitBtn");
  ExitBtn->setToolTip("Exit full screen zooming mode");
  BookmarkOnSB = makeSpeedButton(sheet, "BookmarkOnSB", "On");
  BookmarkOnSB->setToolTip("Remove bookmark");
  BookmarkOffSB = makeSpeedButton(sheet, "BookmarkOffSB", "Of&f");
  BookmarkOffSB->setToolTip("Set bookmark");
  top->addWidget(navigate);
  top->addWidget(BookmarkOnSB);
  top->addWidget(BookmarkOffSB);
  top->addWidget(ExitBtn);
  layout->addLayout(top);

  // Gathers the navigator's widgets, filled by the pad builder and the steps and trackbar lines
  // below, before TNavigator is given them.
  TNavigatorControls controls;
  controls.navigate = navigate;
  const NavigatorPad navigatorPad = makeNavigatorPad(sheet, controls);
  QGridLayout* pad = navigatorPad.grid;
  NavigationGB = navigatorPad.group;
  layout->addWidget(NavigationGB);

  auto* form = new QGridLayout;
  int row = 0;
  TDisplayControls display;
  form->addWidget(new QLabel("Dimension:", sheet), row, 0);
  display.displayAs = new QComboBox(sheet);
  display.displayAs->setObjectName("DisplayAsCB");
  display.displayAs->addItems({"2D plane", "3D plateau", "Sphere Norm", "Sphere Wrap", "Sphere Hole", "3D/4D shaded"});
  form->addWidget(display.displayAs, row++, 1);
  form->addWidget(new QLabel("Resolution:", sheet), row, 0);
  display.resolution = new QComboBox(sheet);
  display.resolution->setObjectName("ResolCB");
  form->addWidget(display.resolution, row++, 1);
  // The steps belong to the navigator pad: the scout group covers both.
  pad->addWidget(new QLabel("Steps", sheet), 3, 0);
  controls.steps = makeTrackBar(sheet, "StepsTB", kMinSteps, kMaxSteps);
  // The steps bar starts in column 1 and spans two columns, under the pad's middle and right
  // cells.
  pad->addWidget(controls.steps, 3, 1, 1, 2);
  // Each trackbar is labelled at its two ends.
  const auto ends = [sheet](const char* low, QSlider* bar, const char* high) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(low, sheet));
    line->addWidget(bar);
    line->addWidget(new QLabel(high, sheet));
    return line;
  };
  controls.zoomQuality = makeTrackBar(sheet, "ZoomQualityTB", 0, kMaxZoomQuality);
  form->addLayout(ends("Speed", controls.zoomQuality, "Details"), row++, 0, 1, 2);
  form->addWidget(new QLabel("Color cycling", sheet), row, 0);
  controls.cycling = makeTrackBar(sheet, "CyclingTB", -kMaxCyclingSpeed, kMaxCyclingSpeed);
  form->addLayout(ends("Left", controls.cycling, "Right"), row++, 1);
  // Both check boxes live on the "Options I" sheet (createOptionsSheet).
  display.fullSized = new QCheckBox("Maximum size image", sheet);
  display.fullSized->setObjectName("FullSizedCB");
  InfoBoxedCB = new QCheckBox("Information box", sheet);
  InfoBoxedCB->setObjectName("InfoBoxedCB");
  // Twelve spaces give the status label a starting width before any text arrives.
  AnimStatusLab = new QLabel(QString(12, ' '), sheet);
  AnimStatusLab->setObjectName("AnimStatusLab");
  form->addWidget(AnimStatusLab, row++, 0, 1, 2);
  layout->addLayout(form);

  // Each size appears twice, for example 320 gives "320 * 320". The items are added before
  // TDisplayModes is given the combo.
  for (std::int32_t size : AnimResolutions) display.resolution->addItem(QString("%1 * %1").arg(size));
  navigator_ = std::make_unique<TNavigator>(*this, session(), controls);
  displayModes_ = std::make_unique<TDisplayModes>(*this, session(), display);
  connectNavigatorSheet();
  // When the 3D view reports a change of aspect, the display modes take the new 4x3 state and
  // place the picture again, with the flag true.
  display3D_ = std::make_unique<TDisplay3D>(*this, session(), sheet, display.fullSized, InfoBoxedCB, [this](bool is4x3) {
    displayModes_->setIs4x3(is4x3);
    displayModes_->PlacePicture(true);
  });
}

void TAnimForm::connectNavigatorSheet() {
  connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
  connect(BookmarkOnSB, &QToolButton::clicked, this, [this] { BookmarkOnSBClick(); });
  connect(BookmarkOffSB, &QToolButton::clicked, this, [this] { BookmarkOffSBClick(); });
  connect(InfoBoxedCB, &QCheckBox::clicked, this, [this] { panels_->InfoBoxedCBClick(); });
}

// The information panel is built first and the labels are added by TInfoPanel through the layout
// passed in. adjustSize then fits the panel to them. Presses on its caption go to the panels'
// handler.
void TAnimForm::createInfoPanel() {
  InfoPanel = makePanel(this, "InfoPanel");
  auto* layout = new QGridLayout(InfoPanel);
  layout->setContentsMargins(2, 2, 2, 2);
  InfoCaptionPanel = makeCaption(InfoPanel, "InfoCaptionPanel", "Information");
  layout->addWidget(InfoCaptionPanel, 0, 0, 1, 2);
  info_ = std::make_unique<TInfoPanel>(*this, session(), InfoPanel, layout, host_.manualTimer);
  InfoPanel->adjustSize();
  new CaptionPress(InfoCaptionPanel,
                   [this](TCaptionButton b, std::int32_t x, std::int32_t y) { panels_->InfoCaptionPanelMouseDown(b, x, y); });
}

// The 20-space label gives the panel a width before the composer adds its buttons. The navigator
// caption's press handler is also installed here, once panels_ can be reached through `this` at
// press time.
void TAnimForm::createCtrlPanel() {
  CtrlPanel = makePanel(this, "CtrlPanel");
  auto* layout = new QVBoxLayout(CtrlPanel);
  layout->setContentsMargins(2, 2, 2, 2);
  CtrlCaptionPanel = makeCaption(CtrlPanel, "CtrlCaptionPanel", "Play control");
  layout->addWidget(CtrlCaptionPanel);
  layout->addWidget(new QLabel(QString(20, ' '), CtrlPanel));
  CtrlPanel->adjustSize();
  CtrlPanel->hide();  // the player shows it
  new CaptionPress(CtrlCaptionPanel,
                   [this](TCaptionButton b, std::int32_t x, std::int32_t y) { panels_->CtrlCaptionPanelMouseDown(b, x, y); });
  new CaptionPress(NavCaptionPanel,
                   [this](TCaptionButton b, std::int32_t x, std::int32_t y) { panels_->NavCaptionPanelMouseDown(b, x, y); });
}

// The bookmark starts unset: the "Off" button is visible and "On" hidden, which IsBookmarkSet
// reads.
void TAnimForm::setControlDefaults() {
  navigator_->setDefaults(frames_->zoomQuality(), frames_->steps());
  displayModes_->setDefaults();
  BookmarkOffSB->show();
  BookmarkOnSB->hide();
}

// ---- Entry methods ----

std::int32_t RatioClass(long double ratio) {
  // Class 2 covers ratios from 0.7 to 0.8, around 3:4 (0.75), and class 1 those from 0.95 to 1.05,
  // around square. For example, 600 / 800 = 0.75 gives 2, 1.0 gives 1, and 0.5 gives 0.
  if (ratio >= 0.7L && ratio <= 0.8L) return 2;
  if (ratio >= 0.95L && ratio <= 1.05L) return 1;
  return 0;
}

// Compares the aspect of the region, (YT - YB) / (XR - XL) computed with the view's number
// operations, with that of the picture, Height / Width. From the pair it picks the 4x3 mode and
// possibly squares the picture. A zero-width region or a zero picture width leaves that class at
// 0, so the result is false.
bool TAnimForm::SetStartParams(const TFracParams& params, bool calculate) {
  TFracParams p = params;
  View->SetParams(p);

  TFracNumber height = p.YT;
  View->NumSub(height, p.YB);
  TFracNumber width = p.XR;
  View->NumSub(width, p.XL);
  TFracNumber zero;
  View->NumZero(zero);
  std::int32_t region = 0;
  if (View->NumCompare(width, zero) != 0) {
    View->NumDiv(height, width);
    region = RatioClass(View->NumberToFloat(height));
  }
  std::int32_t picture = 0;
  // The Width check keeps the float division from dividing by zero.
  if (p.Width != 0) picture = RatioClass(static_cast<float>(p.Height) / static_cast<float>(p.Width));

  bool result = true;
  TDisplayModes& display = *displayModes_;
  if (region == 1 && picture == 1) {
    display.setIs4x3(false);
  } else if (region == 2 && picture == 2) {
    // Region 3:4 with picture 3:4: an 800 x 600 picture becomes 600 x 600 and is shown as 4x3.
    p.Width = p.Height;
    display.setIs4x3(true);
  } else if (region == 1 && picture == 2) {
    // A square region with a 3:4 picture is also squared, e.g. 800 x 600 to 600 x 600, but 4x3 is
    // off.
    p.Width = p.Height;
    display.setIs4x3(false);
  } else if (region == 2 && picture == 1) {
    display.setIs4x3(true);
  } else {
    display.setIs4x3(false);
    result = false;
  }
  // Without the size check a record could ask for a buffer the fractal cannot have.
  if (result) View->SetSizeNoCheck(TSize{p.Width, p.Height});

  // Runs even when the result is false: the view is prepared with its size unchanged, and the
  // caller learns from the result that the size was refused.
  PrepareView(TDisplayMode::Plane, calculate);
  return result;
}

void TAnimForm::GetCurrentParams(TFracParams& params) const { params = CurParams; }

// The palette is copied into CurPalette, so CurParams never points into the caller's storage. A
// null palette stays null.
void TAnimForm::SetCurrentParams(const TFracParams& params) {
  CurParams = params;
  if (params.Palette != nullptr) {
    CurPalette = *params.Palette;
    CurParams.Palette = &CurPalette;
  }
}

// The bookmark counts as set while the "On" button is visible.
bool TAnimForm::IsBookmarkSet() const { return !BookmarkOnSB->isHidden(); }

// In the plane mode, steps are prepared, the view is optionally calculated with a status shown,
// its own colours are restored and the 3D bitmap is shrunk. Otherwise only the 3D bitmap is sized.
// Every path ends by refreshing CurParams with the view's palette and placing the picture.
void TAnimForm::PrepareView(TDisplayMode mode, bool calculate) {
  if (mode == TDisplayMode::Plane) {
    // The view owns its buffer again and is calculated into it before the step is sized for it.
    frames_->frameStep().Prepare();
    if (calculate) {
      info_->ShowStatus("Calculating ...");
      View->Calculate();
      info_->ShowStatus("");
    }
    colourCycling_->showOwnColours();
    display3D_->bitmap3D().setSize(1, 1);
  } else if (displayModes_->displayMode() == TDisplayMode::Shaded && display3D_->transform() != nullptr) {
    // The shaded picture has the size of the loaded buffer, whatever the view's resolution.
    const TBufferDesc& dest = display3D_->transform()->GetDestDesc();
    // The floor of 1 keeps a zero-sized buffer from giving the bitmap a zero dimension.
    display3D_->bitmap3D().setSize(std::max(dest.X, 1), std::max(dest.Y, 1));
  } else {
    display3D_->bitmap3D().setSize(View->GetWidth(), View->GetHeight());
  }
  View->GetParams(CurParams);
  CurPalette = View->GetLogPalette();
  CurParams.Palette = &CurPalette;
  displayModes_->PlacePicture(false);
}

// The caption over the sheets, each at its natural size, whether the sheets scroll or not.
QSize TAnimForm::mainPanelNaturalSize() const {
  // Each size is the larger of the hint and the minimum hint. Width is the wider of sheets and
  // caption, and height stacks caption, spacing and sheets. Both add the layout's and panel's
  // margins.
  const QSize sheets = AnimationPC->sizeHint().expandedTo(AnimationPC->minimumSizeHint());
  const QSize caption = NavCaptionPanel->sizeHint();
  const QMargins around = mainLayout_->contentsMargins() + MainPanel->contentsMargins();
  return {std::max(sheets.width(), caption.width()) + around.left() + around.right(),
          caption.height() + mainLayout_->spacing() + sheets.height() + around.top() + around.bottom()};
}

// Does nothing when the sheets are already in the asked state. The tab widget is swapped for the
// new scroll area in the layout before being moved into it, so it keeps its slot. On the way back,
// the widget is taken out before the area is deleted, so it is not deleted with it.
void TAnimForm::scrollSheets(bool scrolled) {
  if (scrolled == (sheetsScroll_ != nullptr)) return;
  if (scrolled) {
    sheetsScroll_ = new QScrollArea(MainPanel);
    sheetsScroll_->setObjectName("AnimationScroll");
    sheetsScroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area keeps the sheets at least as large as their groups need.
    sheetsScroll_->setWidgetResizable(true);
    mainLayout_->replaceWidget(AnimationPC, sheetsScroll_);
    sheetsScroll_->setWidget(AnimationPC);
    return;
  }
  QWidget* sheets = sheetsScroll_->takeWidget();
  mainLayout_->replaceWidget(sheetsScroll_, sheets);
  // Shown explicitly, since the widget is moved back from the scroll area into the layout.
  sheets->show();
  delete sheetsScroll_;
  sheetsScroll_ = nullptr;
}

// On a screen lower or narrower than the panel (800 x 600 and 1024 x 768 among the size modes)
// the panel keeps its caption and shows the sheets in a scroll area no larger than the screen,
// so every control stays within reach and the caption can still move the panel. Where it fits,
// the panel takes its natural size. The scout preview needs more room than the navigator pad
// it replaces, so the panel is fitted again whenever they change places.
void TAnimForm::fitMainPanel() {
  const QSize natural = mainPanelNaturalSize();
  const QSize screen = screenSize();
  const bool fits = natural.height() <= screen.height() && natural.width() <= screen.width();
  scrollSheets(!fits);
  if (fits) {
    // Clearing the limits a fixed size may have left lets adjustSize shrink or grow the panel.
    MainPanel->setMinimumSize(0, 0);
    MainPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    MainPanel->adjustSize();
  } else {
    const int bar = sheetsScroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sheetsScroll_);
    const int height = std::min(natural.height(), screen.height());
    // A vertical scroll bar appears only when the height was cut, so only then is its width added.
    // For example, natural 300 x 900 on 1024 x 768 with a 16-pixel bar gives 316 x 768.
    const int width = std::min(natural.width() + (height < natural.height() ? bar : 0), screen.width());
    MainPanel->setFixedSize(width, height);
  }
  if (panels_) panels_->PlaceMainPanel();
}

// ---- Painting ----

void TAnimForm::AnimPBPaint() {
  // Does nothing until the view exists. In the plane mode, a view not yet calculated draws
  // nothing. When colour cycling has a shown palette, that palette is realised and the view's
  // bitmap is stretched again over the plain drawing, so the cycled colours are the ones seen.
  // Every path, even one that drew nothing, ends with update.
  if (!View) return;
  const TDisplayMode mode = displayModes_->displayMode();
  TFractal* picture = displayModes_->pictureItem();
  if (mode == TDisplayMode::Plane) {
    if (View->GetState() >= fsCalculated) {
      View->DisplayStretched(0, 0, AnimPB->width(), AnimPB->height());
      if (const std::optional<platform::ColorTable>& shown = colourCycling_->shownPalette(); shown) {
        platform::PaintBox& box = AnimPB->paintBox();
        box.realizePalette(*shown);
        if (const platform::Bitmap* bitmap = View->GetBitmap(); bitmap != nullptr)
          box.stretchBitmap({0, 0, AnimPB->width(), AnimPB->height()}, *bitmap);
      }
    }
  } else if (IsRendered(mode) && display3D_->transform() != nullptr) {
    display3D_->Paint3D();
  } else if (mode == TDisplayMode::Picture && picture != nullptr && picture->GetState() >= fsCalculated) {
    picture->DisplayStretched(0, 0, AnimPB->width(), AnimPB->height());
  }
  AnimPB->update();
}

bool TAnimForm::event(QEvent* e) {
  // Each activation clears the bookmark through FormActivate. A show clears Dismissed and any
  // event that ends window loops sets it, which is what stops ShowModal's loop. Every event still
  // goes on to QWidget.
  if (e->type() == QEvent::WindowActivate) FormActivate();
  if (e->type() == QEvent::Show) Dismissed = false;
  if (platform::endsWindowLoops(*e)) Dismissed = true;
  return QWidget::event(e);
}

// The program-ending hook is optional; without it only Dismissed counts.
bool TAnimForm::dismissed() const { return Dismissed || (host_.programEnding && host_.programEnding()); }

void TAnimForm::paintEvent(QPaintEvent*) {
  // While a loop or the player runs the background stays as it is, so frames do not flicker.
  if (!EraseEnabled) return;
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
}

// Closing without a result counts as 2, the same value ShowModal returns when the window is gone.
// An Exit that already set 1 keeps it.
void TAnimForm::closeEvent(QCloseEvent* e) {
  info_->SetTimer(false);
  if (ModalResult == 0) ModalResult = 2;
  e->accept();
}

// Fills the editor or refreshes the composer's file list each time its sheet is chosen, recognised
// by the object names set in createControls.
void TAnimForm::AnimationPCChange() {
  QWidget* page = AnimationPC->currentWidget();
  if (page == nullptr) return;
  if (page->objectName() == QLatin1String("EditorSheet")) editor_->FillEditorSheet();
  if (page->objectName() == QLatin1String("ComposerSheet")) composer_->RefreshFileList();
}

void TAnimForm::TakeViewParams() {
  View->GetParams(CurParams);
  CurPalette = View->GetLogPalette();
  CurParams.Palette = &CurPalette;
}

void TAnimForm::keepBackground(bool keep) { EraseEnabled = !keep; }

// The paint box is hidden during a play and the form background is left unerased.
void TAnimForm::setPlaying(bool playing) {
  // While a play runs the background stays as it is, so frames do not flicker.
  AnimPB->setVisible(!playing);
  EraseEnabled = !playing;
}

void TAnimForm::showMainPanel(bool shown) { MainPanel->setVisible(shown); }

void TAnimForm::setAnimStatus(const QString& text) { AnimStatusLab->setText(text); }

// update only schedules a repaint of the form; the picture, when asked for, is painted at once.
void TAnimForm::ClearWindow(bool repaintPicture) {
  update();
  if (repaintPicture) AnimPBPaint();
}

// The host's dialogs are used when given. Otherwise a Qt dialog object owned by the window is made
// on first use and kept.
platform::FileDialogs& TAnimForm::fileDialogs() {
  if (host_.dialogs != nullptr) return *host_.dialogs;
  if (!ownDialogs_) ownDialogs_ = std::make_unique<platform::QtFileDialogs>(this);
  return *ownDialogs_;
}

// ---- Bookmark, exit, modal run ----

void TAnimForm::ExitBtnClick() { ModalResult = 1; }

// The two buttons swap visibility, and that visibility is the bookmark state read by
// IsBookmarkSet.
void TAnimForm::BookmarkOffSBClick() {
  BookmarkOffSB->hide();
  BookmarkOnSB->show();
}

void TAnimForm::BookmarkOnSBClick() {
  BookmarkOnSB->hide();
  BookmarkOffSB->show();
}

// Any activation of the window clears the bookmark.
void TAnimForm::FormActivate() { BookmarkOnSBClick(); }

// The window is refitted to the current screen and the panels are placed before it is shown.
// Events are processed until a result is set, the window is hidden or dismissed, or it is deleted.
// The QPointer catches deletion during processEvents, and 2 is then returned without touching
// members. A loop ended by hiding or dismissal returns 0. Otherwise the result is 1 from Exit or 2
// from a close.
std::int32_t TAnimForm::ShowModal() {
  ModalResult = 0;
  setWindowModality(Qt::ApplicationModal);
  // The screen may have changed since the last visit.
  const QSize screen = screenSize();
  setGeometry(0, 0, screen.width(), screen.height());
  fitMainPanel();
  displayModes_->PlacePicture(false);
  panels_->PlaceInfoPanel(panels_->infoPanelCorner());
  panels_->PlaceCtrlPanel();
  // Over the screen of the window the user opened it from.
  platform::showOverScreen(*this, *platform::screenInUse(), *host_.windowPlacement);
  FormActivate();
  AnimPBPaint();
  const QPointer<TAnimForm> self(this);
  QEventLoop loop;
  while (!self.isNull() && ModalResult == 0 && isVisible() && !dismissed())
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (self.isNull()) return 2;
  info_->SetTimer(false);
  hide();
  return ModalResult;
}

}  // namespace qv32
