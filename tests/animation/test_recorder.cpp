// The recorder: a scripted navigation becomes instruction code byte for byte as the frames were
// made, and replaying it gives back the same pictures frame by frame.
#include <QCheckBox>
#include <QFile>
#include <QSlider>

#include "animation/Display3D.h"
#include "animation/core/AnimFile.h"
#include "platform/Bitmap.h"
#include "platform/FileIO.h"
#include "tests/animation/RecorderFixture.h"

namespace qv32::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the parts in the order given, so each expected instruction stream reads left to right in
// recording order; an empty list gives an empty vector.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
// A compressed frame run: executed count + 1 times.
Bytes FrameRun(std::uint8_t count, std::uint16_t flags) {
  // Three bytes: the repeat count, then the flags low byte first. FrameRun(2, kNavZoomIn) thus
  // stands for three zoom-in frames.
  return {count, static_cast<std::uint8_t>(flags & 0xFF), static_cast<std::uint8_t>(flags >> 8)};
}
// Frames that carry a value, such as a new step count or quality, get it as a fourth byte.
// FrameRun(0, kNavSetSteps, 3) is four bytes for a single frame.
Bytes FrameRun(std::uint8_t count, std::uint16_t flags, std::uint8_t param) {
  Bytes b = FrameRun(count, flags);
  b.push_back(param);
  return b;
}
// Special types: 1 cycling speed, 2 resolution item, 3 pause seconds.
constexpr std::uint8_t kCycling = 1, kResolution = 2, kPause = 3;
// Seven bytes: a zero count and zero flags, then the type at index 4 and its parameter at index 6.
Bytes Special(std::uint8_t type, std::uint8_t param) { return {0, 0, 0, 0, type, 0, param}; }

class Recording : public RecorderTest {
 public:
  // Runs one pass of the loop and keeps the picture it left.
  void pass(NavigationLoop& loop) {
    // A pass that reports Finished fails the test here, and no picture is stored for it.
    ASSERT_NE(loop.step(), NavigationLoop::Pass::Finished);
    // The view's pixels after this pass, in the order the replay is expected to produce them.
    recorded_.push_back(Pixels(form_->view()));
  }
  // Pictures taken while recording, compared frame by frame with played_.
  std::vector<Bytes> recorded_;
};

