// Animation record and ".QVA" file: byte layout, round trips, colour conversion on loading and
// rejection of short or hostile data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/animation_core/LayoutSupport.h"
#include "tests/support/ScopedTempDir.h"
#include "animation/core/AnimFile.h"
#include "animation/core/AnimRecord.h"
#include "numerics/Globals.h"
#include "platform/FileIO.h"

namespace qv32 {
namespace {

using testing_support::Bytes;

using testing_support::Layout;

// Resets the display's colour mode after each test.
class ScreenMode {
 public:
  // Reads the global ScreenColorMode into saved_ before the body overwrites it, so the destructor
  // can put back whatever mode was in force before this guard.
  explicit ScreenMode(std::int32_t mode) : saved_(ScreenColorMode) { ScreenColorMode = mode; }
  ~ScreenMode() { ScreenColorMode = saved_; }
  // Copying is deleted so that each guard restores the saved mode exactly once, when it leaves
  // scope.
  ScreenMode(const ScreenMode&) = delete;
  ScreenMode& operator=(const ScreenMode&) = delete;

 private:
  // The display colour mode in force when the guard was made.
  std::int32_t saved_;
};

// Gives each index its own entry: entry i holds r = i, g = 255 - i, b = i * 7 cut to a byte, flags
// 0; entry 40 is {40, 215, 24, 0}, since 280 wraps to 24. Distinct entries let the colour tests
// tell which index was looked up.
TPalette256 samplePalette() {
  TPalette256 p;
  for (std::size_t i = 0; i < p.entries.size(); ++i)
    p.entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i * 7), 0};
  return p;
}

// Writes the palette as the stored form expects: version and count as two little-endian 16-bit
// words, then r, g, b and flags per entry; with 256 entries that is 4 + 1024 = 1028 bytes, the
// figure the offset checks use.
Bytes paletteLayout(const TPalette256& p) {
  Layout l;
  l.u8(p.version & 0xFF).u8(p.version >> 8).u8(p.count & 0xFF).u8(p.count >> 8);
  for (const TPaletteEntry& e : p.entries) l.u8(e.r).u8(e.g).u8(e.b).u8(e.flags);
  return l.b;
}

// StoredPaletteRef gets four distinct bytes so that its byte order shows at fixed offsets in the
// layout test.
TFracParams sampleParams(std::int8_t colorMode, std::int32_t width, std::int32_t height) {
  TFracParams p;
  p.Width = width;
  p.Height = height;
  p.ColorMode = colorMode;
  p.FractalType = 3;
  p.Iterations = 500;
  p.ColorCount = 200;
  p.BlockSize = 4;
  p.StoredPaletteRef = 0xDEADBEEF;
  return p;
}

// A fractal record with every stored field set: negative ResolIndex, CyclingSpeed and Pause check
// that one-byte and 32-bit signed values come back with their sign, and 0x80 among the
// instructions checks a high byte.
TAnimObj sample2D() {
  TAnimObj r;
  r.Kind = ak2D;
  r.SubMode = 0;
  r.Name = "anims/zoom.QVA";
  r.FullSize = 1;
  r.Aspect43 = 0;
  r.InfoCorner = 3;
  r.ResolIndex = -1;
  r.CyclingSpeed = -2;
  // Colour mode 1, width 3, height 2: the size that Image below must fit.
  r.Pars.Params = sampleParams(1, 3, 2);
  r.Pars.Palette = samplePalette();
  r.Pars.Steps = 7;
  r.Pars.Pause = -1;
  // Two rows of three one-byte pixels, each row padded with a zero to a 4-byte boundary: 8 bytes.
  r.Pars.Image = {1, 2, 3, 0, 4, 5, 6, 0};
  r.Pars.ZoomQuality = 5;
  r.Pars.Solid = 1;
  r.Pars.SolidStyle = 1;
  r.Pars.Perspective = 1;
  r.Pars.InsideColor = 4;
  r.Pars.OutsideColor = 2;
  r.Pars.Relief = 0.125F;
  r.Pars.Ratio = 150;
  r.Pars.Rotation = Vector4W(10.0F, -20.0F, 30.5F, 0.0F);
  r.Pars.Scale = Vector4W(1.0F, 1.5F, 2.0F, 0.0F);
  r.Instructions = {0, 2, 0, 4, 0x80, 0, 9};
  return r;
}

