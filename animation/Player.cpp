// The player: replays one record in the animation window: it runs the code and reads the keys;
// restoring the record's settings and showing text pages is PlayDisplay.cpp, a picture item is
// shown by the display modes.
#include <QApplication>

#include "animation/AnimSession.h"
#include "animation/Animation.h"
#include "animation/DisplayModes.h"
#include "animation/FrameSteps.h"
#include "animation/InfoPanel.h"
#include "animation/Navigator.h"
#include "animation/Player.h"
#include "animation/core/InstructionCode.h"
#include "numerics/Utilities.h"
#include "platform/Messages.h"
#include "platform/qt/QtInputPump.h"

namespace qv32 {

namespace {

constexpr const char* kNoRecordText = "Please record an animation\nor stop recording first.";

// The window's input while the player runs. Each poll first lets the toolkit deliver what is
// pending (the window's own queue and the timer's queued label updates), since the player runs
// inside a handler and no event loop turns meanwhile. A window that is gone presses Escape.
// Whoever supplies the keys, they come through the event loop, so the player sleeps there.
class PlayPump final : public platform::InputPump {
 public:
  PlayPump(TAnimForm* window, platform::InputPump* host) : window_(window), host_(host) {
    if (host_ == nullptr) qt_.emplace(window);
  }
  std::optional<platform::InputEvent> nextEvent() override {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (window_->dismissed()) return platform::InputEvent{platform::InputKind::KeyDown, platform::kKeyEscape, 0, 0, 0, 0};
    return source().nextEvent();
  }
  // A close or hide wakes the loop too; the next poll then presses Escape.
  void waitForInput(std::optional<platform::MonotonicTime> deadline) override {
    platform::sleepInEventLoop(deadline);
  }
  [[nodiscard]] platform::ScreenPoint cursorPos() const override {
    return host_ != nullptr ? host_->cursorPos() : qt_->cursorPos();
  }
  void setCursorPos(platform::ScreenPoint position) override { source().setCursorPos(position); }
  void clipCursor(std::optional<platform::ScreenRect> area) override { source().clipCursor(area); }

