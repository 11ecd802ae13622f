// The frame optimiser: every optimised animation must look the same over time as the original
// when both are saved and played from giflib's decoding; plus the single rules on small frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifOptimizer.h"
#include "gif/GifPicture.h"
#include "test_render_support.h"

namespace qv32::gif {
namespace {

using testing::AddFrame;
using testing::PlayWithGiflib;
using testing::Rgb;
using testing::SaveToBytes;
using testing::SetGlobalColors;
using testing::Timeline;

// Global palette for every case: index 0 is black, 1 red, 2 green and 3 blue. The local map in
// LocalMapsWithEqualColours repeats red, green and blue at indexes 0 to 2.
const std::vector<Rgb> kColors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
// Both playbacks in a comparison use this same background, so only their equality matters, not
// which colour it is.
constexpr std::uint32_t kBackground = 0x00808080;

// One round-trip case: name labels the instantiation and its failure output, and build fills a
// freshly made, empty picture.
struct AnimationCase {
  std::string name;
  std::function<void(TGifPicture&)> build;
};

// googletest finds this PrintTo by argument-dependent lookup when it prints a parameter, so a
// failure shows the case name instead of the raw bytes of the struct and its std::function.
void PrintTo(const AnimationCase& c, std::ostream* os) { *os << c.name; }

class GifOptimizerRoundTrip : public ::testing::TestWithParam<AnimationCase> {};

// The two playbacks are compared as timelines rather than frame lists. Frames may be dropped,
// cropped or merged as long as the decoded screens and how long each is shown stay the same.
TEST_P(GifOptimizerRoundTrip, TheOptimisedAnimationShowsTheSameScreensForTheSameTime) {
  TGifPicture image;
  GetParam().build(image);
  // This must be saved before Optimize, which changes the picture in place.
  const std::vector<std::uint8_t> before = SaveToBytes(image);
  image.Optimize(0x1F, 0, 8, 0);
  const std::vector<std::uint8_t> after = SaveToBytes(image);
  EXPECT_EQ(Timeline(PlayWithGiflib(after, kBackground)), Timeline(PlayWithGiflib(before, kBackground)));
}

// Makes count pixel indexes that all hold value, for solid frames.
std::vector<std::uint8_t> Fill(int count, std::uint8_t value) { return std::vector<std::uint8_t>(static_cast<std::size_t>(count), value); }

// The naming lambda turns each case name into the test suffix, so names must stay letters, digits
// or underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(
    Animations, GifOptimizerRoundTrip,
    ::testing::Values(
        AnimationCase{"IdenticalFrames",
                      [](TGifPicture& image) {
                        SetGlobalColors(image, kColors);
                        // Arguments after the picture are left, top, width, height, the row-major
                        // indexes, the transparent index (none here), the disposal method and the
                        // delay.
                        AddFrame(image, 0, 0, 3, 2, {1, 2, 3, 3, 2, 1}, std::nullopt, 0, 20);
                        // Same pixels as the frame before, so the first two screens show for 20 +
                        // 30 = 50 delay units together.
                        AddFrame(image, 0, 0, 3, 2, {1, 2, 3, 3, 2, 1}, std::nullopt, 0, 30);
                        // Only the last pixel changes, from index 1 to 2, so this frame can shrink
                        // to that one pixel.
                        AddFrame(image, 0, 0, 3, 2, {1, 2, 3, 3, 2, 2}, std::nullopt, 0, 10);
                      }},
        AnimationCase{"OnePixelMoves",
                      [](TGifPicture& image) {
                        SetGlobalColors(image, kColors);
                        // Solid red 4 x 3 screen.
                        AddFrame(image, 0, 0, 4, 3, Fill(12, 1), std::nullopt, 0, 10);
                        std::vector<std::uint8_t> second = Fill(12, 1);
                        // Index 5 is x 1, y 1 in rows of 4 (5 = 1 * 4 + 1), turned green.
                        second[5] = 2;
                        AddFrame(image, 0, 0, 4, 3, second, std::nullopt, 0, 10);
                        std::vector<std::uint8_t> third = Fill(12, 1);
                        // Pixel 5 goes back to red while pixel 6 (x 2, y 1) turns blue, so this
                        // frame differs from the one before at two neighbouring pixels.
                        third[6] = 3;
                        AddFrame(image, 0, 0, 4, 3, third, std::nullopt, 0, 10);
                      }},
        AnimationCase{"DisposalsAndTransparency",
                      [](TGifPicture& image) {
                        SetGlobalColors(image, kColors);
                        // Full 4 x 2 screen left in place (disposal 1) under the next two frames.
                        AddFrame(image, 0, 0, 4, 2, {1, 1, 2, 2, 3, 3, 1, 1}, std::nullopt, 1, 10);
                        AddFrame(image, 1, 0, 2, 2, {0, 3, 3, 0}, 0, 2, 10);  // restore to background
                        AddFrame(image, 0, 1, 3, 1, {2, 2, 2}, std::nullopt, 3, 10);  // restore previous
                        // Repeats the first frame over whatever the disposals of frames 2 and 3
                        // left, so the last screen equals the first.
                        AddFrame(image, 0, 0, 4, 2, {1, 1, 2, 2, 3, 3, 1, 1}, std::nullopt, 0, 10);
                      }},
        AnimationCase{"LocalMapsWithEqualColours",
                      [](TGifPicture& image) {
                        SetGlobalColors(image, kColors);
                        // This frame shows red, green, blue, black. The next one's local map
                        // yields red, green, green, blue, so every index differs while only the
                        // last two pixels change colour.
                        AddFrame(image, 0, 0, 2, 2, {1, 2, 3, 0});
                        // Other indexes, same colours: merging compares colours, not indexes.
                        AddFrame(image, 0, 0, 2, 2, {0, 1, 1, 2}, std::nullopt, 0, 5, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
                      }},
        AnimationCase{"AnotherFramesTransparentIndexIsInUseHere",
                      [](TGifPicture& image) {
                        SetGlobalColors(image, kColors);
                        AddFrame(image, 0, 0, 2, 1, {1, 2});
                        // Frame 2's transparent index 3 is a visible colour of frame 1.
                        AddFrame(image, 0, 0, 2, 1, {1, 3}, std::nullopt, 0, 7);
                        // Index 3 is transparent here, so pixel 0 keeps the red of the frame
                        // before and the screen becomes red, black. The frame before showed index
                        // 3 as a visible blue.
                        AddFrame(image, 0, 0, 2, 1, {3, 0}, 3, 0, 9);
                      }},
        AnimationCase{"ComingBackToTheFirstScreen",
                      [](TGifPicture& image) {
                        SetGlobalColors(image, kColors);
                        AddFrame(image, 0, 0, 3, 3, Fill(9, 2), std::nullopt, 0, 10);
                        // Only the centre pixel (1, 1) turns blue.
                        AddFrame(image, 1, 1, 1, 1, {3}, std::nullopt, 0, 10);
                        // Back to the first screen, which differs from the screen before only at
                        // the centre.
                        AddFrame(image, 0, 0, 3, 3, Fill(9, 2), std::nullopt, 0, 10);
                      }}),
    [](const auto& param) { return param.param.name; });

TEST(GifOptimizer, TheSecondOfTwoIdenticalFramesIsDeletedAndItsDelayAdded) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  AddFrame(image, 0, 0, 2, 1, {1, 2}, std::nullopt, 0, 20);
  AddFrame(image, 0, 0, 2, 1, {1, 2}, std::nullopt, 0, 30);
  // Differs from the screen before only at x 1, where index 2 becomes 3.
  AddFrame(image, 0, 0, 2, 1, {1, 3}, std::nullopt, 0, 10);
  image.Optimize(0x1F, 0, 8, 0);
  // The duplicate second frame is gone.
  ASSERT_EQ(image.Images().Count(), 2);
  // What is left of the last frame is its one changed pixel.
  EXPECT_EQ(image.Images()[1].Left(), 1);
  EXPECT_EQ(image.Images()[1].Width(), 1);
  const TGifGraphicControlExtension* control = GraphicControlExtension(image.Images()[0]);
  ASSERT_NE(control, nullptr);
  // The surviving first frame carries 20 + 30.
  EXPECT_EQ(control->Delay, 50);
}

TEST(GifOptimizer, AnUnusedTransparentColourLosesItsFlagButNotItsPixels) {
  TGifPicture original;
  SetGlobalColors(original, kColors);
  // Frame 1 declares index 3 transparent but never uses it, while frame 2 paints every pixel with
  // index 3.
  AddFrame(original, 0, 0, 2, 2, {1, 2, 2, 1}, 3, 0, 10);
  AddFrame(original, 0, 0, 2, 2, {3, 3, 3, 3}, std::nullopt, 0, 10);
  // A copy's control extensions are clones: the frame's own flag must follow as well.
  TGifPicture copy;
  // Assign makes a deep copy, and the same checks then run on both pictures.
  copy.Assign(&original);
  for (TGifPicture* image : {&original, &copy}) {
    image->Optimize(0x04, 0, 8, 0);
    TGifFrame& frame = image->Images()[0];
    const TGifGraphicControlExtension* control = GraphicControlExtension(frame);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->Transparent());
    // The frame's own Transparent field must agree with its control extension.
    EXPECT_FALSE(frame.Transparent);
    // Pixels and width stay as they were: dropping the flag neither crops nor recodes the frame.
    EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{1, 2, 2, 1}));
    EXPECT_EQ(frame.Width(), 2);
  }
}

