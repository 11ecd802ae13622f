// The composer sheet: files added to the play list, the play list's ".QVP" file, playing a
// range of items and the floating play control panel.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <iterator>

#include "animation/AnimDialogs.h"
#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/InfoPanel.h"
#include "animation/Panels.h"
#include "animation/Composer.h"
#include "animation/Player.h"
#include "animation/TextPages.h"
#include "numerics/Globals.h"
#include "platform/ByteIO.h"
#include "platform/Messages.h"
#include "platform/qt/BoxClickFilter.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/QuatFrac.h"

namespace qv32 {

namespace {

// The label of an item: the file-name part of its name; a text page shows its quoted text.
QString ItemLabel(const TAnimObj& item) {
  // A text page's name is its label as it stands; for every other item the path is cut after its
  // last separator.
  const QString name = QString::fromStdString(item.Name);
  if (item.Kind == akTextPage) return name;
  // The later of the last '/' and the last '\' wins, so both separators work: "a/b\c.QVR" gives
  // "c.QVR"; with neither, lastIndexOf gives -1 and the whole name is the label.
  const qsizetype slash = std::max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  return slash >= 0 ? name.mid(slash + 1) : name;
}

// Reads the whole file as bytes. Nothing comes back when the file cannot be opened or the stream
// went bad. An empty file gives an empty vector, which the header check then judges.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses around the first iterator keep the line from parsing as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Only a bad stream counts as a failed read; reaching the end of the file does not.
  if (file.bad()) return std::nullopt;
  return bytes;
}

// Mouse presses on a list with the buttons held at that moment.
class ListPress final : public QObject {
 public:
  // The filter is parented to the list, so Qt deletes it with the list. It watches the viewport
  // because an item view receives its mouse presses there.
  ListPress(QListWidget* list, std::function<void(bool, bool)> onPress) : QObject(list), onPress_(std::move(onPress)) {
    list->viewport()->installEventFilter(this);
  }

 protected:
  // Runs before the list handles the press, so the callback still sees the row that was current
  // before this click. buttons() includes the button just pressed: a left+right chord reports
  // both.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool left = (mouse->buttons() & Qt::LeftButton) != 0;
    const bool right = (mouse->buttons() & Qt::RightButton) != 0;
    onPress_(left, right);
    return right;  // a left click alone selects as usual
  }

 private:
  std::function<void(bool, bool)> onPress_;
};

// Fills the list with the folders first, each in brackets, then the play files, both sorted by
// name. NoDot drops "." but keeps "..", so the user can walk up; the double-click handler tells
// the two kinds apart by the brackets.
void FillFileList(QListWidget* list, const QDir& dir) {
  list->clear();
  // Hidden folders too: the default folders lie under ".local" unless the desktop names a
  // documents folder, and the user must be able to walk there and back.
  for (const QFileInfo& entry : dir.entryInfoList({"*"}, QDir::AllDirs | QDir::Hidden | QDir::NoDot, QDir::Name))
    list->addItem("[" + entry.fileName() + "]");
  // Both spellings of each extension are listed, so the files are found where name matching is
  // case-sensitive.
  const QStringList mask{"*.QVR", "*.QVF", "*.QVO", "*.QVA", "*.QVP", "*.QVT",
                         "*.qvr", "*.qvf", "*.qvo", "*.qva", "*.qvp", "*.qvt"};
  for (const QFileInfo& entry : dir.entryInfoList(mask, QDir::Files, QDir::Name)) list->addItem(entry.fileName());
}

}  // namespace