 private:
  platform::InputPump& source() { return host_ != nullptr ? *host_ : *qt_; }
  TAnimForm* window_;
  platform::InputPump* host_;
  std::optional<platform::QtInputPump> qt_;
};

// The input exists only while something plays: the Qt pump swallows the window's input.
class PlayInputScope {
 public:
  PlayInputScope(std::unique_ptr<platform::InputPump>& slot, TAnimForm* window, platform::InputPump* host)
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

}  // namespace

TPlayer::TPlayer(TAnimForm& form, TAnimSession& session, platform::InputPump* hostInput,
                 std::function<void()> frameShown)
    : QObject(nullptr), form_(form), session_(session), hostInput_(hostInput), frameShown_(std::move(frameShown)) {}

TPlayer::~TPlayer() = default;

platform::InputPump& TPlayer::playInput() {
  if (!playPump_) playPump_ = std::make_unique<PlayPump>(&form_, hostInput_);
  return *playPump_;
}

bool TPlayer::WaitPlay(std::int32_t ms) {
  if (ms == 0) return false;
  return WaitMs(playInput(), ms, true);
}

void TPlayer::NoteFrameShown() const {
  if (frameShown_) frameShown_();
}

TPlayer::TPlayKey TPlayer::CheckPlayKeys() {
  for (;;) {
    const std::optional<platform::InputEvent> event = playInput().nextEvent();
    if (!event || event->kind != platform::InputKind::KeyDown) {
      if (!PlayPaused) return TPlayKey::None;
      // Paused: only a Space ends it; the thread sleeps until the next delivery.
      if (!event) playInput().waitForInput(std::nullopt);
      continue;
    }
    const std::int32_t key = event->key;
    if (PlayPaused && form_.dismissed()) {
      PlayPaused = false;  // a pause nobody can end
      return TPlayKey::Escape;
    }
    if (PlayPaused) {
      // Escape and Pause are taken and dropped while paused.
      if (key == platform::kKeySpace) {
        PlayPaused = false;
        return TPlayKey::Resume;
      }
      continue;
    }
    if (key == platform::kKeyEscape) return TPlayKey::Escape;
    if (key == platform::kKeyPause) return TPlayKey::Stop;
    if (key != platform::kKeySpace) return TPlayKey::None;
    const std::int32_t period = session_.TimerPeriod.load();
    session_.TimerPeriod.store(0);  // the paused time is not counted
    form_.infoPanel().ShowStatus("Paused");
    PlayPaused = true;
    TPlayKey resumed = TPlayKey::None;
    while (resumed != TPlayKey::Resume && resumed != TPlayKey::Escape) resumed = CheckPlayKeys();
    session_.TimerPeriod.store(period);
    return resumed == TPlayKey::Escape ? TPlayKey::Escape : TPlayKey::None;
  }
}

void TPlayer::PlaySpecial(const std::vector<std::uint8_t>& code, std::size_t& pos) {
  if (code.size() - pos < 4) {
    pos = code.size();  // a cut-off special ends the code
    return;
  }
  const std::uint8_t type = code[pos + 1];
  const std::uint8_t param = code[pos + 3];
  pos += 4;
  switch (type) {
    case stCycling:
      form_.navigator().setCyclingPosition(static_cast<std::int8_t>(param));
      break;
    case stResolution:
      form_.displayModes().PlayResolution(param);
      break;
    case stPause: {
      const std::int32_t period = session_.TimerPeriod.load();
      session_.TimerPeriod.store(0);
      session_.Seconds.fetch_add(param);
      for (std::int32_t n = param; n >= 1; --n) {
        form_.infoPanel().ShowInfo(QString("Pause %1 sec").arg(n));
        WaitPlay(1000);  // Escape ends only this second
      }
      form_.infoPanel().ShowInfo("Pause 0 sec");
      session_.TimerPeriod.store(period);
      break;
    }
    default:
      break;
  }
}

TPlayEnd TPlayer::PlayRecord(TAnimObj& record) {
  const PlayInputScope input(playPump_, &form_, hostInput_);
  form_.setPlaying(true);
  form_.infoPanel().SetStatusText("Playing     ");
  session_.FrameCount.store(0);
  TPlayEnd result = TPlayEnd::Finished;

  if (record.Kind == ak2D || record.Kind == ak3DRelief || record.Kind == ak3DShaded) {
    // A record whose display mode could not be set up plays no frame.
    if (RestoreRecord(record)) result = PlayCode(record);
    if (record.Pars.Pause != 0) WaitPlay(record.Pars.Pause * 1000);
  } else if (record.Kind == akPicture) {
    form_.displayModes().PlayPicture(record);
  } else if (record.Kind == akTextPage) {
    ShowTextPage(record);
  }
  form_.setPlaying(false);
  return result;
}

TPlayEnd TPlayer::PlayCode(const TAnimObj& record) {
  const std::vector<std::uint8_t>& code = record.Instructions;
  std::size_t pos = 0;
  TPlayKey key = TPlayKey::None;
  while (pos + 3 <= code.size() && key == TPlayKey::None) {
    const std::uint8_t count = code[pos];
    const auto flags = static_cast<TNavFlags>(code[pos + 1] | (code[pos + 2] << 8));
    pos += 3;
    if (flags == 0) {
      PlaySpecial(code, pos);
      continue;
    }
    std::int32_t param = form_.frames().steps();
    if (FlagsCarryParameter(record.Kind, flags)) {
      if (pos >= code.size()) break;  // cut off inside the record
      param = code[pos++];
      if (record.Kind == ak2D && (flags & kNavSetSteps) == 0) {
        form_.navigator().setZoomQualityPosition(param);
      } else {
        form_.navigator().setStepsPosition(param);
      }
    }
    for (std::int32_t i = 0; i <= count && key == TPlayKey::None; ++i) {
      if (record.Kind == ak2D) {
        form_.frames().Frame2D(flags, param);
      } else {
        form_.frames().Frame3D(flags, param);
      }
      form_.AnimPBPaint();
      NoteFrameShown();
      key = CheckPlayKeys();
    }
  }
  if (key == TPlayKey::Escape) return TPlayEnd::Escaped;
  return key == TPlayKey::Stop ? TPlayEnd::Stopped : TPlayEnd::Finished;
}

// ---- "&Play" and "&Rep" ----

void TPlayer::PlayAnimSBClick() {
  if (!session_.RecordAvailable || session_.Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kNoRecordText);
    return;
  }
  form_.showMainPanel(false);
  session_.Seconds.store(0);
  form_.infoPanel().SetTimer(true);
  PlayRecord(session_.AnimRecord);
  form_.infoPanel().SetTimer(false);
  form_.TakeViewParams();
  form_.setAnimStatus(QString("Replayed (%1 sec)   ").arg(session_.Seconds.load()));
  form_.showMainPanel(true);
}

void TPlayer::RepeatAnimSBClick() {
  if (!session_.RecordAvailable || session_.Recording.load()) {
    platform::messages().show(platform::MessageKind::Information, kNoRecordText);
    return;
  }
  form_.showMainPanel(false);
  form_.infoPanel().SetTimer(true);
  // A record without frames never meets a key: one pass is all it can give.
  bool hasFrames = false;
  const TAnimObj& record = session_.AnimRecord;
  for (const TInstruction& step : qv32::DecodeInstructions(record.Instructions, record.Kind).instructions)
    hasFrames = hasFrames || !step.special;
  while (PlayRecord(session_.AnimRecord) == TPlayEnd::Finished && hasFrames && !form_.dismissed()) {
  }
  form_.infoPanel().SetTimer(false);
  form_.TakeViewParams();
  form_.setAnimStatus("Replayed     ");
  form_.showMainPanel(true);
}

}  // namespace qv32
