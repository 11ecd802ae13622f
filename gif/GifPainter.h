#pragma once
// Playing an animated GIF: a painter draws the frames one after the other with their delays,
// disposal methods and loop count, in its own thread or in the caller's. Drawing into bitmaps
// shared with the caller happens under TGifPicture::CanvasMutex(); the events run in the
// painter's thread under that lock as well, so a GUI layer forwards them to its own thread.
// An event may stop its own painter (TGifPainter::Stop) but must not call the image's
// StopPainters, Clear or FreeBitmap, which join the painter's thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/Bitmap.h"
#include "platform/PaintBox.h"

namespace qv32::gif {

class TGifPicture;
class TGifPainter;

// An auto-reset event: Set wakes one wait, or the next one.
class TGifEvent {
 public:
  void Set();
  // Waits up to ms (for ever without a value); true when the event was set.
  bool WaitFor(std::optional<int> ms);

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  bool set_ = false;
};

// Time as the painter sees it; tests script it.
class TGifPainterClock {
 public:
  virtual ~TGifPainterClock() = default;
  [[nodiscard]] virtual std::int64_t NowMs();
  // Waits for `event` up to ms (for ever without a value); true when the event was set.
  virtual bool Wait(TGifEvent& event, std::optional<int> ms);
};

using TGifPainterEvent = std::function<void(TGifPainter&)>;

// Frame delays in hundredths of a second, and milliseconds per hundredth.
constexpr int DefaultFrameDelay = 10;
constexpr int MinimumFrameDelay = 3;
constexpr int MaximumFrameDelay = 1000;  // synchronous painters only
constexpr int FrameDelayMs = 12;

class TGifPainter {
 public:
  TGifPainter(TGifPicture& image, platform::Bitmap& canvas, const platform::Rect& rect, std::uint16_t options,
              TGifPainterClock& clock);
  ~TGifPainter();
  TGifPainter(const TGifPainter&) = delete;
  TGifPainter& operator=(const TGifPainter&) = delete;

  // Runs in a new thread with option 0x0001, else to the end before returning.
  void Start();
  // Ends the painter soon; a thread is joined by Join or the destructor.
  void Stop();
  void Join();
  [[nodiscard]] bool Terminated() const { return terminated_.load(); }
  [[nodiscard]] bool Finished() const { return finished_.load(); }
  [[nodiscard]] bool Drawn() const { return drawn_.load(); }
  // Blocks until a frame is on the canvas or the painter has ended.
  void WaitForFirstFrame();
  [[nodiscard]] bool Paints(const platform::Bitmap& canvas, const platform::Rect& rect) const;
  [[nodiscard]] bool Threaded() const { return (DrawOptions & 0x0001) != 0; }

  const std::uint16_t DrawOptions;
  std::int32_t AnimationSpeed;
  // The frame being shown, -1 when idle; OnAfterPaint may move it.
  std::atomic<int> ActiveImage{-1};
  TGifPainterEvent OnStartPaint, OnPaint, OnAfterPaint, OnLoop, OnEndPaint;

 private:
  void Run();
  void RunRepetitions();
  void WaitFrameDelay(int delay, int frameIndex);
  void DrawFrame(int frameIndex, int disposal);
  void RestoreArea(const platform::Rect& area);
  void Fire(const TGifPainterEvent& event);
  [[nodiscard]] platform::Rect FrameArea(int frameIndex) const;

  TGifPicture& image_;
  platform::Bitmap& canvas_;
  const platform::Rect rect_;
  TGifPainterClock& clock_;
  std::uint32_t backgroundColor_ = 0;
  std::optional<platform::Bitmap> buffer_, previousBuffer_, background_;
  int previousDisposal_ = 0;
  std::optional<platform::Rect> previousArea_;
  std::int64_t waitStart_ = 0;
  std::int64_t lastWait_ = 0;
  bool waitedBefore_ = false;
  TGifEvent delayEvent_;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> drawn_{false};
  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  std::thread thread_;
};

}  // namespace qv32::gif
