// The image object: frames, header, versions, copying, saving and its errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifPicture.h"
#include "test_gif_support.h"

namespace qv32::gif {
namespace {

using testing::AddFrame;
using testing::DecodeWithGiflib;
using testing::NoiseRgb;
using testing::To24;

// A comment block, standing in for any extension.
class TestComment final : public TGifExtension {
 public:
  // Keeps the text and hands the owning picture to the base class.
  TestComment(TGifPicture* image, std::string text) : TGifExtension(image), text_(std::move(text)) {}
  // Writes the extension introducer 0x21 and the comment label 0xFE, then the text as one string.
  // The 89a test below shows "qv32" coming out as 4, q, v, 3, 2 and a closing 0.
  void SaveToStream(TGifOutput& stream) override {
    WriteByte(stream, 0x21);
    WriteByte(stream, 0xFE);
    const std::vector<std::string> lines{text_};
    WriteStrings(stream, lines);
  }
  // Rebinds to the given picture; the deep-copy test counts this extension on the copy.
  [[nodiscard]] std::unique_ptr<TGifExtension> Clone(TGifPicture* image) const override {
    return std::make_unique<TestComment>(image, text_);
  }

 private:
  std::string text_;
};

// One captured OnProgress call. message is copied because the string_view given to the handler
// does not own its text.
struct Event {
  const void* sender;
  TProgressStage stage;
  int percent;
  std::string message;
};

// Pins every default, so changing one in the picture must be reflected here.
TEST(GifPicture, StartsWithTheLibraryDefaults) {
  const TGifPicture image;
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  EXPECT_EQ(image.DrawOptions, 0x060F);
  EXPECT_EQ(image.ColorReduction, 6);
  EXPECT_EQ(image.ReductionBits, 8);
  EXPECT_EQ(image.DitherMode, 0);
  EXPECT_EQ(image.Compression, 0);
  EXPECT_EQ(image.ThreadPriority, 3);
  EXPECT_EQ(image.AnimationSpeed, 100);
  EXPECT_EQ(image.BackgroundColor, 0x1FFFFFFFu);
  EXPECT_EQ(image.Version(), 0);
}

TEST(GifPicture, SavingWithoutFramesFailsBeforeWritingAnything) {
  TGifPicture image;
  std::vector<Event> events;
  image.OnProgress = [&](const void* sender, TProgressStage stage, int percent, bool, std::string_view message) {
    events.push_back({sender, stage, percent, std::string(message)});
  };
  TGifMemoryOutput out;
  try {
    // An empty picture has Version() 0, as the defaults test shows, and the save throws the
    // version error.
    image.SaveToStream(out);
    ADD_FAILURE() << "an empty image was saved";
  } catch (const EGifError& error) {
    EXPECT_STREQ(error.what(), "Unsupported GIF version");
  }
  // The check comes before the header is written, so the stream stays empty.
  EXPECT_TRUE(out.Bytes().empty());
  // Progress still brackets the failed save with Starting and Ending.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].stage, TProgressStage::Starting);
  EXPECT_EQ(events[1].stage, TProgressStage::Ending);
  EXPECT_EQ(events[1].percent, 0) << "a failed save ends at 0%";
  EXPECT_EQ(events[1].message, "Saving...");
}

TEST(GifPicture, SavingReportsProgressPerFrame) {
  TGifPicture image;
  for (int i = 0; i < 3; ++i) {
    TGifFrame& frame = AddFrame(image, 0, 0, 2, 2);
    // A one-entry local map holding colour 0 gives each frame a palette to save.
    frame.ColorMap().Add(0);
  }
  std::vector<Event> events;
  image.OnProgress = [&](const void* sender, TProgressStage stage, int percent, bool, std::string_view message) {
    events.push_back({sender, stage, percent, std::string(message)});
  };
  TGifMemoryOutput out;
  image.SaveToStream(out);
  std::vector<int> percents;
  for (const Event& e : events) {
    EXPECT_EQ(e.message, "Saving...");
    percents.push_back(e.percent);
  }
  // Starting is 0, then 100 * n / 3 after each of the three frames (33, 66, 100), then Ending is
  // 100.
  EXPECT_EQ(percents, (std::vector<int>{0, 33, 66, 100, 100}));
  // The per-frame events are sent by the frame list, not by the picture.
  EXPECT_EQ(events[1].sender, &image.Images());
  EXPECT_EQ(DecodeWithGiflib(out.Bytes()).frames.size(), 3u);
}

TEST(GifPicture, AnyExtensionMakesTheFile89a) {
  TGifPicture image;
  TGifFrame& frame = AddFrame(image, 0, 0, 1, 1);
  frame.ColorMap().Add(MakeColor(1, 2, 3));
  // One frame with a colour gives version 1, and an extension raises it to 2, which is saved as
  // GIF89a.
  EXPECT_EQ(image.Version(), 1);
  frame.Extensions().Add(std::make_unique<TestComment>(&image, "qv32"));
  EXPECT_EQ(image.Version(), 2);
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto& bytes = out.Bytes();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  // The extension comes before the image descriptor.
  const std::vector<std::uint8_t> comment{0x21, 0xFE, 4, 'q', 'v', '3', '2', 0, 0x2C};
  // 6 bytes of signature plus 7 of screen descriptor put the comment at offset 13, as there is no
  // global table. The image separator 0x2C follows 8 bytes later.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 22), comment);
  EXPECT_NO_THROW(DecodeWithGiflib(bytes));
}

TEST(GifPicture, AFrameWithoutPixelsWritesOnlyItsExtensions) {
  TGifPicture image;
  // Width 0 means this frame has no pixels, so only its comment is written.
  TGifFrame& empty = AddFrame(image, 0, 0, 0, 3);
  empty.Extensions().Add(std::make_unique<TestComment>(&image, "x"));
  TGifFrame& real = AddFrame(image, 0, 0, 1, 1);
  real.ColorMap().Add(0);
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto& bytes = out.Bytes();
  // The comment comes first, then the real frame's descriptor. It holds 0x2C, left and top 0,
  // width and height 1 as little-endian 16-bit values, and packed 0x80 for a local table of 2
  // entries.
  const std::vector<std::uint8_t> expectedStart{0x21, 0xFE, 1, 'x', 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 28), expectedStart);
}

TEST(GifPicture, GlobalTableAndFramesWithoutLocalTables) {
  TGifPicture image;
  for (std::uint8_t i = 0; i < 3; ++i) image.Header().ColorMap().Add(MakeColor(i, 10, 20));
  TGifFrame& frame = AddFrame(image, 0, 0, 2, 9);
  frame.Packed = 0x40 | 0x07;  // interlaced, stale size bits
  // Column 0 of each row holds y % 3, so the row order can be checked after decoding.
  for (int y = 0; y < 9; ++y) frame.ScanLine(y)[0] = static_cast<std::uint8_t>(y % 3);
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto& bytes = out.Bytes();
  EXPECT_EQ(bytes.at(10), 0x80 | 1 << 4 | 1) << "global table of 4 entries, resolution 1";
  // Three colours padded with one black entry to the 4 entries the size bits announce.
  const std::vector<std::uint8_t> table{0, 10, 20, 1, 10, 20, 2, 10, 20, 0, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 25), table);
  // The frame descriptor starts at offset 25, so its packed byte is at 25 + 9.
  EXPECT_EQ(bytes.at(25 + 9), 0x40) << "no local table: only the interlace bit stays";
  EXPECT_EQ(bytes.at(35), 2) << "code size from the image's depth";
  const auto gif = DecodeWithGiflib(bytes);
  ASSERT_TRUE(gif.hasGlobalColors);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_TRUE(gif.frames[0].interlaced);
  // giflib puts the interlaced rows back in place.
  std::vector<std::uint8_t> firstColumn;
  // Decoded pixels are row-major with width 2, so the first pixel of row r is at r * 2.
  for (int row = 0; row < 9; ++row) firstColumn.push_back(gif.frames[0].pixels[static_cast<std::size_t>(row * 2)]);
  EXPECT_EQ(firstColumn, (std::vector<std::uint8_t>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
}

TEST(GifPicture, AFrameWithALocalTableIsWrittenInRowOrder) {
  TGifPicture image;
  TGifFrame& frame = AddFrame(image, 0, 0, 1, 5);
  // Interlace is asked for, yet this frame with a local map is written and decoded in row order.
  frame.Packed = 0x40;
  for (std::uint8_t i = 0; i < 5; ++i) frame.ColorMap().Add(MakeColor(i, i, i));
  for (int y = 0; y < 5; ++y) frame.Pixels(0, y) = static_cast<std::uint8_t>(y);
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto gif = DecodeWithGiflib(out.Bytes());
  EXPECT_FALSE(gif.frames.at(0).interlaced);
  EXPECT_EQ(gif.frames[0].pixels, (std::vector<std::uint8_t>{0, 1, 2, 3, 4}));
}

TEST(GifPicture, GlobalTableFillsTheSizeItAnnounces) {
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
  // Worked case: with 3 global and 16 local colours the deepest map needs 16 entries, so the size
  // bits are 3 (2 << 3 = 16). That makes 48 table bytes after offset 13, with the frame separator
  // at 61.
  for (const auto& c : cases) {
    TGifPicture image;
    for (int i = 0; i < c.globalColors; ++i)
      image.Header().ColorMap().Add(MakeColor(static_cast<std::uint8_t>(i + 1), 7, 9));
    TGifFrame& usesGlobal = AddFrame(image, 0, 0, 4, 2);
    // Indexes stay below globalColors, so all of them fall inside the global map.
    for (int i = 0; i < 8; ++i) usesGlobal.Data()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % c.globalColors);
    TGifFrame& ownTable = AddFrame(image, 0, 0, 2, 2);
    // Local colours differ in green, so every entry is distinct.
    for (int i = 0; i < c.localColors; ++i) ownTable.ColorMap().Add(MakeColor(3, static_cast<std::uint8_t>(i), 4));
    for (int i = 0; i < 4; ++i) ownTable.Data()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % c.localColors);

    TGifMemoryOutput out;
    image.SaveToStream(out);
    const auto& bytes = out.Bytes();
    ASSERT_EQ(bytes.at(10), c.packed) << c.globalColors << "/" << c.localColors;
    // Size bits n announce 2 << n entries.
    const std::size_t announced = std::size_t{2} << (c.packed & 7);
    std::vector<std::uint8_t> table;
    for (int i = 0; i < c.globalColors; ++i) table.insert(table.end(), {static_cast<std::uint8_t>(i + 1), 7, 9});
    // Black padding up to the announced size.
    table.resize(announced * 3, 0);
    ASSERT_GE(bytes.size(), 13 + table.size() + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 13, bytes.begin() + 13 + static_cast<std::ptrdiff_t>(table.size())),
              table)
        << c.globalColors << "/" << c.localColors;
    EXPECT_EQ(bytes.at(13 + table.size()), 0x2C) << "the first frame follows the announced table";

