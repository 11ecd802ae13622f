// Colour maps: growth, lookups, deletion, the stored table size and the sort by use.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gif/GifPicture.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::AddFrame;

struct Warned {
  const void* sender;
  int severity;
  std::string message;
};

// The capacity starts at 16 and then grows in steps of 32. Tracing the steps: 17 colours need 32
// slots, 33 need 64, 200 need 224 (7 × 32), and 225 need 256. At 256 the capacity stops growing.
TEST(ColorMap, GrowsBySixteenThenByThirtyTwo) {
  TGifPicture image;
  TGifFrame frame(&image);
  TGifColorMap& map = frame.ColorMap();
  const struct {
    int count;
    int capacity;
  } steps[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {200, 224}, {225, 256}, {256, 256}};
  // `added` carries over from one step to the next, so each step adds only the colours up to its
  // own count. For example, going from 17 to 32 adds 15 colours.
  int added = 0;
  for (const auto& step : steps) {
    // The red channel takes every value from 0 to 255, so the 256 colours added here are all
    // distinct.
    for (; added < step.count; ++added) map.Add(MakeColor(static_cast<std::uint8_t>(added), 0, 0));
    EXPECT_EQ(map.Capacity(), step.capacity) << step.count;
  }
  // The map is full at 256, so a 257th Add must throw instead of growing past 256.
  try {
    map.Add(0);
    ADD_FAILURE() << "a 257th colour was accepted";
  } catch (const EGifError& error) {
    EXPECT_STREQ(error.what(), "Color table overflow");
  }
  // The failed Add left the count where it was.
  EXPECT_EQ(map.Count(), 256);
}

// Entries are 0 = grey 9, 1 = twin, 2 = (4,5,6) and 3 = twin. Without the optimised flag, IndexOf
// finds the twin at 3, the later slot. With the flag set, it finds slot 1.
TEST(ColorMap, IndexOfPrefersTheLaterEntryUnlessOptimised) {
  TGifPicture image;
  TGifFrame frame(&image);
  TGifColorMap& map = frame.ColorMap();
  const TColor twin = MakeColor(1, 2, 3);
  map.Add(MakeColor(9, 9, 9));
  map.Add(twin);
  map.Add(MakeColor(4, 5, 6));
  map.Add(twin);
  EXPECT_EQ(map.IndexOf(twin), 3);
  // A colour that is not in the map gives -1.
  EXPECT_EQ(map.IndexOf(MakeColor(3, 2, 1)), -1);
  // AddUnique returns the slot of a colour that is already there. Otherwise it appends and returns
  // the new slot; here that is 4, right after slots 0 to 3.
  EXPECT_EQ(map.AddUnique(MakeColor(4, 5, 6)), 2);
  EXPECT_EQ(map.AddUnique(MakeColor(7, 7, 7)), 4);
  // When this flag is set by hand, the later duplicate is ignored and the first match wins.
  map.SetOptimized(true);
  EXPECT_EQ(map.IndexOf(twin), 1);
}

// Any change to the entries through Delete or Add resets the optimised flag. Delete also rejects
// indexes outside 0 to Count-1.
TEST(ColorMap, AddAndDeleteClearTheOptimisedFlag) {
  TGifPicture image;
  TGifFrame frame(&image);
  TGifColorMap& map = frame.ColorMap();
  for (std::uint8_t i = 0; i < 4; ++i) map.Add(MakeColor(i, i, i));
  map.SetOptimized(true);
  // Deleting slot 1 of colours 0, 1, 2, 3 shifts 2 and 3 down one place.
  map.Delete(1);
  EXPECT_FALSE(map.Optimized());
  EXPECT_EQ(map.Count(), 3);
  EXPECT_EQ(map.GetColor(1), MakeColor(2, 2, 2)) << "the gap closes";
  map.SetOptimized(true);
  map.Add(0);
  EXPECT_FALSE(map.Optimized());
  // After the Add the count is 4, so 4 is one past the end. The cases -1 and 100 fall below and
  // far above the range.
  for (const int bad : {-1, 4, 100}) {
    try {
      map.Delete(bad);
      ADD_FAILURE() << "deleted index " << bad;
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), "Invalid color index");
    }
  }
}

