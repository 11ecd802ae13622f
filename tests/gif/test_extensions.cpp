// Extension blocks: each kind written and read back, byte layouts worked out by hand, blocks
// written by giflib, and broken blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"
#include "gif/GifReader.h"
#include "gif/GifStream.h"
#include "test_read_support.h"

namespace qv32::gif {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters without a terminating zero, so Text("NETSCAPE2.0") gives exactly the 11
// identifier bytes of an application block.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Joins the runs in the order given, so an expected stream can be written piece by piece.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Collects warning texts and checks that each one has severity 1; the handler captures this
// pointer, so the object must not move while the picture can still warn.
struct Warnings {
  std::vector<std::string> messages;
  void Attach(TGifPicture& picture) {
    picture.OnWarning = [this](const void*, int severity, std::string_view message) {
      EXPECT_EQ(severity, 1);
      messages.emplace_back(message);
    };
  }
};

// A 2 x 1 frame with two colours, ready to carry extensions.
TGifFrame& AddFrame(TGifPicture& picture) {
  auto frame = std::make_unique<TGifFrame>(&picture);
  frame->SetBounds(0, 0, 2, 1);
  frame->ColorMap().Add(MakeColor(10, 20, 30));
  frame->ColorMap().Add(MakeColor(40, 50, 60));
  frame->Data() = {1, 0};
  // The reference is taken before ownership moves into the picture, because the unique_ptr is
  // empty after the move.
  TGifFrame& added = *frame;
  picture.Add(std::move(frame));
  return added;
}

Bytes Save(TGifPicture& picture) {
  TGifMemoryOutput out;
  picture.SaveToStream(out);
  return out.Take();
}

// Writes one extension on its own, so a test can compare the exact bytes of a single block.
Bytes SaveExtension(TGifExtension& extension) {
  TGifMemoryOutput out;
  extension.SaveToStream(out);
  return out.Take();
}

void Load(TGifPicture& picture, const Bytes& bytes) {
  TGifInput input(bytes);
  picture.LoadFromStream(input);
}

template <class Kind>
Kind& Only(TGifFrame& frame) {
  EXPECT_EQ(frame.Extensions().Count(), 1);
  auto* kind = dynamic_cast<Kind*>(&frame.Extensions()[0]);
  if (kind == nullptr) throw std::runtime_error("extension of another kind");
  return *kind;
}

// Loads the extensions in `bytes` (followed by ";") into a fresh frame.
struct LoadedExtensions {
  // Members are destroyed in reverse order, so the frame, which holds a pointer to the picture,
  // goes before the picture does.
  TGifPicture picture;
  Warnings warnings;
  std::unique_ptr<TGifFrame> frame;
  std::size_t position = 0;

  // Reads extension blocks from the first byte and records where the reader stopped, so a test can
  // check that the trailing ';' was left unread.
  explicit LoadedExtensions(const Bytes& bytes) {
    warnings.Attach(picture);
    frame = std::make_unique<TGifFrame>(&picture);
    TGifInput input(bytes);
    LoadExtensions(*frame, input);
    position = input.Position();
  }
};

TEST(Extensions, LayoutsWorkedOutByHand) {
  TGifPicture picture;
  TGifLoopExtension loop(&picture);
  // Default loop block: introducer 0x21, label 0xFF, the 11-byte identifier, a 3-byte sub-block of
  // id 1 with a loop count of 0, then the terminator; no buffer-size sub-block.
  EXPECT_EQ(SaveExtension(loop), Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0, 0, 0}}));
  loop.Loops = 0x0102;
  loop.BufferSize = 0x0A0B0C0D;
  // A nonzero BufferSize adds a 5-byte sub-block with id 2; both values are little-endian, so
  // 0x0102 becomes 02 01 and 0x0A0B0C0D becomes 0D 0C 0B 0A.
  EXPECT_EQ(SaveExtension(loop),
            Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0"), {3, 1, 0x02, 0x01, 5, 2, 0x0D, 0x0C, 0x0B, 0x0A, 0}}));

  TGifGraphicControlExtension control(&picture);
  control.SetDisposal(2);
  control.SetUserInput(true);
  control.SetTransparent(true);
  control.Delay = 0x1234;
  control.TransparentIndex = 7;
  // Packed 0x0B is disposal 2 in bits 2-4 (8), plus user input in bit 1 (2), plus transparent in
  // bit 0 (1); the delay 0x1234 is stored as 34 12.
  EXPECT_EQ(SaveExtension(control), (Bytes{0x21, 0xF9, 4, 0x0B, 0x34, 0x12, 7, 0}));

  TGifCommentExtension comment(&picture);
  comment.Text = {std::string(300, 'c')};
  // 300 characters do not fit one sub-block, so they are written as 255 bytes followed by the
  // remaining 45.
  EXPECT_EQ(SaveExtension(comment),
            Concat({{0x21, 0xFE, 255}, Bytes(255, 'c'), {45}, Bytes(45, 'c'), {0}}));

  TGifTextExtension text(&picture);
  text.Left = 0x0201;
  text.Top = 3;
  text.GridWidth = 0x0504;
  text.GridHeight = 6;
  text.CellWidth = 7;
  text.CellHeight = 8;
  text.ForegroundColorIndex = 9;
  text.BackgroundColorIndex = 10;
  text.Text = {"hi"};
  // The 12-byte header holds 16-bit fields little-endian (0x0201 as 01 02, 3 as 03 00) and one
  // byte each for the cells and colours; it is followed by a 2-byte sub-block "hi".
  EXPECT_EQ(SaveExtension(text), (Bytes{0x21, 0x01, 12, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 10, 2, 'h', 'i', 0}));
}