    const auto gif = DecodeWithGiflib(bytes);
    ASSERT_EQ(gif.frames.size(), 2u);
    // giflib must still find each frame's indexes unchanged.
    EXPECT_EQ(gif.frames[0].pixels, usesGlobal.Data());
    EXPECT_EQ(gif.frames[1].pixels, ownTable.Data());
  }
}

TEST(GifPicture, ScreenGrowsWithItsFramesAndWarnsAfterTheFirst) {
  TGifPicture image;
  std::vector<std::string> warnings;
  image.OnWarning = [&](const void*, int severity, std::string_view message) {
    EXPECT_EQ(severity, 1);
    warnings.emplace_back(message);
  };
  // The first frame sets the screen to 10 x 8 without a warning.
  AddFrame(image, 0, 0, 10, 8);
  EXPECT_EQ(image.Width(), 10);
  EXPECT_EQ(image.Height(), 8);
  EXPECT_TRUE(warnings.empty()) << "the first frame sets the screen silently";
  // At left 5 a frame 10 wide needs width 15, and its height 4 fits within 8. The two warnings
  // come in this order.
  AddFrame(image, 5, 0, 10, 4);
  EXPECT_EQ(image.Width(), 15);
  EXPECT_EQ(image.Height(), 8);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"Image width too small for contained frames", "Image exceeds Logical Screen size"}));

  const struct {
    bool width;
    int value;
    const char* message;
  } cases[] = {{true, 14, "Image width too small for contained frames"},
               {false, 7, "Image height too small for contained frames"},
               {true, 70000, "Invalid image dimensions"},
               {false, -1, "Invalid image dimensions"}};
  // Width 14 and height 7 each fall one short of the frames' extent of 15 x 8. 70000 is beyond
  // what GIF's 16-bit dimensions hold, and -1 is negative.
  for (const auto& c : cases) {
    try {
      c.width ? image.SetWidth(c.value) : image.SetHeight(c.value);
      ADD_FAILURE() << c.value << " accepted";
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // Growing past the frames and keeping exactly their height are both accepted.
  image.SetWidth(20);
  image.SetHeight(8);
  EXPECT_EQ(image.Width(), 20);
  EXPECT_EQ(image.Height(), 8);
}

TEST(GifFrame, PixelAccessChecksItsBounds) {
  TGifPicture image;
  TGifFrame frame(&image);
  const struct {
    int x, y;
  } outside[] = {{0, -1}, {0, 3}, {-1, 0}, {4, 0}};
  // The outside points are one step past each edge of this 4 x 3 frame.
  frame.SetBounds(0, 0, 4, 3);
  for (const auto& p : outside) {
    try {
      (void)frame.Pixels(p.x, p.y);
      ADD_FAILURE() << p.x << "," << p.y;
    } catch (const EGifError& error) {
      EXPECT_STREQ(error.what(), "Invalid pixel coordinates");
    }
  }
  // (3, 2) is offset 2 * 4 + 3 = 11 in the row-major data.
  frame.Pixels(3, 2) = 9;
  EXPECT_EQ(frame.Data().at(11), 9);

  // 5 x 3 = 15 fresh zeroes; the old pixels are not kept.
  frame.SetWidth(5);
  EXPECT_EQ(frame.Data(), std::vector<std::uint8_t>(15, 0)) << "a new size gets fresh zeroed pixels";
  // Moving the frame keeps the size of its pixel buffer.
  frame.SetLeft(2);
  EXPECT_EQ(frame.Data().size(), 15u);

  // With the buffer emptied, ScanLine rebuilds it.
  frame.Data().clear();
  EXPECT_NE(frame.ScanLine(1), nullptr) << "missing pixels are made on demand";
  frame.SetBounds(0, 0, 0, 0);
  // A 0 x 0 frame has no row 0 to return.
  EXPECT_THROW((void)frame.ScanLine(0), EGifError);
  // Left 65000 plus width 1000 passes 65535, the limit of GIF's 16-bit coordinates.
  EXPECT_THROW(frame.SetBounds(65000, 0, 1000, 1), EGifError);
}

TEST(GifFrame, TrueColourWithoutReductionCollectsItsColours) {
  TGifPicture image;
  // rmNone keeps exact colours, so each distinct colour gets the next index in the order first
  // seen: red 0, green 1, blue 2 and 0x123456 3.
  image.ColorReduction = rmNone;
  const std::vector<std::uint32_t> rgb{0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF, 0x00FF00, 0x123456};
  image.Assign(To24(3, 2, rgb));
  const TGifFrame& frame = image.Images()[0];
  EXPECT_EQ(frame.Data(), (std::vector<std::uint8_t>{0, 1, 0, 2, 1, 3}));
  ASSERT_EQ(frame.ColorMap().Count(), 4);
  // Colors() holds packed RGB triples, 3 bytes per entry.
  const std::vector<std::uint8_t> colors(frame.ColorMap().Colors(), frame.ColorMap().Colors() + 12);
  EXPECT_EQ(colors, (std::vector<std::uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0x12, 0x34, 0x56}));

  std::vector<std::uint32_t> many(257);
  // 257 distinct colours, one more than an 8-bit index can address.
  for (std::uint32_t i = 0; i < 257; ++i) many[i] = i * 3;
  try {
    image.Assign(To24(257, 1, many));
    ADD_FAILURE() << "257 colours fitted";
  } catch (const EGifError& error) {
    EXPECT_STREQ(error.what(), "Color table overflow");
  }
  // The earlier frame is gone too, since the picture is left empty after the failed Assign.
  EXPECT_TRUE(image.Empty()) << "the failed frame is not kept";
}

