// Creation and destruction of the main window, its controls and the objects it owns.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QThread>
#include <algorithm>
#include <new>
#include <string>
#include <system_error>

#include "mainwin/EnvironmentFile.h"
#include "mainwin/MainMessages.h"
#include "mainwin/OptionsFeature.h"
#include "mainwin/OptsDialog.h"
#include "mainwin/MakeControl.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ScreenPlacement.h"
#include "mainwin/SearchFeature.h"
#include "mainwin/ZoomFeature.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/ThreeDFeature.h"
#include "mainwin/ViewsFeature.h"
#include "numerics/QV32Glob.h"
#include "platform/Display.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/Screen.h"
#include "platform/qt/TextFit.h"

namespace qv32 {

namespace {

bool endRequested = false;
int exitStatus = 0;

std::uint32_t rgbOf(const QColor& color) { return static_cast<std::uint32_t>(color.rgb()) & 0x00FFFFFFu; }

}  // namespace

void RequestProgramEnd(int status) {
  // The first reason to end decides the exit status.
  if (!endRequested) exitStatus = status;
  endRequested = true;
  if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(exitStatus);
}

bool ProgramEndRequested() { return endRequested; }
int ProgramExitStatus() { return exitStatus; }
void ResetProgramEndRequest() {
  endRequested = false;
  exitStatus = 0;
}

void QV32MainInitialization() {
  if (CpuType < 486) {
    platform::messages().show(platform::MessageKind::Information, kCpuTooOldText);
    RequestProgramEnd(1);
  }
}

// ---- Construction: the form resource, then FormCreate ----

TMainForm::TMainForm(MainFormHost host)
    : QWidget(nullptr), host_(std::move(host)), threeD_(std::make_unique<ThreeDFeature>(*this)),
      fourD_(std::make_unique<FourDFeature>(*this)),
      palettes_(std::make_unique<PaletteFeature>(*this)),
      zoom_(std::make_unique<ZoomFeature>(*this)),
      history_(std::make_unique<HistoryFeature>(*this)),
      sheets_(std::make_unique<ParameterSheets>(*this)),
      search_(std::make_unique<SearchFeature>(*this)),
      files_(std::make_unique<FilesFeature>(*this)),
      options_(std::make_unique<OptionsFeature>(*this, host_)),
      views_(std::make_unique<ViewsFeature>(*this)) {
  if (!host_.displayBitsPerPixel) host_.displayBitsPerPixel = &platform::displayBitsPerPixel;
  if (!host_.screenSize) host_.screenSize = &platform::primaryScreenSize;
  placement_ = new ScreenPlacement(*this, host_.screenSize);
  // Maximising steps through the fixed sizes instead of stretching the window.
  new platform::MaximiseCommand(*this, host_.windowPlacement.value_or(platform::windowPlacement()), [this] {
    if (created_) WMSysCommand(SystemCommand::Maximize);
  });
  if (host_.environment == nullptr) {
    ownEnvironment_ = std::make_unique<EnvironmentFile>(ProgramEnvironmentPlaces(options_->programDirectory()));
    host_.environment = ownEnvironment_.get();
  }
  setObjectName("MainForm");
  setWindowTitle(kTitle);
  setFont(captionFont(13));  // a character cell of 16 pixels
  createControls();
  attachFeatures();
  qApp->installEventFilter(this);

  // FormCreate. Each refusal ends creation at once: the half-made window must neither run its
  // handlers nor overwrite the environment file when it is destroyed.
  LastError = 0;
  if (!readDisplayDepth()) {
    RequestProgramEnd(1);
    return;
  }
  SizeMode = ScreenSizeMode(true);
  if (!SetScreenSizeMode(SizeMode)) {  // message 14: the screen is too small
    RequestProgramEnd(1);
    return;
  }
  // Number texts always use '.', whatever the user's locale says.
  QLocale::setDefault(QLocale::c());
  if (!createOwnedObjects()) {
    RequestProgramEnd(1);
    return;
  }
  WideView = false;
  options_->setDefaults();

  calculateStartImage();
  setSheetDefaults();
  created_ = true;

  SaveEnvOnExit = 1;
  // The default directories name one folder of the user's, made when a start keeps any of them;
  // the stored folders that still exist replace them.
  if (DirectoryList.empty()) DirectoryList = StartDirectories({});
  if (host_.environment != nullptr) host_.environment->load(*this);
  makeFirstStartFolder();
  // Once, whatever the settings file held: the start image was calculated without workers.
  options_->ApplyThreadCount();
}

void TMainForm::makeFirstStartFolder() {
  const std::filesystem::path folder = FirstStartFolder();
  const std::string directory = folder.string() + '/';
  if (std::ranges::find(DirectoryList, directory) == DirectoryList.end()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error) return;
  // Where the user has no folder to write, the program's directory, as before.
  const std::vector<std::string> programDirectories = options_->optsDlg().GetDirectories();
  for (std::size_t i = 0; i < DirectoryList.size() && i < programDirectories.size(); ++i)
    if (DirectoryList[i] == directory) DirectoryList[i] = programDirectories[i];
}

TMainForm::~TMainForm() {
  qApp->removeEventFilter(this);
  if (created_) FormDestroy();
}

void TMainForm::FormDestroy() {
  palettes_->SetCycling(false);
  // Written only by a window that was created completely: a half-made one holds no settings.
  if (host_.environment != nullptr) host_.environment->save(*this);
  history_->history().clear();
  palettes_->finish();
}

bool TMainForm::readDisplayDepth() {
  const std::int32_t bitsPerPixel = host_.displayBitsPerPixel();
  ScreenBitsPerPixel = bitsPerPixel;
  ScreenPlanes = 1;
  ScreenColorMode = bitsPerPixel / 8;
  // Only the exact depths: 15 bits would pass as palette mode by its byte count alone.
  if (bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 32) return true;
  platform::ShowErrorMessage(kUnsupportedDepthText);
  return false;
}

QSize TMainForm::screenSize() const { return host_.screenSize(); }

bool TMainForm::fourDMode() const { return fourD_->fourDMode(); }

void TMainForm::registerControl(Ctl c, QWidget* widget) {
  widget->setObjectName(QString::fromUtf8(controlName(c).data(), static_cast<qsizetype>(controlName(c).size())));
  controls_[static_cast<std::size_t>(c)] = widget;
}

template <typename T>
T* TMainForm::make(Ctl c, QWidget* parent) {
  return makeControl<T>(*this, c, parent);
}

namespace {

QLabel* label(QLabel* lab, const QString& text) {
  lab->setText(text);
  return lab;
}

QWidget* addSheet(QTabWidget* pages, const QString& caption) {
  // No frame around the pages: the sheets get the whole area the layout gives them.
  pages->setDocumentMode(true);
  auto* sheet = new QWidget();
  pages->addTab(sheet, caption);
  return sheet;
}

}  // namespace

void TMainForm::createControls() {
  MainSB = make<QScrollArea>(Ctl::MainSB, this);
  MainSB->setWidgetResizable(false);
  MainSB->setFrameShape(QFrame::NoFrame);
  MainPB = new platform::PaintBoxWidget(nullptr, rgbOf(palette().window().color()));
  MainPB->setObjectName("MainPB");
  MainSB->setWidget(MainPB);
  BottomPanel = make<QFrame>(Ctl::BottomPanel, this);
  RightPanel = make<QFrame>(Ctl::RightPanel, this);
  QuatPanel = make<QFrame>(Ctl::QuatPanel, this);
  QuatPanel->hide();
  // The wide view lays the bottom panel over the right panel's lower end: a panel paints its
  // own background rather than letting what lies beneath show through.
  for (QFrame* panel : {BottomPanel, RightPanel, QuatPanel}) {
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
  }
  createButtons();
  createViewPages();
  createParameterSheets();
  createInfoSheets();
  fourD_->createQuatPanel();
}

void TMainForm::attachFeatures() {
  // Each feature takes its widgets and connects its handlers once every control exists.
  palettes_->attach();
  files_->attach();
  zoom_->attach();
  views_->attach();
  history_->attach();
  sheets_->connectSizeEdits();
  search_->attach();
  options_->attach();
}

void TMainForm::createButtons() {
  const auto button = [this](Ctl c, const QString& caption) {
    QPushButton* b = make<QPushButton>(c, BottomPanel);
    b->setText(caption);
    return b;
  };
  LoadBtn = button(Ctl::LoadBtn, "&Load");
  SaveBtn = button(Ctl::SaveBtn, "&Save");
  CalcBtn = button(Ctl::CalcBtn, "&Calculate");
  AnimBtn = button(Ctl::AnimBtn, "&Anim.");
  QuatBtn = button(Ctl::QuatBtn, "&4D");
  button(Ctl::ColsBtn, "C&olors");
  button(Ctl::OptsBtn, "O&ptions");
  button(Ctl::HelpBtn, "&Help");
  ExitBtn = button(Ctl::ExitBtn, "E&xit");
  connect(CalcBtn, &QPushButton::clicked, this, [this] { CalcBtnClick(); });
  connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
}

void TMainForm::createViewPages() {
  auto* viewPanel = make<QFrame>(Ctl::ViewPanel, RightPanel);
  auto* viewsPG = make<QTabWidget>(Ctl::ViewsPG, viewPanel);
  const std::uint32_t background = rgbOf(palette().window().color());

  QWidget* history = addSheet(viewsPG, "History");
  registerControl(Ctl::HistorySheet, history);
  label(make<QLabel>(Ctl::HistDescrLab, history), "Description:");
  label(make<QLabel>(Ctl::HistImageLab, history), "Image:");
  make<QListWidget>(Ctl::HistLB, history);
  auto* histPanel = make<QFrame>(Ctl::HistPanel, history);
  histPanel->setFrameShape(QFrame::Box);
  make<platform::PaintBoxWidget>(Ctl::HistPB, histPanel)->setBackgroundColor(background);
  auto* histOpts = make<QGroupBox>(Ctl::HistOptsGB, history);
  histOpts->setTitle("Options");
  auto* showImage = new QCheckBox("Show image", histOpts);
  showImage->setObjectName("HistShowImageCB");
  showImage->setGeometry(6, 18, 120, 20);
  auto* entries = new RadioGroup(histOpts, "HistEntriesRG");
  entries->setTitle("# of entries");
  entries->setGeometry(130, 12, 130, 76);
  entries->setColumns(2);
  entries->setItems({"32", "64", "128", "256"});
  entries->onChange = [this, entries] { history_->SetHistCapacity(entries->itemIndex()); };
  make<QPushButton>(Ctl::HistRecalcBtn, history)->setText("Recalculate");

  const auto viewSheet = [&](Ctl sheetCtl, Ctl panelCtl, Ctl boxCtl, const QString& caption) {
    QWidget* sheet = addSheet(viewsPG, caption);
    registerControl(sheetCtl, sheet);
    auto* panel = make<QFrame>(panelCtl, sheet);
    panel->setFrameShape(QFrame::Box);
    auto* box = make<platform::PaintBoxWidget>(boxCtl, panel);
    box->setBackgroundColor(background);
    return box;
  };
  viewSheet(Ctl::PreviewSheet, Ctl::PreviewPanel, Ctl::PreviewPB, "Preview");
  viewSheet(Ctl::SearchSheet, Ctl::SearchPanel, Ctl::SearchPB, "Search");
  viewSheet(Ctl::JuliaSheet, Ctl::JuliaPanel, Ctl::JuliaPB, "Julia");
  threeD_->createSheet(viewsPG, background);
}

void TMainForm::createParameterSheets() {
  MainPG = make<QTabWidget>(Ctl::MainPG, RightPanel);
  ParamsSheet = addSheet(MainPG, "Parameters");
  registerControl(Ctl::ParamsSheet, ParamsSheet);
  QWidget* colors = addSheet(MainPG, "Colors");
  registerControl(Ctl::ColorsSheet, colors);
  QWidget* views = addSheet(MainPG, "Views");
  registerControl(Ctl::ViewsSheet, views);
  QWidget* infos = addSheet(MainPG, "Infos");
  registerControl(Ctl::InfosSheet, infos);

  ParamsPG = make<QTabWidget>(Ctl::ParamsPG, ParamsSheet);
  CalculationSheet = addSheet(ParamsPG, "Calculation");
  registerControl(Ctl::CalculationSheet, CalculationSheet);
  QWidget* graphic = addSheet(ParamsPG, "Graphic");
  registerControl(Ctl::GraphicSheet, graphic);
  QWidget* optim = addSheet(ParamsPG, "Optimization");
  registerControl(Ctl::OptimSheet, optim);
  sheets_->createCalculationSheet(CalculationSheet);
  sheets_->createGraphicSheet(graphic);
  sheets_->createOptimSheet(optim);
  palettes_->createSheet(colors);
  createViewsSheet(views);
}

void TMainForm::createViewsSheet(QWidget* sheet) {
  auto* sizes = make<QGroupBox>(Ctl::ViewSizesGB, sheet);
  sizes->setTitle("View sizes");
  auto* search = make<QGroupBox>(Ctl::SearchParamsGB, sheet);
  search->setTitle("Search param.");
  const QStringList viewSizes = {"256\u00B2", "208\u00B2", "160\u00B2", "112\u00B2", "  64\u00B2"};
  const auto combo = [this](Ctl c, QWidget* parent, const QStringList& items) {
    auto* cb = make<QComboBox>(c, parent);
    cb->addItems(items);
    return cb;
  };
  combo(Ctl::PreviewSizeCB, sizes, viewSizes);
  label(make<QLabel>(Ctl::PreviewSizeLab, sizes), "Preview:");
  combo(Ctl::SearchSizeCB, sizes, viewSizes);
  label(make<QLabel>(Ctl::SearchSizeLab, sizes), "Search:");
  combo(Ctl::JuliaSizeCB, sizes, viewSizes);
  label(make<QLabel>(Ctl::JuliaSizeLab, sizes), "Julia:");
  combo(Ctl::ThreeDSizeCB, sizes, viewSizes);
  label(make<QLabel>(Ctl::ThreeDSizeLab, sizes), "3D:");
  combo(Ctl::SearchFactorCB, search, {"Lowest", "Low", "Normal", "High", "Highest"});
  label(make<QLabel>(Ctl::SearchFactorLab, search), "Zoom factor:");
  auto* accel = make<QSlider>(Ctl::SearchAccelTB, search);
  label(make<QLabel>(Ctl::SearchAccelLab, search), "Acceleration:");
  auto* speed = make<QSlider>(Ctl::SearchSpeedTB, search);
  label(make<QLabel>(Ctl::SearchSpeedLab, search), "Speed:");
  for (QSlider* slider : {accel, speed}) {
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 9);
  }
  threeD_->createOptions(sheet);
}