// Every pass below makes exactly one frame, and every trackbar move one more, so the pictures
// after each of them are the frames the replay must show in the same order.
TEST_F(Recording, ScriptedNavigationCompressesAsMadeAndReplaysTheSameFrames) {
  TAnimForm& form = open();
  // Quality 4 and steps 2 are set before Rec, so they go into the record's Pars (checked below)
  // rather than into the instructions.
  form.navigator().setZoomQualityPosition(4);
  form.navigator().setStepsPosition(2);
  TFracParams startParams;
  form.view().GetParams(startParams);
  const Bytes startPixels = Pixels(form.view());

  form.recorder().RecAnimSBClick();
  EXPECT_EQ(status(), "Recording     ");
  {
    // Plane mode: the record's Kind becomes ak2D.
    NavigationLoop loop(form, pump_, TDisplayMode::Plane);
    loop.begin();
    pump_.setCursorPos(at(0.5, 0.5));
    press(platform::kMouseLeft);
    // Left button held at the centre: each pass is one zoom-in frame. Three equal frames merge
    // into FrameRun(2, kNavZoomIn).
    pass(loop);  // zoom in, three times
    pass(loop);
    pass(loop);
    pump_.setCursorPos(at(0.05, 0.5));
    // The cursor near the left edge with the button still held adds a left move. The flags differ,
    // so a new run starts.
    pass(loop);  // zoom in and left
    release(platform::kMouseLeft);
    pump_.setCursorPos(at(0.95, 0.05));
    // No button and the cursor at the top right: a plain right and up move.
    pass(loop);  // right and up
    // The trackbar move records a SetSteps frame and makes a picture of its own, hence the extra
    // push.
    form.navigator().setStepsPosition(3);
    recorded_.push_back(Pixels(form.view()));
    pass(loop);  // right and up by three pixels
    form.navigator().setZoomQualityPosition(2);
    recorded_.push_back(Pixels(form.view()));
    press(platform::kMouseRight);
    pump_.setCursorPos(at(0.5, 0.95));
    // Right button with the cursor at the bottom centre: zoom out and down. Two passes give count
    // 1.
    pass(loop);  // zoom out and down, twice
    pass(loop);
    loop.end();
  }
  form.recorder().StopAnimSBClick();
  EXPECT_TRUE(form.session().RecordAvailable);
  EXPECT_EQ(status(), "Recorded     ");

  // Frames per run 3+1+1+1+1+1+2 = 10, which matches the ten pictures checked below.
  const Bytes expected = Concat({FrameRun(2, kNavZoomIn), FrameRun(0, kNavZoomIn | kNavLeft), FrameRun(0, kNavRight | kNavUp),
                                 FrameRun(0, kNavSetSteps, 3), FrameRun(0, kNavRight | kNavUp), FrameRun(0, kNavSetQuality, 2),
                                 FrameRun(1, kNavZoomOut | kNavDown)});
  const TAnimObj& record = form.session().AnimRecord;
  EXPECT_EQ(record.Instructions, expected);
  EXPECT_EQ(record.Kind, ak2D);
  EXPECT_EQ(record.Pars.Steps, 2);
  EXPECT_EQ(record.Pars.ZoomQuality, 4);
  EXPECT_TRUE(record.Pars.Image.empty());  // "Cache initial images" is off
  // The record's params point at the palette stored inside the record itself, not at the form's
  // palette.
  EXPECT_EQ(record.Pars.Params.Palette, &record.Pars.Palette);
  ASSERT_EQ(recorded_.size(), 10U);
  // The view's place after the last frame; the replay must end exactly here.
  TFracParams endParams;
  form.view().GetParams(endParams);

  // Somewhere else with other settings: the replay must bring back the start on its own.
  form.navigator().setStepsPosition(7);
  form.navigator().setZoomQualityPosition(8);
  form.SetStartParams(WithArea(form.view(), -0.5L, 0.5L, 0.5L, -0.5L), true);
  // Confirms the view really left the start, so matching frames cannot come from a view that never
  // moved.
  ASSERT_NE(Pixels(form.view()), startPixels);

  form.player().PlayAnimSBClick();
  ASSERT_EQ(played_.size(), recorded_.size());
  for (std::size_t i = 0; i < recorded_.size(); ++i) EXPECT_EQ(played_[i], recorded_[i]) << "frame " << i;
  TFracParams replayed;
  form.view().GetParams(replayed);
  // The coordinates are compared as raw bytes: the replay must reproduce them exactly, not just
  // closely.
  EXPECT_EQ(std::memcmp(&replayed.XL, &endParams.XL, sizeof(TFracNumber)), 0);
  EXPECT_EQ(std::memcmp(&replayed.YB, &endParams.YB, sizeof(TFracNumber)), 0);
  // The replay ends with the last step count and quality that were recorded, not the 7 and 8 set
  // before Play.
  EXPECT_EQ(form.frames().steps(), 3);
  EXPECT_EQ(form.frames().zoomQuality(), 2);
  EXPECT_TRUE(status().startsWith("Replayed ("));
}

TEST_F(Recording, ACachedStartImageIsThePictureAtRecAndReplaysTheSameFrames) {
  TAnimForm& form = open();
  // With the box checked, Rec stores the current picture as the record's start image.
  find<QCheckBox>("CacheInitialImageCB")->setChecked(true);
  const Bytes start = Pixels(form.view());
  form.recorder().RecAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Pars.Image, start);
  for (int i = 0; i < 4; ++i) {
    // Four equal clicks become one run with count 3.
    form.navigator().NavButtonClick(0);  // "&7": left and up
    recorded_.push_back(Pixels(form.view()));
  }
  form.recorder().StopAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions, FrameRun(3, kNavLeft | kNavUp));
  // The view is moved away first, so the replay has to start from the cached start.
  form.SetStartParams(WithArea(form.view(), -0.5L, 0.5L, 0.5L, -0.5L), true);
  form.player().PlayAnimSBClick();
  EXPECT_EQ(played_, recorded_);
}