// The stored form of a record of any kind but 5, field by field.
Bytes layoutOf(const TAnimObj& r) {
  Layout l;
  // text() writes a 4-byte little-endian count and then one byte per character, so the name's
  // count starts at offset 2, right behind Kind and SubMode.
  l.u8(r.Kind).u8(r.SubMode).text(r.Name);
  // InfoCorner, ResolIndex and CyclingSpeed take one byte each, so -1 is stored as 0xFF and -2 as
  // 0xFE.
  l.u8(r.FullSize).u8(r.Aspect43).u8(static_cast<std::uint8_t>(r.InfoCorner));
  l.u8(static_cast<std::uint8_t>(r.ResolIndex)).u8(static_cast<std::uint8_t>(r.CyclingSpeed));
  // The parameter block and the palette carry no count: their sizes are fixed, 300 and 1028 bytes
  // in this layout.
  l.bytes(r.Pars.Params.toBytes()).bytes(paletteLayout(r.Pars.Palette));
  l.i32(r.Pars.Steps).i32(r.Pars.Pause).counted(r.Pars.Image).i32(r.Pars.ZoomQuality);
  // A zero byte pads the three flag bytes to four before the 32-bit fields that follow.
  l.u8(r.Pars.Solid).u8(r.Pars.SolidStyle).u8(r.Pars.Perspective).u8(0);
  l.i32(r.Pars.InsideColor).i32(r.Pars.OutsideColor).f32(r.Pars.Relief).i32(r.Pars.Ratio);
  // Rotation and Scale store all four components, W included: 32 bytes together.
  for (const float v : {r.Pars.Rotation.X, r.Pars.Rotation.Y, r.Pars.Rotation.Z, r.Pars.Rotation.W}) l.f32(v);
  for (const float v : {r.Pars.Scale.X, r.Pars.Scale.Y, r.Pars.Scale.Z, r.Pars.Scale.W}) l.f32(v);
  // The instructions are counted like the image and come last, so the record ends with them.
  l.counted(r.Instructions);
  return l.b;
}

// Runs the record's own writer into memory and hands back its bytes, the form that the round-trip
// checks read from.
Bytes written(const TAnimObj& r) {
  platform::ByteWriter out;
  r.WriteRecord(out);
  return out.take();
}

// Params is compared by its stored bytes, not as a whole, because its Palette pointer points into
// each record's own palette and so differs between two equal records.
void expectSameRecord(const TAnimObj& a, const TAnimObj& b) {
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.SubMode, b.SubMode);
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.FullSize, b.FullSize);
  EXPECT_EQ(a.Aspect43, b.Aspect43);
  EXPECT_EQ(a.InfoCorner, b.InfoCorner);
  EXPECT_EQ(a.ResolIndex, b.ResolIndex);
  EXPECT_EQ(a.CyclingSpeed, b.CyclingSpeed);
  EXPECT_EQ(a.Pars.Params.toBytes(), b.Pars.Params.toBytes());
  EXPECT_EQ(a.Pars.Palette, b.Pars.Palette);
  EXPECT_EQ(a.Pars.Steps, b.Pars.Steps);
  EXPECT_EQ(a.Pars.Pause, b.Pars.Pause);
  EXPECT_EQ(a.Pars.Image, b.Pars.Image);
  EXPECT_EQ(a.Pars.ZoomQuality, b.Pars.ZoomQuality);
  EXPECT_EQ(a.Pars.Solid, b.Pars.Solid);
  EXPECT_EQ(a.Pars.SolidStyle, b.Pars.SolidStyle);
  EXPECT_EQ(a.Pars.Perspective, b.Pars.Perspective);
  EXPECT_EQ(a.Pars.InsideColor, b.Pars.InsideColor);
  EXPECT_EQ(a.Pars.OutsideColor, b.Pars.OutsideColor);
  EXPECT_EQ(a.Pars.Relief, b.Pars.Relief);
  EXPECT_EQ(a.Pars.Ratio, b.Pars.Ratio);
  EXPECT_EQ(a.Pars.Rotation, b.Pars.Rotation);
  EXPECT_EQ(a.Pars.Scale, b.Pars.Scale);
  EXPECT_EQ(a.Pars.TxtPars, b.Pars.TxtPars);
  EXPECT_EQ(a.Instructions, b.Instructions);
}

