// The player: replays one record in the animation window. Animations restore the window's
// settings, show the starting image (cached or calculated) and run the compressed instruction
// code through the same frame steps that navigation uses; pictures and text pages are shown and
// waited for. Keys: Escape ends the record, Pause ends the whole play, Space pauses.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <chrono>
#include <cstring>
#include <thread>

#include "animation/Animation.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Globals.h"
#include "numerics/NumberText.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "platform/qt/QtInputPump.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

constexpr const char* kNoRecordText = "Please record an animation\nor stop recording first.";

// The window's input while the player runs. Each poll first lets the toolkit deliver what is
// pending (the window's own queue and the timer's queued label updates), since the player runs
// inside a handler and no event loop turns meanwhile.
class PlayPump final : public platform::InputPump {
 public:
  PlayPump(QWidget* window, platform::InputPump* host) : host_(host) {
    if (host_ == nullptr) qt_.emplace(window);
  }
  std::optional<platform::InputEvent> nextEvent() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return source().nextEvent();
  }
  [[nodiscard]] platform::ScreenPoint cursorPos() const override {
    return host_ != nullptr ? host_->cursorPos() : qt_->cursorPos();
  }
  void setCursorPos(platform::ScreenPoint position) override { source().setCursorPos(position); }
  void clipCursor(std::optional<platform::ScreenRect> area) override { source().clipCursor(area); }

 private:
  platform::InputPump& source() { return host_ != nullptr ? *host_ : *qt_; }
  platform::InputPump* host_;
  std::optional<platform::QtInputPump> qt_;
};

// The input exists only while something plays: the Qt pump swallows the window's input.
class PlayInputScope {
 public:
  PlayInputScope(std::unique_ptr<platform::InputPump>& slot, QWidget* window, platform::InputPump* host)
      : slot_(slot), owner_(!slot) {
    if (owner_) slot_ = std::make_unique<PlayPump>(window, host);
  }
  ~PlayInputScope() {
    if (owner_) slot_.reset();
  }
  PlayInputScope(const PlayInputScope&) = delete;
  PlayInputScope& operator=(const PlayInputScope&) = delete;

 private:
  std::unique_ptr<platform::InputPump>& slot_;
  bool owner_;
};

std::int32_t DisplayIndexOf(const TAnimObj& record) {
  if (record.Kind == ak2D) return 0;
  if (record.Kind == ak3DRelief && record.SubMode >= 1 && record.SubMode <= 4) return record.SubMode;
  if (record.Kind == ak3DShaded) return kShadedItem;
  return -1;
}

}  // namespace

platform::InputPump& TAnimForm::playInput() {
  if (!playPump_) playPump_ = std::make_unique<PlayPump>(this, host_.input);
  return *playPump_;
}

bool TAnimForm::WaitPlay(std::int32_t ms) {
  if (ms == 0) return false;
  return WaitMs(playInput(), ms, true);
}

