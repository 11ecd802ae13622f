/*
 * These tests drive QtClipboard against the Qt system clipboard. Registered names get ids of
 * 0xC000 or above, and each id's bytes sit beside other formats already on the clipboard. The
 * bitmap format is stored as an "image/bmp" file, built by putting a 14-byte file header in front
 * of the DIB, and read back by taking that header off. Malformed DIBs and bmp files are refused,
 * and an image put on the clipboard in another form is still read as a DIB.
 */
#include "platform/qt/QtClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <cstdint>
#include <vector>

namespace {

using qv32::platform::ClipboardDibFormat;
using qv32::platform::QtClipboard;
using Bytes = std::vector<std::uint8_t>;

// Writes low byte first, as in the little-endian fields of the bitmap headers.
void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Writes four bytes low byte first: 0x01020304 becomes 04 03 02 01.
void put32(Bytes& b, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A 2x2 8-bit DIB with a two-colour table: 40 + 8 bytes before the rows, 4-byte rows.
Bytes smallDib() {
  Bytes b;
  // The 40-byte info header size, followed by width, height, one plane and 8 bits per pixel.
  put32(b, 40);
  put32(b, 2);  // width
  put32(b, 2);  // height, rows bottom-up
  put16(b, 1);
  put16(b, 8);
  put32(b, 0);  // uncompressed
  put32(b, 8);  // image size
  put32(b, 0);
  put32(b, 0);
  put32(b, 2);  // colours used
  put32(b, 0);
  // Two 4-byte colour table entries, so the table ends 48 bytes into the DIB.
  for (const std::uint8_t v : {0x10, 0x20, 0x30, 0x00, 0xA0, 0xB0, 0xC0, 0x00}) b.push_back(v);
  // Two rows of two 1-byte indices, each padded to 4 bytes, for a 56-byte DIB.
  for (const std::uint8_t v : {0, 1, 0, 0, 1, 0, 0, 0}) b.push_back(v);
  return b;
}

// Builds 'BM', the file size, four zero bytes and the row offset, then the first 48 bytes of the
// DIB, `gap` bytes of 0xEE and the rows. The split at 48 fits only smallDib's layout. For smallDib
// with no gap the file is 70 bytes and the offset is 62.
Bytes withFileHeader(const Bytes& dib, std::uint32_t bitsOffset, std::size_t gap = 0) {
  Bytes b{'B', 'M'};
  put32(b, static_cast<std::uint32_t>(14 + dib.size() + gap));
  put32(b, 0);
  put32(b, bitsOffset);
  b.insert(b.end(), dib.begin(), dib.begin() + 48);
  b.insert(b.end(), gap, 0xEE);
  b.insert(b.end(), dib.begin() + 48, dib.end());
  return b;
}

Bytes bytesOf(const QByteArray& a) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(a.constData());
  return {p, p + a.size()};
}

class QtClipboardTest : public ::testing::Test {
 protected:
  // Clearing first keeps formats set by an earlier test from showing up in this one.
  void SetUp() override { QGuiApplication::clipboard()->clear(); }
  QtClipboard clipboard_;
};

TEST_F(QtClipboardTest, EachNameGetsOneIdAboveThePredefinedFormats) {
  const std::uint32_t gif = clipboard_.registerFormat("GIF Image");
  const std::uint32_t other = clipboard_.registerFormat("Other");
  EXPECT_GE(gif, 0xC000u);
  EXPECT_GE(other, 0xC000u);
  EXPECT_NE(gif, other);
  EXPECT_EQ(clipboard_.registerFormat("GIF Image"), gif);
  // The mime type wraps the registered name, which is how the name reaches other programs.
  EXPECT_EQ(clipboard_.mimeType(gif), QStringLiteral("application/x-qt-windows-mime;value=\"GIF Image\""));
}

TEST_F(QtClipboardTest, SettingOneFormatKeepsTheOthers) {
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  const std::uint32_t a = clipboard_.registerFormat("A");
  const std::uint32_t b = clipboard_.registerFormat("B");
  ASSERT_TRUE(clipboard_.setData(a, {1, 2, 3}));
  ASSERT_TRUE(clipboard_.setData(b, {}));
  ASSERT_TRUE(clipboard_.setData(a, {9}));  // replaces
  EXPECT_EQ(clipboard_.data(a), (Bytes{9}));
  EXPECT_EQ(clipboard_.data(b), Bytes{});  // present but empty is not absent
  // Text set straight on the system clipboard is still there after the registered formats were
  // written.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

  // clear drops the registered formats, so data reports them as absent rather than empty.
  clipboard_.clear();
  EXPECT_FALSE(clipboard_.data(a).has_value());
  EXPECT_FALSE(clipboard_.data(b).has_value());
}

TEST_F(QtClipboardTest, UnknownIdsAreRefused) {
  EXPECT_FALSE(clipboard_.setData(0xC123, {1}));
  EXPECT_FALSE(clipboard_.data(0xC123).has_value());
  EXPECT_FALSE(clipboard_.setData(1, {1}));  // a predefined format other than the bitmap
  EXPECT_FALSE(clipboard_.data(clipboard_.registerFormat("never set")).has_value());
}

TEST_F(QtClipboardTest, ABitmapTravelsAsABmpFile) {
  const Bytes dib = smallDib();
  ASSERT_TRUE(clipboard_.setData(ClipboardDibFormat, dib));
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  // Offset 62 skips the 14-byte file header, the 40-byte info header and the 8-byte table.
  EXPECT_EQ(bytesOf(mime->data(QStringLiteral("image/bmp"))), withFileHeader(dib, 14 + 48));
  EXPECT_EQ(clipboard_.data(ClipboardDibFormat), dib);
}

// The file header's offset of the rows counts the colour table or the channel masks.
TEST_F(QtClipboardTest, TheFileHeaderPointsPastTheTable) {
  struct Case {
    std::uint16_t bitCount;
    std::uint32_t compression, colorsUsed, rowsAt;
  };
  // With no colours used given, the table holds 2^bitCount entries: 256, 16 or 2. A 24-bit DIB has
  // none, and 32 bits with compression 3 has three 4-byte masks. For 8 bits with 16 colours used,
  // 14 + 40 + 64 = 118.
  const std::vector<Case> cases{
      {8, 0, 0, 14 + 40 + 256 * 4}, {8, 0, 16, 14 + 40 + 16 * 4}, {4, 0, 0, 14 + 40 + 16 * 4},
      {1, 0, 0, 14 + 40 + 2 * 4},   {24, 0, 0, 14 + 40},          {32, 3, 0, 14 + 40 + 3 * 4},
  };
  for (const Case& c : cases) {
    Bytes dib;
    put32(dib, 40);
    put32(dib, 1);
    put32(dib, 1);
    put16(dib, 1);
    put16(dib, c.bitCount);
    put32(dib, c.compression);
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, c.colorsUsed);
    put32(dib, 0);
    // Drops the 14 header bytes and adds one 4-byte row: the 24-bit case gives 40 + 4 = 44 bytes.
    dib.resize(c.rowsAt - 14 + 4, 0x5A);  // the table and one row
    ASSERT_TRUE(clipboard_.setData(ClipboardDibFormat, dib)) << c.bitCount;
    const Bytes file = bytesOf(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/bmp")));
    ASSERT_EQ(file.size(), dib.size() + 14);
    // Reads the row offset stored at bytes 10 to 13 of the file, low byte first.
    const std::uint32_t rowsAt = std::uint32_t{file[10]} | std::uint32_t{file[11]} << 8 |
                                 std::uint32_t{file[12]} << 16 | std::uint32_t{file[13]} << 24;
    EXPECT_EQ(rowsAt, c.rowsAt) << c.bitCount << " " << c.colorsUsed;
    EXPECT_EQ(clipboard_.data(ClipboardDibFormat), dib) << c.bitCount;
  }
}

TEST_F(QtClipboardTest, BmpFilesFromOtherProgramsBecomeDibs) {
  const Bytes dib = smallDib();
  struct Case {
    const char* what;
    Bytes file;
    bool valid;
  };
  Bytes notBm = withFileHeader(dib, 14 + 48);
  notBm[0] = 'X';
  Bytes cutShort = withFileHeader(dib, 14 + 48);
  // Thirty bytes end inside the 40-byte info header.
  cutShort.resize(30);
  Bytes pastEnd = withFileHeader(dib, 14 + 48);
  // The offset's low byte goes from 62 to 255, past the 70-byte file.
  pastEnd[10] = 0xFF;  // rows said to start far beyond the data
  const std::vector<Case> cases{
      {"plain", withFileHeader(dib, 14 + 48), true},
      {"gap before the rows", withFileHeader(dib, 14 + 48 + 6, 6), true},
      {"not a bitmap file", notBm, false},
      {"rows beyond the end", pastEnd, false},
      {"header cut short", cutShort, false},
  };
  for (const Case& c : cases) {
    // setMimeData takes ownership of this object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/bmp"), QByteArray(reinterpret_cast<const char*>(c.file.data()),
                                                          static_cast<qsizetype>(c.file.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
    const auto got = clipboard_.data(ClipboardDibFormat);
    if (c.valid)
      EXPECT_EQ(got, dib) << c.what;
    else
      EXPECT_FALSE(got.has_value()) << c.what;
  }
}

TEST_F(QtClipboardTest, MalformedDibsAreNotPut) {
  Bytes small = smallDib();
  // Shorter than the 40-byte info header it declares.
  small.resize(30);
  Bytes tableMissing = smallDib();
  tableMissing.resize(44);  // claims two table entries, holds one
  Bytes tinyHeader = smallDib();
  // The header size field now says 12, and the setter refuses that DIB.
  tinyHeader[0] = 12;
  for (const Bytes& dib : {small, tableMissing, tinyHeader, Bytes{}})
    EXPECT_FALSE(clipboard_.setData(ClipboardDibFormat, dib)) << dib.size();
}

TEST_F(QtClipboardTest, APictureInAnotherFormatIsReadAsABitmap) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  QGuiApplication::clipboard()->setImage(image);
  const auto dib = clipboard_.data(ClipboardDibFormat);
  ASSERT_TRUE(dib.has_value());
  ASSERT_GE(dib->size(), 40u);
  const auto u32At = [&](std::size_t at) {
    return std::uint32_t{(*dib)[at]} | std::uint32_t{(*dib)[at + 1]} << 8 | std::uint32_t{(*dib)[at + 2]} << 16 |
           std::uint32_t{(*dib)[at + 3]} << 24;
  };
  // Bytes 4 and 8 of the info header hold the width and height, which must be 3 and 2 after
  // conversion.
  EXPECT_EQ(u32At(4), 3u);
  EXPECT_EQ(u32At(8), 2u);
}

}  // namespace