TEST(GifOptimizer, CommentsGoAndTheLoopStaysOnFrameZero) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  for (int i = 0; i < 2; ++i) {
    // Two 1 x 1 frames, red and green, each given a comment and then a loop extension.
    TGifFrame& frame = AddFrame(image, 0, 0, 1, 1, {static_cast<std::uint8_t>(i + 1)}, std::nullopt, 0, 10);
    auto comment = std::make_unique<TGifCommentExtension>(&image, &frame);
    comment->Text = {"made here"};
    frame.Extensions().Add(std::move(comment));
    frame.Extensions().Add(std::make_unique<TGifLoopExtension>(&image, &frame));
  }
  image.Optimize(0x04, 0, 8, 0);
  // Lists the extension kinds of frame i as letters in list order, so the expectations check order
  // as well as presence.
  const auto kinds = [&](int i) {
    std::string result;
    const TGifExtensionList& list = image.Images()[i].Extensions();
    for (int e = 0; e < list.Count(); ++e) {
      if (dynamic_cast<const TGifLoopExtension*>(&list[e]) != nullptr) result += "L";
      if (dynamic_cast<const TGifCommentExtension*>(&list[e]) != nullptr) result += "C";
      if (dynamic_cast<const TGifGraphicControlExtension*>(&list[e]) != nullptr) result += "G";
    }
    return result;
  };
  // Frame 0 keeps its loop after the control extension, while both comments and the second loop
  // extension are gone.
  EXPECT_EQ(kinds(0), "GL");
  EXPECT_EQ(kinds(1), "G");  // its delay is not 0, so the control extension stays
}