// Builds the composer sheet: a tab widget with the file page and the text page, the play list box
// and five buttons. The caller's makeTextPage fills the text page. walkedFolder is shared with
// later windows, so it must not be null.
TComposer::TComposer(TAnimForm& form, TAnimSession& session, QWidget* sheet,
                     const std::function<void(QWidget*)>& makeTextPage, std::shared_ptr<QString> walkedFolder)
    : form_(form), session_(session), walkedFolder_(std::move(walkedFolder)) {
  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* pages = new QTabWidget(sheet);
  pages->setObjectName("ComposerPC");
  auto* filePage = new QWidget;
  filePage->setObjectName("FilePage");
  pages->addTab(filePage, "File to play");
  auto* fileLayout = new QVBoxLayout(filePage);
  CompDirLab = new QLabel(filePage);
  CompDirLab->setObjectName("CompDirLab");
  fileLayout->addWidget(CompDirLab);
  CompFileLB = new QListWidget(filePage);
  CompFileLB->setObjectName("CompFileLB");
  fileLayout->addWidget(CompFileLB);
  // FileFolder must be set before RefreshFileList, which reads it for the label and the listing.
  FileFolder = StartFolder();
  RefreshFileList();
  auto* pauseRow = new QHBoxLayout;
  pauseRow->addWidget(new QLabel("Pause after replay:", filePage));
  PlayPauseCB = new QComboBox(filePage);
  PlayPauseCB->setObjectName("PlayPauseCB");
  PlayPauseCB->addItem("None");
  // The pause choices in index order: 0 "None", 1 to 10, 15 to 60 in steps of 5, and last "Esc",
  // which makes 22 items. PlayPauseSeconds turns the index back into a pause.
  for (int i = 1; i <= 10; ++i) PlayPauseCB->addItem(QString::number(i));
  for (int i = 15; i <= 60; i += 5) PlayPauseCB->addItem(QString::number(i));
  PlayPauseCB->addItem("Esc");
  PlayPauseCB->setCurrentIndex(kPlayPauseInitialIndex);
  pauseRow->addWidget(PlayPauseCB);
  fileLayout->addLayout(pauseRow);
  auto* textPage = new QWidget;
  textPage->setObjectName("TextPage");
  pages->addTab(textPage, "Text to display");
  makeTextPage(textPage);
  layout->addWidget(pages);

  layout->addWidget(new QLabel("Current play list:", sheet));
  PlayListLB = new QListWidget(sheet);
  PlayListLB->setObjectName("PlayListLB");
  layout->addWidget(PlayListLB);
  auto* buttons = new QHBoxLayout;
  const auto button = [sheet, buttons](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, sheet);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  connect(button("SavePlayListBtn", "Sa&ve"), &QPushButton::clicked, this, [this] { SavePlayListBtnClick(); });
  connect(button("LoadPlayListBtn", "Lo&ad"), &QPushButton::clicked, this, [this] { LoadPlayListBtnClick(); });
  connect(button("NewPlayListBtn", "Ne&w"), &QPushButton::clicked, this, [this] { NewPlayListBtnClick(); });
  connect(button("PlayPlayListBtn", "Pla&y"), &QPushButton::clicked, this, [this] { PlayPlayListBtnClick(); });
  // The "Control" button opens the play control panel at the first item; it does not play anything
  // itself.
  connect(button("RepeatPlayListBtn", "Con&trol"), &QPushButton::clicked, this, [this] { RepeatPlayListBtnClick(); });
  layout->addLayout(buttons);

  // An entry in brackets is a folder to walk into. Any other entry is a file, which is added to
  // the play list through its absolute path in the current folder.
  connect(CompFileLB, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const QString text = item->text();
    if (text.startsWith('[') && text.endsWith(']')) {
      // Strips the brackets: "[..]" becomes "..".
      WalkInto(text.mid(1, text.size() - 2));
      return;
    }
    CompFileLBDblClick(FileFolder.absoluteFilePath(text).toStdString());
  });
  // The filter sees right-button presses before the list does. This is how a right click clears
  // the selection and a left+right chord deletes the row.
  new ListPress(PlayListLB, [this](bool left, bool right) { PlayListLBMouseDown(left, right); });
}

// The first of these that is non-empty and exists wins: the folder the last window walked to, then
// the animations directory. If neither qualifies, the process's current folder is used.
QDir TComposer::StartFolder() const {
  for (const QString& folder : {*walkedFolder_, QString::fromStdString(DirectoryEntry(kAnimationsDirectory))})
    if (!folder.isEmpty() && QDir(folder).exists()) return QDir(folder);
  return QDir::current();
}

void TComposer::RefreshFileList() {
  CompDirLab->setText(FileFolder.absolutePath());
  FillFileList(CompFileLB, FileFolder);
}

