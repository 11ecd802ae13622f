// The recorder group: "Re&c" captures the starting state into the record buffer, "St&op"
// compresses what the frame steps and special events appended. Also the animation file buttons
// "&Save" and "&Load".
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "animation/AnimDialogs.h"
#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/Display3D.h"
#include "animation/DisplayModes.h"
#include "animation/FrameSteps.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/Panels.h"
#include "animation/Player.h"
#include "animation/Recorder.h"
#include "animation/core/AnimFile.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "platform/ByteIO.h"
#include "platform/Messages.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

constexpr const char* kAlreadyRecordingText = "You are already recording.\nClick `Stop\xC2\xB4 before starting a new record.";
constexpr const char* kNotRecordingText = "You are not recording.\nClick `Rec\xC2\xB4 to start a new record.";

}  // namespace

// Builds the dialog request for one kind of animation file, with a single filter of the kind's
// extension. Only a save dialog gets a default suffix; an open dialog leaves it unset.
platform::FileDialogRequest AnimFileRequest(const AnimFileKind& kind, const char* title, AnimDialog dialog) {
  platform::FileDialogRequest request;
  request.title = title;
  request.filters = {platform::FileFilter{kind.filter, QStringLiteral("*.") + kind.extension}};
  if (dialog == AnimDialog::Save) request.defaultSuffix = kind.extension;
  request.initialDirectory = QString::fromStdString(DirectoryEntry(kind.directory));
  return request;
}

// An error message is shown as an error and any other as information; the text is copied into a
// std::string for the message box.
void ShowAnimMessage(const AnimFileMessage& message) {
  platform::messages().show(message.isError ? platform::MessageKind::Error : platform::MessageKind::Information,
                            std::string(message.text));
}

// Builds the "Recorder" group on the given sheet: six buttons in a two-by-three grid, the idle
// minimum choice and the cache check box. The group joins the sheet's layout only when the sheet
// has one. "&Play" and "&Rep" are handed straight to the window's player; the other buttons are
// handled here.
TRecorder::TRecorder(TAnimForm& form, TAnimSession& session, QWidget* sheet) : form_(form), session_(session) {
  auto* group = new QGroupBox("Recorder", sheet);
  group->setObjectName("RecorderGB");
  auto* grid = new QGridLayout(group);
  grid->setContentsMargins(4, 4, 4, 4);
  const auto button = [group](const char* name, const char* caption, const char* hint) {
    auto* b = new QPushButton(caption, group);
    b->setObjectName(name);
    b->setToolTip(hint);
    return b;
  };
  RecAnimSB = button("RecAnimSB", "Re&c", "Start recording");
  StopAnimSB = button("StopAnimSB", "St&op", "Stop recording");
  PlayAnimSB = button("PlayAnimSB", "&Play", "Replay current record buffer");
  RepeatAnimSB = button("RepeatAnimSB", "&Rep", "Replay current record buffer repeatedly");
  SaveAnimBtn = button("SaveAnimBtn", "&Save", "Save current record buffer");
  LoadAnimBtn = button("LoadAnimBtn", "&Load", "Load saved animation");
  grid->addWidget(RecAnimSB, 0, 0);
  grid->addWidget(StopAnimSB, 0, 1);
  grid->addWidget(PlayAnimSB, 0, 2);
  grid->addWidget(RepeatAnimSB, 1, 0);
  grid->addWidget(SaveAnimBtn, 1, 1);
  grid->addWidget(LoadAnimBtn, 1, 2);
  grid->addWidget(new QLabel("Idle record minim.:", group), 2, 0, 1, 2);
  IdleMinimCB = new QComboBox(group);
  IdleMinimCB->setObjectName("IdleMinimCB");
  // The items are the numbers 0 to 10 in order, so an item's index is also its value. For example,
  // index 3 stands for the value 3.
  for (int i = 0; i <= 10; ++i) IdleMinimCB->addItem(QString::number(i));
  IdleMinimCB->setCurrentIndex(session_.IdleMinimum);
  grid->addWidget(IdleMinimCB, 2, 2);
  CacheInitialImageCB = new QCheckBox("Cache initial images", group);
  CacheInitialImageCB->setObjectName("CacheInitialImageCB");
  // Starting unchecked means a recording carries no cached image until the box is ticked.
  CacheInitialImageCB->setChecked(false);
  grid->addWidget(CacheInitialImageCB, 3, 0, 1, 3);
  if (sheet->layout() != nullptr) sheet->layout()->addWidget(group);

  connect(RecAnimSB, &QPushButton::clicked, this, [this] { RecAnimSBClick(); });
  connect(StopAnimSB, &QPushButton::clicked, this, [this] { StopAnimSBClick(); });
  connect(PlayAnimSB, &QPushButton::clicked, this, [this] { form_.player().PlayAnimSBClick(); });
  connect(RepeatAnimSB, &QPushButton::clicked, this, [this] { form_.player().RepeatAnimSBClick(); });
  connect(SaveAnimBtn, &QPushButton::clicked, this, [this] { SaveAnimBtnClick(); });
  connect(LoadAnimBtn, &QPushButton::clicked, this, [this] { LoadAnimBtnClick(); });
  // activated fires only on a choice made by the user, not on the setCurrentIndex above.
  connect(IdleMinimCB, &QComboBox::activated, this, [this] { IdleMinimCBChange(); });
}

// currentIndex is -1 when nothing is selected; the max keeps the session's minimum at 0 or more.
void TRecorder::IdleMinimCBChange() { session_.IdleMinimum = std::max(IdleMinimCB->currentIndex(), 0); }

// ---- "Re&c" and "St&op" ----