TEST(Extensions, DisposalKeepsTheOtherBits) {
  TGifPicture picture;
  TGifGraphicControlExtension control(&picture);
  control.Packed = 0xE3;
  control.SetDisposal(5);
  // 0xE3 has bits 2-4 clear, so the result is 0xE3 | 0x14 = 0xF7; bits 0, 1 and 5-7 are left
  // alone.
  EXPECT_EQ(control.Packed, (0xE3 & ~0x1C) | (5 << 2));
  EXPECT_EQ(control.Disposal(), 5);
  EXPECT_TRUE(control.UserInput());
  EXPECT_TRUE(control.Transparent());
}

TEST(Extensions, EveryKindSurvivesWritingAndReading) {
  TGifPicture picture;
  TGifFrame& frame = AddFrame(picture);
  auto control = std::make_unique<TGifGraphicControlExtension>(&picture, &frame);
  control->SetDisposal(3);
  control->Delay = 250;
  control->SetTransparent(true);
  // Index 1 is valid because the frame from AddFrame has two local colours.
  control->SetTransparentColorIndex(1);
  frame.Extensions().Add(std::move(control));
  auto text = std::make_unique<TGifTextExtension>(&picture, &frame);
  text->Left = 1;
  text->Top = 2;
  text->GridWidth = 300;
  text->GridHeight = 40;
  text->CellWidth = 8;
  text->CellHeight = 16;
  text->ForegroundColorIndex = 1;
  text->Text = {"first line", std::string(255, 'x')};
  frame.Extensions().Add(std::move(text));
  auto comment = std::make_unique<TGifCommentExtension>(&picture, &frame);
  comment->Text = {std::string(300, 'q')};
  frame.Extensions().Add(std::move(comment));
  auto loop = std::make_unique<TGifLoopExtension>(&picture, &frame);
  loop->Loops = 7;
  loop->BufferSize = 65536;
  frame.Extensions().Add(std::move(loop));
  auto other = std::make_unique<TGifOtherAppExtension>(&picture, &frame);
  // Exactly 11 bytes are copied, without a terminator.
  std::memcpy(other->Identifier.data(), "XMP DataXMP", 11);
  // A one-byte sub-block holding 0 must come back as data, because its length prefix keeps it
  // apart from the block terminator.
  other->Blocks = {{1, 2, 3}, Bytes(255, 0xAB), {0}};
  frame.Extensions().Add(std::move(other));
  const Bytes saved = Save(picture);

  TGifPicture loaded;
  Load(loaded, saved);
  ASSERT_EQ(loaded.Images().Count(), 1);
  TGifFrame& back = loaded.Images()[0];
  ASSERT_EQ(back.Extensions().Count(), 5);
  // Reading a control block with the transparent bit set marks the frame itself as transparent.
  EXPECT_TRUE(back.Transparent);

  auto& c = dynamic_cast<TGifGraphicControlExtension&>(back.Extensions()[0]);
  EXPECT_EQ(c.Disposal(), 3);
  EXPECT_EQ(c.Delay, 250);
  EXPECT_TRUE(c.Transparent());
  EXPECT_EQ(c.TransparentColorIndex(), 1);
  EXPECT_EQ(GraphicControlExtension(back), &c);

  auto& t = dynamic_cast<TGifTextExtension&>(back.Extensions()[1]);
  EXPECT_EQ(t.Left, 1);
  EXPECT_EQ(t.Top, 2);
  EXPECT_EQ(t.GridWidth, 300);
  EXPECT_EQ(t.GridHeight, 40);
  EXPECT_EQ(t.CellWidth, 8);
  EXPECT_EQ(t.CellHeight, 16);
  EXPECT_EQ(t.ForegroundColorIndex, 1);
  EXPECT_EQ(t.Text, (std::vector<std::string>{"first line", std::string(255, 'x')}));

  // Each sub-block comes back as a line of its own.
  auto& m = dynamic_cast<TGifCommentExtension&>(back.Extensions()[2]);
  EXPECT_EQ(m.Text, (std::vector<std::string>{std::string(255, 'q'), std::string(45, 'q')}));

  auto& l = dynamic_cast<TGifLoopExtension&>(back.Extensions()[3]);
  EXPECT_EQ(l.Loops, 7);
  EXPECT_EQ(l.BufferSize, 65536u);

  auto& o = dynamic_cast<TGifOtherAppExtension&>(back.Extensions()[4]);
  EXPECT_EQ(std::string(o.Identifier.begin(), o.Identifier.end()), "XMP DataXMP");
  EXPECT_EQ(o.Blocks, (std::vector<Bytes>{{1, 2, 3}, Bytes(255, 0xAB), {0}}));

  // The extensions written before the image do not change its pixels.
  EXPECT_EQ(back.Data(), (Bytes{1, 0}));
  // Written again, the file is the same byte for byte (the comment already in two pieces), and
  // so is a copy of the image, whose extensions are clones.
  EXPECT_EQ(Save(loaded), saved);
  TGifPicture copy;
  copy.Assign(&loaded);
  EXPECT_EQ(Save(copy), saved);
}