// cd works on a copy, so a folder that cannot be entered leaves FileFolder and the shared folder
// unchanged. On success the shared string is updated, so the next window's list starts here.
void TComposer::WalkInto(const QString& folder) {
  QDir walked = FileFolder;
  if (!walked.cd(folder)) return;
  FileFolder = QDir(walked.absolutePath());
  *walkedFolder_ = FileFolder.absolutePath();
  RefreshFileList();
}

// Expects ctrlPanel to already have a QVBoxLayout. Without one, the labels and the button row are
// created but never laid out.
void TComposer::createCtrlButtons(QFrame* ctrlPanel) {
  CtrlPanel = ctrlPanel;
  auto* row = new QHBoxLayout;
  const auto button = [this, row](const char* name, const char* caption) {
    auto* b = new QToolButton(CtrlPanel);
    b->setObjectName(name);
    b->setText(caption);
    row->addWidget(b);
    return b;
  };
  QToolButton* prev = button("CtrlPrevBtn", "<");
  QToolButton* next = button("CtrlNextBtn", ">");
  QToolButton* play = button("CtrlPlayBtn", "Play");
  QToolButton* repeat = button("CtrlRepeatBtn", "Rep");
  QToolButton* run = button("CtrlRunBtn", "Run");
  QToolButton* end = button("CtrlEndBtn", "End");
  PlayItemLab = new QLabel(CtrlPanel);
  PlayItemLab->setObjectName("PlayItemLab");
  PlayFileLab = new QLabel(CtrlPanel);
  PlayFileLab->setObjectName("PlayFileLab");
  if (auto* layout = qobject_cast<QVBoxLayout*>(CtrlPanel->layout())) {
    layout->addWidget(PlayItemLab);
    layout->addWidget(PlayFileLab);
    layout->addLayout(row);
  }
  // Previous and Next take presses of any mouse button, so a right click has its own meaning
  // there. The other four buttons react only to clicked.
  new platform::BoxClickFilter(prev, Qt::AllButtons, [this](Qt::MouseButton b) { CtrlPrevBtnMouseDown(b); });
  new platform::BoxClickFilter(next, Qt::AllButtons, [this](Qt::MouseButton b) { CtrlNextBtnMouseDown(b); });
  connect(play, &QToolButton::clicked, this, [this] { CtrlPlayBtnClick(); });
  connect(repeat, &QToolButton::clicked, this, [this] { CtrlRepeatBtnClick(); });
  connect(run, &QToolButton::clicked, this, [this] { CtrlRunBtnClick(); });
  connect(end, &QToolButton::clicked, this, [this] { CtrlEndBtnClick(); });
  // Sizes the panel to the rows just added.
  CtrlPanel->adjustSize();
}

// Rebuilds the box from PlayList, so row i shows item i. No row is left current afterwards.
void TComposer::refreshPlayListBox() {
  PlayListLB->clear();
  for (const TAnimObj& item : PlayList) PlayListLB->addItem(ItemLabel(item));
  PlayListLB->setCurrentRow(-1);
  PlayListLB->update();
}

// An insertion position is passed only when a row is both current and selected; otherwise
// InsertPlayItems gets no position. After the box is rebuilt, the same row index is selected
// again.
void TComposer::InsertAtSelection(TPlayList items) {
  const int row = PlayListLB->currentRow();
  std::optional<std::size_t> selected;
  if (row >= 0 && PlayListLB->currentItem() != nullptr && PlayListLB->currentItem()->isSelected())
    selected = static_cast<std::size_t>(row);
  InsertPlayItems(PlayList, selected, std::move(items));
  refreshPlayListBox();
  if (selected) PlayListLB->setCurrentRow(static_cast<int>(*selected));
}

// ---- Adding a file ----

