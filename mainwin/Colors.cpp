/*
 * Runs the dialog in which the user picks anchor colours and blends them into a palette
 * definition. The constructor lays out fixed-position widgets, connects them to their handlers and
 * ends with FormCreate, which sets the initial state and paints the pickers. A colour is picked
 * with a left click on the grey or colour space, or typed into the RGB edits and taken with Take.
 * pickAnchor stores it in the current slot; anchors_, anchorCount_ and currentAnchor_ track the
 * slots, and a currentAnchor_ of -1 means no slot takes a colour. Create palette blends the
 * anchors into stripes and text lines in the memo, and Save writes those lines to a .QVC file.
 */
#include "mainwin/Colors.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <cmath>

#include "mainwin/ColorsDialogBlend.h"
#include "mainwin/ColorsDialogBox.h"
#include "mainwin/Controls.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/QtInputPump.h"
#include "mainwin/files/PaletteFile.h"
#include "numerics/QV32Glob.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

constexpr QSize kGraySpaceSize{78, 200};
// 384 pixels make 12 hue segments of 32 pixels each, and the 4 steps make cells 8 pixels wide.
constexpr QSize kColorSpaceSize{384, 200};
// Each created colour is a stripe 2 pixels wide, so 235 stripes fill the width and the painter
// clips any beyond.
constexpr QSize kResultSize{470, 70};
// The left edge of the controls right of the colour space.
constexpr int kRightColumn = 490;

QColor toQColor(std::uint32_t anchor) {
  const PaletteRgb rgb = RgbOfAnchor(anchor);
  return {rgb.red, rgb.green, rgb.blue};
}

QRgb toQRgb(PaletteRgb rgb) { return qRgb(rgb.red, rgb.green, rgb.blue); }

std::uint32_t anchorOfPixel(QRgb pixel) {
  return AnchorOfRgb({static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
                      static_cast<std::uint8_t>(qBlue(pixel))});
}

ColorsDialogBox* makeBox(QWidget* parent, const QString& name, QRect geometry, bool withImage) {
  auto* box = new ColorsDialogBox(parent, name);
  box->setGeometry(geometry);
  // Only the two pickers and the result strip draw from an image; the anchor boxes and AnchColPB
  // are coloured with setColor.
  if (withImage) box->image = QImage(geometry.size(), QImage::Format_RGB32);
  return box;
}

QLabel* makeLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, QRect geometry) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setGeometry(geometry);
  return button;
}

// The low byte of the edit's integer; a text that is no number counts 0.
std::uint8_t componentOf(const QLineEdit& edit) {
  // Only the low byte is kept, so "300" gives 44.
  return static_cast<std::uint8_t>(StrToIntBeforePercent(edit.text().toStdString(), 0) & 0xFF);
}

}  // namespace

TColsDlg::TColsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("ColsDlg");
  setWindowTitle("Define color palette");
  setFont(captionFont(kDialogFontPixels));
  setFixedSize(640, 560);
  createPickers();
  createAnchors();
  createRgbAndResult();
  createButtons();
  // FormCreate runs last because it paints into the widgets made above.
  FormCreate();
}

TColsDlg::~TColsDlg() = default;

void TColsDlg::createPickers() {
  makeLabel(this, "Color description:", 8, 4);
  makeLabel(this, "Grey space:", 8, 22);
  makeLabel(this, "Color space:", 96, 22);
  GraySpacePB = makeBox(this, "GraySpacePB", {{8, 40}, kGraySpaceSize}, true);
  ColorSpacePB = makeBox(this, "ColorSpacePB", {{96, 40}, kColorSpaceSize}, true);
  for (ColorsDialogBox* space : {GraySpacePB, ColorSpacePB}) {
    // Each lambda captures its own box, so the same handlers serve both pickers.
    space->onMove = [this, space](QPoint position) { SpaceMouseMove(*space, position); };
    space->onPress = [this, space](Qt::MouseButton button, QPoint position) {
      SpaceMouseDown(*space, button, position);
    };
  }
  makeLabel(this, "Brightness:", kRightColumn, 40);
  auto* less = makeButton(this, "LessBtn", "&Less", {kRightColumn, 58, 60, 24});
  auto* more = makeButton(this, "MoreBtn", "&More", {kRightColumn + 64, 58, 60, 24});
  auto* zero = makeButton(this, "ZeroBtn", "><", {kRightColumn + 32, 86, 60, 24});
  connect(less, &QPushButton::clicked, this, [this] { LessBtnClick(); });
  connect(more, &QPushButton::clicked, this, [this] { MoreBtnClick(); });
  connect(zero, &QPushButton::clicked, this, [this] { ZeroBtnClick(); });
}

