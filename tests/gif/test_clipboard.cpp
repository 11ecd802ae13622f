// Library start and the clipboard: registrations, the DIB layout of the bitmap form, and copies
// through the in-memory clipboard that come back with every frame and extension.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gif/GifClipboard.h"
#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifPicture.h"
#include "gif/GifRender.h"
#include "gif/RasterOps.h"
#include "platform/Clipboard.h"
#include "test_gif_support.h"
#include "test_render_support.h"

namespace qv32::gif {
namespace {

using testing::AddFrame;
using testing::Rgb;
using testing::SetGlobalColors;

// Four global colours as RGB triples; the frames' pixel bytes index into them, so index 1 reads
// back as 0x00FF0000 and index 3 as 0x000000FF in the copy test.
const std::vector<Rgb> kColors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Runs f and returns the message of an EGifError it throws, or "no error" if it returns normally;
// any other exception passes through to the test.
template <class F>
std::string ErrorText(F f) {
  try {
    f();
  } catch (const EGifError& e) {
    return e.what();
  }
  return "no error";
}

// The format entry lives only as long as the library object. Registering "GIF Image" again on the
// clipboard must give back the id the library already holds, distinct from another name and from
// the DIB format.
TEST(GifLibrary, StartRegistersTheFormatsAndEndRemovesThem) {
  TPictureFormats formats;
  platform::MemoryClipboard clipboard;
  const std::uint32_t otherFormat = clipboard.registerFormat("Something else");
  {
    const TGifLibrary library(formats, clipboard, 32);
    EXPECT_EQ(formats.Find("gif"), std::optional<std::string>("GIF Image"));
    EXPECT_EQ(library.ClipboardFormat(), clipboard.registerFormat("GIF Image"));
    EXPECT_NE(library.ClipboardFormat(), otherFormat);
    EXPECT_NE(library.ClipboardFormat(), platform::ClipboardDibFormat);
  }
  EXPECT_FALSE(formats.Find("GIF").has_value());
}

// The limit is on bits per pixel times planes: 8 x 1 and 4 x 2 both give 8 and count as a palette
// device, while 1 x 9 gives 9 and does not.
TEST(GifLibrary, APaletteDeviceShowsAtMostEightBitsOverAllPlanes) {
  struct Case {
    int bitsPerPixel, planes;
    bool paletteDevice;
  };
  for (const Case c : {Case{8, 1, true}, Case{4, 2, true}, Case{16, 1, false}, Case{1, 9, false}, Case{32, 1, false}}) {
    TPictureFormats formats;
    platform::MemoryClipboard clipboard;
    const TGifLibrary library(formats, clipboard, c.bitsPerPixel, c.planes);
    EXPECT_EQ(PaletteDevice(), c.paletteDevice) << c.bitsPerPixel << " x " << c.planes;
  }
  EXPECT_FALSE(PaletteDevice());
}

// Width 3 at 8 bits needs 3 bytes per row, padded to 4, so the image size field is 8 for 2 rows.
// The height is stored positive, so rows run bottom-up and scanLine(1), holding the 7, comes
// first. The full 256-entry table follows the 40-byte header.
TEST(GifClipboard, TheBitmapFormIsAnInfoHeaderATableAndRowsBottomUp) {
  platform::Bitmap bitmap(3, 2, 8);
  bitmap.colorTable()[1] = 0x00102030;
  bitmap.scanLine(0)[0] = 1;
  bitmap.scanLine(1)[2] = 7;
  const std::vector<std::uint8_t> dib = BitmapToDib(bitmap);
  std::vector<std::uint8_t> expected = {
      40, 0, 0, 0,  3, 0, 0, 0,  2, 0, 0, 0,  1, 0,  8, 0,  0, 0, 0, 0,  8, 0, 0, 0,  // size, w, h, planes, bpp, BI_RGB, image bytes
      0,  0, 0, 0,  0, 0, 0, 0,  0, 1, 0, 0,  0, 0, 0, 0};                            // resolution, 256 colours used, important
  std::vector<std::uint8_t> table(256 * 4, 0);
  table[4] = 0x30;  // blue, green, red, 0
  table[5] = 0x20;
  table[6] = 0x10;
  expected.insert(expected.end(), table.begin(), table.end());
  const std::vector<std::uint8_t> rows = {0, 0, 7, 0, 1, 0, 0, 0};  // bottom row first, padded to 4
  expected.insert(expected.end(), rows.begin(), rows.end());
  EXPECT_EQ(dib, expected);

  const platform::Bitmap back = DibToBitmap(dib);
  ASSERT_EQ(back.bitsPerPixel(), 8);
  EXPECT_EQ(back.colorTable()[1], 0x00102030u);
  EXPECT_EQ(back.scanLine(0)[0], 1);
  EXPECT_EQ(back.scanLine(1)[2], 7);
}

// Each case keeps the first `keep` bytes of a valid 24-bit DIB and overwrites one byte. Offset 14
// is the bit count, 16 the compression, and 7 the top byte of the width, giving a width near 2^31.
// Setting byte 0 to 40 leaves the header size as it was, so Truncated and HeaderOnly only shorten
// the data.
TEST(GifClipboard, MalformedBitmapsAreRefused) {
  platform::Bitmap bitmap(2, 2, 24);
  const std::vector<std::uint8_t> good = BitmapToDib(bitmap);
  struct Case {
    std::string name;
    std::size_t offset;
    std::uint8_t value;
    std::size_t keep;
  };
  const Case cases[] = {
      {"Truncated", 0, 40, good.size() - 1},
      {"HeaderOnly", 0, 40, 40},
      {"ZeroWidth", 4, 0, good.size()},
      {"SixteenBits", 14, 16, good.size()},
      {"Compressed", 16, 1, good.size()},
      {"HugeWidth", 7, 0x7F, good.size()},
      {"ShortHeaderSize", 0, 12, good.size()},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
    bad[c.offset] = c.value;
    EXPECT_EQ(ErrorText([&] { (void)DibToBitmap(bad); }), "Invalid clipboard bitmap") << c.name;
  }
}

// The extensions are built with pointers to the picture and frame, and the frame's extension list
// takes ownership. The second frame's last three AddFrame arguments, 0, 2 and 40, are what the
// paste test reads back as transparency, disposal 2 and delay 40.
class GifClipboardCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGlobalColors(image, kColors);
    TGifFrame& first = AddFrame(image, 0, 0, 3, 2, {1, 2, 3, 3, 2, 1}, std::nullopt, 0, 25);
    auto loop = std::make_unique<TGifLoopExtension>(&image, &first);
    loop->Loops = 3;
    first.Extensions().Add(std::move(loop));
    TGifFrame& second = AddFrame(image, 1, 1, 2, 1, {0, 2}, 0, 2, 40);
    auto comment = std::make_unique<TGifCommentExtension>(&image, &second);
    comment->Text = {"second frame"};
    second.Extensions().Add(std::move(comment));
  }