void TMainForm::createInfoSheets() {
  InfosPG = make<QTabWidget>(Ctl::InfosPG, control(Ctl::InfosSheet));
  QWidget* types = addSheet(InfosPG, "Types");
  registerControl(Ctl::TypesSheet, types);
  QWidget* system = addSheet(InfosPG, "System");
  registerControl(Ctl::SystemSheet, system);
  QWidget* about = addSheet(InfosPG, "QV32");
  registerControl(Ctl::QV32Sheet, about);

  label(make<QLabel>(Ctl::FTInfoLab1, types), "Fractal types:");
  make<QListWidget>(Ctl::FTInfoLB, types);
  label(make<QLabel>(Ctl::FTInfoLab2, types), "Preview:");
  auto* typePanel = make<QFrame>(Ctl::FTInfoPanel, types);
  typePanel->setFrameShape(QFrame::Box);
  make<platform::PaintBoxWidget>(Ctl::FTInfoPB, typePanel)->setBackgroundColor(rgbOf(palette().window().color()));
  auto* features = make<QGroupBox>(Ctl::FTFeaturesGB, types);
  features->setTitle("Features");
  make<QCheckBox>(Ctl::FTInfoJuliaCB, features)->setText("Julia set");
  make<QCheckBox>(Ctl::FTInfoZoomCB, features)->setText("Zooming");
  make<QCheckBox>(Ctl::FTInfoLargeCB, features)->setText("Large integer");
  make<QCheckBox>(Ctl::FTInfoQuatCB, features)->setText("Quaternion set");

  sheets_->createSystemSheets(system, about);
}