void TColsDlg::createAnchors() {
  makeLabel(this, "Anchor", 8, 248);
  makeLabel(this, "colors:", 8, 264);
  for (std::int32_t i = 0; i < kMaxAnchors; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    auto* panel = new QFrame(this);
    panel->setObjectName(QString("AnchPanel%1").arg(i));
    panel->setFrameShape(QFrame::Panel);
    panel->setLineWidth(2);
    panel->setGeometry(60 + i * 48, 246, 42, 42);
    AnchPanels[slot] = panel;
    AnchPBs[slot] = makeBox(panel, QString("Anch%1PB").arg(i), {5, 5, 32, 32}, false);
    AnchPBs[slot]->onPress = [this, i](Qt::MouseButton button, QPoint) { AnchorMouseDown(i, button); };
  }
}

void TColsDlg::createRgbAndResult() {
  // Beside the colour space, below the brightness buttons: none of its columns is covered.
  makeLabel(this, "RGB value:", kRightColumn, 122);
  // Each edit takes up to three digits or blanks, so at most 999 before componentOf cuts the value
  // to a byte.
  RedME = makeMaskEdit(this, "RedME", "[0-9 ]{0,3}");
  GreenME = makeMaskEdit(this, "GreenME", "[0-9 ]{0,3}");
  BlueME = makeMaskEdit(this, "BlueME", "[0-9 ]{0,3}");
  RedME->setGeometry(kRightColumn, 140, 40, 22);
  GreenME->setGeometry(kRightColumn + 44, 140, 40, 22);
  BlueME->setGeometry(kRightColumn + 88, 140, 40, 22);
  AnchColPB = makeBox(this, "AnchColPB", {kRightColumn, 170, 64, 64}, false);
  TakeBtn = makeButton(this, "TakeBtn", "&Take", {kRightColumn + 74, 170, 54, 24});
  connect(TakeBtn, &QPushButton::clicked, this, [this] { TakeBtnClick(); });

  makeLabel(this, "Colors", 8, 300);
  makeLabel(this, "desired:", 60, 300);
  TotalColorsME = makeMaskEdit(this, "TotalColorsME", "[0-9 ]{0,3}");
  TotalColorsME->setGeometry(120, 297, 44, 22);
  // The filter catches the field losing focus and reads the desired count then.
  TotalColorsME->installEventFilter(this);
  makeLabel(this, "Colors created:", 180, 300);
  CreatedColsLab = new QLabel("0", this);
  CreatedColsLab->setObjectName("CreatedColsLab");
  CreatedColsLab->setGeometry(280, 300, 40, 16);
  CircularPalCB = new QCheckBox("Circular palette", this);
  CircularPalCB->setObjectName("CircularPalCB");
  CircularPalCB->setGeometry(330, 298, 150, 20);
  makeLabel(this, "Palette name:", 8, 330);
  PalNameEdit = new QLineEdit("Palette1", this);
  PalNameEdit->setObjectName("PalNameEdit");
  PalNameEdit->setGeometry(100, 327, 200, 22);
  ResultColsPB = makeBox(this, "ResultColsPB", {{8, 358}, kResultSize}, true);
  ResultColsMemo = new QPlainTextEdit(this);
  ResultColsMemo->setObjectName("ResultColsMemo");
  ResultColsMemo->setGeometry(8, 434, 470, 118);
}