// An out-of-range GetColor warns through the picture's OnWarning with severity 1 and the map as
// sender, then returns colour 0. If there is no colour 0, it throws.
TEST(ColorMap, BadIndexesWarnAndFallBackToTheFirstColour) {
  TGifPicture image;
  std::vector<Warned> warnings;
  image.OnWarning = [&](const void* sender, int severity, std::string_view message) {
    warnings.push_back({sender, severity, std::string(message)});
  };
  TGifFrame frame(&image);
  TGifColorMap& map = frame.ColorMap();
  try {
    map.GetColor(0);
    ADD_FAILURE() << "an empty map gave a colour";
  } catch (const EGifError& error) {
    EXPECT_STREQ(error.what(), "Color table is empty");
  }
  // The empty-map case still warns once before it throws.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].message, "Invalid color index");
  EXPECT_EQ(warnings[0].severity, 1);
  EXPECT_EQ(warnings[0].sender, &map);

  map.Add(MakeColor(10, 20, 30));
  map.Add(MakeColor(40, 50, 60));
  // Index 1 is in range, but 2 and -5 are not. Both fall back to colour 0 and add one warning
  // each, so the count goes from 1 to 3.
  EXPECT_EQ(map.GetColor(1), MakeColor(40, 50, 60));
  EXPECT_EQ(map.GetColor(2), MakeColor(10, 20, 30));
  EXPECT_EQ(map.GetColor(-5), MakeColor(10, 20, 30));
  EXPECT_EQ(warnings.size(), 3u);

  image.OnWarning = nullptr;  // without a handler a warning is silent
  EXPECT_EQ(map.GetColor(7), MakeColor(10, 20, 30));
}

// BitsPerPixel is the smallest n with 2^n at least the count, except that 0 colours give 0 and 1
// colour gives 1. The saved table is 3 << bits bytes, padded with zeros. For example, 5 colours
// give 3 bits, so 24 bytes: 15 colour bytes and 9 zeros.
TEST(ColorMap, BitsAndStoredSize) {
  const struct {
    int count;
    int bits;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {129, 8}, {216, 8}, {256, 8}};
  for (const auto& c : cases) {
    // Each case uses a new picture and frame, so the colours from earlier cases do not add up.
    TGifPicture image;
    TGifFrame frame(&image);
    for (int i = 0; i < c.count; ++i) frame.ColorMap().Add(MakeColor(static_cast<std::uint8_t>(i), 1, 2));
    EXPECT_EQ(frame.ColorMap().BitsPerPixel(), c.bits) << c.count;
    TGifMemoryOutput out;
    SaveColorMap(out, frame.ColorMap());
    std::vector<std::uint8_t> expected;
    for (int i = 0; i < c.count; ++i) expected.insert(expected.end(), {static_cast<std::uint8_t>(i), 1, 2});
    // An empty map saves no bytes. Padding to 3 << 0 would wrongly expect 3 zeros.
    if (c.count > 0) expected.resize(3u << c.bits, 0);
    EXPECT_EQ(out.Bytes(), expected) << c.count;
  }
}

// Colour 5 is used at pixels 0, 3 and 7 (3 times). Colour 3 is used at the other five pixels.
// Optimize puts colour 3 first and colour 5 second, drops the five unused colours, and rewrites
// every pixel to its new index.
TEST(ColorMap, OptimiseSortsByUseAndDropsUnusedColours) {
  TGifPicture image;
  TGifFrame& frame = AddFrame(image, 0, 0, 4, 2);
  for (std::uint8_t i = 0; i < 7; ++i) frame.ColorMap().Add(MakeColor(i, 100, 200));
  const std::vector<std::uint8_t> pixels{5, 3, 3, 5, 3, 3, 3, 5};
  frame.Data() = pixels;
  // Optimize returns true here and also sets the optimised flag.
  EXPECT_TRUE(frame.ColorMap().Optimize());
  EXPECT_TRUE(frame.ColorMap().Optimized());
  ASSERT_EQ(frame.ColorMap().Count(), 2);
  EXPECT_EQ(frame.ColorMap().GetColor(0), MakeColor(3, 100, 200)) << "the more frequent colour first";
  EXPECT_EQ(frame.ColorMap().GetColor(1), MakeColor(5, 100, 200));
  EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(image.Version(), 2) << "a sorted table needs 89a";
}

// Uses are 2, 1 and 0 for colours 0, 1 and 2, which is already by use. Optimize reports true but
// changes neither the map nor the pixels.
TEST(ColorMap, OptimiseLeavesAMapInUseOrderAlone) {
  TGifPicture image;
  TGifFrame& frame = AddFrame(image, 0, 0, 3, 1);
  for (std::uint8_t i = 0; i < 3; ++i) frame.ColorMap().Add(MakeColor(i, 0, 0));
  frame.Data() = {0, 0, 1};
  EXPECT_TRUE(frame.ColorMap().Optimize());
  EXPECT_EQ(frame.ColorMap().Count(), 3) << "unchanged order keeps even the unused colour";
  EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{0, 0, 1}));

  // This frame has one colour and no pixel data set, and Optimize reports false for it.
  TGifFrame single(&image);
  single.ColorMap().Add(0);
  EXPECT_FALSE(single.ColorMap().Optimize());
}