bool TMainForm::createOwnedObjects() {
  try {
    options_->createDialogs();
    MainFractal = std::make_unique<TFractal>(&MainPB->paintBox(), true);
    views_->createFractals(*static_cast<platform::PaintBoxWidget*>(control(Ctl::HistPB)));
    fourD_->createQuatBitmap();
    history_->history().setCapacityIndex(0);
    palettes_->takeCyclePalette();
    return true;
  } catch (const std::bad_alloc&) {
    // Nothing set a number here; 0 says so.
    platform::ShowErrorMessage(std::string(kNotEnoughMemoryText) + "0");
    return false;
  }
}

void TMainForm::calculateStartImage() {
  MainFractal->SetSizeRec(TSize{512, 512});
  followMainFractalSize();
  MainFractal->Calculate();
  MainPBPaint();
}

void TMainForm::setSheetDefaults() {
  zoom_->setDefaults();

  views_->setSizeDefaults();
  search_->setDefaults();
  threeD_->setDefaults();

  history_->setDefaults();
  palettes_->setDefaults();
  views_->setFractalDefaults();

  UpdateAll();
  palettes_->SelectPaletteMarker(1);
  ForeignPicture = false;
  fourD_->options().setQuatDefaults();
  // The types sheet lists the calculation sheet's types.
  views_->fillTypeList(ParameterSheets::fractalTypeNames());
  sheets_->setDefaults();
  BackgroundColor = rgbOf(palette().window().color());
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) AppOnActivate();
  });
}