void TColsDlg::createButtons() {
  auto* create = makeButton(this, "PalCreateBtn", "Create &palette", {kRightColumn, 358, 140, 26});
  auto* fresh = makeButton(this, "NewBtn", "&New", {kRightColumn, 390, 140, 26});
  auto* save = makeButton(this, "ColsSaveBtn", "&Save", {kRightColumn, 422, 140, 26});
  OkBtn = makeButton(this, "OkBtn", "&OK", {kRightColumn, 494, 140, 26});
  CloseBtn = makeButton(this, "CloseBtn", "&Close", {kRightColumn, 526, 140, 26});
  connect(create, &QPushButton::clicked, this, [this] { PalCreateBtnClick(); });
  connect(fresh, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(save, &QPushButton::clicked, this, [this] { ColsSaveBtnClick(); });
  // Only OK accepts, so ShowModal returns true only for it.
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TColsDlg::FormCreate() {
  const bool paletteMode = ScreenColorMode == 1;
  // Palette mode gets 3 hue rows, true colour 25.
  rows_ = paletteMode ? 3 : 25;
  steps_ = 4;
  anchors_.fill(EmptyColor);
  for (std::int32_t i = 0; i < kMaxAnchors; ++i) {
    showAnchor(i);
    // Only slot 0 is raised, marking it as the slot the first pick fills.
    raisePanel(i, i == 0);
  }
  BuildColorSpace();
  BuildGraySpace();
  ClearResult();
  currentAnchor_ = 0;
  anchorCount_ = 0;
  brightness_ = 0;
  desiredColors_ = 100;
  TotalColorsME->setText("100");
  createdColors_ = 0;
}

bool TColsDlg::ShowModal() { return exec() == QDialog::Accepted; }

void TColsDlg::showEvent(QShowEvent* event) {
  // Each showing resets the brightness to 0 and repaints the colour space.
  FormShow();
  QDialog::showEvent(event);
}

void TColsDlg::FormShow() { ZeroBtnClick(); }

bool TColsDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TotalColorsME && event->type() == QEvent::FocusOut) TotalColorsMEExit();
  return QDialog::eventFilter(watched, event);
}

void TColsDlg::setFileDialogs(platform::FileDialogs* dialogs) { fileDialogs_ = dialogs; }

platform::FileDialogs& TColsDlg::fileDialogs() {
  // Dialogs given through setFileDialogs win; otherwise Qt dialogs are made once, on first use.
  if (fileDialogs_ != nullptr) return *fileDialogs_;
  if (!qtFileDialogs_) qtFileDialogs_ = std::make_unique<platform::QtFileDialogs>(this);
  return *qtFileDialogs_;
}

std::uint32_t TColsDlg::Anchor(std::int32_t slot) const {
  return slot >= 0 && slot < kMaxAnchors ? anchors_[static_cast<std::size_t>(slot)] : EmptyColor;
}

std::vector<std::string> TColsDlg::GetPaletteLines() const {
  std::vector<std::string> lines;
  const QTextDocument* document = ResultColsMemo->document();
  // An empty memo still has one block, so it is checked here to return no lines instead of one
  // empty line.
  if (document->isEmpty()) return lines;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    lines.push_back(block.text().toStdString());
  return lines;
}

std::string TColsDlg::GetPaletteName() const { return PalNameEdit->text().toStdString(); }

void TColsDlg::BuildColorSpace() {
  // Palette mode has room for three rows only (-3, -1, 1); true colour shows 25 (-12 .. 12).
  const bool paletteMode = ScreenColorMode == 1;
  const std::int32_t firstOffset = paletteMode ? -rows_ : -(rows_ / 2);
  const std::int32_t offsetStep = paletteMode ? 2 : 1;
  QImage& image = ColorSpacePB->image;
  const std::int32_t segmentWidth = image.width() / 12;
  const std::int32_t cellWidth = segmentWidth / steps_;
  // 200 / 3 rounds to rows 67 pixels high in palette mode; 200 / 25 gives rows 8 pixels high.
  const auto cellHeight = static_cast<std::int32_t>(std::lrint(static_cast<double>(image.height()) / rows_));
  image.fill(Qt::black);
  QPainter painter(&image);
  for (const HueCell& cell : HueCells(rows_, steps_, firstOffset, offsetStep, brightness_)) {
    // The painter clips the last row at the picture's height.
    painter.fillRect(cell.segment * segmentWidth + cell.step * cellWidth, cell.row * cellHeight, cellWidth,
                     cellHeight, QColor::fromRgb(toQRgb(cell.color)));
  }
  painter.end();
  ColorSpacePB->update();
}

void TColsDlg::BuildGraySpace() {
  QImage& image = GraySpacePB->image;
  image.fill(Qt::black);
  std::int32_t y = 0;
  // Each grey level takes three scan lines, and the fill stops at the picture's last line.
  for (const std::uint8_t grey : GreyLevels(image.height())) {
    for (std::int32_t row = 0; row < 3 && y < image.height(); ++row, ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      std::fill(line, line + image.width(), qRgb(grey, grey, grey));
    }
  }
  GraySpacePB->update();
}