TEST(GifOptimizer, ControlExtensionsThatChangeNothingAreDropped) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  // Disposal 0 and delay 0; the next frame differs only in disposal 1.
  AddFrame(image, 0, 0, 1, 1, {1}, std::nullopt, 0, 0, {}, true);  // delay 0, disposal 0
  AddFrame(image, 0, 0, 1, 1, {2}, std::nullopt, 1, 0, {}, true);
  image.Optimize(0x04, 0, 8, 0);
  EXPECT_EQ(GraphicControlExtension(image.Images()[0]), nullptr);
  // Disposal 1 on this frame does not keep its extension either.
  EXPECT_EQ(GraphicControlExtension(image.Images()[1]), nullptr);
}

TEST(GifOptimizer, CropCutsTransparentBordersAndMovesTheFrame) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  // A 4 x 3 frame at (2, 3) with transparent index 0, whose only visible pixels are at (1, 1) and
  // (2, 2) inside it.
  TGifFrame& frame = AddFrame(image, 2, 3, 4, 3,
                              {0, 0, 0, 0,  //
                               0, 1, 0, 0,  //
                               0, 0, 2, 0},
                              0);
  // Crop is called on its own, outside Optimize.
  Crop(frame);
  // The visible box x 1..2, y 1..2 moves the frame to 2 + 1 = 3, 3 + 1 = 4 and leaves 2 x 2
  // pixels.
  EXPECT_EQ(frame.Left(), 3);
  EXPECT_EQ(frame.Top(), 4);
  EXPECT_EQ(frame.Width(), 2);
  EXPECT_EQ(frame.Height(), 2);
  EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{1, 0, 0, 2}));
}