// The writer's bytes must equal the independent layoutOf, and absolute offsets are then counted by
// hand, so that a mistake shared by both would still show.
TEST(AnimRecordLayout, FieldsLieWhereTheFileExpectsThem) {
  const TAnimObj r = sample2D();
  const Bytes bytes = written(r);
  ASSERT_EQ(bytes, layoutOf(r));
  // Spot checks of absolute offsets: the name starts at 2, the options behind it, then the
  // 300 parameter bytes with the stored palette reference at 296.
  const std::size_t options = 6 + r.Name.size();
  // The options are FullSize, Aspect43, InfoCorner, ResolIndex and CyclingSpeed, so InfoCorner 3
  // lies at options + 2 and ResolIndex -1, stored as 0xFF, at options + 3.
  EXPECT_EQ(bytes[options + 2], 3);
  EXPECT_EQ(bytes[options + 3], 0xFF);
  // Five option bytes: the parameters start at 25.
  const std::size_t params = options + 5;
  // StoredPaletteRef 0xDEADBEEF is stored little-endian at 296..299, its lowest byte 0xEF first
  // and 0xDE last.
  EXPECT_EQ(bytes[params + 296], 0xEF);
  EXPECT_EQ(bytes[params + 299], 0xDE);
  // Steps follows 300 parameter bytes and 1028 palette bytes: 25 + 1328 = 1353.
  const std::size_t steps = params + 300 + 1028;
  EXPECT_EQ(bytes[steps], 7);
  // Behind Steps: Steps and Pause (8), the image count (4), 8 image bytes, ZoomQuality (4), 52
  // bytes of flags, InsideColor, OutsideColor, Relief, Ratio and both vectors, then a 4-byte count
  // and 7 instruction bytes, 1440 in all.
  EXPECT_EQ(bytes.size(), steps + 8 + 4 + 8 + 4 + 52 + 4 + 7);
}

// An empty name or image must still write its 4-byte count, and a one-byte image must be counted
// as one.
TEST(AnimRecordLayout, NameAndImageCountsIncludingEmpty) {
  struct Case {
    std::string name;
    Bytes image;
  };
  const Case cases[] = {{"", {}}, {"x", {9}}, {"", {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    TAnimObj r = sample2D();
    r.Name = c.name;
    r.Pars.Image = c.image;
    const Bytes bytes = written(r);
    EXPECT_EQ(bytes, layoutOf(r)) << "name '" << c.name << "'";
    // An empty name leaves offsets 2..5, its count, all zero.
    if (c.name.empty()) {
      EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 6), Bytes(4, 0));
    }
  }
}

TEST(AnimRecordLayout, TextIsStoredAsOneWindows1252BytePerCharacter) {
  TAnimObj r = sample2D();
  r.Name = "Caf\u00e9 \u20ac";  // e acute is 0xE9, the euro sign 0x80 in Windows-1252
  const Bytes bytes = written(r);
  // The count 6 is in characters; the UTF-8 string holds 9 bytes, since the e acute takes two and
  // the euro sign three.
  const Bytes expectedName = {6, 0, 0, 0, 'C', 'a', 'f', 0xE9, ' ', 0x80};
  EXPECT_EQ(Bytes(bytes.begin() + 2, bytes.begin() + 2 + expectedName.size()), expectedName);

  TAnimObj back;
  platform::ByteReader in(bytes);
  ASSERT_TRUE(back.ReadRecord(in));
  EXPECT_EQ(back.Name, r.Name);
}