TEST_F(Recording, ANewDisplayModeDiscardsTheRecording) {
  TAnimForm& form = open();
  form.recorder().RecAnimSBClick();
  form.navigator().NavButtonClick(0);
  form.recorder().StopAnimSBClick();
  ASSERT_TRUE(form.session().RecordAvailable);
  ASSERT_FALSE(form.session().AnimRecord.Instructions.empty());
  // Switching to the relief mode while a recording is held discards it and blanks the status to
  // twelve spaces.
  find<QComboBox>("DisplayAsCB")->setCurrentIndex(1);  // "3D plateau"
  form.displayModes().DisplayAsCBChange();
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  EXPECT_FALSE(form.session().RecordAvailable);
  EXPECT_TRUE(form.session().AnimRecord.Instructions.empty());
  EXPECT_EQ(status(), QString(12, ' '));
}

// The relief view replays the same way: its frames through the 3D frame step, the renderer's
// angles, scale and options from the record.
TEST_F(Recording, AReliefRecordingReplaysTheSameFrames) {
  // Relief frames live in the 3D bitmap, not in the view, so a separate reader of that bitmap is
  // needed.
  TAnimForm& form = open();
  find<QComboBox>("DisplayAsCB")->setCurrentIndex(1);  // "3D plateau"
  form.displayModes().DisplayAsCBChange();
  ASSERT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  // Copies width*4 bytes per row, four bytes per pixel, row by row, so any padding at the end of a
  // scan line is left out of the comparison.
  const auto shown = [&form] {
    const platform::Bitmap& b = form.display3D().bitmap3D();
    Bytes rows;
    for (std::int32_t y = 0; y < b.height(); ++y)
      rows.insert(rows.end(), b.scanLine(y), b.scanLine(y) + std::size_t(b.width()) * 4);
    return rows;
  };
  form.navigator().setStepsPosition(6);
  form.recorder().RecAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Kind, ak3DRelief);
  // A relief record carries Kind ak3DRelief and SubMode 1.
  EXPECT_EQ(form.session().AnimRecord.SubMode, 1);
  for (const std::int32_t button : {0, 0, 4, 2}) {
    form.navigator().NavButtonClick(button);
    recorded_.push_back(shown());
  }
  form.recorder().StopAnimSBClick();
  ASSERT_TRUE(form.session().RecordAvailable);
  // The first two frames must differ, so the comparison below checks real movement.
  EXPECT_NE(recorded_[0], recorded_[1]);
  // Three clicks of button 7 change the relief away from the recorded end.
  for (int i = 0; i < 3; ++i) form.navigator().NavButtonClick(7);  // turned elsewhere
  EXPECT_NE(shown(), recorded_.back());
  // keepFrames_ is switched off and onFrame_ pushes the relief bitmap into played_, so each
  // replayed frame is captured the same way as during recording.
  keepFrames_ = false;
  onFrame_ = [&] { played_.push_back(shown()); };
  form.player().PlayAnimSBClick();
  EXPECT_EQ(form.displayModes().displayMode(), TDisplayMode::Relief);
  ASSERT_EQ(played_.size(), recorded_.size());
  for (std::size_t i = 0; i < recorded_.size(); ++i) EXPECT_EQ(played_[i], recorded_[i]) << "frame " << i;
}

// Runs of equal frames: chunks of 128, parameters never merged, specials end a run.
TEST_F(Recording, RunsAreCutAt128FramesAndEqualParametersMerge) {
  TAnimForm& form = open();
  form.recorder().RecAnimSBClick();
  // 300 equal frames split into runs of at most 128: 128+128+44, stored as counts 127, 127 and 43.
  for (int i = 0; i < 300; ++i) form.frames().Frame2D(kNavZoomIn, 1);
  // Different step values are never merged, so each gets its own frame.
  form.frames().Frame2D(kNavSetSteps, 5);
  form.frames().Frame2D(kNavSetSteps, 6);
  // Two equal quality values merge into one run with count 1.
  form.frames().Frame2D(kNavSetQuality, 3);
  form.frames().Frame2D(kNavSetQuality, 3);
  form.recorder().StopAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions,
            Concat({FrameRun(127, kNavZoomIn), FrameRun(127, kNavZoomIn), FrameRun(43, kNavZoomIn), FrameRun(0, kNavSetSteps, 5),
                    FrameRun(0, kNavSetSteps, 6), FrameRun(1, kNavSetQuality, 3)}));
}