namespace {

// A ".QVO", ".QVR" or ".QVF" file as a picture item; nothing when the file does not load.
std::optional<TAnimObj> PictureItem(const std::filesystem::path& path, TPlayFileType type) {
  TAnimObj record;
  record.Name = path.string();
  // A quaternion picture is loaded with its pixels, palette, colour count and size. The colour
  // mode is the screen's.
  if (type == TPlayFileType::QuatPicture) {
    TQuatFrac quat(nullptr);
    std::vector<std::uint8_t> picture;
    TQuatPictureSize size{};
    if (quat.LoadFromFile(path, picture, size) > 0 && !picture.empty()) {
      record.Kind = akPicture;
      record.Pars.Image = std::move(picture);
      record.Pars.Palette = quat.GetLogPalette();
      record.Pars.Params.ColorCount = quat.GetPalette().count;
      record.Pars.Params.ColorMode = static_cast<std::int8_t>(ScreenColorMode);
      record.Pars.Params.Width = size.Width;
      record.Pars.Params.Height = size.Height;
      // Called once Pars.Palette is filled. Every later copy of an item into a list or the session
      // is followed by another call.
      record.RepointPalette();
    }
  } else {
    // Every other picture type goes through an off-screen fractal loader; if it fails, no item is
    // made.
    TFractal fractal(TFractalKind::OffScreen);
    std::int32_t marker = 0;
    const std::string name = path.string();
    if (!fractal.LoadFromFileEx(name, marker, false, ScreenColorMode)) return std::nullopt;
    record.Kind = akPicture;
    // A ".QVF" carries its picture, which the loader put into the buffer; a ".QVR" is
    // calculated when played.
    if (QFileInfo(QString::fromStdString(name)).suffix().toUpper() == "QVF" && fractal.GetBuffer() != nullptr)
      record.Pars.Image.assign(fractal.GetBuffer(), fractal.GetBuffer() + fractal.GetBufferSize());
    fractal.GetParams(record.Pars.Params);
    record.Pars.Palette = fractal.GetLogPalette();
    record.RepointPalette();
  }
  // These four fields get the same fixed values for picture items from either branch.
  record.FullSize = 1;
  record.InfoCorner = -1;
  record.ResolIndex = -1;
  record.CyclingSpeed = 0;
  return record;
}

}  // namespace

// subspan(8) needs at least 8 bytes. CompFileLBDblClick calls this only after PlayFileHeaderFits
// accepted the bytes. Picture types do not use the bytes at all and reload from the path. Every
// failure shows its message and gives nothing back.
std::optional<TPlayList> TComposer::ReadAddedFile(const std::filesystem::path& path, TPlayFileType type,
                                                  const std::vector<std::uint8_t>& bytes) {
  TPlayList items;
  platform::ByteReader in(std::span<const std::uint8_t>(bytes).subspan(8));
  if (type == TPlayFileType::Animation) {
    TAnimObj record;
    if (!record.ReadRecord(in)) {
      ShowAnimMessage(kAnimLoadFailed);
      return std::nullopt;
    }
    items.push_back(std::move(record));
  } else if (type == TPlayFileType::PlayList) {
    if (!ReadPlayList(in, items)) {
      ShowAnimMessage(kPlayLoadFailed);
      return std::nullopt;
    }
  } else {
    std::optional<TAnimObj> picture = PictureItem(path, type);
    if (!picture) {
      ShowAnimMessage(kPlayAddedFileRejected);
      return std::nullopt;
    }
    items.push_back(std::move(*picture));
  }
  return items;
}

// Steps: the type comes from the path, and a path of no known type is refused without reading. The
// file is read and its header checked. A text page goes through the text page. Everything else
// becomes items, gets its pause and is inserted at the selection.
void TComposer::CompFileLBDblClick(const std::filesystem::path& path) {
  const TPlayFileType type = PlayFileTypeOf(path);
  const std::optional<std::vector<std::uint8_t>> bytes =
      type == TPlayFileType::None ? std::nullopt : ReadWholeFile(path);
  if (!bytes || !PlayFileHeaderFits(type, *bytes)) {
    ShowAnimMessage(kPlayAddedFileRejected);
    return;
  }
  if (type == TPlayFileType::TextPage) {
    // Through the page "Text to display", exactly as a double click on its text makes one.
    if (form_.textPages().LoadTextDefinition(path)) form_.textPages().TextEditDblClick();
    return;
  }
  std::optional<TPlayList> items = ReadAddedFile(path, type, *bytes);
  if (!items) return;
  if (type != TPlayFileType::PlayList) {
    // The pause chosen in the combo is stamped on every added item except those of a play list,
    // whose items keep the pauses stored in the file.
    for (TAnimObj& item : *items) item.Pars.Pause = PlayPauseSeconds(PlayPauseCB->currentIndex());
  }
  for (TAnimObj& item : *items) item.RepointPalette();
  InsertAtSelection(std::move(*items));
}