TEST(GifFrame, DefaultSettingsTakeTheNearestCubeColour) {
  TGifPicture image;
  std::vector<Event> events;
  image.OnProgress = [&](const void* sender, TProgressStage stage, int percent, bool, std::string_view message) {
    events.push_back({sender, stage, percent, std::string(message)});
  };
  const auto rgb = NoiseRgb(4, 70, 5);
  image.Assign(To24(4, 70, rgb));
  const TGifFrame& frame = image.Images()[0];
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    // Each channel is cut to 6 levels by (v + 3) / 51, and the index is 36r + 6g + b. For example
    // 48, 255, 0 gives levels 1, 5, 0 and index 66.
    const auto level = [](std::uint32_t v) { return static_cast<int>((v & 0xFF) + 3) / 51; };
    EXPECT_EQ(frame.Data()[i], 36 * level(rgb[i] >> 16) + 6 * level(rgb[i] >> 8) + level(rgb[i])) << i;
  }
  std::vector<int> percents;
  for (const Event& e : events) {
    EXPECT_EQ(e.message, "Converting...");
    EXPECT_EQ(e.sender, &frame);
    percents.push_back(e.percent);
  }
  // Over 70 rows: Starting is 0, row 0 is 0, row 32 is 3200 / 70 = 45, row 64 is 91 and Ending is
  // 100.
  EXPECT_EQ(percents, (std::vector<int>{0, 0, 45, 91, 100})) << "every 32 rows";
}