// A wheel notch sends the trackbar's frame with the new value and the loop's frame with Steps:
// equal, so one run of two.
TEST_F(Recording, AWheelNotchRecordsTwoStepsFrames) {
  TAnimForm& form = open();
  form.navigator().setStepsPosition(1);
  form.recorder().RecAnimSBClick();
  {
    NavigationLoop loop(form, pump_, TDisplayMode::Plane);
    loop.begin();
    pump_.setCursorPos(at(0.5, 0.5));
    // A single wheel notch at the centre raises steps from 1 to 2. The trackbar's frame and the
    // loop's frame both carry 2, so they merge into one run.
    pump_.push({platform::InputKind::Wheel, 0, 0, 0, 0, 1});
    loop.step();
    loop.end();
  }
  form.recorder().StopAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions, FrameRun(1, kNavSetSteps, 2));
}

TEST_F(Recording, IdleSecondsFromTheMinimumOnBecomeAPause) {
  TAnimForm& form = open();
  auto* idle = find<QComboBox>("IdleMinimCB");
  // Index 5 is the default; index 2 sets the minimum used below.
  EXPECT_EQ(idle->currentIndex(), 5);
  idle->setCurrentIndex(2);
  form.recorder().IdleMinimCBChange();
  form.recorder().RecAnimSBClick();
  {
    NavigationLoop loop(form, pump_, TDisplayMode::Plane);
    loop.begin();
    pump_.setCursorPos(at(0.5, 0.5));
    EXPECT_EQ(loop.step(), NavigationLoop::Pass::Idle);
    // Two ticks are one second, below the minimum, so no pause is recorded before the next frame.
    for (int i = 0; i < 2; ++i) form.infoPanel().AnimTimerTick();  // one second: below the minimum
    press(platform::kMouseLeft);
    loop.step();  // resumes without a pause
    release(platform::kMouseLeft);
    // Releasing the button at the centre with no button held makes no frame.
    loop.step();  // the release: no button, centre, no frame
    // Six ticks are three seconds, which meets the minimum, so Special(kPause, 3) goes in before
    // the next zoom frame.
    for (int i = 0; i < 6; ++i) form.infoPanel().AnimTimerTick();  // three seconds
    press(platform::kMouseLeft);
    loop.step();
    loop.end();
  }
  form.recorder().StopAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions, Concat({FrameRun(0, kNavZoomIn), Special(kPause, 3), FrameRun(0, kNavZoomIn)}));
}

TEST_F(Recording, CyclingChangesAndTheirStopAreRecorded) {
  TAnimForm& form = open(1);
  form.recorder().RecAnimSBClick();
  // The position -3 is stored as a byte, so it appears as 253. Returning to 0 records the stop as
  // its own special.
  form.navigator().setCyclingPosition(-3);
  form.frames().Frame2D(kNavZoomIn, 1);
  form.navigator().setCyclingPosition(0);
  form.recorder().StopAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions,
            Concat({Special(kCycling, 253), FrameRun(0, kNavZoomIn), Special(kCycling, 0)}));
}

TEST_F(Recording, AResolutionChangeIsRecordedAfterItsQualityFrame) {
  TAnimForm& form = open();
  form.recorder().RecAnimSBClick();
  auto* resolutions = find<QComboBox>("ResolCB");
  // The resolution change first records a quality frame with the current quality, then the
  // resolution special with the combo index.
  resolutions->setCurrentIndex(4);  // 128 * 128
  form.displayModes().ResolCBChange();
  form.recorder().StopAnimSBClick();
  EXPECT_EQ(form.session().AnimRecord.Instructions,
            Concat({FrameRun(0, kNavSetQuality, static_cast<std::uint8_t>(form.frames().zoomQuality())), Special(kResolution, 4)}));
}

TEST_F(Recording, MisuseOfRecAndStopIsRefused) {
  TAnimForm& form = open();
  // Stop without a recording shows the first message, Rec starts recording, and a second Rec shows
  // the second message while recording goes on.
  form.recorder().StopAnimSBClick();
  form.recorder().RecAnimSBClick();
  form.recorder().RecAnimSBClick();
  EXPECT_TRUE(form.session().Recording.load());
  EXPECT_EQ(messages(), (std::vector<std::string>{"You are not recording.\nClick `Rec\xC2\xB4 to start a new record.",
                                                  "You are already recording.\nClick `Stop\xC2\xB4 before starting a new record."}));
  // Nothing recorded: nothing to replay or save.
  form.recorder().StopAnimSBClick();
  EXPECT_FALSE(form.session().RecordAvailable);
  EXPECT_EQ(status(), QString(12, ' '));
  form.player().PlayAnimSBClick();
  form.recorder().SaveAnimBtnClick();
  EXPECT_EQ(messages().at(2), "Please record an animation\nor stop recording first.");
  EXPECT_EQ(messages().at(3), "Please record an animation first.");
  EXPECT_EQ(dialogs_.calls(), 0);
}

