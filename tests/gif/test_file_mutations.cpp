// Seeded mutants of valid GIF files, one written by giflib and one by the library's own writer:
// each is refused with the library's error and the input rewound, or is read into frames that
// hold exactly their pixels and that the writer stores again as a file that reads back alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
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
#include "tests/support/FileMutator.h"

namespace qv32::gif {
namespace {

using qv32::test::ForEachMutant;
using qv32::test::Mutant;
using Bytes = std::vector<std::uint8_t>;

constexpr int kMutantsPerFile = 1500;
constexpr std::size_t kMaxPixelsWrittenAgain = std::size_t{1} << 20;

// Two frames with a control block, a local table and interlaced rows, then a loop block and a
// comment before the trailer.
Bytes GiflibFile() {
  testing::GiflibFile f{12, 10, 1, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {}};
  testing::GiflibFrame first{0, 0, 12, 10, false, {}, {}, {0x05, 10, 0, 2}};
  for (int i = 0; i < 120; ++i) first.rows.push_back(static_cast<std::uint8_t>(i % 7 < 3 ? (i / 20) % 4 : i % 4));
  testing::GiflibFrame second{2, 3, 7, 5, true, {}, {}, {}};
  for (int i = 0; i < 8; ++i) second.colors.push_back({static_cast<std::uint8_t>(30 * i), 7, 9});
  for (int i = 0; i < 35; ++i) second.rows.push_back(static_cast<std::uint8_t>((i * 5) % 8));
  f.frames = {first, second};
  Bytes bytes = testing::EncodeWithGiflib(f);
  bytes.pop_back();  // the trailer
  const Bytes tail = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
                      0x21, 0xFE, 2,  'h', 'i', 0,   ';'};
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// A 16-colour picture and a second frame coloured by the global table.
Bytes OwnFile() {
  platform::Bitmap bitmap(13, 9, 8);
  for (int i = 0; i < 16; ++i) bitmap.colorTable()[static_cast<std::size_t>(i)] = 0x10203u * static_cast<std::uint32_t>(i);
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) bitmap.scanLine(y)[x] = static_cast<std::uint8_t>((x / 3 + y) % 16);
  TGifPicture picture;
  picture.Assign(bitmap, 16);
  auto second = std::make_unique<TGifFrame>(&picture);
  second->SetBounds(4, 2, 6, 5);
  for (std::size_t i = 0; i < second->Data().size(); ++i) second->Data()[i] = static_cast<std::uint8_t>(i % 16);
  picture.Add(std::move(second));
  TGifMemoryOutput out;
  picture.SaveToStream(out);
  return out.Bytes();
}

void ExpectWholeFrames(const TGifPicture& picture) {
  for (int i = 0; i < picture.Images().Count(); ++i) {
    const TGifFrame& frame = picture.Images()[i];
    if (frame.Data().empty()) continue;  // a frame of extensions only
    EXPECT_EQ(frame.Data().size(), static_cast<std::size_t>(frame.Width()) * static_cast<std::size_t>(frame.Height()))
        << "frame " << i;
  }
}

// What a picture shows: its frames with pixels, and its extensions. Stray bytes between
// extensions may split the trailing extensions over frames without pixels of their own, which
// the writer then stores together, so those frames are not compared one by one.
struct Shown {
  struct Frame {
    int left, top, width, height;
    Bytes data;
    friend bool operator==(const Frame&, const Frame&) = default;
  };
  int width = 0, height = 0;
  std::vector<Frame> frames;
  int extensions = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

Shown ShownBy(const TGifPicture& picture) {
  Shown shown{picture.Width(), picture.Height(), {}, 0};
  for (int i = 0; i < picture.Images().Count(); ++i) {
    const TGifFrame& f = picture.Images()[i];
    if (!f.Data().empty()) shown.frames.push_back({f.Left(), f.Top(), f.Width(), f.Height(), f.Data()});
    shown.extensions += f.Extensions().Count();
  }
  return shown;
}

void CheckMutant(const Mutant& m) {
  TGifPicture picture;
  TGifInput input(m.bytes);
  try {
    picture.LoadFromStream(input);
  } catch (const EGifError&) {
    EXPECT_EQ(input.Position(), 0u);
    ExpectWholeFrames(picture);
    return;
  }
  ExpectWholeFrames(picture);
  // A stream cut before its first block is read as a picture without frames (with a warning),
  // which the writer refuses to store.
  if (picture.Images().Count() == 0) return;
  // A damaged descriptor may ask for frames up to the reader's bound, which take seconds to code
  // again under the sanitizers: the writer gets the pictures of up to a million pixels.
  std::size_t pixels = 0;
  for (int i = 0; i < picture.Images().Count(); ++i) pixels += picture.Images()[i].Data().size();
  if (pixels > kMaxPixelsWrittenAgain) return;
  TGifMemoryOutput out;
  try {
    picture.SaveToStream(out);
  } catch (const EGifError& e) {
    // The reader keeps pixels beyond their colour table as stored; the writer refuses them.
    EXPECT_STREQ(e.what(), "Color not in color table");
    return;
  }
  TGifPicture back;
  TGifInput again(out.Bytes());
  back.LoadFromStream(again);
  EXPECT_TRUE(ShownBy(back) == ShownBy(picture));
}

TEST(GifFileMutations, EveryMutantIsRefusedOrWrittenAgainAlike) {
  struct File {
    const char* name;
    Bytes bytes;
  };
  const File files[] = {{"written by giflib", GiflibFile()}, {"written by our writer", OwnFile()}};
  std::uint32_t seed = 89;
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    {
      TGifPicture unchanged;
      TGifInput input(file.bytes);
      unchanged.LoadFromStream(input);
      ASSERT_EQ(ShownBy(unchanged).frames.size(), 2u);
    }
    ForEachMutant(file.bytes, seed++, 0, kMutantsPerFile, CheckMutant);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace qv32::gif