TEST(AnimRecordRoundTrip, EachFractalKindReadsBackWithItsOwnPalette) {
  // The display is set to colour mode 1, the sample's own, so the image comes back unconverted and
  // can be compared byte for byte.
  const ScreenMode screen(1);
  for (const std::uint8_t kind : {ak2D, ak3DRelief, ak3DShaded, akPicture}) {
    TAnimObj r = sample2D();
    r.Kind = kind;
    r.SubMode = kind == ak3DRelief ? 2 : 0;
    const Bytes bytes = written(r);
    platform::ByteReader in(bytes);
    TAnimObj back;
    ASSERT_TRUE(back.ReadRecord(in)) << int{kind};
    // The reader must stop exactly at the end of what the writer wrote.
    EXPECT_EQ(in.position(), bytes.size());
    expectSameRecord(back, r);
    // After reading, the parameters' Palette pointer must point at this record's own palette
    // member.
    EXPECT_EQ(back.Pars.Params.Palette, &back.Pars.Palette);
    // A copy and a moved record refer to their own palette too.
    const TAnimObj copy(back);
    EXPECT_EQ(copy.Pars.Params.Palette, &copy.Pars.Palette);
    TAnimObj moved(std::move(back));
    EXPECT_EQ(moved.Pars.Params.Palette, &moved.Pars.Palette);
  }
}

// Reading a record that stores no image into one holding 100 bytes must replace the held image,
// not keep it, and ImageSize must follow.
TEST(AnimRecordRoundTrip, MissingImageReplacesAHeldOne) {
  TAnimObj r = sample2D();
  r.Pars.Image.clear();
  const Bytes bytes = written(r);
  TAnimObj holder = sample2D();
  holder.Pars.Image.assign(100, 7);
  platform::ByteReader in(bytes);
  ASSERT_TRUE(holder.ReadRecord(in));
  EXPECT_TRUE(holder.Pars.Image.empty());
  EXPECT_EQ(holder.Pars.ImageSize(), 0);
}

TEST(AnimRecordRoundTrip, TextPageStoresOnlyItsTextFields) {
  TAnimObj page;
  page.Kind = akTextPage;
  page.Name = "\"Hello\"";
  page.Pars.TxtPars.Text = "Line one|Line two";
  page.Pars.TxtPars.FontName = "Serif";
  page.Pars.TxtPars.Style = 3;
  page.Pars.TxtPars.FontHeight = 48;
  page.Pars.TxtPars.TextColor = 0x00FF8000;
  page.Pars.TxtPars.Effect = 4;
  page.Pars.TxtPars.EffectMode = 2;
  page.Pars.TxtPars.Alignment = 1;
  page.Pars.TxtPars.TextPause = -1;
  page.Pars.TxtPars.TextSpeed = 3;
  page.Pars.TxtPars.LineDistance = 1.25F;
  page.Instructions = {1, 2, 3};  // never stored for a text page

  Layout l;
  // Behind the two counted strings come Style as a byte padded to four, FontHeight, TextColor,
  // Effect and EffectMode as 32-bit values, Alignment padded to four, TextPause, TextSpeed and
  // LineDistance: 36 bytes.
  l.u8(5).u8(0).text(page.Name).text("Line one|Line two").text("Serif");
  l.u8(3).u8(0).u8(0).u8(0).i32(48).i32(0x00FF8000).i32(4).i32(2).u8(1).u8(0).u8(0).u8(0);
  l.i32(-1).i32(3).f32(1.25F);
  const Bytes bytes = written(page);
  ASSERT_EQ(bytes, l.b);

  // The reader stops right behind the 36 parameter bytes and keeps what a page does not store.
  Bytes withTail = bytes;
  // Two extra bytes show whether the reader takes more than the page's own bytes.
  withTail.insert(withTail.end(), {0xAA, 0xBB});
  TAnimObj target = sample2D();
  // A snapshot of the target, for the fields that a page does not store and the read must leave
  // alone.
  const TAnimObj before = target;
  platform::ByteReader in(withTail);
  ASSERT_TRUE(target.ReadRecord(in));
  EXPECT_EQ(in.position(), bytes.size());
  EXPECT_EQ(target.Kind, akTextPage);
  EXPECT_EQ(target.Name, page.Name);
  EXPECT_EQ(target.Pars.TxtPars, page.Pars.TxtPars);
  EXPECT_EQ(target.FullSize, before.FullSize);
  EXPECT_EQ(target.ResolIndex, before.ResolIndex);
  EXPECT_EQ(target.Pars.Image, before.Pars.Image);
  EXPECT_EQ(target.Pars.Params.toBytes(), before.Pars.Params.toBytes());
  EXPECT_EQ(target.Instructions, before.Instructions);
}

