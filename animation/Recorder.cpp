// The recorder: "Re&c" captures the starting state into the record buffer, every frame step and
// special event appends its raw instruction while recording, "St&op" compresses them. Also the
// animation file buttons "&Save" and "&Load" of the recorder group.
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
#include "animation/Animation.h"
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

QString AnimDirectoryEntry(std::size_t entry) {
  // A missing entry leaves the dialog in its own directory.
  return entry < DirectoryList.size() ? QString::fromStdString(DirectoryList[entry]) : QString();
}

void ShowAnimMessage(const AnimFileMessage& message) {
  platform::messages().show(message.isError ? platform::MessageKind::Error : platform::MessageKind::Information,
                            std::string(message.text));
}

platform::FileDialogs& TAnimForm::fileDialogs() {
  if (host_.dialogs != nullptr) return *host_.dialogs;
  if (!ownDialogs_) ownDialogs_ = std::make_unique<platform::QtFileDialogs>(this);
  return *ownDialogs_;
}

void TAnimForm::createRecorderGroup(QWidget* sheet) {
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
  for (int i = 0; i <= 10; ++i) IdleMinimCB->addItem(QString::number(i));
  IdleMinimCB->setCurrentIndex(IdleMinimum);
  grid->addWidget(IdleMinimCB, 2, 2);
  CacheInitialImageCB = new QCheckBox("Cache initial images", group);
  CacheInitialImageCB->setObjectName("CacheInitialImageCB");
  CacheInitialImageCB->setChecked(false);
  grid->addWidget(CacheInitialImageCB, 3, 0, 1, 3);
  if (sheet->layout() != nullptr) sheet->layout()->addWidget(group);

  connect(RecAnimSB, &QPushButton::clicked, this, [this] { RecAnimSBClick(); });
  connect(StopAnimSB, &QPushButton::clicked, this, [this] { StopAnimSBClick(); });
  connect(PlayAnimSB, &QPushButton::clicked, this, [this] { PlayAnimSBClick(); });
  connect(RepeatAnimSB, &QPushButton::clicked, this, [this] { RepeatAnimSBClick(); });
  connect(SaveAnimBtn, &QPushButton::clicked, this, [this] { SaveAnimBtnClick(); });
  connect(LoadAnimBtn, &QPushButton::clicked, this, [this] { LoadAnimBtnClick(); });
  connect(IdleMinimCB, &QComboBox::activated, this, [this] { IdleMinimCBChange(); });
}

void TAnimForm::IdleMinimCBChange() { IdleMinimum = std::max(IdleMinimCB->currentIndex(), 0); }

// ---- Appending ----

void TAnimForm::RecordFrame2D(TNavFlags flags, std::int32_t param) {
  if (!Recording.load()) return;
  AnimRecord.AppendFrame2D(flags, static_cast<std::uint8_t>(param));
}

void TAnimForm::RecordFrame3D(TNavFlags flags, std::int32_t param) {
  if (!Recording.load()) return;
  AnimRecord.AppendFrame3D(flags, static_cast<std::uint8_t>(param));
}

void TAnimForm::RecordSpecial(std::uint8_t type, std::uint8_t param) {
  if (!Recording.load()) return;
  AnimRecord.AppendSpecial(type, param);
}

// ---- "Re&c" and "St&op" ----