TEST_F(Recording, SavedAndLoadedThroughTheDialogsTheRecordIsTheSame) {
  TAnimForm& form = open();
  form.recorder().RecAnimSBClick();
  form.navigator().NavButtonClick(1);
  form.navigator().NavButtonClick(1);
  form.recorder().StopAnimSBClick();
  const QString path = dir_.filePath("walk.qva");
  // The dialog helper returns this path, so the save writes there and the record takes it as its
  // Name.
  dialogs_.answer(path);
  form.recorder().SaveAnimBtnClick();
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  EXPECT_EQ(dialogs_.lastRequest()->title, "Save animation");
  EXPECT_EQ(dialogs_.lastRequest()->defaultSuffix, "QVA");
  EXPECT_EQ(status(), "Saved        ");
  EXPECT_EQ(form.session().AnimRecord.Name, path.toStdString());
  const Bytes saved = AnimationFileBytes(form.session().AnimRecord);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray onDisk = file.readAll();
  // The file on disk must be exactly the serialised record.
  EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), saved);

  // The record is cleared first, so the loaded bytes can only come from the file.
  form.session().AnimRecord.Clear();
  form.session().RecordAvailable = false;
  form.recorder().LoadAnimBtnClick();
  EXPECT_EQ(dialogs_.lastRequest()->title, "Load animation");
  EXPECT_TRUE(form.session().RecordAvailable);
  EXPECT_EQ(status(), "Loaded       ");
  EXPECT_EQ(AnimationFileBytes(form.session().AnimRecord), saved);

  // Not while recording.
  form.recorder().RecAnimSBClick();
  // Load is refused while recording, even though a file answer is still queued.
  form.recorder().LoadAnimBtnClick();
  EXPECT_EQ(messages().back(), "Please finish recording before\nloading a new animation.");
}

// A file of a kind nothing plays, or whose start image disagrees with its size, is refused at
// the load with the box, and the record buffer keeps the recording.
TEST_F(Recording, AnAnimationOfUndefinedKindOrMisfitImageIsRefusedAtLoad) {
  TAnimForm& form = open();
  find<QCheckBox>("CacheInitialImageCB")->setChecked(true);
  form.recorder().RecAnimSBClick();
  form.navigator().NavButtonClick(1);
  form.recorder().StopAnimSBClick();
  ASSERT_FALSE(form.session().AnimRecord.Pars.Image.empty());
  // The serialised good record: after every failed load, the form's record must still equal these
  // bytes.
  const Bytes held = AnimationFileBytes(form.session().AnimRecord);

  struct Case {
    const char* what;
    void (*damage)(TAnimObj&);
  };
  const Case cases[] = {
      {"kind 0", [](TAnimObj& r) { r.Kind = akEmpty; }},
      {"kind 6", [](TAnimObj& r) { r.Kind = 6; }},
      {"start image a byte short", [](TAnimObj& r) { r.Pars.Image.pop_back(); }},
      {"start image of another height", [](TAnimObj& r) { r.Pars.Params.Height += 1; }},
      {"picture of another width", [](TAnimObj& r) {
         r.Kind = akPicture;
         r.Pars.Params.Width += 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a copy, so the form's own record stays as the reference.
    TAnimObj damaged = form.session().AnimRecord;
    c.damage(damaged);
    const QString path = dir_.filePath("damaged.QVA");
    ASSERT_TRUE(platform::writeFileAtomically(path.toStdString(), AnimationFileBytes(damaged)));
    dialogs_.answer(path);
    // The message count is taken first: each failed load must add exactly one box.
    const std::size_t shown = messages().size();
    form.recorder().LoadAnimBtnClick();
    ASSERT_EQ(messages().size(), shown + 1);
    EXPECT_EQ(messages().back(), "Error while loading animation.");
    EXPECT_EQ(AnimationFileBytes(form.session().AnimRecord), held);
    EXPECT_TRUE(form.session().RecordAvailable);
  }
}

}  // namespace
}  // namespace qv32::testing