  TPictureFormats formats;
  platform::MemoryClipboard clipboard;
  TGifLibrary library{formats, clipboard, 32};
  TGifPicture image;
};

// The composite is as wide as the first frame. Row 0 shows only first-frame pixels because the
// second frame starts at (1,1). The GIF stream is decoded with giflib rather than this library's
// own reader.
TEST_F(GifClipboardCopy, PutsABitmapAndTheGifStreamOnTheClipboard) {
  SaveToClipboardFormat(image, library);
  const auto dib = clipboard.data(platform::ClipboardDibFormat);
  ASSERT_TRUE(dib.has_value());
  const platform::Bitmap composite = DibToBitmap(*dib);
  EXPECT_EQ(composite.width(), 3);
  EXPECT_EQ(PixelColor(composite, 0, 0), 0x00FF0000u);
  EXPECT_EQ(PixelColor(composite, 2, 0), 0x000000FFu);

  const auto gif = clipboard.data(library.ClipboardFormat());
  ASSERT_TRUE(gif.has_value());
  const testing::DecodedGif decoded = testing::DecodeWithGiflib(*gif);
  ASSERT_EQ(decoded.frames.size(), 2u);
  EXPECT_EQ(decoded.frames[0].pixels, (std::vector<std::uint8_t>{1, 2, 3, 3, 2, 1}));
  EXPECT_EQ(decoded.frames[1].left, 1);
  EXPECT_EQ(decoded.frames[1].pixels, (std::vector<std::uint8_t>{0, 2}));
}

