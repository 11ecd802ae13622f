/*
 * A modal options dialog. The caller pushes values in with the Set* methods, calls ShowModal, and
 * after acceptance reads them back with the Get* methods. showEvent copies the stored fields into
 * the controls, and the controls' handlers write the user's choices back into those fields. The
 * zoom edits are linked: the zoom-out percent is 10000 divided by the zoom-in percent, rounded.
 * The seven directory edits are filled from the directory list through whichever slot a Browse
 * button last selected.
 */
#include "mainwin/OptsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <cmath>

#include "mainwin/Controls.h"
#include "mainwin/OptsDialogDirList.h"
#include "mainwin/WindowLayout.h"
#include "numerics/QV32Glob.h"
#include "platform/qt/Screen.h"
#include "platform/qt/TextFit.h"

namespace qv32 {
namespace {

// The index of the checked ThreadsRG button picks the count; 0 stands for the "All cores" item.
constexpr std::array<std::int32_t, 4> kThreadCounts{0, 1, 2, 4};
constexpr const char* kThreadsHint =
    "All cores: every picture is calculated in many small parts on all the processor's cores.\n"
    "Worker threads: 1, 2 or 4 threads each calculate one part of the picture on one core.\n"
    "They help in the precision modes other than \"Very fast but not very precise\" with the\n"
    "floating-point types, which All cores calculates on one core, or to leave cores free for\n"
    "other programs; otherwise All cores is faster where there are more cores than threads.";
// The two ranges mirror each other through 10000/x: 10000/99 rounds to 101, and 10000/10 is 1000.
constexpr std::int32_t kMinZoomIn = 10;
constexpr std::int32_t kMaxZoomIn = 99;
constexpr std::int32_t kMinZoomOut = 101;
constexpr std::int32_t kMaxZoomOut = 1000;

// Ties to even, the rounding the factors were always shown with (312.5 -> 312).
std::int32_t roundHalfEven(double value) { return static_cast<std::int32_t>(std::lrint(value)); }

std::int32_t editInteger(const QLineEdit& edit, std::int32_t fallback) {
  // The text holds no '%', so this is a plain trimmed integer with a fallback.
  return StrToIntBeforePercent(edit.text().toStdString(), fallback);
}

QString decimal(std::int32_t value) { return QString::number(value); }

QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  return label;
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& name, const QString& text, int x, int y) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setGeometry(x, y, 290, 20);
  return box;
}

}  // namespace

// FormCreate needs ThreadsRG and OptsDirLB, so it runs after the groups are built, and text
// fitting runs last, once every text exists.
TOptsDlg::TOptsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("OptsDlg");
  setWindowTitle("Define options");
  setFont(captionFont(kDialogFontPixels));
  setFixedSize(640, 560);
  createSizeAndThreadGroups();
  createFlagsAndNumbers();
  createDirectories();
  createBrowserAndButtons();
  FormCreate();
  platform::fitTexts(this);
}

TOptsDlg::~TOptsDlg() = default;

void TOptsDlg::createSizeAndThreadGroups() {
  FormSizeRG = new RadioGroup(this, "FormSizeRG");
  FormSizeRG->setTitle("Main form window size");
  FormSizeRG->setGeometry(8, 8, 150, 140);
  FormSizeRG->setItems({"800 * 600", "1024 * 768", "1152 * 864", "1280 * 1024", "1600 * 1200"});
  FormSizeRG->onChange = [this] {
    // formSize_ is 1-based (item 0 is mode 1); when no button is checked (index -1), the value is
    // kept.
    if (FormSizeRG->itemIndex() >= 0) formSize_ = FormSizeRG->itemIndex() + 1;
  };

  ThreadsRG = new RadioGroup(this, "ThreadsRG");
  ThreadsRG->setTitle("# of threads for parallelizing calculation");
  ThreadsRG->setGeometry(166, 8, 466, 80);
  ThreadsRG->setColumns(2);
  ThreadsRG->setItems({"All cores (normal)", "1 worker thread (whole picture)", "2 worker threads (halves)",
                       "4 worker threads (quarters)"});
  ThreadsRG->setToolTip(kThreadsHint);
  ThreadsRG->onChange = [this] {
    const int index = ThreadsRG->itemIndex();
    if (index >= 0) threads_ = kThreadCounts[static_cast<std::size_t>(index)];
  };

  MemoryGB = new RadioGroup(this, "MemoryGB");
  MemoryGB->setTitle("Memory management (concerns 3D/4D)");
  MemoryGB->setGeometry(166, 92, 280, 56);
  MemoryGB->setItems({"Normal memory usage (faster)", "Memory compression (slower)"});
  MemoryGB->onChange = [this] {
    // memoryMode_ is 1 for normal use and 2 for compression, matching SetMemoryMode and FormShow.
    if (MemoryGB->itemIndex() >= 0) memoryMode_ = static_cast<std::uint8_t>(MemoryGB->itemIndex() + 1);
  };
}