TEST(GifFrame, AssigningAnEmptyBitmapLeavesAClearedFrame) {
  TGifPicture image;
  TGifFrame frame(&image);
  frame.SetBounds(0, 0, 3, 3);
  frame.ColorMap().Add(0);
  // A default Bitmap has no pixels, and assigning it clears the bounds and the map.
  frame.Assign(platform::Bitmap());
  EXPECT_TRUE(frame.Empty());
  EXPECT_EQ(frame.Width(), 0);
  EXPECT_EQ(frame.Height(), 0);
  EXPECT_EQ(frame.ColorMap().Count(), 0);
}

TEST(GifPicture, RunLengthCompressionSavesDecodablePixels) {
  TGifPicture image;
  image.Assign(To24(2, 2, NoiseRgb(2, 2, 1)));
  // Compression is set after Assign, so it affects only the save.
  image.Compression = gcRLE;
  TGifMemoryOutput out;
  image.SaveToStream(out);
  const auto decoded = DecodeWithGiflib(out.Bytes());
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].pixels, image.Images()[0].Data());
}

TEST(GifPicture, AssignItselfOrNothing) {
  TGifPicture image;
  image.Assign(To24(3, 3, NoiseRgb(3, 3, 1)));
  // Assigning the picture to itself leaves the frame and the size untouched.
  image.Assign(&image);
  EXPECT_EQ(image.Images().Count(), 1);
  EXPECT_EQ(image.Width(), 3);
  // Assigning nullptr clears everything.
  image.Assign(nullptr);
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
}