TEST(Extensions, ApplicationBlocksByIdentifier) {
  // Two sub-blocks (five letters, then a single 0xFF) and a terminator; this is not a valid loop
  // layout.
  const Bytes foreignData{5, 'a', 'b', 'c', 'd', 'e', 1, 0xFF, 0};
  struct Case {
    const char* identifier;
    bool loop;
  };
  // Only these two exact identifiers become loop blocks, so changing one character of the version
  // gives the generic kind.
  const Case cases[] = {{"NETSCAPE2.0", true}, {"ANIMEXTS1.0", true}, {"NETSCAPE2.1", false}, {"XYZ     123", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    // Loop data: a sub-block of size 3 with id 1 and the count 9, then the terminator.
    const Bytes data = c.loop ? Bytes{3, 1, 9, 0, 0} : foreignData;
    const Bytes block = Concat({{0x21, 0xFF, 11}, Text(c.identifier), data});
    LoadedExtensions loaded(Concat({block, {';'}}));
    // The reader consumes the whole block and stops in front of the ';'.
    EXPECT_EQ(loaded.position, block.size());
    auto& application = Only<TGifApplicationExtension>(*loaded.frame);
    EXPECT_EQ(dynamic_cast<TGifLoopExtension*>(&application) != nullptr, c.loop);
    if (c.loop) {
      EXPECT_EQ(dynamic_cast<TGifLoopExtension&>(application).Loops, 9);
    } else {
      // Unknown applications go back out unchanged.
      EXPECT_EQ(SaveExtension(application), block);
    }
  }
}

TEST(Extensions, LoopBlockSkipsUnknownAndLongerSubBlocks) {
  // id 1 with two extra bytes, an unknown id 4, id 2 with the buffer size.
  const Bytes block = Concat({{0x21, 0xFF, 11},
                              Text("NETSCAPE2.0"),
                              {5, 1, 3, 0, 0xEE, 0xEE, 2, 4, 0xEE, 5, 0x42, 0x10, 0x00, 0x00, 0x01, 0}});
  // The first sub-block has two surplus 0xEE bytes after its count, the one with id 4 is passed
  // over, and the id byte 0x42 of the last one is expected to count as id 2.
  LoadedExtensions loaded(Concat({block, {';'}}));
  auto& loop = Only<TGifLoopExtension>(*loaded.frame);
  EXPECT_EQ(loop.Loops, 3);
  // The buffer bytes 10 00 00 01 read little-endian give 0x01000010.
  EXPECT_EQ(loop.BufferSize, 0x01000010u);
  EXPECT_EQ(loaded.position, block.size());
}

TEST(Extensions, TenByteApplicationIdentifierBorrowsTheNextByte) {
  // The block size is 10, but the identifier still takes 11 bytes: the next byte, 2, is copied
  // into it and is also read as the length of the 'x','y' sub-block.
  const Bytes block = Concat({{0x21, 0xFF, 10}, Text("ABCDEFGHIJ"), {2, 'x', 'y', 0}});
  LoadedExtensions loaded(Concat({block, {';'}}));
  auto& other = Only<TGifOtherAppExtension>(*loaded.frame);
  EXPECT_EQ(std::string(other.Identifier.begin(), other.Identifier.end()), std::string("ABCDEFGHIJ\x02", 11));
  EXPECT_EQ(other.Blocks, (std::vector<Bytes>{{'x', 'y'}}));
  EXPECT_EQ(loaded.position, block.size());
}

TEST(Extensions, TransparentIndexOutsideTheColourMapBecomesZero) {
  TGifPicture picture;
  Warnings warnings;
  warnings.Attach(picture);
  TGifFrame& frame = AddFrame(picture);  // two local colours
  TGifGraphicControlExtension control(&picture, &frame);
  control.SetTransparentColorIndex(1);
  EXPECT_EQ(control.TransparentColorIndex(), 1);
  EXPECT_TRUE(warnings.messages.empty());
  // TransparentIndex is set to a nonzero value first, so that the reset to 0 on the next call can
  // be seen.
  control.TransparentIndex = 1;
  control.SetTransparentColorIndex(2);
  EXPECT_EQ(control.TransparentColorIndex(), 0);
  EXPECT_EQ(warnings.messages, (std::vector<std::string>{"Invalid color index"}));

  // Without a local map the global one counts.
  frame.ColorMap().Clear();
  // Once the local map is empty, validity is judged against these four global colours: 3 is
  // accepted and 4 is refused.
  for (int i = 0; i < 4; ++i) picture.Header().ColorMap().Add(MakeColor(static_cast<std::uint8_t>(i), 0, 0));
  warnings.messages.clear();
  control.SetTransparentColorIndex(3);
  EXPECT_EQ(control.TransparentColorIndex(), 3);
  control.SetTransparentColorIndex(4);
  EXPECT_EQ(control.TransparentColorIndex(), 0);
  EXPECT_EQ(warnings.messages, (std::vector<std::string>{"Invalid color index"}));
}

TEST(Extensions, FirstOfTwoGraphicControlsCounts) {
  // First block: packed 0, delay 10. Second block: packed 0x01 (transparent), delay 20, index 3.
  const Bytes bytes{0x21, 0xF9, 4, 0x00, 10, 0, 0, 0, 0x21, 0xF9, 4, 0x01, 20, 0, 3, 0, ';'};
  LoadedExtensions loaded(bytes);
  ASSERT_EQ(loaded.frame->Extensions().Count(), 2);
  // The lookup returns the first control block, not the last one read.
  TGifGraphicControlExtension* control = GraphicControlExtension(*loaded.frame);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control, &loaded.frame->Extensions()[0]);
  EXPECT_EQ(control->Delay, 10);
  // The second one still marks the frame transparent.
  EXPECT_TRUE(loaded.frame->Transparent);
}