void TOptsDlg::createFlagsAndNumbers() {
  EnvirCB = makeCheckBox(this, "EnvirCB", "Save current environment before exiting", 8, 156);
  WideScreenCB = makeCheckBox(this, "WideScreenCB", "Wide screen mode (F1)", 8, 178);
  MatchRatioCB = makeCheckBox(this, "MatchRatioCB", "Match coordinate ratio with fractal size", 8, 200);
  AnimWindCB = makeCheckBox(this, "AnimWindCB", "Keep animation window in background", 8, 222);
  CaptureMouseCB = makeCheckBox(this, "CaptureMouseCB", "Capture mouse in real time windows", 8, 244);
  // clicked fires only on user clicks, not on setChecked, so FormShow's updates do not loop back
  // into these fields.
  connect(EnvirCB, &QCheckBox::clicked, this, [this](bool on) { envir_ = on; });
  connect(WideScreenCB, &QCheckBox::clicked, this, [this](bool on) { wideScreen_ = on; });
  connect(MatchRatioCB, &QCheckBox::clicked, this, [this](bool on) { matchRatio_ = on; });
  connect(AnimWindCB, &QCheckBox::clicked, this, [this](bool on) { animWind_ = on; });
  connect(CaptureMouseCB, &QCheckBox::clicked, this, [this](bool on) {
    // Only the capture-mouse bit changes; the other option bits are kept.
    optionFlags_ = on ? static_cast<std::uint8_t>(optionFlags_ | kOptionCaptureMouse)
                      : static_cast<std::uint8_t>(optionFlags_ & ~kOptionCaptureMouse);
  });

  makeLabel(this, "Zoom-in/out factor (%):", 320, 158);
  // The patterns allow up to two, four and three digits or blanks for zoom-in, zoom-out and JPEG
  // quality.
  ZoomInFacME = makeMaskEdit(this, "ZoomInFacME", "[0-9 ]{0,2}");
  ZoomInFacME->setGeometry(320, 178, 40, 22);
  makeLabel(this, "/", 366, 181);
  ZoomOutFacME = makeMaskEdit(this, "ZoomOutFacME", "[0-9 ]{0,4}");
  ZoomOutFacME->setGeometry(378, 178, 50, 22);
  makeLabel(this, "Compression quality for JPEGs (%):", 320, 210);
  JPGME = makeMaskEdit(this, "JPGME", "[0-9 ]{0,3}");
  JPGME->setGeometry(320, 230, 50, 22);
  // Focus leaving one of these edits reaches eventFilter, which runs the matching exit check.
  for (QLineEdit* edit : {ZoomInFacME, ZoomOutFacME, JPGME}) edit->installEventFilter(this);
}

void TOptsDlg::createDirectories() {
  auto* group = new QGroupBox("Default directories", this);
  group->setGeometry(8, 272, 624, 196);
  static constexpr std::array<const char*, kDirectoryCount> kLabels{"QVR/QVF:", "QVQ/QVO:", "QVA:", "QVT:",
                                                                    "QVP:",     "QVC:",     "QVB:"};
  static constexpr std::array<const char*, kDirectoryCount> kEditNames{
      "ImageDirEdit", "QuatDirEdit", "AnimDirEdit", "TextDirEdit", "PlayDirEdit", "ColorDirEdit", "BuffDirEdit"};
  static constexpr std::array<const char*, kDirectoryCount> kButtonNames{
      "ImageDirBtn", "QuatDirBtn", "AnimDirBtn", "TextDirBtn", "PlayDirBtn", "ColorDirBtn", "BuffDirBtn"};
  for (int slot = 0; slot < kDirectoryCount; ++slot) {
    const auto i = static_cast<std::size_t>(slot);
    const int y = 20 + slot * 24;
    makeLabel(group, kLabels[i], 8, y + 3);
    DirEdits[i] = new QLineEdit(group);
    DirEdits[i]->setObjectName(kEditNames[i]);
    DirEdits[i]->setGeometry(76, y, 250, 22);
    DirBtns[i] = new QPushButton("Browse", group);
    DirBtns[i]->setObjectName(kButtonNames[i]);
    DirBtns[i]->setGeometry(332, y, 60, 22);
    // Browse only records which slot the next directory chosen in the list will fill, through
    // TakeDirectory.
    connect(DirBtns[i], &QPushButton::clicked, this, [this, slot] { selectedSlot_ = slot; });
  }
  OptsDriveCB = new QComboBox(group);
  OptsDriveCB->setObjectName("OptsDriveCB");
  OptsDriveCB->setGeometry(400, 20, 216, 22);
  // "/" always comes first; mounted roots already listed are not added twice.
  OptsDriveCB->addItem("/");
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (volume.isValid() && volume.isReady() && OptsDriveCB->findText(volume.rootPath()) < 0)
      OptsDriveCB->addItem(volume.rootPath());
  }
  connect(OptsDriveCB, &QComboBox::activated, this, [this] { OptsDriveCBChange(); });
  OptsDirLB = new OptsDialogDirList(group);
  OptsDirLB->setGeometry(400, 46, 216, 142);
  platform::markShowsData(OptsDriveCB);
  platform::markShowsData(OptsDirLB);
}

