// Reading whole GIF streams: files written by giflib and by the library's own writer compared
// pixel by pixel and colour by colour, the block-level rules, and hostile files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"
#include "gif/GifReader.h"
#include "gif/GifStream.h"
#include "platform/Bitmap.h"
#include "test_read_support.h"

namespace qv32::gif {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::GiflibFile;
using testing::GiflibFrame;
using testing::Rgb;

struct Events {
  std::vector<std::string> warnings;
  std::vector<std::string> progress;  // stage, percent and redraw flag
  // Each lambda captures `this`, so an Events object must outlive every load on the picture it is
  // attached to. Attach must run before Load, or no warnings or progress are recorded.
  void Attach(TGifPicture& picture) {
    // Every warning the reader raises is expected at severity 1. A warning with any other severity
    // fails the test, even though its text is still recorded.
    picture.OnWarning = [this](const void*, int severity, std::string_view message) {
      EXPECT_EQ(severity, 1);
      warnings.emplace_back(message);
    };
    picture.OnProgress = [this](const void*, TProgressStage stage, int percent, bool redraw, std::string_view text) {
      EXPECT_EQ(text, "Loading...");
      // Each progress call becomes one string: the stage as an integer, a colon, the percent, and
      // "r" when a redraw was asked for. For example, the final stage at 100 percent with redraw
      // is recorded as "2:100r".
      progress.push_back(std::to_string(static_cast<int>(stage)) + ":" + std::to_string(percent) +
                         (redraw ? "r" : ""));
    };
  }
};

// The input wraps the bytes only for this call, so its read position is lost afterwards. Tests
// that check the position build their own TGifInput.
void Load(TGifPicture& picture, const Bytes& bytes) {
  TGifInput input(bytes);
  picture.LoadFromStream(input);
}

// The map's colours are read as packed RGB triples, three bytes per entry, so entry i starts at
// byte 3 * i. A map with Count() of 2 yields six bytes as two Rgb values.
std::vector<Rgb> Colors(const TGifColorMap& map) {
  std::vector<Rgb> out;
  for (int i = 0; i < map.Count(); ++i) {
    const std::uint8_t* c = map.Colors() + 3 * i;
    out.push_back({c[0], c[1], c[2]});
  }
  return out;
}

std::vector<Rgb> RandomColors(int count, std::mt19937& random) {
  std::vector<Rgb> colors(static_cast<std::size_t>(count));
  // Braced initialisers are evaluated left to right, so each colour takes three successive draws
  // as red, green and blue. A fixed seed therefore always gives the same table.
  for (Rgb& c : colors) c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                             static_cast<std::uint8_t>(random())};
  return colors;
}

GiflibFrame RandomFrame(int left, int top, int width, int height, int localColors, int pixelColors, bool interlaced,
                        std::mt19937& random) {
  GiflibFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.interlaced = interlaced;
  // A localColors of 0 leaves the local table empty, so the frame is coloured by the global table.
  if (localColors > 0) frame.colors = RandomColors(localColors, random);
  // Every pixel index stays below pixelColors. Positions with i % 7 below 3 take (i / 50) %
  // pixelColors, so with pixelColors 4, pixels 0 to 2 are 0 and pixels 50 to 52 are 1. All other
  // positions take a random index.
  frame.rows.resize(static_cast<std::size_t>(width * height));
  // Runs as well as noise, so long strings and a full table both occur.
  for (std::size_t i = 0; i < frame.rows.size(); ++i)
    frame.rows[i] = static_cast<std::uint8_t>(i % 7 < 3 ? (i / 50) % static_cast<std::size_t>(pixelColors)
                                                         : random() % static_cast<std::uint32_t>(pixelColors));
  return frame;
}