void TColsDlg::ClearResult() {
  ResultColsPB->image.fill(toQColor(EmptyColor));
  ResultColsPB->update();
}

void TColsDlg::LessBtnClick() {
  // The brightness moves in steps of 2 and is handed to HueCells when the space is rebuilt.
  brightness_ -= 2;
  BuildColorSpace();
}

void TColsDlg::MoreBtnClick() {
  brightness_ += 2;
  BuildColorSpace();
}

void TColsDlg::ZeroBtnClick() {
  brightness_ = 0;
  BuildColorSpace();
}

void TColsDlg::showColorUnder(std::uint32_t color) {
  const PaletteRgb rgb = RgbOfAnchor(color);
  AnchColPB->setColor(toQColor(color));
  RedME->setText(QString::number(rgb.red));
  GreenME->setText(QString::number(rgb.green));
  BlueME->setText(QString::number(rgb.blue));
}

void TColsDlg::SpaceMouseMove(const ColorsDialogBox& space, QPoint position) {
  // While an exact colour is being typed, or off the picture, the pointer leaves the RGB edits
  // alone.
  if (typingColour_ || !space.image.valid(position)) return;
  showColorUnder(anchorOfPixel(space.image.pixel(position)));
}

void TColsDlg::SpaceMouseDown(const ColorsDialogBox& space, Qt::MouseButton button, QPoint position) {
  if (button == Qt::RightButton) {
    // Typing an exact colour is the other way to pick one: lead the user there. Where the
    // pointer cannot be put on Take it may cross the pickers on its way, which must not
    // overwrite what is being typed.
    typingColour_ = true;
    platform::placePointer(TakeBtn->mapToGlobal(TakeBtn->rect().center()));
    RedME->setFocus();
    return;
  }
  if (button != Qt::LeftButton || !space.image.valid(position)) return;
  typingColour_ = false;
  // A left click ends typing mode and picks the colour under the pointer.
  pickAnchor(anchorOfPixel(space.image.pixel(position)));
}

void TColsDlg::TakeBtnClick() {
  typingColour_ = false;
  pickAnchor(AnchorOfRgb({componentOf(*RedME), componentOf(*GreenME), componentOf(*BlueME)}));
}

void TColsDlg::pickAnchor(std::uint32_t color) {
  // Only the current slot may take the colour, and it must be a filled slot or the first free one.
  // With 2 anchors and current slot 2, slot 2 is filled, the count becomes 3 and slot 3 is raised;
  // once all kMaxAnchors slots are full, no slot is current.
  if (currentAnchor_ == -1 || currentAnchor_ > anchorCount_) return;
  anchors_[static_cast<std::size_t>(currentAnchor_)] = color;
  showAnchor(currentAnchor_);
  raisePanel(currentAnchor_, false);
  if (currentAnchor_ == anchorCount_) {
    ++anchorCount_;
    ++currentAnchor_;
    if (anchorCount_ == kMaxAnchors)
      currentAnchor_ = -1;
    else
      raisePanel(currentAnchor_, true);
  } else {
    // After a filled slot is replaced, the current slot moves to the first free one, or to -1 when
    // none is free.
    currentAnchor_ = anchorCount_ < kMaxAnchors ? anchorCount_ : -1;
  }
}

void TColsDlg::AnchorMouseDown(std::int32_t index, Qt::MouseButton button) {
  // Only filled slots react. A left click makes the clicked slot current; a right click deletes
  // it.
  if (index < 0 || index >= anchorCount_) return;
  if (button == Qt::LeftButton) {
    if (currentAnchor_ != -1) raisePanel(currentAnchor_, false);
    raisePanel(index, true);
    currentAnchor_ = index;
  } else if (button == Qt::RightButton) {
    if (currentAnchor_ != -1) raisePanel(currentAnchor_, false);
    // Later anchors move down one slot, the last filled slot is emptied and the count drops by
    // one. Afterwards no slot is current, so picks are ignored until a slot is chosen again.
    for (std::int32_t slot = index; slot < anchorCount_; ++slot) {
      anchors_[static_cast<std::size_t>(slot)] = anchors_[static_cast<std::size_t>(slot + 1)];
      showAnchor(slot);
    }
    anchors_[static_cast<std::size_t>(anchorCount_ - 1)] = EmptyColor;
    showAnchor(anchorCount_ - 1);
    --anchorCount_;
    currentAnchor_ = -1;
  }
}