// Cases with an error must throw EGifError with exactly that text; the others must load with
// exactly the listed warnings and keep one extension.
TEST(Extensions, BrokenBlocks) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;                  // nullptr: loads
    std::vector<std::string> warnings;  // when it loads
  };
  // The header shared by the loop cases; the variation lies in the sub-blocks that follow it.
  const Bytes netscape = Concat({{0x21, 0xFF, 11}, Text("NETSCAPE2.0")});
  // The three cases that load show which damage is tolerated: a cut control block (with a
  // warning), a stray 0x99 after a complete comment (with a warning), and a comment whose input
  // ends before its terminator (with no warning).
  const Case cases[] = {
      {"unknown label", {0x21, 0x77, 1, 0, 0, ';'}, "Unknown extension type", {}},
      {"label missing", {0x21}, "Unknown extension type", {}},
      {"application block size 9", Concat({{0x21, 0xFF, 9}, Text("ABCDEFGHI"), {0, ';'}}),
       "Unsupported Application Extension block size", {}},
      {"application block size 0", {0x21, 0xFF, 0, ';'}, "Unsupported Application Extension block size", {}},
      {"application identifier cut", Concat({{0x21, 0xFF, 11}, Text("NETS")}), "Premature end of data", {}},
      {"loop count sub-block too short", Concat({netscape, {2, 1, 5, 0, ';'}}), "Invalid GIF data", {}},
      {"buffer size sub-block too short", Concat({netscape, {4, 2, 1, 2, 3, 0, ';'}}), "Invalid GIF data", {}},
      {"loop count cut", Concat({netscape, {3, 1, 5}}), "Premature end of data", {}},
      {"unknown application block cut", Concat({{0x21, 0xFF, 11}, Text("ABCDEFGHIJK"), {9, 1, 2}}),
       "Premature end of data", {}},
      {"plain text header cut", {0x21, 0x01, 12, 0, 0, 0}, "Premature end of data", {}},
      {"comment sub-block cut", {0x21, 0xFE, 10, 'a', 'b'}, "Premature end of data", {}},
      {"graphic control cut", {0x21, 0xF9, 4, 1}, nullptr, {"Premature end of data"}},
      {"garbage after an extension", {0x21, 0xFE, 1, 'a', 0, 0x99, ';'}, nullptr, {"Invalid extension introducer"}},
      {"comment without terminator", {0x21, 0xFE, 1, 'a'}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error != nullptr) {
      try {
        LoadedExtensions loaded(c.bytes);
        // Reached only when the constructor returned without throwing.
        ADD_FAILURE() << "no error";
      } catch (const EGifError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
    } else {
      LoadedExtensions loaded(c.bytes);
      EXPECT_EQ(loaded.warnings.messages, c.warnings);
      EXPECT_EQ(loaded.frame->Extensions().Count(), 1);
    }
  }
}

