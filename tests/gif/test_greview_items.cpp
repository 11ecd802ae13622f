// The object model around the stream: the screen descriptor against the table that follows it,
// where colour maps report their warnings, and the order a sort by use leaves tied colours in.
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

using testing::DecodeWithGiflib;

TGifFrame& AddFrame(TGifPicture& image, int width, int height) {
  auto frame = std::make_unique<TGifFrame>(&image);
  frame->SetBounds(0, 0, width, height);
  TGifFrame& kept = *frame;
  image.Add(std::move(frame));
  return kept;
}

TEST(ScreenDescriptor, GlobalTableFillsTheSizeItAnnounces) {
  // A small global table beside deeper local tables: the size bits follow the deepest map, so
  // the global table is padded with black up to that size.
  const struct {
    int globalColors;
    int localColors;  // of the second frame
    std::uint8_t packed;
  } cases[] = {
      {2, 256, 0x80 | 7 << 4 | 7},  // 2 colours announced as 256
      {3, 16, 0x80 | 3 << 4 | 3},   // 3 colours announced as 16
      {5, 5, 0x80 | 2 << 4 | 2},    // same depth: 8 entries either way
      {200, 2, 0x80 | 7 << 4 | 7},  // the global table is the deepest
  };
  for (const auto& c : cases) {
    TGifPicture image;
    for (int i = 0; i < c.globalColors; ++i)
      image.Header().ColorMap().Add(MakeColor(static_cast<std::uint8_t>(i + 1), 7, 9));
    TGifFrame& usesGlobal = AddFrame(image, 4, 2);
    for (int i = 0; i < 8; ++i) usesGlobal.Data()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % c.globalColors);
    TGifFrame& ownTable = AddFrame(image, 2, 2);
    for (int i = 0; i < c.localColors; ++i) ownTable.ColorMap().Add(MakeColor(3, static_cast<std::uint8_t>(i), 4));
    for (int i = 0; i < 4; ++i) ownTable.Data()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % c.localColors);

    TGifMemoryOutput out;
    image.SaveToStream(out);
    const auto& bytes = out.Bytes();
    ASSERT_EQ(bytes.at(10), c.packed) << c.globalColors << "/" << c.localColors;
    const std::size_t announced = std::size_t{2} << (c.packed & 7);
    std::vector<std::uint8_t> table;
    for (int i = 0; i < c.globalColors; ++i) table.insert(table.end(), {static_cast<std::uint8_t>(i + 1), 7, 9});
    table.resize(announced * 3, 0);
    ASSERT_GE(bytes.size(), 13 + table.size() + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 13 + static_cast<std::ptrdiff_t>(table.size())),
              table)
        << c.globalColors << "/" << c.localColors;
    EXPECT_EQ(bytes.at(13 + table.size()), 0x2C) << "the first frame follows the announced table";

    const auto gif = DecodeWithGiflib(bytes);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].pixels, usesGlobal.Data());
    EXPECT_EQ(gif.frames[1].pixels, ownTable.Data());
  }
}

TEST(ColourMapWarnings, EveryMapReportsAsItself) {
  // The image hears a bad colour index from the map that was asked, global or local alike.
  TGifPicture image;
  std::vector<const void*> senders;
  std::vector<std::string> messages;
  image.OnWarning = [&](const void* sender, int severity, std::string_view message) {
    EXPECT_EQ(severity, 1);
    senders.push_back(sender);
    messages.emplace_back(message);
  };
  TGifFrame& frame = AddFrame(image, 1, 1);
  TGifColorMap& local = frame.ColorMap();
  TGifColorMap& global = image.Header().ColorMap();
  local.Add(MakeColor(1, 2, 3));
  global.Add(MakeColor(4, 5, 6));
  EXPECT_EQ(local.GetColor(3), MakeColor(1, 2, 3));
  EXPECT_EQ(global.GetColor(-1), MakeColor(4, 5, 6));
  const std::vector<const void*> expectedSenders{&local, &global};
  EXPECT_EQ(senders, expectedSenders);
  EXPECT_EQ(messages, (std::vector<std::string>{"Invalid color index", "Invalid color index"}));
}

TEST(ColourMapSort, TiedCountsLandWhereThePartitionPutsThem) {
  // Uses 1, 3, 3, 0, 2 for colours 0..4. Worked by hand through the middle-pivot partition:
  // low 0..4, pivot 3: swap 0<->2, then 1 with itself -> (3,#2) (3,#1) | (1,#0) (0,#3) (2,#4);
  // low 2..4, pivot 0: swap 3<->4 -> (1,#0) (2,#4) | (0,#3); low 2..3, pivot 1: swap -> (2,#4) (1,#0).
  // So the tie between colours 1 and 2 ends with 2 first, and the unused colour 3 drops out.
  TGifPicture image;
  TGifFrame& frame = AddFrame(image, 9, 1);
  for (std::uint8_t i = 0; i < 5; ++i) frame.ColorMap().Add(MakeColor(i, 10 * i, 99));
  frame.Data() = {0, 1, 1, 1, 2, 2, 2, 4, 4};
  EXPECT_TRUE(frame.ColorMap().Optimize());
  ASSERT_EQ(frame.ColorMap().Count(), 4);
  const std::vector<TColor> colours{MakeColor(2, 20, 99), MakeColor(1, 10, 99), MakeColor(4, 40, 99), MakeColor(0, 0, 99)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.ColorMap().GetColor(i), colours[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{3, 1, 1, 1, 0, 0, 0, 2, 2}));
}

}  // namespace
}  // namespace qv32::gif