TEST(GifPicture, DeepCopyTakesFramesAndSettingsButNotHandlers) {
  TGifPicture source;
  source.DitherMode = dmFloydSteinberg;
  source.ReductionBits = 5;
  source.Compression = gcRLE;
  source.ThreadPriority = 1;
  source.BackgroundColor = 0x123;
  source.DrawOptions = 0x11;
  source.Assign(To24(6, 4, NoiseRgb(6, 4, 8)));
  source.Images()[0].Extensions().Add(std::make_unique<TestComment>(&source, "copied"));
  std::vector<Event> events;
  source.OnProgress = [&](const void* sender, TProgressStage stage, int percent, bool, std::string_view message) {
    events.push_back({sender, stage, percent, std::string(message)});
  };

  TGifPicture copy;
  // Set before the copy to show that the copy keeps its own value.
  copy.ReductionBits = 3;
  copy.Assign(&source);

  EXPECT_EQ(copy.DitherMode, dmFloydSteinberg);
  EXPECT_EQ(copy.ThreadPriority, 1);
  EXPECT_EQ(copy.BackgroundColor, 0x123u);
  EXPECT_EQ(copy.DrawOptions, 0x11);
  EXPECT_EQ(copy.ReductionBits, 3) << "kept its own";
  EXPECT_EQ(copy.Compression, gcLZW) << "kept its own";
  // Handlers are not copied.
  EXPECT_FALSE(copy.OnProgress);
  EXPECT_FALSE(copy.OnWarning);
  ASSERT_EQ(copy.Images().Count(), 1);
  EXPECT_NE(&copy.Images()[0], &source.Images()[0]);
  EXPECT_EQ(copy.Images()[0].Image(), &copy);
  EXPECT_EQ(copy.Images()[0].Data(), source.Images()[0].Data());
  EXPECT_EQ(copy.Images()[0].ColorMap().Count(), 256);
  EXPECT_EQ(copy.Images()[0].Extensions().Count(), 1);
  EXPECT_EQ(copy.Width(), 6);
  EXPECT_EQ(copy.Height(), 4);

  std::vector<int> percents;
  for (const Event& e : events) {
    EXPECT_EQ(e.message, "Copying...");
    percents.push_back(e.percent);
  }
  // Copy progress is reported through the source's handler, not the copy's.
  EXPECT_EQ(percents, (std::vector<int>{0, 100, 100}));

  TGifMemoryOutput a;
  TGifMemoryOutput b;
  // The copy kept gcLZW, so the source is switched to match before the bytes are compared.
  // Identical files show the frames, maps and extensions were copied whole.
  source.Compression = gcLZW;
  source.SaveToStream(a);
  copy.SaveToStream(b);
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

}  // namespace
}  // namespace qv32::gif