// Extensions are found by scanning each frame's list with dynamic_cast, so their order in the list
// does not matter.
TEST_F(GifClipboardCopy, PastingGifDataRestoresEveryFrameAndExtension) {
  SaveToClipboardFormat(image, library);
  TGifPicture pasted;
  LoadFromClipboardFormat(pasted, library, library.ClipboardFormat());
  ASSERT_EQ(pasted.Images().Count(), 2);
  EXPECT_EQ(pasted.Images()[0].Data(), image.Images()[0].Data());
  EXPECT_EQ(pasted.Images()[1].Data(), image.Images()[1].Data());
  EXPECT_EQ(pasted.Images()[1].Left(), 1);
  EXPECT_EQ(pasted.Images()[1].Top(), 1);

  const TGifExtensionList& first = pasted.Images()[0].Extensions();
  const TGifExtensionList& second = pasted.Images()[1].Extensions();
  const TGifLoopExtension* loop = nullptr;
  for (int i = 0; i < first.Count(); ++i)
    if (const auto* l = dynamic_cast<const TGifLoopExtension*>(&first[i])) loop = l;
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->Loops, 3);
  const TGifCommentExtension* comment = nullptr;
  for (int i = 0; i < second.Count(); ++i)
    if (const auto* c = dynamic_cast<const TGifCommentExtension*>(&second[i])) comment = c;
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->Text, (std::vector<std::string>{"second frame"}));
  const TGifGraphicControlExtension* control = GraphicControlExtension(pasted.Images()[1]);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Delay, 40);
  EXPECT_EQ(control->Disposal(), 2);
  EXPECT_TRUE(control->Transparent());
}

// Here the DIB bytes are passed straight to the load call. Pixel 0 keeps the bitmap's zero fill
// (index 0, red) and pixel 1 is index 1 (blue).
TEST_F(GifClipboardCopy, PastingABitmapGivesOneFrame) {
  platform::Bitmap bitmap(2, 1, 8);
  bitmap.colorTable()[0] = 0x00FF0000;
  bitmap.colorTable()[1] = 0x000000FF;
  bitmap.scanLine(0)[1] = 1;
  const std::vector<std::uint8_t> dib = BitmapToDib(bitmap);
  TGifPicture pasted;
  LoadFromClipboardFormat(pasted, library, platform::ClipboardDibFormat, dib);
  ASSERT_EQ(pasted.Images().Count(), 1);
  const platform::Bitmap* shown = pasted.Images()[0].GetBitmap();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(PixelColor(*shown, 0, 0), 0x00FF0000u);
  EXPECT_EQ(PixelColor(*shown, 1, 0), 0x000000FFu);
}

// With Refuse set, the memory clipboard turns away the store, and the save must throw instead of
// returning quietly. 0xC123 is an id the clipboard never registered.
TEST_F(GifClipboardCopy, FailuresAreReportedNotSwallowed) {
  clipboard.Refuse = true;
  EXPECT_EQ(ErrorText([&] { SaveToClipboardFormat(image, library); }), "Failed to store GIF on clipboard");
  clipboard.Refuse = false;
  TGifPicture pasted;
  EXPECT_EQ(ErrorText([&] { LoadFromClipboardFormat(pasted, library, 0xC123); }), "Unsupported clipboard format");
  // Nothing on the clipboard under the GIF format yet.
  EXPECT_EQ(ErrorText([&] { LoadFromClipboardFormat(pasted, library, library.ClipboardFormat()); }),
            "Unsupported clipboard format");
}

// A picture with no frames leaves both the GIF format and the DIB format empty.
TEST_F(GifClipboardCopy, AnEmptyImagePutsNothing) {
  TGifPicture empty;
  SaveToClipboardFormat(empty, library);
  EXPECT_FALSE(clipboard.data(library.ClipboardFormat()).has_value());
  EXPECT_FALSE(clipboard.data(platform::ClipboardDibFormat).has_value());
}

}  // namespace
}  // namespace qv32::gif