TEST(Extensions, GiflibWrittenBlocksLoad) {
  std::vector<std::uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, testing::WriteToVector, &error);
  ASSERT_NE(gif, nullptr);
  // Asks giflib for the 89a signature, which is the one that carries extension blocks.
  EGifSetGifVersion(gif, true);
  GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  // A 2 x 1 screen with a two-colour global map; the map is freed right away, since the call has
  // already used it.
  testing::Check(EGifPutScreenDesc(gif, 2, 1, 1, 0, map), "screen");
  GifFreeMapObject(map);
  // The loop block is written piece by piece: leader, an 11-byte identifier sub-block, the 3-byte
  // sub-block {1, 4, 1}, then the trailer.
  testing::Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "leader");
  testing::Check(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "identifier");
  const std::uint8_t loops[] = {1, 4, 1};
  testing::Check(EGifPutExtensionBlock(gif, 3, loops), "loops");
  testing::Check(EGifPutExtensionTrailer(gif), "trailer");
  testing::Check(EGifPutComment(gif, "made by giflib"), "comment");
  const std::uint8_t control[] = {0x09, 5, 0, 1};  // disposal 2, transparent index 1, delay 5
  testing::Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), "control");
  // No local map, so the image is coloured by the global one.
  testing::Check(EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr), "image");
  GifPixelType line[2] = {1, 0};
  testing::Check(EGifPutLine(gif, line, 2), "line");
  testing::Check(EGifCloseFile(gif, &error), "close");

  TGifPicture picture;
  Load(picture, bytes);
  ASSERT_EQ(picture.Images().Count(), 1);
  TGifFrame& frame = picture.Images()[0];
  ASSERT_EQ(frame.Extensions().Count(), 3);
  // The count bytes 04 01 read little-endian give 0x0104, which is 260.
  EXPECT_EQ(dynamic_cast<TGifLoopExtension&>(frame.Extensions()[0]).Loops, 0x0104);
  EXPECT_EQ(dynamic_cast<TGifCommentExtension&>(frame.Extensions()[1]).Text,
            (std::vector<std::string>{"made by giflib"}));
  auto& c = dynamic_cast<TGifGraphicControlExtension&>(frame.Extensions()[2]);
  EXPECT_EQ(c.Disposal(), 2);
  EXPECT_EQ(c.Delay, 5);
  EXPECT_EQ(c.TransparentColorIndex(), 1);
  EXPECT_TRUE(frame.Transparent);
  EXPECT_EQ(frame.Data(), (Bytes{1, 0}));
}

}  // namespace
}  // namespace qv32::gif