// Clear zeroes the parameters and the palette but sets the text alignment to 2, not 0.
TEST(AnimRecordRoundTrip, ClearGivesTheEmptyRecord) {
  TAnimObj r = sample2D();
  r.Clear();
  EXPECT_EQ(r.Kind, akEmpty);
  EXPECT_TRUE(r.Name.empty());
  EXPECT_TRUE(r.Pars.Image.empty());
  EXPECT_TRUE(r.Instructions.empty());
  EXPECT_EQ(r.Pars.Params.toBytes(), Bytes(TFracParams::kByteSize, 0));
  EXPECT_EQ(r.Pars.Palette.toBytes(), Bytes(TPalette256::kByteSize, 0));
  EXPECT_EQ(r.Pars.TxtPars.Alignment, 2);
  EXPECT_EQ(r.Pars.Scale, TVector4{});
}

// Palette-mode pixels (3 x 2, rows padded to 4 bytes) met by a true-colour display.
TEST(AnimRecordColorModes, PaletteImageIsConvertedForATrueColourDisplay) {
  const ScreenMode screen(4);
  TAnimObj r = sample2D();  // colour mode 1, 3 x 2 pixels
  // Pad bytes are set to 0xEE so that a conversion reading them as pixels would show.
  r.Pars.Image = {1, 2, 3, 0xEE, 40, 41, 42, 0xEE};
  const Bytes bytes = written(r);
  TAnimObj back;
  platform::ByteReader in(bytes);
  ASSERT_TRUE(back.ReadRecord(in));
  EXPECT_EQ(in.position(), bytes.size());
  Bytes expected;
  // Each index is looked up in the palette and written as b, g, r, 0 with every colour cut to its
  // top five bits by 0xF8: index 40, {40, 215, 24}, gives {24, 208, 40, 0}.
  for (const std::uint8_t index : {1, 2, 3, 40, 41, 42}) {
    const TPaletteEntry e = r.Pars.Palette.entries[index];
    expected.insert(expected.end(), {static_cast<std::uint8_t>(e.b & 0xF8), static_cast<std::uint8_t>(e.g & 0xF8),
                                     static_cast<std::uint8_t>(e.r & 0xF8), 0});
  }
  EXPECT_EQ(back.Pars.Image, expected);
  // Six pixels of four bytes, 24; rows of 12 bytes need no padding.
  EXPECT_EQ(back.Pars.ImageSize(), 24);
  EXPECT_EQ(back.Pars.Params.ColorMode, 4);
  // Fields behind the image must still be read from their stored offsets although the loaded image
  // is a different size.
  EXPECT_EQ(back.Pars.ZoomQuality, r.Pars.ZoomQuality);  // the fields behind the image stay in place
  EXPECT_EQ(back.Instructions, r.Instructions);
}