void TMainForm::followMainFractalSize() {
  MainPB->setBoxSize(MainFractal->GetWidth(), MainFractal->GetHeight());
}



// ---- Messages ----

void TMainForm::ShowError(std::int32_t number, std::string_view detail) {
  if (number < 0 || number >= kMainMessageCount) return;
  std::string text(MainErrorMessages[static_cast<std::size_t>(number)]);
  text += detail;
  platform::ShowErrorMessage(text);
  LastError = number;
  MainPBPaint();
  palettes_->ColorsPBPaint();
}

// ---- The end, activation, keys, frame commands ----

void TMainForm::ExitBtnClick() { RequestProgramEnd(0); }

void TMainForm::closeEvent(QCloseEvent* event) {
  RequestProgramEnd(0);
  event->accept();
}

void TMainForm::AppOnActivate() {
  if (!created_) return;
  if (host_.displayBitsPerPixel() != ScreenBitsPerPixel) {
    platform::messages().show(platform::MessageKind::Information, kColorModeChangedText);
    RequestProgramEnd(1);
    return;
  }
  // Only a screen that no longer holds the shown mode changes it; the stored choice stays.
  const std::int32_t heldMode = ScreenSizeMode(false);
  if (appliedSizeMode_ > heldMode) {
    SetScreenSizeMode(heldMode);
    if (WideView) SetWideView(true);
  }
  MainPBPaint();
  palettes_->ColorsPBPaint();
  sheets_->ShowSystemInfo();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  // The form sees keys before the focused control and lets every key go on to it. A key event
  // passes the application's filters again at each parent it propagates to: act only at its
  // first receiver, the focused control (or the form itself when nothing has the focus).
  if (event->type() == QEvent::KeyPress && created_) {
    const QWidget* first = focusWidget() != nullptr ? focusWidget() : this;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == first && key->key() == Qt::Key_F1 && !key->isAutoRepeat()) SetWideView(!WideView);
    // F2 is a left click on the animation button.
    if (watched == first && key->key() == Qt::Key_F2 && !key->isAutoRepeat())
      options_->AnimBtnMouseDown(Qt::LeftButton);
  }
  // A press of any other button on the animation button resumes a kept animation window.
  if (event->type() == QEvent::MouseButtonPress && created_ && watched == AnimBtn) {
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (button != Qt::LeftButton) {
      options_->AnimBtnMouseDown(button);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv32
