#pragma once
// The player: replays one record in the animation window. Animations have their settings and
// starting image restored, then run the compressed instruction code through the same
// frame steps that navigation uses; pictures and text pages are shown and waited for. Keys:
// Escape ends the record, Pause ends the whole play, Space pauses.
#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv32 {

namespace platform {
class InputPump;
}
class TAnimForm;
class TAnimObj;
struct TAnimSession;

// How a played record ended: at its end, by Escape (the record only) or by the Pause key (the
// whole play).
enum class TPlayEnd : std::uint8_t { Finished, Escaped, Stopped };

class TPlayer final : public QObject {
  Q_OBJECT

 public:
  // `hostInput` replaces the window's own input when set; `frameShown` runs after each frame.
  TPlayer(TAnimForm& form, TAnimSession& session, platform::InputPump* hostInput, std::function<void()> frameShown);
  ~TPlayer() override;
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  TPlayEnd PlayRecord(TAnimObj& record);
  void PlayAnimSBClick();
  void RepeatAnimSBClick();
  // Waits on the play's input; true when Escape ended the wait.
  bool WaitPlay(std::int32_t ms);
  // After a frame or a page is painted.
  void NoteFrameShown() const;

 private:
  platform::InputPump& playInput();
  // What the keys pressed since the last frame ask for.
  enum class TPlayKey : std::uint8_t { None, Escape, Stop, Resume };
  TPlayKey CheckPlayKeys();
  void PlaySpecial(const std::vector<std::uint8_t>& code, std::size_t& pos);
  // The instruction code of an animation record whose display mode is set up.
  TPlayEnd PlayCode(const TAnimObj& record);
  // The display of a play (PlayDisplay.cpp). Restores an animation record's settings, display
  // mode and starting image (cached or calculated) and shows it; false when its display mode
  // could not be set up.
  bool RestoreRecord(TAnimObj& record);
  void ShowTextPage(const TAnimObj& record);

  TAnimForm& form_;
  TAnimSession& session_;
  platform::InputPump* hostInput_;
  std::function<void()> frameShown_;
  std::unique_ptr<platform::InputPump> playPump_;  // the window's input while something plays
  bool PlayPaused = false;
};

}  // namespace qv32