TEST(AnimRecordColorModes, OnlyDisplayPixelsAreConverted) {
  struct Case {
    std::uint8_t kind;
    std::int8_t storedMode;
    std::int32_t screen;
    bool imageKept;
    std::int8_t loadedMode;
    std::size_t imageBytes;  // the 3 x 2 pixels of kinds 1 and 4 in their stored mode, rows padded
  };
  // In every case the image bytes are kept; only the 3D kinds stored in mode 1 take the display's
  // mode, while modes 0 and -1 and a display mode of 0 leave the stored mode as it is.
  const Case cases[] = {
      {ak3DRelief, 1, 4, true, 4, 9}, {ak3DRelief, 0, 2, true, 0, 9}, {ak3DShaded, 1, 2, true, 2, 9},
      {ak2D, 1, 1, true, 1, 8},       {ak2D, -1, 4, true, -1, 16},    {akPicture, 0, 4, true, 0, 16},
      {ak2D, 1, 0, true, 1, 8},  // no display yet: nothing to convert to
  };
  for (const Case& c : cases) {
    const ScreenMode screen(c.screen);
    TAnimObj r = sample2D();
    r.Kind = c.kind;
    r.Pars.Params.ColorMode = c.storedMode;
    r.Pars.Image.resize(c.imageBytes);
    // The bytes run 9, 8, ... 1 and repeat, so any change to them shows.
    for (std::size_t i = 0; i < c.imageBytes; ++i) r.Pars.Image[i] = static_cast<std::uint8_t>(9 - i % 9);
    const Bytes bytes = written(r);
    TAnimObj back;
    platform::ByteReader in(bytes);
    ASSERT_TRUE(back.ReadRecord(in));
    EXPECT_EQ(back.Pars.Image == r.Pars.Image, c.imageKept) << int{c.kind} << " " << int{c.storedMode};
    EXPECT_EQ(back.Pars.Params.ColorMode, c.loadedMode) << int{c.kind} << " " << int{c.storedMode};
  }
}

// Every truncation, from no bytes to one short of the whole record, must fail and leave Name, Kind
// and Image as they were: a read applies either everything or nothing.
TEST(AnimRecordHostile, EveryShortPrefixFailsAndLeavesTheRecordAlone) {
  const ScreenMode screen(1);
  TAnimObj page;
  page.Kind = akTextPage;
  page.Pars.TxtPars.Text = "abc";
  for (const TAnimObj& source : {sample2D(), page}) {
    const Bytes bytes = written(source);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      TAnimObj target;
      target.Name = "untouched";
      target.Pars.Image = {5, 5};
      // The reader sees only the first length bytes.
      platform::ByteReader in(std::span<const std::uint8_t>(bytes.data(), length));
      ASSERT_FALSE(target.ReadRecord(in)) << "length " << length;
      EXPECT_EQ(target.Name, "untouched");
      EXPECT_EQ(target.Kind, akEmpty);
      EXPECT_EQ(target.Pars.Image, Bytes({5, 5}));
    }
  }
}

// Offsets of the counted fields in the sample record's stored form.
std::size_t imageCountOffset(const TAnimObj& r) { return 2 + 4 + r.Name.size() + 5 + 300 + 1028 + 8; }