// Compares screen size, global palette and background first, then each frame's place, size,
// interlace flag, local palette and pixels in row order.
void ExpectSame(const TGifPicture& picture, const GiflibFile& file) {
  EXPECT_EQ(picture.Width(), file.width);
  EXPECT_EQ(picture.Height(), file.height);
  EXPECT_EQ(Colors(picture.Header().ColorMap()), file.colors);
  EXPECT_EQ(picture.Header().BackgroundColorIndex, file.background);
  // The count is asserted rather than expected, so the loop below never indexes a frame the reader
  // did not produce.
  ASSERT_EQ(picture.Images().Count(), static_cast<int>(file.frames.size()));
  for (std::size_t i = 0; i < file.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const TGifFrame& got = picture.Images()[static_cast<int>(i)];
    const GiflibFrame& want = file.frames[i];
    EXPECT_EQ(got.Left(), want.left);
    EXPECT_EQ(got.Top(), want.top);
    EXPECT_EQ(got.Width(), want.width);
    EXPECT_EQ(got.Height(), want.height);
    EXPECT_EQ(got.Interlaced(), want.interlaced);
    EXPECT_EQ(Colors(got.ColorMap()), want.colors);
    EXPECT_EQ(got.Data(), want.rows);
  }
}

TEST(ReadGif, GiflibFilesMatchPixelByPixel) {
  // The fixed seed makes every generated file identical from run to run, so a failure can be
  // reproduced.
  std::mt19937 random(2024);
  struct Case {
    const char* name;
    GiflibFile file;
  };
  std::vector<Case> cases;
  {
    // The aggregate order is width, height, background, global colours, frames. This case is a 5 x
    // 4 screen with background 1 and a four-colour global table.
    GiflibFile f{5, 4, 1, RandomColors(4, random), {}};
    f.frames.push_back(RandomFrame(0, 0, 5, 4, 0, 4, false, random));
    cases.push_back({"global table only", f});
  }
  {
    // The global table has only two colours, but every frame brings its own table of up to 256
    // entries. This shows that local tables override the global one.
    GiflibFile f{40, 30, 0, RandomColors(2, random), {}};
    f.frames.push_back(RandomFrame(0, 0, 40, 30, 16, 16, false, random));
    f.frames.push_back(RandomFrame(3, 5, 17, 11, 8, 8, true, random));
    f.frames.push_back(RandomFrame(10, 2, 30, 28, 256, 256, false, random));
    // A 1 x 1 frame at (39, 29) covers exactly the bottom-right pixel of the 40 x 30 screen.
    f.frames.push_back(RandomFrame(39, 29, 1, 1, 2, 2, true, random));
    cases.push_back({"frames with local tables", f});
  }
  {
    GiflibFile f{9, 40, 0, {}, {}};
    // Heights 1 to 9 give interlace passes that are partly or wholly empty. At height 1, only row
    // 0 exists, in the first pass.
    for (int height = 1; height <= 9; ++height) f.frames.push_back(RandomFrame(0, 0, 9, height, 4, 4, true, random));
    cases.push_back({"interlaced heights 1 to 9, no global table", f});
  }
  {
    // Uses a 256-entry global table and pixel values from 0 to 255 over 60000 pixels.
    GiflibFile f{300, 200, 7, RandomColors(256, random), {}};
    f.frames.push_back(RandomFrame(0, 0, 300, 200, 0, 256, false, random));
    cases.push_back({"large frame, full table", f});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = testing::EncodeWithGiflib(c.file);
    TGifPicture picture;
    Events events;
    events.Attach(picture);
    Load(picture, bytes);
    ExpectSame(picture, c.file);
    // A file that giflib wrote correctly must load without a single warning.
    EXPECT_TRUE(events.warnings.empty());
  }
}