// row is the row current before this press (see ListPress). A right press alone clears the
// selection. Left and right together delete that row, but only while it lies inside PlayList.
void TComposer::PlayListLBMouseDown(bool left, bool right) {
  const int row = PlayListLB->currentRow();
  if (row < 0 || PlayList.empty() || PlayListLB->selectedItems().isEmpty()) return;
  if (right && !left) {
    PlayListLB->clearSelection();
    PlayListLB->setCurrentRow(-1);
  } else if (right && left && static_cast<std::size_t>(row) < PlayList.size()) {
    PlayList.erase(PlayList.begin() + row);
    refreshPlayListBox();
  }
}

// ---- The play list's file ----

void TComposer::SavePlayListBtnClick() {
  if (PlayList.empty()) {
    ShowAnimMessage(kPlayNothingToSave);
    return;
  }
  const std::optional<platform::FileDialogAnswer> answer =
      form_.fileDialogs().save(AnimFileRequest(kPlayListFiles, "Save play", AnimDialog::Save));
  // A cancelled dialog or an empty path saves nothing. On failure, SavePlayList returns the
  // message to show.
  if (!answer || answer->path.isEmpty()) return;
  if (const auto failure = SavePlayList(answer->path.toStdString(), PlayList)) ShowAnimMessage(*failure);
}

void TComposer::LoadPlayListBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer =
      form_.fileDialogs().open(AnimFileRequest(kPlayListFiles, "Load play", AnimDialog::Open));
  if (!answer || answer->path.isEmpty()) return;
  // The file is read whole before the list is emptied, so a refused file costs the user the
  // list on screen no more than a cancelled dialog does.
  TPlayList loaded;
  if (const auto failure = LoadPlayList(answer->path.toStdString(), loaded)) {
    ShowAnimMessage(*failure);
    return;
  }
  // Also resets CurrentItem to 0, so the control panel starts at the first item of the loaded
  // list.
  NewPlayListBtnClick();
  PlayList = std::move(loaded);
  for (TAnimObj& item : PlayList) item.RepointPalette();
  refreshPlayListBox();
}

void TComposer::NewPlayListBtnClick() {
  PlayList.clear();
  PlayListLB->clear();
  CurrentItem = 0;
}

// ---- Playing ----

void TComposer::PlayPlayListBtnClick() {
  form_.showMainPanel(false);
  // With an empty list, last is -1. PlayItems catches that with its empty check before it clamps
  // anything.
  PlayItems(0, static_cast<std::int32_t>(PlayList.size()) - 1, true);
  form_.showMainPanel(true);
}

void TComposer::RepeatPlayListBtnClick() {
  if (PlayList.empty()) {
    ShowAnimMessage(kPlayNothingToPlay);
    return;
  }
  form_.showMainPanel(false);
  // CtrlPanel is the one given to createCtrlButtons, which must have run first.
  CtrlPanel->show();
  form_.panels().PlaceCtrlPanel();
  CurrentItem = 0;
  ShowPlayItem();
}