void putI32(Bytes& b, std::size_t at, std::int32_t v) {
  // Stores v little-endian through an unsigned cast, so -1 becomes FF FF FF FF.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// Each case sets one field of a good record to a value no written record holds; the read must fail
// and leave Kind empty.
TEST(AnimRecordHostile, LengthsAndKindsThatCannotBeTrue) {
  const ScreenMode screen(4);
  const TAnimObj r = sample2D();
  const Bytes good = written(r);
  const std::size_t image = imageCountOffset(r);
  // The instruction count lies 4 + 7 bytes before the end.
  const std::size_t instructions = good.size() - 4 - r.Instructions.size();
  // The parameter block's offset, 25 for the sample's name.
  const std::size_t params = 2 + 4 + r.Name.size() + 5;
  struct Case {
    const char* what;
    void (*edit)(Bytes&, std::size_t image, std::size_t instructions, std::size_t params);
  };
  const Case cases[] = {
      {"kind above 5", [](Bytes& b, std::size_t, std::size_t, std::size_t) { b[0] = 6; }},
      {"name longer than the data", [](Bytes& b, std::size_t, std::size_t, std::size_t) { putI32(b, 2, 0x7FFFFFFF); }},
      {"image longer than the data",
       [](Bytes& b, std::size_t i, std::size_t, std::size_t) { putI32(b, i, 0x7FFFFFF0); }},
      {"instructions longer than the data",
       [](Bytes& b, std::size_t, std::size_t n, std::size_t) { putI32(b, n, 8); }},
      {"pixels fewer than the size claims",
       [](Bytes& b, std::size_t, std::size_t, std::size_t p) { putI32(b, p + 260, 1000); }},
      {"negative width", [](Bytes& b, std::size_t, std::size_t, std::size_t p) { putI32(b, p + 256, -3); }},
      {"huge picture", [](Bytes& b, std::size_t, std::size_t, std::size_t p) {
         // Width at p + 256 and height at p + 260, each 2^30: 2^60 pixels, far beyond the bytes
         // present.
         putI32(b, p + 256, 0x40000000);
         putI32(b, p + 260, 0x40000000);
       }},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    // Each case edits a fresh copy of the good bytes.
    c.edit(bytes, image, instructions, params);
    TAnimObj target;
    platform::ByteReader in(bytes);
    EXPECT_FALSE(target.ReadRecord(in)) << c.what;
    EXPECT_EQ(target.Kind, akEmpty) << c.what;
  }
}

// A kind the player does not know plays nothing, and a picture whose size disagrees with its
// width, height and pixel bytes cannot be shown: both are refused, not loaded to fail later.
TEST(AnimFileDisk, UndefinedKindsAndMisfitImagesAreRefusedLeavingTheRecord) {
  const test::ScopedTempDir dir{"qv32-anim-refused"};
  struct Case {
    const char* what;
    std::int32_t screen;
    void (*edit)(TAnimObj&);
  };
  // The sample holds 3 x 2 pixels of one byte, rows padded to 4: 8 bytes.
  const Case cases[] = {
      {"kind 0", 1, [](TAnimObj& r) { r.Kind = akEmpty; }},
      {"kind 6", 1, [](TAnimObj& r) { r.Kind = 6; }},
      {"kind 255", 1, [](TAnimObj& r) { r.Kind = 255; }},
      {"2D image a byte short", 1, [](TAnimObj& r) { r.Pars.Image.pop_back(); }},
      {"2D image a byte long", 1, [](TAnimObj& r) { r.Pars.Image.push_back(0); }},
      {"2D image of unpadded rows", 1, [](TAnimObj& r) { r.Pars.Image.resize(6); }},
      {"2D image a row long, converted", 4, [](TAnimObj& r) { r.Pars.Image.resize(12); }},
      {"picture a byte long", 1, [](TAnimObj& r) {
         r.Kind = akPicture;
         // Nine bytes where 3 x 2 pixels in padded rows take 8.
         r.Pars.Image.push_back(0);
       }},
      {"picture of another width", 1, [](TAnimObj& r) {
         r.Kind = akPicture;
         // Five one-byte pixels pad to 8 bytes a row, 16 in all, against the 8 held.
         r.Pars.Params.Width = 5;
       }},
      {"picture of 16-bit indexes sized as bytes", 2, [](TAnimObj& r) {
         r.Kind = akPicture;
         // As the case name says, 16-bit indexes: 3 x 2 of them in padded rows take 16 bytes, not
         // 8.
         r.Pars.Params.ColorMode = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenMode screen(c.screen);
    TAnimObj damaged = sample2D();
    c.edit(damaged);
    const std::filesystem::path file = dir / "damaged.QVA";
    // The damaged record is written with the file writer, which accepts it; only LoadAnimation is
    // expected to refuse.
    ASSERT_TRUE(platform::writeFileAtomically(file, AnimationFileBytes(damaged)));

    TAnimObj loaded = sample2D();
    loaded.Name = "held before";
    // The held record's whole file form, which a refused load must leave unchanged.
    const Bytes before = AnimationFileBytes(loaded);
    EXPECT_EQ(LoadAnimation(file, loaded), kAnimLoadFailed);
    EXPECT_EQ(AnimationFileBytes(loaded), before);
  }
}

// Name, image and instructions are written empty, so no bytes follow their counts; the negative
// counts must then read as empty and the read succeed.
TEST(AnimRecordHostile, NegativeLengthsReadAsEmpty) {
  TAnimObj r = sample2D();
  r.Name.clear();
  r.Pars.Image.clear();
  r.Instructions.clear();
  Bytes bytes = written(r);
  putI32(bytes, 2, -5);
  putI32(bytes, imageCountOffset(r), -1);
  // With no instructions, their count is the last four bytes.
  putI32(bytes, bytes.size() - 4, INT32_MIN);
  TAnimObj back = sample2D();
  platform::ByteReader in(bytes);
  ASSERT_TRUE(back.ReadRecord(in));
  EXPECT_TRUE(back.Name.empty());
  EXPECT_TRUE(back.Pars.Image.empty());
  EXPECT_TRUE(back.Instructions.empty());
}

Bytes withTags(const std::string& tags, const Bytes& record) {
  Bytes b(tags.begin(), tags.end());
  b.insert(b.end(), record.begin(), record.end());
  return b;
}

TEST(AnimFileTags, EachWrongHeaderHasItsMessage) {
  const ScreenMode screen(1);
  const Bytes record = written(sample2D());
  Bytes shortRecord = record;
  shortRecord.resize(20);
  struct Case {
    Bytes file;
    std::optional<AnimFileMessage> message;
  };
  // Only "QV32A002" with a whole record loads; another product or fewer than the product's bytes
  // gives no-product, a wrong type no-animation, versions 001 and 003 old-version, and a short or
  // missing record load-failed.
  const Case cases[] = {
      {withTags("QV32A002", record), std::nullopt},
      {withTags("QV31A002", record), kAnimNoProductFile},
      {withTags("QV3", {}), kAnimNoProductFile},
      {{}, kAnimNoProductFile},
      {withTags("QV32Y001", record), kAnimNoAnimationFile},
      {withTags("QV32A0", {}), kAnimNoAnimationFile},
      {withTags("QV32A001", record), kAnimOldVersion},
      {withTags("QV32A003", record), kAnimOldVersion},
      {withTags("QV32A002", shortRecord), kAnimLoadFailed},
      {withTags("QV32A002", {}), kAnimLoadFailed},
  };
  for (const Case& c : cases) {
    TAnimObj target;
    target.Name = "before";
    // At most eight bytes, so that a shorter file is not read past its end.
    const std::string header(c.file.begin(), c.file.begin() + std::min<std::size_t>(8, c.file.size()));
    EXPECT_EQ(ReadAnimationFile(c.file, target), c.message) << header;
    // A file that gives a message leaves the name; an accepted one holds the sample's name.
    EXPECT_EQ(target.Name, c.message ? "before" : sample2D().Name);
  }
  EXPECT_FALSE(kAnimOldVersion.isError);
  EXPECT_TRUE(kAnimNoAnimationFile.isError);
}

TEST(AnimFileDisk, SaveNamesTheRecordAndLoadReadsItBack) {
  const ScreenMode screen(1);
  const test::ScopedTempDir dir{"qv32-anim-file"};
  const std::filesystem::path file = dir / "zoom.QVA";
  TAnimObj r = sample2D();
  ASSERT_EQ(SaveAnimation(file, r), std::nullopt);
  // SaveAnimation sets the record's name to the absolute path of the file it writes.
  EXPECT_EQ(r.Name, std::filesystem::absolute(file).string());

  const auto onDisk = platform::readWholeFile(file);
  ASSERT_TRUE(onDisk);
  // layoutOf(r) is taken after the save, so it holds the new name that the file stores.
  EXPECT_EQ(*onDisk, withTags("QV32A002", layoutOf(r)));

  TAnimObj back;
  ASSERT_EQ(LoadAnimation(file, back), std::nullopt);
  expectSameRecord(back, r);

  TAnimObj untouched;
  // A file that does not exist gives load-failed.
  EXPECT_EQ(LoadAnimation(dir / "missing.QVA", untouched), kAnimLoadFailed);
  // A path under a directory that does not exist gives save-failed.
  EXPECT_EQ(SaveAnimation(dir / "no-such-dir" / "x.QVA", r), kAnimSaveFailed);
}

}  // namespace
}  // namespace qv32