// A global map with no frames in the picture has nothing to count, so Optimize reports false.
TEST(ColorMap, GlobalMapOptimisesOnlyWithFrames) {
  TGifPicture image;
  TGifColorMap& global = image.Header().ColorMap();
  global.Add(MakeColor(1, 1, 1));
  global.Add(MakeColor(2, 2, 2));
  EXPECT_FALSE(global.Optimize());

  auto frame = std::make_unique<TGifFrame>(&image);
  frame->SetBounds(0, 0, 3, 1);
  // Colour 1 is used twice and colour 0 once, so optimising swaps them. The frame's indexes change
  // from 1, 1, 0 to 0, 0, 1.
  frame->Data() = {1, 1, 0};
  // The reference is taken before the move, because the unique_ptr is empty afterwards. The frame
  // object itself stays where it is, owned by the picture.
  TGifFrame& kept = *frame;
  image.Add(std::move(frame));
  EXPECT_TRUE(global.Optimize());
  EXPECT_EQ(global.GetColor(0), MakeColor(2, 2, 2));
  EXPECT_EQ(kept.Data(), (std::vector<std::uint8_t>{0, 0, 1}));
}

TEST(ColorMap, EveryMapReportsItsWarningsAsItself) {
  // The image hears a bad colour index from the map that was asked, global or local alike.
  TGifPicture image;
  std::vector<const void*> senders;
  std::vector<std::string> messages;
  image.OnWarning = [&](const void* sender, int severity, std::string_view message) {
    EXPECT_EQ(severity, 1);
    senders.push_back(sender);
    messages.emplace_back(message);
  };
  TGifFrame& frame = AddFrame(image, 0, 0, 1, 1);
  TGifColorMap& local = frame.ColorMap();
  TGifColorMap& global = image.Header().ColorMap();
  local.Add(MakeColor(1, 2, 3));
  global.Add(MakeColor(4, 5, 6));
  // Index 3 is past the local map's single colour, and -1 is before the global map's. Each warns
  // from its own map.
  EXPECT_EQ(local.GetColor(3), MakeColor(1, 2, 3));
  EXPECT_EQ(global.GetColor(-1), MakeColor(4, 5, 6));
  const std::vector<const void*> expectedSenders{&local, &global};
  EXPECT_EQ(senders, expectedSenders);
  EXPECT_EQ(messages, (std::vector<std::string>{"Invalid color index", "Invalid color index"}));
}

TEST(ColorMap, OptimiseLeavesTiedCountsWhereThePartitionPutsThem) {
  // Uses 1, 3, 3, 0, 2 for colours 0..4. Worked by hand through the middle-pivot partition:
  // low 0..4, pivot 3: swap 0<->2, then 1 with itself -> (3,#2) (3,#1) | (1,#0) (0,#3) (2,#4);
  // low 2..4, pivot 0: swap 3<->4 -> (1,#0) (2,#4) | (0,#3); low 2..3, pivot 1: swap -> (2,#4) (1,#0).
  // So the tie between colours 1 and 2 ends with 2 first, and the unused colour 3 drops out.
  TGifPicture image;
  // Uses of colours 0 to 4 in these nine pixels: 1, 3, 3, 0 and 2.
  TGifFrame& frame = AddFrame(image, 0, 0, 9, 1);
  for (std::uint8_t i = 0; i < 5; ++i) frame.ColorMap().Add(MakeColor(i, 10 * i, 99));
  frame.Data() = {0, 1, 1, 1, 2, 2, 2, 4, 4};
  EXPECT_TRUE(frame.ColorMap().Optimize());
  ASSERT_EQ(frame.ColorMap().Count(), 4);
  const std::vector<TColor> colours{MakeColor(2, 20, 99), MakeColor(1, 10, 99), MakeColor(4, 40, 99), MakeColor(0, 0, 99)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.ColorMap().GetColor(i), colours[static_cast<std::size_t>(i)]) << i;
  // Old-to-new indexes: 0→3, 1→1, 2→0, 4→2. The pixels are rewritten with this mapping.
  EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{3, 1, 1, 1, 0, 0, 0, 2, 2}));
}

}  // namespace
}  // namespace qv32::gif
