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

class TPlayer final : public QObject {
  Q_OBJECT

 public:
  // `hostInput` replaces the window's own input when set; `frameShown` runs after each frame.
  TPlayer(TAnimForm& form, TAnimSession& session, platform::InputPump* hostInput, std::function<void()> frameShown);
  ~TPlayer() override;
  TPlayer(const TPlayer&) = delete;
  TPlayer& operator=(const TPlayer&) = delete;

  // 0: ran to its end, 1: Escape ended it, 2: the Pause key ended it.
  std::int32_t PlayRecord(TAnimObj& record);
  void PlayAnimSBClick();
  void RepeatAnimSBClick();
  // Waits on the play's input; true when Escape ended the wait.
  bool WaitPlay(std::int32_t ms);
  // After a frame or a page is painted.
  void NoteFrameShown() const;

 private:
  platform::InputPump& playInput();
  std::int32_t CheckPlayKeys();
  void PlaySpecial(const std::vector<std::uint8_t>& code, std::size_t& pos);
  // The instruction code of an animation record whose display mode is set up.
  std::int32_t PlayCode(const TAnimObj& record);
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