TEST(GifOptimizer, MergingNeedsAFreeIndexAndGivesUpWithAFullMap) {
  TGifPicture image;
  std::vector<Rgb> full;
  // 256 colours differing in red fill every index of the map.
  for (int i = 0; i < 256; ++i) full.push_back({static_cast<std::uint8_t>(i), 0, 0});
  SetGlobalColors(image, full);
  TGifFrame& first = AddFrame(image, 0, 0, 2, 1, {5, 6});
  TGifFrame& second = AddFrame(image, 0, 0, 2, 1, {5, 7});
  // The frames differ only at x 1, but with no free index for transparency the merge is refused.
  EXPECT_FALSE(MergeFrame(second, first));
  // A refused merge leaves the pixels and the transparency untouched.
  EXPECT_EQ(second.Data(), (std::vector<std::uint8_t>{5, 7}));
  EXPECT_FALSE(second.Transparent);
}

TEST(GifOptimizer, MergingAddsBlackAsTheNewTransparentIndex) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  // Red and green at x 0 and 1.
  TGifFrame& first = AddFrame(image, 0, 0, 2, 1, {1, 2});
  // Placed at x 1: its green repeats the first frame's pixel there, and its blue at x 2 is new.
  TGifFrame& second = AddFrame(image, 1, 0, 2, 1, {2, 3});
  EXPECT_TRUE(MergeFrame(second, first));
  // A fifth entry is appended to the global map rather than reusing black at index 0.
  ASSERT_EQ(image.Header().ColorMap().Count(), 5);
  // The repeated green becomes transparent index 4, and the blue keeps index 3.
  EXPECT_EQ(second.Data(), (std::vector<std::uint8_t>{4, 3}));
  const TGifGraphicControlExtension* control = GraphicControlExtension(second);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(control->Transparent());
  EXPECT_EQ(control->TransparentIndex, 4);
}

TEST(GifOptimizer, NothingMergesIntoAFrameThatIsRestoredToBackground) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  // Disposal 2 clears this frame's area after it is shown, so the next frame cannot rely on its
  // red even though its own pixel is the same red.
  TGifFrame& first = AddFrame(image, 0, 0, 1, 1, {1}, std::nullopt, 2);
  TGifFrame& second = AddFrame(image, 0, 0, 1, 1, {1});
  EXPECT_FALSE(MergeFrame(second, first));
}

TEST(GifOptimizer, ColourMapOptimisationKeepsTheTransparentColour) {
  TGifPicture image;
  // Index 3 is used most, so sorting by use moves it to the front.
  SetGlobalColors(image, kColors);
  // Index 3 appears three times; index 1 appears once and is the transparent index.
  AddFrame(image, 0, 0, 4, 1, {3, 3, 3, 1}, 1);
  const std::vector<std::uint8_t> before = SaveToBytes(image);
  image.Optimize(0x08, 0, 8, 0);
  const TGifGraphicControlExtension* control = GraphicControlExtension(image.Images()[0]);
  ASSERT_NE(control, nullptr);
  // Wherever the transparent colour moves, the control extension's index must follow it, checked
  // on pixel 3.
  EXPECT_EQ(image.Images()[0].Data()[3], control->TransparentIndex);
  // Reordering the map must not change what giflib shows.
  EXPECT_EQ(PlayWithGiflib(SaveToBytes(image), kBackground), PlayWithGiflib(before, kBackground));
}

TEST(GifOptimizer, ReportsProgressAndRejectsReductionMethodNine) {
  TGifPicture image;
  SetGlobalColors(image, kColors);
  AddFrame(image, 0, 0, 1, 1, {1});
  std::vector<int> ends;
  // Every progress event must carry this text; only Ending events are collected, one per Optimize
  // call.
  image.OnProgress = [&](const void*, TProgressStage stage, int percent, bool, std::string_view text) {
    EXPECT_EQ(text, "Optimizing...");
    if (stage == TProgressStage::Ending) ends.push_back(percent);
  };
  // This first call finishes without throwing.
  image.Optimize(0x1F, 9, 8, 0);
  try {
    // With this mask the same reduction method throws.
    image.Optimize(0x10, 9, 8, 0);
    FAIL() << "expected an error";
  } catch (const EGifError& e) {
    EXPECT_STREQ(e.what(), "Invalid reduction method");
  }
  // The successful call ends at 100 and the failed one at 0.
  EXPECT_EQ(ends, (std::vector<int>{100, 0}));
}

}  // namespace
}  // namespace qv32::gif