void TRecorder::RecAnimSBClick() {
  // A second "Re&c" during a recording would wipe the record being built, so it is refused.
  if (session_.Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kAlreadyRecordingText);
    return;
  }
  // The record carries the relief field's value to its replay.
  if (const std::optional<std::string> wrongRelief = form_.display3D().ReliefTextRefusal()) {
    platform::ShowErrorMessage(*wrongRelief);
    return;
  }
  // The display choice stays locked until "St&op" enables it again.
  form_.displayModes().setDisplayChoiceEnabled(false);
  form_.setAnimStatus("Recording     ");
  session_.Recording.store(true);
  // While this is false, "&Play", "&Rep" and "&Save" refuse the half-built buffer. Only "St&op"
  // with instructions, or a successful load, sets it again.
  session_.RecordAvailable = false;

  TAnimObj& r = session_.AnimRecord;
  r.Clear();
  // The starting state is filled before the instruction code is emptied. The frame steps then
  // append to an empty code.
  FillStartRecord(r, CacheInitialImageCB != nullptr && CacheInitialImageCB->isChecked());
  r.Instructions.clear();
  r.Name.clear();
}

// Takes the record's starting state from the window. The display modes fill the record first, then
// come the 3D sub-mode, the information panel's corner, the cycling speed, the view's parameters
// and palette, and the steps. Image is emptied before any cache is written into it.
void TRecorder::FillStartRecord(TAnimObj& r, bool cache) {
  TDisplay3D& display3D = form_.display3D();
  TFractal& view = form_.view();
  form_.displayModes().FillRecord(r);
  r.SubMode = display3D.subMode3D();
  r.InfoCorner = form_.panels().recordedInfoCorner();
  r.CyclingSpeed = static_cast<std::int8_t>(form_.navigator().cyclingPosition());
  view.GetParams(r.Pars.Params);
  if (r.Pars.Params.Palette != nullptr) r.Pars.Palette = *r.Pars.Params.Palette;
  // The record carries its own palette from the start: a replay before saving must not see
  // colours the view took on after the recording began.
  r.RepointPalette();
  r.Pars.Steps = form_.frames().steps();
  r.Pars.Pause = 0;
  r.Pars.Image.clear();
  // A 2D image is cached only when asked for, when the view is calculated and when its buffer
  // exists. All GetBufferSize bytes are copied; a replay uses them only if the sizes still match.
  if (cache && r.Kind == ak2D && view.GetState() >= fsCalculated && view.GetBuffer() != nullptr) {
    r.Pars.Image.assign(view.GetBuffer(), view.GetBuffer() + view.GetBufferSize());
  }
  // The relief's cached image, its options and its view.
  display3D.FillRecord(r.Pars, cache && r.Kind == ak3DRelief);
  // For a shaded record, Image holds the transformation's saved stream rather than pixels. If
  // saving fails, Image keeps what it already held.
  if (r.Kind == ak3DShaded && display3D.transform() != nullptr) {
    platform::ByteWriter stream;
    if (display3D.transform()->SaveToStream(stream)) r.Pars.Image = stream.bytes();
  }
  r.Pars.ZoomQuality = form_.frames().zoomQuality();
}

void TRecorder::StopAnimSBClick() {
  if (!session_.Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kNotRecordingText);
    return;
  }
  // Recording ends before the code is compressed, so no frame step appends to it meanwhile.
  session_.Recording.store(false);
  form_.displayModes().setDisplayChoiceEnabled(true);
  // A recording without any instruction leaves no record available and blanks the status. Only a
  // non-empty code is compressed.
  if (!session_.AnimRecord.Instructions.empty()) {
    session_.AnimRecord.CompressInstructions();
    session_.RecordAvailable = true;
    form_.setAnimStatus("Recorded     ");
  } else {
    form_.setAnimStatus(QString(12, ' '));
  }
  form_.infoPanel().SetTimer(false);
}

// ---- "&Save" and "&Load" ----

void TRecorder::SaveAnimBtnClick() {
  // Without a finished or loaded record there is nothing to save.
  if (!session_.RecordAvailable) {
    ShowAnimMessage(kAnimSaveWithoutRecord);
    return;
  }
  const std::optional<platform::FileDialogAnswer> answer =
      form_.fileDialogs().save(AnimFileRequest(kAnimationFiles, "Save animation", AnimDialog::Save));
  // A cancelled dialog or an empty path saves nothing and shows nothing.
  if (!answer || answer->path.isEmpty()) return;
  // A failure is reported as a message and the status stays as it was. "Saved" is shown only on
  // success.
  if (const auto failure = SaveAnimation(answer->path.toStdString(), session_.AnimRecord)) {
    ShowAnimMessage(*failure);
    return;
  }
  form_.setAnimStatus("Saved        ");
}

bool TRecorder::LoadAnimation(const std::filesystem::path& path, TAnimObj& record) {
  // A load during a recording would overwrite the buffer being recorded, so it is refused.
  if (session_.Recording.load()) {
    ShowAnimMessage(kAnimLoadWhileRecording);
    return false;
  }
  if (const auto failure = qv32::LoadAnimation(path, record)) {
    ShowAnimMessage(*failure);
    return false;
  }
  // The record becomes available only after a load that reported no failure.
  session_.RecordAvailable = true;
  form_.setAnimStatus("Loaded       ");
  return true;
}

void TRecorder::LoadAnimBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer =
      form_.fileDialogs().open(AnimFileRequest(kAnimationFiles, "Load animation", AnimDialog::Open));
  if (!answer || answer->path.isEmpty()) return;
  // The result is not needed here, since each failure has already shown its message.
  LoadAnimation(answer->path.toStdString(), session_.AnimRecord);
}

}  // namespace qv32