// Plays items first to last. Refused while recording or when the list is empty. Escape, or a
// window that is gone, ends the whole play.
void TComposer::PlayItems(std::int32_t first, std::int32_t last, bool once) {
  if (session_.Recording.load()) {
    ShowAnimMessage(kPlayStopRecording);
    return;
  }
  if (PlayList.empty()) {
    ShowAnimMessage(kPlayNothingToPlay);
    return;
  }
  // The empty check above keeps count - 1 from dropping below the lower bound of a clamp.
  const auto count = static_cast<std::int32_t>(PlayList.size());
  // Both ends are forced into the list, with last never below first. With 5 items, first 7 and
  // last 2 become 4 and 4, so only item 4 plays.
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first, count - 1);
  // Each play starts with an empty session record and a seconds count of zero, and the information
  // box's timer runs until the play ends.
  session_.AnimRecord.Clear();
  session_.Seconds.store(0);
  form_.infoPanel().SetTimer(true);
  // Only animations can meet the Pause key: a repeated play without one would never end, so it
  // runs once.
  bool hasAnimation = false;
  for (std::int32_t i = first; i <= last; ++i) {
    const std::uint8_t kind = PlayList[static_cast<std::size_t>(i)].Kind;
    hasAnimation = hasAnimation || kind == ak2D || kind == ak3DRelief || kind == ak3DShaded;
  }
  bool stop = false;
  while (!stop) {
    for (std::int32_t i = first; i <= last; ++i) {
      // The session holds a copy of the playing item, which the timer and information box read.
      // The player gets the list's own item.
      session_.AnimRecord = PlayList[static_cast<std::size_t>(i)];
      session_.AnimRecord.RepointPalette();
      // Escape in a window that is gone ends the whole play: nobody can watch the rest.
      if (form_.player().PlayRecord(PlayList[static_cast<std::size_t>(i)]) == TPlayEnd::Stopped ||
          form_.dismissed()) {
        stop = true;
        break;
      }
    }
    if (once || !hasAnimation) stop = true;
  }
  // Afterwards: the timer is stopped, the session record is emptied, the status line is blanked
  // with 12 spaces, the total seconds are shown and the picture is repainted.
  form_.infoPanel().SetTimer(false);
  session_.AnimRecord.Clear();
  form_.setAnimStatus(QString(12, ' '));
  form_.infoPanel().ShowInfo(QString("Total %1 sec").arg(session_.Seconds.load()));
  session_.RecordAvailable = false;
  form_.ClearWindow(true);
}

// ---- Control panel ----

void TComposer::ShowPlayItem() {
  if (PlayList.empty()) return;
  // Pulls CurrentItem back into the list, for example after rows were deleted while it pointed
  // past the end.
  CurrentItem = std::clamp(CurrentItem, 0, static_cast<std::int32_t>(PlayList.size()) - 1);
  const TAnimObj& item = PlayList[static_cast<std::size_t>(CurrentItem)];
  // Shown 1-based: the first of 3 items reads "1 / 3".
  PlayItemLab->setText(QString("%1 / %2").arg(CurrentItem + 1).arg(PlayList.size()));
  PlayFileLab->setText(item.Kind == akTextPage ? QString::fromStdString(item.Pars.TxtPars.Text) : ItemLabel(item));
}

void TComposer::CtrlPrevBtnMouseDown(Qt::MouseButton button) {
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  // A right click asks CtrlPrevItem for its other kind of step. An empty list is caught by
  // ShowPlayItem, which returns early.
  CurrentItem = static_cast<std::int32_t>(CtrlPrevItem(static_cast<std::size_t>(std::max(CurrentItem, 0)), button == Qt::RightButton));
  ShowPlayItem();
}

void TComposer::CtrlNextBtnMouseDown(Qt::MouseButton button) {
  // The empty check must come first: with an empty list, PlayList.size() - 1 below would wrap
  // around to the largest size_t.
  if (PlayList.empty() || (button != Qt::LeftButton && button != Qt::RightButton)) return;
  CurrentItem = static_cast<std::int32_t>(CtrlNextItem(static_cast<std::size_t>(std::max(CurrentItem, 0)),
                                                       PlayList.size() - 1, button == Qt::RightButton));
  ShowPlayItem();
}

// The panel is hidden during the play, which runs once from the current item to the end of the
// list.
void TComposer::CtrlPlayBtnClick() {
  CtrlPanel->hide();
  PlayItems(CurrentItem, static_cast<std::int32_t>(PlayList.size()) - 1, true);
  CtrlPanel->show();
}

void TComposer::CtrlRepeatBtnClick() {
  CtrlPanel->hide();
  // Like Play, but with repetition. The items repeat only if the range holds an animation, because
  // otherwise the play would never end.
  PlayItems(CurrentItem, static_cast<std::int32_t>(PlayList.size()) - 1, false);
  CtrlPanel->show();
}

void TComposer::CtrlRunBtnClick() {
  CtrlPanel->hide();
  // Plays only the current item, once.
  PlayItems(CurrentItem, CurrentItem, true);
  CtrlPanel->show();
}

// Brings back the navigator panel that opening the control panel hid.
void TComposer::CtrlEndBtnClick() {
  form_.showMainPanel(true);
  CtrlPanel->hide();
}

}  // namespace qv32