void TColsDlg::showAnchor(std::int32_t slot) {
  if (slot >= 0 && slot < kMaxAnchors)
    AnchPBs[static_cast<std::size_t>(slot)]->setColor(toQColor(anchors_[static_cast<std::size_t>(slot)]));
}

void TColsDlg::raisePanel(std::int32_t slot, bool raised) {
  if (slot >= 0 && slot < kMaxAnchors)
    AnchPanels[static_cast<std::size_t>(slot)]->setFrameShadow(raised ? QFrame::Raised : QFrame::Sunken);
}

void TColsDlg::TotalColorsMEExit() {
  // A text that is no number gives 100. The value is capped at kMaxColors and written back, so the
  // field shows the count that will be used.
  desiredColors_ = StrToIntBeforePercent(TotalColorsME->text().toStdString(), 100);
  if (desiredColors_ > kMaxColors) desiredColors_ = kMaxColors;
  TotalColorsME->setText(QString::number(desiredColors_));
}

void TColsDlg::PalCreateBtnClick() {
  if (anchorCount_ < 2) {
    platform::messages().show(platform::MessageKind::Information, "Please define at least two anchor colors.");
    return;
  }
  // The count is read again here because the field may not have lost focus since it was typed
  // into.
  TotalColorsMEExit();
  if (desiredColors_ <= 1) {
    platform::messages().show(platform::MessageKind::Information, "At least two colors must be desired.");
    return;
  }
  ClearResult();
  const std::vector<PaletteRgb> colors =
      BlendAnchors(std::span(anchors_).first(static_cast<std::size_t>(anchorCount_)), desiredColors_,
                   CircularPalCB->isChecked());
  // The memo starts with a "// name" line followed by one PaletteLine per colour; Save writes this
  // text as it stands, the user's edits to it included.
  QStringList lines{"// " + PalNameEdit->text()};
  QPainter painter(&ResultColsPB->image);
  std::int32_t x = 0;
  for (const PaletteRgb& rgb : colors) {
    lines << QString::fromStdString(PaletteLine(rgb));
    painter.fillRect(x, 0, 2, ResultColsPB->image.height(), QColor::fromRgb(toQRgb(rgb)));
    x += 2;
  }
  painter.end();
  // Save refuses while this count is below 1.
  createdColors_ = static_cast<std::int32_t>(colors.size());
  ResultColsMemo->setPlainText(lines.join('\n'));
  CreatedColsLab->setText(QString::number(createdColors_));
  ResultColsPB->update();
}

void TColsDlg::NewBtnClick() {
  // Everything resets as in FormCreate except the brightness and the desired count, which stay.
  ResultColsMemo->clear();
  currentAnchor_ = 0;
  anchorCount_ = 0;
  createdColors_ = 0;
  CreatedColsLab->setText("0");
  for (std::int32_t i = 0; i < kMaxAnchors; ++i) {
    anchors_[static_cast<std::size_t>(i)] = EmptyColor;
    showAnchor(i);
    raisePanel(i, false);
  }
  raisePanel(0, true);
  ClearResult();
}

platform::FileDialogRequest PaletteFileRequest(const QString& title) {
  platform::FileDialogRequest request;
  request.title = title;
  request.filters = {{QStringLiteral("*.QVC (Color palette definition)"), QStringLiteral("*.QVC")}};
  request.defaultSuffix = QStringLiteral("QVC");
  // The save dialog opens in the palette directory and offers only .QVC files, adding the suffix
  // when it is left out.
  request.initialDirectory = QString::fromStdString(DirectoryEntry(kPaletteDirectory));
  return request;
}

void TColsDlg::ColsSaveBtnClick() {
  if (createdColors_ < 1) {
    platform::ShowErrorMessage("Please define a color palette first.");
    return;
  }
  const std::optional<platform::FileDialogAnswer> answer =
      fileDialogs().save(PaletteFileRequest(QStringLiteral("Save color palette definition")));
  // A cancelled dialog saves nothing; a failed save shows the message for its status.
  if (!answer) return;
  const PaletteSaveStatus status =
      SavePaletteFile(answer->path.toStdString(), GetPaletteLines(), PaletteLineFilter::AllLines);
  if (status != PaletteSaveStatus::Ok) platform::ShowErrorMessage(MessageFor(status));
}

}  // namespace qv32