void TAnimForm::RecAnimSBClick() {
  if (Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kAlreadyRecordingText);
    return;
  }
  DisplayAsCB->setEnabled(false);
  AnimStatusLab->setText("Recording     ");
  Recording.store(true);
  RecordAvailable = false;

  TAnimObj& r = AnimRecord;
  r.Clear();
  r.Kind = DisplayMode;
  r.SubMode = SubMode3D;
  r.FullSize = FullSized;
  r.Aspect43 = Is4x3;
  r.InfoCorner = static_cast<std::int8_t>(InfoPanelCorner * InfoBoxed);
  r.ResolIndex = static_cast<std::int8_t>(ResolCB->currentIndex());
  r.CyclingSpeed = static_cast<std::int8_t>(CyclingTB->value());
  View->GetParams(r.Pars.Params);
  if (r.Pars.Params.Palette != nullptr) r.Pars.Palette = *r.Pars.Params.Palette;
  // The record carries its own palette from the start: a replay before saving must not see
  // colours the view took on after the recording began.
  r.RepointPalette();
  r.Pars.Steps = Steps;
  r.Pars.Pause = 0;
  r.Pars.Image.clear();
  const bool cache = CacheInitialImageCB != nullptr && CacheInitialImageCB->isChecked();
  if (cache && r.Kind == ak2D && View->GetState() >= fsCalculated && View->GetBuffer() != nullptr) {
    r.Pars.Image.assign(View->GetBuffer(), View->GetBuffer() + View->GetBufferSize());
  } else if (cache && r.Kind == ak3DRelief && Source3D && Source3D->GetBuffer() != nullptr) {
    r.Pars.Image.assign(Source3D->GetBuffer(), Source3D->GetBuffer() + Source3D->GetBufferSize());
  }
  if (r.Kind == ak3DShaded && Transform) {
    platform::ByteWriter stream;
    if (Transform->SaveToStream(stream)) r.Pars.Image = stream.bytes();
  }
  r.Pars.ZoomQuality = ZoomQualityTB->value();
  if (SolidCB != nullptr) r.Pars.Solid = SolidCB->isChecked() ? 1 : 0;
  if (SolidStyleCB != nullptr) r.Pars.SolidStyle = static_cast<std::uint8_t>(std::max(SolidStyleCB->currentIndex(), 0));
  if (PerspectCB != nullptr) r.Pars.Perspective = PerspectCB->isChecked() ? 1 : 0;
  if (InsideCB != nullptr) r.Pars.InsideColor = InsideCB->currentIndex();
  if (OutsideCB != nullptr) r.Pars.OutsideColor = OutsideCB->currentIndex();
  r.Pars.Relief = 0.125F;
  if (ReliefME != nullptr) {
    bool ok = false;
    const float relief = QString(ReliefME->text()).remove(' ').toFloat(&ok);
    if (ok) r.Pars.Relief = relief;
  }
  if (SrcDstUD != nullptr) r.Pars.Ratio = SrcDstUD->value();
  if (Transform) {
    r.Pars.Rotation = Transform->GetAngles();
    r.Pars.Scale = Transform->GetViewStep();
  } else {
    r.Pars.Rotation = TVector4{};
    r.Pars.Scale = TVector4{1.0F, 1.0F, 1.0F, 0.0F};
  }
  r.Instructions.clear();
  r.Name.clear();
}

void TAnimForm::StopAnimSBClick() {
  if (!Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kNotRecordingText);
    return;
  }
  Recording.store(false);
  DisplayAsCB->setEnabled(true);
  if (!AnimRecord.Instructions.empty()) {
    AnimRecord.CompressInstructions();
    RecordAvailable = true;
    AnimStatusLab->setText("Recorded     ");
  } else {
    AnimStatusLab->setText(QString(12, ' '));
  }
  SetTimer(false);
}

// ---- "&Save" and "&Load" ----

namespace {

platform::FileDialogRequest AnimRequest(const char* title, bool saving) {
  platform::FileDialogRequest request;
  request.title = title;
  request.filters = {platform::FileFilter{"*.QVA (Animation)", "*.QVA"}};
  if (saving) request.defaultSuffix = "QVA";
  request.initialDirectory = AnimDirectoryEntry(kAnimationsDirectory);
  return request;
}

}  // namespace

void TAnimForm::SaveAnimBtnClick() {
  if (!RecordAvailable) {
    ShowAnimMessage(kAnimSaveWithoutRecord);
    return;
  }
  const std::optional<platform::FileDialogAnswer> answer = fileDialogs().save(AnimRequest("Save animation", true));
  if (!answer || answer->path.isEmpty()) return;
  if (const auto failure = SaveAnimation(answer->path.toStdString(), AnimRecord)) {
    ShowAnimMessage(*failure);
    return;
  }
  AnimStatusLab->setText("Saved        ");
}

bool TAnimForm::LoadAnimation(const std::filesystem::path& path, TAnimObj& record) {
  if (Recording.load()) {
    ShowAnimMessage(kAnimLoadWhileRecording);
    return false;
  }
  if (const auto failure = qv32::LoadAnimation(path, record)) {
    ShowAnimMessage(*failure);
    return false;
  }
  RecordAvailable = true;
  AnimStatusLab->setText("Loaded       ");
  return true;
}

void TAnimForm::LoadAnimBtnClick() {
  const std::optional<platform::FileDialogAnswer> answer = fileDialogs().open(AnimRequest("Load animation", false));
  if (!answer || answer->path.isEmpty()) return;
  LoadAnimation(answer->path.toStdString(), AnimRecord);
}

}  // namespace qv32