std::int32_t TAnimForm::CheckPlayKeys() {
  for (;;) {
    const std::optional<platform::InputEvent> event = playInput().nextEvent();
    if (!event || event->kind != platform::InputKind::KeyDown) {
      if (!PlayPaused) return 0;
      // Paused: only a Space ends it, so wait for the next key without burning the core.
      if (!event) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    const std::int32_t key = event->key;
    if (PlayPaused) {
      // Escape and Pause are taken and dropped while paused.
      if (key == platform::kKeySpace) {
        PlayPaused = false;
        return 3;
      }
      continue;
    }
    if (key == platform::kKeyEscape) return 1;
    if (key == platform::kKeyPause) return 2;
    if (key != platform::kKeySpace) return 0;
    const std::int32_t period = TimerPeriod.load();
    TimerPeriod.store(0);  // the paused time is not counted
    ShowStatus("Paused");
    PlayPaused = true;
    while (CheckPlayKeys() != 3) {
    }
    TimerPeriod.store(period);
    return 0;
  }
}

void TAnimForm::PlaySpecial(const std::vector<std::uint8_t>& code, std::size_t& pos) {
  if (code.size() - pos < 4) {
    pos = code.size();  // a cut-off special ends the code
    return;
  }
  const std::uint8_t type = code[pos + 1];
  const std::uint8_t param = code[pos + 3];
  pos += 4;
  switch (type) {
    case stCycling:
      CyclingTB->setValue(static_cast<std::int8_t>(param));
      break;
    case stResolution:
      if (param < ResolCB->count()) {
        ResolCB->setCurrentIndex(param);
        ApplyResolution(true);
      }
      break;
    case stPause: {
      const std::int32_t period = TimerPeriod.load();
      TimerPeriod.store(0);
      Seconds.fetch_add(param);
      for (std::int32_t n = param; n >= 1; --n) {
        ShowInfo(QString("Pause %1 sec").arg(n));
        WaitPlay(1000);  // Escape ends only this second
      }
      ShowInfo("Pause 0 sec");
      TimerPeriod.store(period);
      break;
    }
    default:
      break;
  }
}

std::int32_t TAnimForm::PlayRecord(TAnimObj& record) {
  const PlayInputScope input(playPump_, this, host_.input);
  AnimPB->hide();
  EraseEnabled = false;
  StatusLab->setText("Playing     ");
  FrameCount.store(0);
  std::int32_t result = 0;

  if (record.Kind == ak2D || record.Kind == ak3DRelief || record.Kind == ak3DShaded) {
    ClearWindow(false);
    const std::vector<std::uint8_t>& code = record.Instructions;
    std::size_t pos = 0;
    const std::int32_t index = DisplayIndexOf(record);
    StepsTB->setValue(record.Pars.Steps);
    if (record.InfoCorner >= 0) {
      InfoBoxed = record.InfoCorner > 0 ? 1 : 0;
      InfoBoxedCB->setChecked(InfoBoxed != 0);
      InfoPanel->setVisible(InfoBoxed != 0);
      if (record.InfoCorner > 0 && record.InfoCorner <= 4) {
        InfoPanelCorner = record.InfoCorner;
        PlaceInfoPanel(InfoPanelCorner);
      }
    }
    FullSizedCB->setChecked(record.FullSize != 0);
    FullSizedCBClick();
    Is4x3 = record.Aspect43;
    if (record.ResolIndex >= 0 && record.ResolIndex < ResolCB->count()) {
      ResolCB->setCurrentIndex(record.ResolIndex);
      ApplyResolution(false);
    }
    CyclingTB->setValue(record.CyclingSpeed);
    // The record's own palette, whatever its reference held when it was made.
    TFracParams params = record.Pars.Params;
    params.Palette = &record.Pars.Palette;
    const auto restore3D = [&] {
      if (SolidCB != nullptr) SolidCB->setChecked(record.Pars.Solid != 0);
      if (SolidStyleCB != nullptr) SolidStyleCB->setCurrentIndex(record.Pars.SolidStyle);
      if (PerspectCB != nullptr) PerspectCB->setChecked(record.Pars.Perspective != 0);
      if (InsideCB != nullptr) InsideCB->setCurrentIndex(record.Pars.InsideColor);
      if (OutsideCB != nullptr) OutsideCB->setCurrentIndex(record.Pars.OutsideColor);
      if (ReliefME != nullptr) ReliefME->setText(QString::fromStdString(FloatToPlainStr(record.Pars.Relief)));
      if (SrcDstME != nullptr) SrcDstME->setText(QString::number(record.Pars.Ratio));
      SwitchDisplay(index, false, true);
      if (Transform) {
        Transform->SetRotation(record.Pars.Rotation);
        Transform->SetViewStep(record.Pars.Scale);
      }
    };
    bool ready = true;
    if (record.Kind == ak2D) {
      SetStartParams(params, false);
      ZoomQualityTB->setValue(record.Pars.ZoomQuality);
      ready = SwitchDisplay(0, false, false) || DisplayMode == 1;
    } else if (record.Kind == ak3DRelief) {
      SetStartParams(params, false);
      restore3D();
      ready = DisplayMode == 2;
    } else {
      restore3D();
      ready = DisplayMode == 3;
    }

    TFractal* start = record.Kind == ak2D ? View.get() : record.Kind == ak3DRelief ? Source3D.get() : nullptr;
    if (ready && start != nullptr) {
      // A cached image of another size (a damaged or foreign record) is not used: calculated instead.
      if (!record.Pars.Image.empty() && record.Pars.ImageSize() == start->GetBufferSize() &&
          start->GetBuffer() != nullptr) {
        std::memcpy(start->GetBuffer(), record.Pars.Image.data(), record.Pars.Image.size());
        start->SetState(fsCalculated);
      } else {
        ShowStatus("Calculating ...");
        start->Calculate();
        ShowStatus("");
      }
    }
    AnimPBPaint();
    AnimPB->show();

    // A record whose display mode could not be set up plays no frame.
    while (ready && pos + 3 <= code.size() && result == 0) {
      const std::uint8_t count = code[pos];
      const auto flags = static_cast<TNavFlags>(code[pos + 1] | (code[pos + 2] << 8));
      pos += 3;
      if (flags == 0) {
        PlaySpecial(code, pos);
        continue;
      }
      std::int32_t param = Steps;
      if (FlagsCarryParameter(record.Kind, flags)) {
        if (pos >= code.size()) break;  // cut off inside the record
        param = code[pos++];
        if (record.Kind == ak2D && (flags & kNavSetSteps) == 0) {
          ZoomQualityTB->setValue(param);
        } else {
          StepsTB->setValue(param);
        }
      }
      for (std::int32_t i = 0; i <= count && result == 0; ++i) {
        if (record.Kind == ak2D) {
          Frame2D(flags, param);
        } else {
          Frame3D(flags, param);
        }
        AnimPBPaint();
        if (host_.frameShown) host_.frameShown();
        result = CheckPlayKeys();
      }
    }
    if (record.Pars.Pause != 0) WaitPlay(record.Pars.Pause * 1000);
  } else if (record.Kind == akPicture) {
    PlayPicture(record);
  } else if (record.Kind == akTextPage) {
    ShowTextPage(record);
  }
  AnimPB->show();
  EraseEnabled = true;
  return result;
}

void TAnimForm::PlayPicture(TAnimObj& record) {
  const std::uint8_t oldMode = DisplayMode, old4x3 = Is4x3, oldFull = FullSized;
  TFracParams params = record.Pars.Params;
  params.Palette = &record.Pars.Palette;
  DisplayMode = 4;
  const float ratio =
      params.Width != 0 ? static_cast<float>(params.Height) / static_cast<float>(params.Width) : 0.0F;
  Is4x3 = ratio >= 0.7F && ratio <= 0.8F ? 1 : 0;
  FullSized = 1;
  // The picture is placed by its own size, not the view's.
  const TFracParams viewParams = CurParams;
  CurParams.Width = params.Width;
  CurParams.Height = params.Height;
  PlacePicture(false);
  CurParams = viewParams;

  // The picture is a fractal drawing on the animation's paint box: with the record's pixels
  // when they fit its size, else calculated.
  PictureFractal = std::make_unique<TFractal>(&AnimPB->paintBox(), false);
  PictureFractal->SetPrecisionMode(1);
  if (PictureFractal->GetColorMode() != ScreenColorMode) PictureFractal->SetColorMode(static_cast<TColorMode>(ScreenColorMode));
  PictureFractal->SetParams(params);
  if (params.Width > 0 && params.Height > 0) PictureFractal->SetSizeNoCheck(TSize{params.Width, params.Height});
  if (!record.Pars.Image.empty() && record.Pars.ImageSize() == PictureFractal->GetBufferSize() &&
      PictureFractal->GetBuffer() != nullptr) {
    std::memcpy(PictureFractal->GetBuffer(), record.Pars.Image.data(), record.Pars.Image.size());
    PictureFractal->SetState(fsCalculated);
  } else {
    PictureFractal->Calculate();
  }
  ClearWindow(false);
  AnimPB->show();
  AnimPBPaint();
  if (host_.frameShown) host_.frameShown();
  WaitPlay(record.Pars.Pause * 1000);

  PictureFractal.reset();
  DisplayMode = oldMode;
  Is4x3 = old4x3;
  FullSized = oldFull;
  PlacePicture(true);
}

// ---- "&Play" and "&Rep" ----

void TAnimForm::PlayAnimSBClick() {
  if (!RecordAvailable || Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kNoRecordText);
    return;
  }
  MainPanel->hide();
  Seconds.store(0);
  SetTimer(true);
  PlayRecord(AnimRecord);
  SetTimer(false);
  View->GetParams(CurParams);
  CurPalette = View->GetLogPalette();
  CurParams.Palette = &CurPalette;
  AnimStatusLab->setText(QString("Replayed (%1 sec)   ").arg(Seconds.load()));
  MainPanel->show();
}

void TAnimForm::RepeatAnimSBClick() {
  if (!RecordAvailable || Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kNoRecordText);
    return;
  }
  MainPanel->hide();
  SetTimer(true);
  // A record without frames never meets a key: one pass is all it can give.
  bool hasFrames = false;
  for (const TInstruction& step : qv32::DecodeInstructions(AnimRecord.Instructions, AnimRecord.Kind).instructions)
    hasFrames = hasFrames || !step.special;
  while (PlayRecord(AnimRecord) == 0 && hasFrames) {
  }
  SetTimer(false);
  View->GetParams(CurParams);
  CurPalette = View->GetLogPalette();
  CurParams.Palette = &CurPalette;
  AnimStatusLab->setText("Replayed     ");
  MainPanel->show();
}

}  // namespace qv32