TEST(ReadGif, OwnWriterRoundTrips) {
  std::mt19937 random(5);
  // An 8-bit picture keeps its pixels and palette.
  platform::Bitmap bitmap(23, 17, 8);
  // Palette entries are 24-bit values, so each random draw is masked to its low three bytes.
  for (int i = 0; i < 256; ++i) bitmap.colorTable()[static_cast<std::size_t>(i)] = random() & 0xFFFFFF;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.scanLine(y)[x] = static_cast<std::uint8_t>(random() % 200);
  TGifPicture written;
  written.Assign(bitmap, 200);
  // A second frame coloured by the global table, interlaced.
  for (int i = 0; i < 8; ++i) written.Header().ColorMap().Add(MakeColor(static_cast<std::uint8_t>(i * 30), 1, 2));
  // The frame is created for `written` and then handed over by Add, which takes the unique_ptr.
  auto second = std::make_unique<TGifFrame>(&written);
  second->SetBounds(4, 3, 11, 13);
  // 0x40 is the interlace bit of a GIF image descriptor's packed byte. The check after reading
  // expects Interlaced() to be true.
  second->Packed = 0x40;
  for (auto& p : second->Data()) p = static_cast<std::uint8_t>(random() % 8);
  written.Add(std::move(second));
  TGifMemoryOutput out;
  written.SaveToStream(out);

  TGifPicture read;
  Load(read, out.Bytes());
  EXPECT_EQ(read.Width(), written.Width());
  EXPECT_EQ(read.Height(), written.Height());
  // The read table's length is checked here. Its contents are compared further down.
  EXPECT_EQ(Colors(read.Header().ColorMap()).size(), 256u) << "padded to what the screen descriptor announces";
  ASSERT_EQ(read.Images().Count(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const TGifFrame& a = written.Images()[i];
    const TGifFrame& b = read.Images()[i];
    EXPECT_EQ(b.Left(), a.Left());
    EXPECT_EQ(b.Top(), a.Top());
    EXPECT_EQ(b.Width(), a.Width());
    EXPECT_EQ(b.Height(), a.Height());
    EXPECT_EQ(b.Interlaced(), a.Interlaced());
    EXPECT_EQ(b.Data(), a.Data());
  }
  // The local table comes back padded to a power of two with black.
  std::vector<Rgb> local = Colors(written.Images()[0].ColorMap());
  local.resize(256, Rgb{0, 0, 0});
  EXPECT_EQ(Colors(read.Images()[0].ColorMap()), local);
  EXPECT_TRUE(read.Images()[1].Interlaced());
  const std::vector<Rgb> global = Colors(written.Header().ColorMap());
  const std::vector<Rgb> readGlobal = Colors(read.Header().ColorMap());
  // std::equal compares only global.size() entries, so the padding the reader adds beyond the
  // written colours is ignored.
  EXPECT_TRUE(std::equal(global.begin(), global.end(), readGlobal.begin()));
}

// A 2 x 2 GIF with a global table of two colours, written field by field.
Bytes Header(std::uint16_t width = 2, std::uint16_t height = 2) {
  // Width and height are stored little-endian; 300 becomes 0x2C, 0x01. Packed byte 0x80 sets the
  // global-table flag with size field 0, which means 2 entries. Then come background 0, aspect 0,
  // and the colours (1, 2, 3) and (4, 5, 6).
  return {'G', 'I', 'F', '8', '9', 'a', static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 0x80, 0, 0, 1, 2, 3, 4, 5, 6};
}
// Image descriptor at (0, 0) of the given size, no local table.
Bytes Descriptor(std::uint16_t width = 2, std::uint16_t height = 2, std::uint16_t left = 0, std::uint8_t packed = 0) {
  // The descriptor is ',' then left, top, width and height, all little-endian, then the packed
  // byte. Later tests pass 0x81 for a local table of four entries and 0x82 for one of eight.
  return {',', static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(left >> 8), 0, 0,
          static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), packed};
}
// Pixels 1, 0, 0, 1 with code size 2.
Bytes ImageData() {
  testing::CodePacker packer(2);
  // Clear is 4 and end is 5. The widths come out as 3, 3, 3, 3, 4, 4: the second 0 brings the next
  // free entry to 8 and widens later codes to 4 bits. That is 20 bits, or three data bytes. With
  // the code-size byte, the block count and the terminator, the result is 6 bytes.
  for (int code : {4, 1, 0, 0, 1, 5}) packer.Put(code);
  return packer.Bytes();
}
// The comment extension is an introducer, label 0xFE, one sub-block of length 2 holding "hi", and
// a terminator: 6 bytes in all.
const Bytes Comment{0x21, 0xFE, 2, 'h', 'i', 0};
const Bytes Trailer{';'};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(ReadGif, BlockLevelRules) {
  struct Case {
    const char* name;
    Bytes bytes;
    int frames;
    std::vector<int> extensionCounts;  // per frame
    std::vector<std::string> warnings;
  };
  const Bytes image = Concat({Descriptor(), ImageData()});
  Bytes lowerCase = Header();
  lowerCase[0] = 'g';
  // Turns the signature into "gIf89a". The case below expects the reader to accept it like the
  // upper-case form.
  lowerCase[2] = 'f';
  // The cases fix these rules. Exactly four leading bytes are skipped; three and five are refused
  // further down. Extensions after the last image form a frame of their own. An unknown block ends
  // reading after the frames read so far.
  const Case cases[] = {
      {"plain", Concat({Header(), image, Trailer}), 1, {0}, {}},
      {"four bytes in front", Concat({{9, 9, 9, 9}, Header(), image, Trailer}), 1, {0}, {}},
      {"lower-case signature", Concat({lowerCase, image, Trailer}), 1, {0}, {}},
      {"zero bytes between blocks", Concat({Header(), {0, 0}, image, {0}, Comment, image, {0, 0, 0}, Trailer}), 2,
       {0, 1}, {}},
      {"extensions after the last image", Concat({Header(), Comment, image, Comment, Comment, Trailer}), 2, {1, 2}, {}},
      {"unknown block", Concat({Header(), image, {0x99}, image, Trailer}), 1, {0},
       {"Unknown GIF block type", "Invalid Image trailer"}},
      {"no trailer", Concat({Header(), image}), 1, {0}, {}},
      {"no frames", Concat({Header(), Trailer}), 0, {}, {}},
      {"garbage where the descriptor belongs", Concat({Header(), Comment, {0x77}, Trailer}), 1, {1},
       {"Invalid extension introducer", "Unknown GIF block type", "Invalid Image trailer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGifPicture picture;
    Events events;
    events.Attach(picture);
    Load(picture, c.bytes);
    ASSERT_EQ(picture.Images().Count(), c.frames);
    for (int i = 0; i < c.frames; ++i) {
      const TGifFrame& frame = picture.Images()[i];
      EXPECT_EQ(frame.Extensions().Count(), c.extensionCounts[static_cast<std::size_t>(i)]);
      // Frames that hold only extensions have no pixels to compare.
      if (!frame.Empty()) {
        EXPECT_EQ(frame.Data(), (Bytes{1, 0, 0, 1}));
      }
    }
    EXPECT_EQ(events.warnings, c.warnings);
    // Whatever happens to the blocks after it, the global table from Header() must read back
    // unchanged.
    EXPECT_EQ(Colors(picture.Header().ColorMap()), (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}));
  }
}

TEST(ReadGif, ZeroSizedFrameTakesTheScreenSize) {
  TGifPicture picture;
  Events events;
  events.Attach(picture);
  // A descriptor of 0 x 0 on a 2 x 2 screen: the frame is expected to take the screen's size, keep
  // all four pixels, and raise one warning.
  Load(picture, Concat({Header(2, 2), Descriptor(0, 0), ImageData(), Trailer}));
  ASSERT_EQ(picture.Images().Count(), 1);
  EXPECT_EQ(picture.Images()[0].Width(), 2);
  EXPECT_EQ(picture.Images()[0].Height(), 2);
  EXPECT_EQ(picture.Images()[0].Data(), (Bytes{1, 0, 0, 1}));
  EXPECT_EQ(events.warnings, (std::vector<std::string>{"Image exceeds Logical Screen size"}));
}

TEST(ReadGif, ReportsLoadingProgress) {
  TGifPicture picture;
  Events events;
  events.Attach(picture);
  const Bytes bytes = Concat({Header(), Descriptor(), ImageData(), Descriptor(), ImageData(), Trailer});
  Load(picture, bytes);
  // Header is 19 bytes, the descriptor 10 and the image data 6, so the first frame ends at byte 35
  // of 52. That gives 3500 / 52, or 67 percent. After the second frame, (52 - 1) * 100 / 52 gives
  // 98, because the trailer byte is not yet counted.
  const int afterFirst = static_cast<int>((Header().size() + 10 + ImageData().size()) * 100 / bytes.size());
  const int afterSecond = static_cast<int>((bytes.size() - 1) * 100 / bytes.size());
  EXPECT_EQ(events.progress, (std::vector<std::string>{"0:0", "1:" + std::to_string(afterFirst),
                                                       "1:" + std::to_string(afterSecond), "2:100r"}));
}

TEST(ReadGif, FailureKeepsWhatWasReadAndRewinds) {
  testing::CodePacker bad(2);
  // After the clear and the first pixel, the next free entry is 6. Code 6 would therefore still be
  // accepted, but 7 is not.
  for (int code : {4, 1, 7, 5}) bad.Put(code);  // 7 is past the next free entry
  const Bytes bytes = Concat({{0xAA, 0xBB}, Header(), Descriptor(), ImageData(), Descriptor(), bad.Bytes(), Trailer});
  TGifInput input(bytes);
  // Two foreign bytes sit in front, and the load starts at position 2. The test then checks the
  // reader returns exactly there after failing.
  input.Seek(2);
  TGifPicture picture;
  Events events;
  events.Attach(picture);
  EXPECT_THROW(picture.LoadFromStream(input), EGifError);
  EXPECT_EQ(input.Position(), 2u);
  // The first frame decoded before the bad one is kept. The failing frame is not added.
  ASSERT_EQ(picture.Images().Count(), 1);
  EXPECT_EQ(picture.Images()[0].Data(), (Bytes{1, 0, 0, 1}));
  // Even on failure, the final progress call is the end stage with redraw, at 0 percent.
  EXPECT_EQ(events.progress.back(), "2:0r");
}

TEST(ReadGif, TruncatedTransparentFrameKeepsTheTransparentIndex) {
  testing::CodePacker packer(2);
  // Codes at widths 3, 3, 3 and 3 fill 12 bits, so the packer emits two bytes.
  for (int code : {4, 1, 0, 0}) packer.Put(code);  // 1, 0, 0 of eight pixels, no end code
  // Graphic control block: size 4, packed 0x01 (transparent flag), delay 0, transparent index 3,
  // then the terminator.
  const Bytes control{0x21, 0xF9, 4, 0x01, 0, 0, 3, 0};
  // Packed 0x81 announces a local table of four entries, and exactly 12 colour bytes follow.
  const Bytes bytes = Concat({Header(4, 2), control, Descriptor(4, 2, 0, 0x81), {0, 0, 0, 9, 9, 9, 7, 7, 7, 8, 8, 8},
                              packer.Bytes(), Trailer});
  TGifPicture picture;
  Events events;
  events.Attach(picture);
  Load(picture, bytes);
  ASSERT_EQ(picture.Images().Count(), 1);
  EXPECT_TRUE(picture.Images()[0].Transparent);
  // The last byte's four padding bits make one more 4-bit code (a 0); then the data run out.
  EXPECT_EQ(picture.Images()[0].Data(), (Bytes{1, 0, 0, 0, 3, 3, 3, 3}));
  EXPECT_EQ(events.warnings, (std::vector<std::string>{"Decoder bit buffer under-run"}));
}

TEST(ReadGif, RefusesBrokenFiles) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;
  };
  Bytes badCodeSize = Concat({Header(), Descriptor(), ImageData(), Trailer});
  // The byte right after the 10-byte descriptor is the minimum code size. Here it is set to 12.
  badCodeSize[Header().size() + 10] = 12;
  // "global table cut" announces four entries (12 bytes) but gives three. "huge frame" asks for
  // 3.6 billion pixels. In "frame past the 16-bit screen", left 65000 plus width 1000 passes
  // 65535.
  const Case cases[] = {
      {"empty", {}, "Premature end of data"},
      {"short header", {'G', 'I', 'F', '8'}, "Premature end of data"},
      {"three bytes in front", Concat({{9, 9, 9}, Header(), Trailer}), "Invalid GIF signature"},
      {"five bytes in front", Concat({{9, 9, 9, 9, 9}, Header(), Trailer}), "Invalid GIF signature"},
      {"not a GIF", {'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, "Invalid GIF signature"},
      {"screen descriptor cut", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2}, "Premature end of data"},
      {"global table cut", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x81, 0, 0, 1, 2, 3}, "Premature end of data"},
      {"image descriptor cut", Concat({Header(), {',', 0, 0, 0}}), "Premature end of data"},
      {"local table cut", Concat({Header(), Descriptor(2, 2, 0, 0x82), {1, 2, 3}}), "Premature end of data"},
      {"huge frame", Concat({Header(), Descriptor(60000, 60000), ImageData(), Trailer}), "Image dimensions too large"},
      {"frame past the 16-bit screen", Concat({Header(), Descriptor(1000, 2, 65000), ImageData(), Trailer}),
       "Invalid image dimensions"},
      {"code size 12", badCodeSize, "Invalid code size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGifPicture picture;
    try {
      Load(picture, c.bytes);
      // Reaching this line means the load returned normally, which no case here allows.
      ADD_FAILURE() << "no error";
    } catch (const EGifError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// A frame whose data end before its last pixel, wherever the last code's bits fall and however
// the data end: the reader says so every time, and the missing pixels keep the fill value.
TEST(ReadGif, AFrameShortOfPixelsIsAlwaysReported) {
  constexpr std::uint16_t kWidth = 5, kHeight = 3;
  // 5 x 3 gives 15 pixels.
  constexpr int kPixels = kWidth * kHeight;
  std::vector<int> pixels;
  // The pixels cycle 1, 0, 3, 2, so every value from 0 to 3 occurs.
  for (int i = 0; i < kPixels; ++i) pixels.push_back((i * 3 + 1) % 4);
  enum class Ending { Terminator, EndCode, StreamEnds, SubBlockCut };
  const auto frameData = [&](int codes, Ending ending) {
    testing::CodePacker packer(2);
    packer.Put(4);
    for (int i = 0; i < codes; ++i) packer.Put(pixels[static_cast<std::size_t>(i)]);
    if (ending == Ending::EndCode) packer.Put(5);
    // For StreamEnds the sub-blocks go out without a terminator, and no trailer follows either.
    Bytes data = packer.Bytes(255, ending != Ending::StreamEnds);
    if (ending == Ending::SubBlockCut) {
      data.pop_back();      // the terminator
      // data[0] is the code-size byte, so data[1] is the first sub-block's length.
      data[1] = 200;        // a sub-block announcing more than the stream holds
    }
    return data;
  };
  const Bytes head = Concat({Header(kWidth, kHeight), Descriptor(kWidth, kHeight)});
  for (const Ending ending : {Ending::Terminator, Ending::EndCode, Ending::StreamEnds, Ending::SubBlockCut}) {
    // Up to two pixels short: the zero bits that pad the last byte can decode as one more pixel,
    // and a frame they complete is whole.
    for (int codes = 0; codes < kPixels - 1; ++codes) {
      SCOPED_TRACE(::testing::Message() << "ending " << static_cast<int>(ending) << ", " << codes << " pixels");
      // A trailer is only added when the frame data closed properly. The other two endings leave
      // the stream cut off.
      const bool trailer = ending == Ending::Terminator || ending == Ending::EndCode;
      const Bytes bytes = Concat({head, frameData(codes, ending), trailer ? Trailer : Bytes{}});
      TGifPicture picture;
      Events events;
      events.Attach(picture);
      try {
        Load(picture, bytes);
        // If the load returned, it must have warned at least once.
        EXPECT_FALSE(events.warnings.empty());
      } catch (const EGifError&) {
        continue;  // an error says it as well
      }
      ASSERT_EQ(picture.Images().Count(), 1);
      const Bytes& got = picture.Images()[0].Data();
      // A short frame still holds all 15 pixels, with the missing ones filled.
      ASSERT_EQ(got.size(), static_cast<std::size_t>(kPixels));
      for (int i = 0; i < codes; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], pixels[static_cast<std::size_t>(i)]);
      // Bits left in the last byte may decode as one more pixel; after that only the fill.
      for (int i = codes + 1; i < kPixels; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], 0) << "pixel " << i;
    }
  }
  // The whole frame: not a word.
  TGifPicture picture;
  Events events;
  events.Attach(picture);
  // The full frame ends with the end code and a trailer.
  Load(picture, Concat({head, frameData(kPixels, Ending::EndCode), Trailer}));
  EXPECT_TRUE(events.warnings.empty());
}

// Each frame alone is allowed, the whole image is not: a few hundred bytes must not buy
// gigabytes. 17 frames of 4096 x 4096 are 16 MiB beyond the bound.
TEST(ReadGif, TheWholeImageHasAPixelMemoryBound) {
  Bytes bytes = Header(4096, 4096);
  testing::CodePacker packer(2);
  // Clear, one pixel, end: a few bytes per frame, yet each descriptor claims 16 million pixels.
  for (const int code : {4, 1, 5}) packer.Put(code);
  const Bytes tinyData = packer.Bytes();
  // One frame more than MaxImagePixelBytes can hold at 4096 x 4096 each, so the total must cross
  // the bound.
  const int frames = static_cast<int>(MaxImagePixelBytes / (4096 * 4096)) + 1;
  for (int i = 0; i < frames; ++i) bytes = Concat({bytes, Descriptor(4096, 4096), tinyData});
  bytes = Concat({bytes, Trailer});
  TGifPicture picture;
  try {
    Load(picture, bytes);
    ADD_FAILURE() << "no error";
  } catch (const EGifError& e) {
    EXPECT_STREQ(e.what(), "Image too large for memory");
  }
  std::size_t held = 0;
  // The frames kept when the error is thrown must still fit inside the bound.
  for (int i = 0; i < picture.Images().Count(); ++i) held += picture.Images()[i].Data().size();
  EXPECT_LE(held, MaxImagePixelBytes);
}

// Memory that runs out inside a load leaves it as the library's own error.
TEST(ReadGif, RunningOutOfMemoryIsTheLibrarysError) {
  TGifPicture picture;
  picture.OnProgress = [](const void*, TProgressStage stage, int, bool, std::string_view) {
    // bad_alloc is thrown from inside the load, at the Running progress stage. The load must turn
    // it into EGifError with "Out of memory".
    if (stage == TProgressStage::Running) throw std::bad_alloc();
  };
  try {
    Load(picture, Concat({Header(), Descriptor(), ImageData(), Trailer}));
    ADD_FAILURE() << "no error";
  } catch (const EGifError& e) {
    EXPECT_STREQ(e.what(), "Out of memory");
  } catch (...) {
    ADD_FAILURE() << "another exception left the load";
  }
}

// Every frame that loads holds exactly its pixels; nothing else is checked here because the
// point is that hostile input never escapes a buffer (the sanitizer build watches that).
void LoadHostile(const Bytes& bytes) {
  TGifPicture picture;
  try {
    // Errors are expected and swallowed. Only the frames left behind are checked.
    Load(picture, bytes);
  } catch (const EGifError&) {
  }
  for (int i = 0; i < picture.Images().Count(); ++i) {
    const TGifFrame& frame = picture.Images()[i];
    if (!frame.Data().empty()) {
      // The product is taken in size_t: 65535 x 65535 would overflow an int.
      EXPECT_EQ(frame.Data().size(), static_cast<std::size_t>(frame.Width()) * static_cast<std::size_t>(frame.Height()));
    }
  }
}

// Two frames, the second interlaced with a table of its own, and a third of extensions only.
GiflibFile RichPicture() {
  std::mt19937 random(77);
  GiflibFile f{30, 20, 0, RandomColors(4, random), {}};
  f.frames.push_back(RandomFrame(0, 0, 30, 20, 0, 4, false, random));
  // Graphic control for the first frame: packed 0x05 includes the transparent flag, delay 10,
  // transparent index 2.
  f.frames.back().control = {0x05, 10, 0, 2};
  f.frames.push_back(RandomFrame(2, 3, 12, 9, 32, 32, true, random));
  return f;
}

Bytes RichFile() {
  Bytes bytes = testing::EncodeWithGiflib(RichPicture());
  // The trailer is removed so the extensions below can follow the last image before a new trailer.
  bytes.pop_back();  // trailer
  // Application extension "NETSCAPE2.0", then one 3-byte sub-block 1, 0, 0 and a terminator.
  const Bytes loop = Concat({{0x21, 0xFF, 11}, Bytes{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'},
                             {3, 1, 0, 0, 0}});
  // Plain text extension: a 12-byte header block, then the sub-block "abc" and a terminator.
  const Bytes text{0x21, 0x01, 12, 0, 0, 0, 0, 8, 0, 8, 0, 4, 4, 1, 0, 3, 'a', 'b', 'c', 0};
  // These three extensions follow the last image, so they become the third frame, which has no
  // pixels.
  return Concat({bytes, loop, text, Comment, Trailer});
}

TEST(ReadGif, TruncatedAtEveryByte) {
  const Bytes whole = RichFile();
  {
    TGifPicture picture;
    Load(picture, whole);
    ASSERT_EQ(picture.Images().Count(), 3);  // the last one holds only extensions
  }
  // Covers every prefix shorter than the whole file, from the empty one up to a file that lacks
  // only its trailer.
  for (std::size_t length = 0; length < whole.size(); ++length)
    LoadHostile(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
}

// Among the hostile files, ones that are still valid must load whole: the screen, both frames'
// places, sizes and pixels, and the frame of extensions.
void ExpectRichPicture(const Bytes& bytes) {
  const GiflibFile want = RichPicture();
  TGifPicture picture;
  ASSERT_NO_THROW(Load(picture, bytes));
  EXPECT_EQ(picture.Width(), want.width);
  EXPECT_EQ(picture.Height(), want.height);
  ASSERT_EQ(picture.Images().Count(), 3);
  for (std::size_t i = 0; i < want.frames.size(); ++i) {
    const TGifFrame& got = picture.Images()[static_cast<int>(i)];
    EXPECT_EQ(got.Left(), want.frames[i].left) << "frame " << i;
    EXPECT_EQ(got.Top(), want.frames[i].top) << "frame " << i;
    EXPECT_EQ(got.Width(), want.frames[i].width) << "frame " << i;
    EXPECT_EQ(got.Height(), want.frames[i].height) << "frame " << i;
    EXPECT_EQ(got.Data(), want.frames[i].rows) << "frame " << i;
  }
  // The frame of extensions only has no pixel data.
  EXPECT_TRUE(picture.Images()[2].Data().empty());
}

TEST(ReadGif, CorruptedBytesAndGarbage) {
  const Bytes whole = RichFile();
  // Bytes whose value no reader may judge: a colour of the global table and a comment's text.
  const std::size_t globalColour = 13 + 4;
  ASSERT_NE(whole[10] & 0x80, 0) << "a global table follows the header and the screen's 7 bytes";
  // The trailer is the last byte and the comment the 6 bytes before it. Adding 3 skips the
  // introducer, label and length to land on 'h'.
  const std::size_t commentText = whole.size() - 1 - Comment.size() + 3;
  ASSERT_EQ(whole[commentText], 'h');
  for (const std::size_t at : {globalColour, commentText}) {
    // 0x2C and 0x3B are the image and trailer bytes. Inside colour or comment data they must be
    // taken as data, and the whole picture must still read.
    for (const int value : {0x00, 0x2C, 0x3B, 0xFF}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " set to " + std::to_string(value));
      Bytes bytes = whole;
      bytes[at] = static_cast<std::uint8_t>(value);
      ExpectRichPicture(bytes);
    }
  }
  ExpectRichPicture(whole);
  std::mt19937 random(31337);
  for (int i = 0; i < 3000; ++i) {
    Bytes bytes = whole;
    const int flips = 1 + static_cast<int>(random() % 4);
    // Positions may repeat, so a file gets at most, not exactly, the drawn number of changes.
    for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
    LoadHostile(bytes);
  }
  for (int i = 0; i < 1000; ++i) {
    // Random draws are cut to 16 bits for the screen size. Up to 299 random bytes follow the
    // header.
    Bytes bytes = Header(static_cast<std::uint16_t>(random()), static_cast<std::uint16_t>(random()));
    const std::size_t length = random() % 300;
    for (std::size_t j = 0; j < length; ++j) bytes.push_back(static_cast<std::uint8_t>(random()));
    LoadHostile(bytes);
  }
}

TEST(ReadGif, LoadsFromFile) {
  // The process id keeps runs in parallel from sharing one directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv32_gifread_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "two.gif";
  TGifPicture written;
  platform::Bitmap bitmap(3, 2, 8);
  // Entry 1 as 0x102030 comes back as red 0x10, green 0x20, blue 0x30.
  bitmap.colorTable()[1] = 0x102030;
  // Row 1, column 2 of a 3 x 2 image is the sixth pixel in row order.
  bitmap.scanLine(1)[2] = 1;
  written.Assign(bitmap, 2);
  written.SaveToFile(file);

  TGifPicture read;
  read.LoadFromFile(file);
  ASSERT_EQ(read.Images().Count(), 1);
  EXPECT_EQ(read.Images()[0].Data(), (Bytes{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Colors(read.Images()[0].ColorMap()), (std::vector<Rgb>{{0, 0, 0}, {0x10, 0x20, 0x30}}));
  // A file that does not exist also raises EGifError.
  EXPECT_THROW(read.LoadFromFile(dir / "missing.gif"), EGifError);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv32::gif
