/*
 * Plays a picture's frames into a rectangle of a caller's bitmap, either in a worker thread or in
 * the caller's own, and lets the picture start, track and stop such players. Start runs Run, which
 * makes passes over the frames and waits each delay on an auto-reset event that Stop sets, so a
 * sleeping thread wakes at once. Drawing and every event handler run under the picture's canvas
 * mutex. The picture's painter list has its own mutex, and threads are joined only outside it.
 */
#include "gif/GifPainter.h"

#include <algorithm>
#include <utility>

#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"
#include "gif/GifRender.h"
#include "gif/RasterOps.h"

namespace qv32::gif {

namespace {

using platform::Bitmap;
using platform::Rect;

// Same value as TGifPicture::BackgroundColor's default, so the constructor takes the header's
// colour unless a caller has set one.
constexpr std::uint32_t NoBackgroundColor = 0x1FFFFFFF;
constexpr std::uint32_t WindowColor = 0x00FFFFFF;
constexpr int SynchronousNoSpeedWaitMs = 12000;

// A TColor (red in the low byte) as 0x00RRGGBB.
std::uint32_t ToRgb(TColor color) {
  // Swaps the low and third bytes: 0x00332211 (red 0x11, green 0x22, blue 0x33) becomes 0x112233.
  return (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

TGifPainterClock& SteadyClock() {
  static TGifPainterClock clock;  // stateless
  return clock;
}

Bitmap CopyOf(const Bitmap& canvas, const Rect& rect) {
  Bitmap copy(rect.width, rect.height, 32);
  StretchBlt(copy, Rect{0, 0, rect.width, rect.height}, canvas, rect, TRop::SrcCopy);
  return copy;
}

}  // namespace

// ---- event and clock ----

void TGifEvent::Set() {
  {
    const std::lock_guard lock(mutex_);
    set_ = true;
  }
  signal_.notify_all();
}

bool TGifEvent::WaitFor(std::optional<int> ms) {
  std::unique_lock lock(mutex_);
  bool signalled = true;
  if (ms)
    signalled = signal_.wait_for(lock, std::chrono::milliseconds(std::max(0, *ms)), [this] { return set_; });
  else
    signal_.wait(lock, [this] { return set_; });
  // Cleared whether or not the wait timed out, so a Set never carries over to a second wait.
  set_ = false;
  return signalled;
}

std::int64_t TGifPainterClock::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool TGifPainterClock::Wait(TGifEvent& event, std::optional<int> ms) { return event.WaitFor(ms); }

// ---- the painter ----

TGifPainter::TGifPainter(TGifPicture& image, Bitmap& canvas, const Rect& rect, std::uint16_t options,
                         TGifPainterClock& clock)
    : DrawOptions(options), AnimationSpeed(image.AnimationSpeed), image_(image), canvas_(canvas), rect_(rect),
      clock_(clock) {
  // An explicit BackgroundColor wins; without one, an image lacking a global colour map gets
  // WindowColor and any other image gets the header's background colour.
  if (image.BackgroundColor != NoBackgroundColor)
    backgroundColor_ = ToRgb(image.BackgroundColor);
  else if (image.Header().ColorMap().Count() == 0)
    backgroundColor_ = WindowColor;
  else
    backgroundColor_ = ToRgb(image.Header().BackgroundColor());

  bool restoreBackground = (options & 0x0080) != 0;
  bool restorePrevious = false;
  for (int i = 0; i < image.Images().Count(); ++i) {
    const TGifGraphicControlExtension* control = GraphicControlExtension(image.Images()[i]);
    if (control == nullptr) continue;
    restoreBackground = restoreBackground || control->Disposal() == 2;
    restorePrevious = restorePrevious || control->Disposal() == 3;
  }
  if (!restoreBackground && !restorePrevious) return;
  const std::lock_guard lock(image.CanvasMutex());
  if (restoreBackground && (options & 0x0002) != 0) background_ = CopyOf(canvas, rect);
  buffer_ = CopyOf(canvas, rect);
  previousBuffer_.emplace(rect.width, rect.height, 32);
  FillRect(*previousBuffer_, Rect{0, 0, rect.width, rect.height}, backgroundColor_);
}

TGifPainter::~TGifPainter() {
  // Stop comes first so a thread sleeping through a frame delay, or waiting without limit, wakes
  // and can be joined.
  Stop();
  Join();
}

void TGifPainter::Start() {
  if (Threaded())
    thread_ = std::thread([this] { Run(); });
  else
    Run();
}

void TGifPainter::Stop() {
  terminated_.store(true);
  delayEvent_.Set();
}

void TGifPainter::Join() {
  if (thread_.joinable()) thread_.join();
}

void TGifPainter::WaitForFirstFrame() {
  std::unique_lock lock(stateMutex_);
  // drawn_ and finished_ are stored under stateMutex_, so a notification cannot fall between this
  // predicate check and the wait.
  stateChanged_.wait(lock, [this] { return drawn_.load() || finished_.load(); });
}

bool TGifPainter::Paints(const Bitmap& canvas, const Rect& rect) const {
  return &canvas == &canvas_ && rect.x == rect_.x && rect.y == rect_.y && rect.width == rect_.width &&
         rect.height == rect_.height;
}

void TGifPainter::Fire(const TGifPainterEvent& event) {
  if (!event || terminated_.load()) return;
  const std::lock_guard lock(image_.CanvasMutex());
  event(*this);
}

void TGifPainter::Run() {
  try {
    RunRepetitions();
  } catch (...) {
    // A failing frame ends the animation; what was drawn stays.
  }
  // Marks the painter idle before OnEndPaint; finished_ is set only after the handler returns, so
  // a waiter never sees the end before the events are done.
  ActiveImage.store(-1);
  Fire(OnEndPaint);
  {
    const std::lock_guard lock(stateMutex_);
    finished_.store(true);
  }
  stateChanged_.notify_all();
}

void TGifPainter::RunRepetitions() {
  Fire(OnStartPaint);
  const bool animate = (DrawOptions & 0x0004) != 0;
  const bool repeat = animate && (DrawOptions & 0x0008) != 0;
  // Only a thread may run for ever: a synchronous painter would never give its caller back.
  const bool forever = Threaded() && (DrawOptions & 0x0010) != 0;
  int loops = 1;
  int first = 0;
  bool loopSeen = false;
  // Delay in hundredths to wait before the next frame: a thread shows its first frame at once (0
  // only yields), while a synchronous painter first waits a single hundredth scaled by speed.
  int delay = Threaded() ? 0 : 1;
  TGifFrameList& frames = image_.Images();
  while ((loops != 0 || forever) && !terminated_.load()) {
    if (drawn_.load()) Fire(OnLoop);
    bool drewAny = false;
    ActiveImage.store(first);
    while (!terminated_.load()) {
      const int index = ActiveImage.load();
      if (index < 0 || index >= frames.Count() || frames[index].Empty()) break;
      // The wait uses the delay of the frame drawn before, so each frame stays up for its own
      // delay.
      WaitFrameDelay(delay, index);
      if (terminated_.load()) break;
      Fire(OnPaint);

      TGifFrame& frame = frames[index];
      int disposal = 1;
      int frameDelay = 0;
      bool controlSeen = false;
      for (int e = 0; e < frame.Extensions().Count(); ++e) {
        TGifExtension& extension = frame.Extensions()[e];
        // loopSeen survives across passes, so only the first loop extension met in the run counts;
        // of graphic control extensions only each frame's first counts.
        if (const auto* loop = dynamic_cast<const TGifLoopExtension*>(&extension); loop != nullptr && !loopSeen) {
          loopSeen = true;
          first = index;
          const bool endless = loop->Loops == 0 || forever;
          // Loops 3 sets loops to 3 during the first pass, and the pass-end decrements give three
          // passes in all; -1 never reaches 0.
          loops = endless ? (Threaded() ? -1 : 1) : loop->Loops;
        } else if (const auto* control = dynamic_cast<const TGifGraphicControlExtension*>(&extension);
                   control != nullptr && !controlSeen) {
          controlSeen = true;
          disposal = control->Disposal();
          frameDelay = control->Delay;
        }
      }

      DrawFrame(index, disposal);
      drewAny = true;
      {
        const std::lock_guard lock(stateMutex_);
        drawn_.store(true);
      }
      stateChanged_.notify_all();
      previousDisposal_ = disposal;

      // Example: a delay of 0 becomes 10 hundredths, and a delay of 1 is raised to 3; synchronous
      // painters are capped at 1000.
      delay = std::max(frameDelay != 0 ? frameDelay : DefaultFrameDelay, MinimumFrameDelay);
      if (!Threaded()) delay = std::min(delay, MaximumFrameDelay);

      Fire(OnAfterPaint);
      int expected = index;
      // Advances only if OnAfterPaint left ActiveImage alone, so a handler's jump to another frame
      // is kept.
      ActiveImage.compare_exchange_strong(expected, index + 1);
      if (!animate) break;
    }
    if (loops > 0) --loops;
    // A pass that showed nothing would spin for ever.
    if (!repeat || !drewAny) break;
  }
}

void TGifPainter::WaitFrameDelay(int delay, int frameIndex) {
  if (delay < 1) {
    std::this_thread::yield();
    return;
  }
  {
    // Rendering ahead keeps the wait from being eaten by the work of the next frame.
    const std::lock_guard lock(image_.CanvasMutex());
    (void)image_.Images()[frameIndex].GetBitmap();
  }
  const std::int64_t now = clock_.NowMs();
  std::optional<int> wait;
  // Below speed 1 a thread gets no limit and waits until Stop; a synchronous painter waits
  // SynchronousNoSpeedWaitMs.
  if (AnimationSpeed < 1) {
    if (!Threaded()) wait = SynchronousNoSpeedWaitMs;
  } else {
    // lag is how far the previous wait overran its plan, and half of it is taken off this one: at
    // delay 10, a planned 120 ms that took 160 gives lag 40, so 100 goes to MulDiv before scaling
    // to the speed.
    const std::int64_t lag = waitedBefore_ ? (now - waitStart_) - lastWait_ : 0;
    wait = MulDiv(static_cast<int>(delay * FrameDelayMs - lag / 2), 100, AnimationSpeed);
  }
  waitStart_ = now;
  lastWait_ = wait.value_or(0);
  waitedBefore_ = true;
  if (!Threaded()) {
    clock_.Wait(delayEvent_, std::max(1, wait.value_or(1)));
    return;
  }
  // A thread skips the wait when lag has used up the whole delay (a wait of 0 or below); without a
  // value it waits until Stop.
  if (!wait || *wait > 0 || AnimationSpeed == 0) {
    if (clock_.Wait(delayEvent_, wait)) waitedBefore_ = false;  // woken early: no lag to make up
  }
}

Rect TGifPainter::FrameArea(int frameIndex) const {
  const Rect local{0, 0, rect_.width, rect_.height};
  if ((DrawOptions & 0x0100) != 0) return local;
  return image_.Images()[frameIndex].ScaledRect(local);
}

void TGifPainter::RestoreArea(const Rect& area) {
  if (background_)
    StretchBlt(*buffer_, area, *background_, area, TRop::SrcCopy);
  else
    FillRect(*buffer_, area, backgroundColor_);
}

void TGifPainter::DrawFrame(int frameIndex, int disposal) {
  const std::lock_guard lock(image_.CanvasMutex());
  TGifFrame& frame = image_.Images()[frameIndex];
  const bool transparent = (DrawOptions & 0x0002) != 0;
  const bool tile = (DrawOptions & 0x0100) != 0;
  // No buffer means no frame asks for disposal 2 or 3 and option 0x0080 is off, so each frame is
  // drawn over the last.
  if (!buffer_) {
    frame.Draw(canvas_, rect_, transparent, tile);
    return;
  }
  const Rect local{0, 0, rect_.width, rect_.height};
  // What the previous frame asked to leave behind.
  if (previousDisposal_ == 2 && previousArea_) RestoreArea(*previousArea_);
  if (previousDisposal_ == 3) *buffer_ = *previousBuffer_;
  // The snapshot is taken before this frame draws, so the next frame sees the screen without it.
  if (disposal == 3) *previousBuffer_ = *buffer_;
  frame.Draw(*buffer_, local, transparent, tile);
  StretchBlt(canvas_, rect_, *buffer_, local, TRop::SrcCopy);
  previousArea_ = FrameArea(frameIndex);
}

// ---- the image's side ----

void TGifPicture::FreeBitmap() {
  // The list is checked under painterMutex_, but the painters are stopped outside it because
  // StopPainters locks that mutex itself.
  bool painting = false;
  {
    const std::lock_guard lock(painterMutex_);
    painting = !painters_.empty();
  }
  if (painting) StopPainters();
  bitmap_.reset();
}

void TGifPicture::DropFinishedPainters() {
  // The caller holds painterMutex_; erasing a painter destroys it, which joins its thread, and
  // currentPainter_ is cleared so Draw never compares against a destroyed painter.
  std::erase_if(painters_, [this](const std::unique_ptr<TGifPainter>& painter) {
    if (!painter->Finished()) return false;
    if (painter.get() == currentPainter_) currentPainter_ = nullptr;
    return true;
  });
}

void TGifPicture::StopPainters() {
  std::vector<std::unique_ptr<TGifPainter>> stopping;
  {
    const std::lock_guard lock(painterMutex_);
    for (auto& painter : painters_) painter->Stop();
    stopping = std::move(painters_);
    painters_.clear();
    currentPainter_ = nullptr;
  }
  stopping.clear();  // joins the threads, outside the lock their events may want
  bitmap_.reset();
}

TGifPainter* TGifPicture::Paint(Bitmap& canvas, std::uint16_t options, const Rect& rect) {
  if (Empty() || rect.width <= 0 || rect.height <= 0) return nullptr;
  // A single frame needs neither thread nor animation, so 0x0001 and 0x0004 are cleared and it
  // draws synchronously.
  if (images_.Count() == 1) options = static_cast<std::uint16_t>(options & ~(0x0001 | 0x0004));
  auto painter =
      std::make_unique<TGifPainter>(*this, canvas, rect, options, PainterClock != nullptr ? *PainterClock : SteadyClock());
  painter->OnStartPaint = OnStartPaint;
  painter->OnPaint = OnPaint;
  painter->OnAfterPaint = OnAfterPaint;
  painter->OnLoop = OnLoop;
  painter->OnEndPaint = OnEndPaint;
  if (!painter->Threaded()) {
    painter->Start();
    return nullptr;
  }
  TGifPainter* started = painter.get();
  {
    const std::lock_guard lock(painterMutex_);
    DropFinishedPainters();
    painters_.push_back(std::move(painter));
  }
  started->Start();
  return started;
}

void TGifPicture::Draw(Bitmap& canvas, const Rect& rect) {
  // A Draw reached again while one is running, for example from a synchronous painter's event
  // handler, returns at once.
  if (drawing_ || Empty()) return;
  drawing_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{drawing_};

  const bool transparent = (DrawOptions & 0x0002) != 0;
  const bool tile = (DrawOptions & 0x0100) != 0;
  const bool direct = (DrawOptions & 0x0040) != 0;
  if (images_.Count() == 1 || (DrawOptions & 0x0004) == 0) {
    const std::lock_guard lock(canvasMutex_);
    images_[0].Draw(canvas, rect, transparent, tile);
    return;
  }
  const auto showComposite = [&] {
    const std::lock_guard lock(canvasMutex_);
    StretchBlt(canvas, rect, *bitmap_, Rect{0, 0, bitmap_->width(), bitmap_->height()}, TRop::SrcCopy);
  };
  // Once a composite exists and drawing is not direct (0x0040), the composite is shown as it
  // stands; a painter that is still running keeps filling it.
  if (bitmap_ && !direct) {
    showComposite();
    return;
  }
  {
    const std::lock_guard lock(painterMutex_);
    DropFinishedPainters();
    if (currentPainter_ != nullptr && currentPainter_->Paints(canvas, rect)) return;
  }
  StopPainters();

  Bitmap* target = &canvas;
  Rect targetRect = rect;
  if (!direct) {
    Bitmap& composite = NewBitmap();
    targetRect = Rect{0, 0, composite.width(), composite.height()};
    const std::lock_guard lock(canvasMutex_);
    StretchBlt(composite, targetRect, canvas, rect, TRop::SrcCopy);
    target = &composite;
  }
  TGifPainter* painter = Paint(*target, DrawOptions, targetRect);
  {
    const std::lock_guard lock(painterMutex_);
    currentPainter_ = painter;
  }
  if (!direct && bitmap_) {
    if (painter != nullptr) painter->WaitForFirstFrame();
    showComposite();
  }
}

}  // namespace qv32::gif