void TOptsDlg::createBrowserAndButtons() {
  auto* group = new QGroupBox("Browser name and directory (for help file)", this);
  group->setGeometry(8, 474, 440, 78);
  makeLabel(group, "Name:", 8, 23);
  NameEdit = new QLineEdit(group);
  NameEdit->setObjectName("NameEdit");
  NameEdit->setGeometry(76, 20, 356, 22);
  makeLabel(group, "Directory:", 8, 49);
  DirectEdit = new QLineEdit(group);
  DirectEdit->setObjectName("DirectEdit");
  DirectEdit->setGeometry(76, 46, 356, 22);

  OkBtn = new QPushButton("&OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setGeometry(464, 490, 80, 26);
  OkBtn->setDefault(true);
  CloseBtn = new QPushButton("&Close", this);
  CloseBtn->setObjectName("CloseBtn");
  CloseBtn->setGeometry(552, 490, 80, 26);
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptsDlg::FormCreate() {
  const bool threadsAvailable = SysInfo.IsNT;
  // Without SysInfo.IsNT, only "All cores" and one worker thread can be chosen.
  ThreadsRG->button(2)->setEnabled(threadsAvailable);
  ThreadsRG->button(3)->setEnabled(threadsAvailable);
  ThreadsRG->setItemIndex(0);
  // The list's first directory change fills the first slot; the others follow by hand.
  OptsDirLB->setDirectory(QCoreApplication::applicationDirPath());
  OptsDirLB->onChange = [this] { TakeDirectory(); };
  // Each pass points selectedSlot_ at the next edit, so every slot starts with the application
  // directory; the reset to 0 then sends later list changes to the first slot until a Browse
  // button picks another.
  for (selectedSlot_ = 0; selectedSlot_ < kDirectoryCount; ++selectedSlot_) TakeDirectory();
  selectedSlot_ = 0;
}

bool TOptsDlg::ShowModal() { return exec() == QDialog::Accepted; }

void TOptsDlg::showEvent(QShowEvent* event) {
  // The stored values go into the controls before the dialog becomes visible.
  FormShow(platform::primaryScreenSize());
  QDialog::showEvent(event);
}

bool TOptsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == ZoomInFacME) ZoomInFacMEExit();
    if (watched == ZoomOutFacME) ZoomOutFacMEExit();
    if (watched == JPGME) JPGMEExit();
  }
  // The focus event is passed on, not consumed.
  return QDialog::eventFilter(watched, event);
}

void TOptsDlg::FormShow(QSize screen) {
  const std::int32_t largest = sizeModeForScreen(screen.width(), screen.height());
  for (std::int32_t mode = kMinSizeMode; mode <= kMaxSizeMode; ++mode)
    FormSizeRG->button(mode - kMinSizeMode)->setEnabled(mode <= largest);
  FormSizeRG->setItemIndex(formSize_ - 1);
  EnvirCB->setChecked(envir_);
  MatchRatioCB->setChecked(matchRatio_);
  AnimWindCB->setChecked(animWind_);
  WideScreenCB->setChecked(wideScreen_);
  ZoomInFacME->setText(decimal(zoomInFac_));
  JPGME->setText(decimal(jpgQuality_));
  // Any other memoryMode_ leaves the group's current choice as it is.
  if (memoryMode_ == 1 || memoryMode_ == 2) MemoryGB->setItemIndex(memoryMode_ - 1);
  CaptureMouseCB->setChecked((optionFlags_ & kOptionCaptureMouse) != 0);
  ShowZoomOut();
}

// For example, zoomInFac_ 30 shows 10000/30 = 333.33 as 333.
void TOptsDlg::ShowZoomOut() { ZoomOutFacME->setText(decimal(roundHalfEven(10000.0 / zoomInFac_))); }

void TOptsDlg::SetFormSize(std::int32_t mode) {
  formSize_ = mode;
  ClampVariant(formSize_, kMinSizeMode, kMaxSizeMode);
}

void TOptsDlg::SetZoomInFac(std::int32_t percent) {
  zoomInFac_ = percent;
  ClampVariant(zoomInFac_, kMinZoomIn, kMaxZoomIn);
}

void TOptsDlg::SetJPGQuality(std::int32_t quality) {
  jpgQuality_ = quality;
  ClampVariant(jpgQuality_, 1, 100);
}

void TOptsDlg::SetMemoryMode(std::uint8_t mode) {
  // Any other mode is ignored, so the previous choice stays.
  if (mode == 1 || mode == 2) memoryMode_ = mode;
}

void TOptsDlg::SetThreads(std::int32_t count) {
  int index = -1;
  switch (count) {
    case 0: index = 0; break;
    case 1: index = 1; break;
    // A count whose button is disabled falls back to one worker thread: SetThreads(4) without IsNT
    // checks index 1 and stores 1.
    case 2: index = ThreadsRG->button(2)->isEnabled() ? 2 : 1; break;
    case 4: index = ThreadsRG->button(3)->isEnabled() ? 3 : 1; break;
    default: return;  // no button for it, and the engine runs no other count
  }
  ThreadsRG->setItemIndex(index);
  // Re-checking the button that is already checked runs no handler; the value must follow anyway.
  threads_ = kThreadCounts[static_cast<std::size_t>(index)];
}

void TOptsDlg::ZoomInFacMEExit() {
  // Unreadable text reads as 50. The text is rewritten only when the clamp moved the value, and
  // the cleared modified flag keeps OkBtnClick from running the check again.
  zoomInFac_ = editInteger(*ZoomInFacME, 50);
  // The edit takes two digits, but a pasted or negative text must not reach 0 either.
  if (ClampVariant(zoomInFac_, kMinZoomIn, kMaxZoomIn)) ZoomInFacME->setText(decimal(zoomInFac_));
  ZoomInFacME->setModified(false);
  ShowZoomOut();
}

void TOptsDlg::ZoomOutFacMEExit() {
  // Unreadable text reads as 50, which the clamp raises to 101. Example: "250" gives zoom-in 40,
  // and "300" gives 33.33, rounded to 33.
  std::int32_t zoomOut = editInteger(*ZoomOutFacME, 50);
  ClampVariant(zoomOut, kMinZoomOut, kMaxZoomOut);
  ZoomOutFacME->setText(decimal(zoomOut));
  zoomInFac_ = roundHalfEven(10000.0 / zoomOut);
  ZoomInFacME->setText(decimal(zoomInFac_));
}

void TOptsDlg::JPGMEExit() {
  // Unreadable text reads as 90; the text is always rewritten, so it shows exactly the stored
  // quality.
  jpgQuality_ = editInteger(*JPGME, 90);
  ClampVariant(jpgQuality_, 1, 100);
  JPGME->setText(decimal(jpgQuality_));
}

void TOptsDlg::OkBtnClick() {
  // Enter closes the dialog without the edit losing its focus; what was typed still counts.
  if (ZoomOutFacME->isModified()) ZoomOutFacMEExit();
  if (ZoomInFacME->isModified()) ZoomInFacMEExit();
  if (JPGME->isModified()) JPGMEExit();
  accept();
}

void TOptsDlg::OptsDriveCBChange() { OptsDirLB->setDirectory(OptsDriveCB->currentText()); }

void TOptsDlg::TakeDirectory() {
  if (selectedSlot_ < 0 || selectedSlot_ >= kDirectoryCount) return;
  QString directory = OptsDirLB->directory();
  // The trailing '/' lets a file name be appended directly.
  if (!directory.endsWith('/')) directory += '/';
  DirEdits[static_cast<std::size_t>(selectedSlot_)]->setText(directory);
}

void TOptsDlg::SetDirectories(const std::vector<std::string>& directories) {
  // Edits without a matching entry are blanked, and entries beyond the seven edits are ignored.
  for (std::size_t i = 0; i < DirEdits.size(); ++i)
    DirEdits[i]->setText(i < directories.size() ? QString::fromStdString(directories[i]) : QString());
}

std::vector<std::string> TOptsDlg::GetDirectories() const {
  std::vector<std::string> directories;
  directories.reserve(DirEdits.size());
  for (const QLineEdit* edit : DirEdits) directories.push_back(edit->text().toStdString());
  return directories;
}

void TOptsDlg::SetBrowser(const std::string& path) {
  // Paths written by earlier editions use '\'; ours use '/'.
  const std::size_t split = path.find_last_of("\\/");
  // Example: "/usr/bin/browser" splits into "/usr/bin/" and "browser"; a path with no separator is
  // all name and no directory.
  const std::size_t nameStart = split == std::string::npos ? 0 : split + 1;
  DirectEdit->setText(QString::fromStdString(path.substr(0, nameStart)));
  NameEdit->setText(QString::fromStdString(path.substr(nameStart)));
}

std::string TOptsDlg::GetBrowser() const {
  const std::string path = (DirectEdit->text() + NameEdit->text()).toStdString();
  // When both edits are empty the caller gets kDefaultBrowser, never an empty path.
  return path.empty() ? std::string(kDefaultBrowser) : path;
}

}  // namespace qv32
