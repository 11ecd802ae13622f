/*
 * Connects the program's numbered clipboard formats to Qt's MIME-typed clipboard. Each registered
 * name gets its own id and MIME type, and the bitmap format travels as a whole BMP file. So
 * setData adds a file header to DIB bytes, and data strips it again, also turning a picture copied
 * in another format into a DIB. Before one format is replaced, every other format already on the
 * clipboard is copied so it survives. Both conversions use dibBitsOffset to find where the pixel
 * rows begin.
 */
#include "platform/qt/QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <memory>

#include "platform/ByteIO.h"

namespace qv32::platform {

namespace {

constexpr std::uint32_t FirstRegisteredFormat = 0xC000;  // above every predefined format
constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t MinInfoHeaderSize = 40;
constexpr std::uint32_t BitFieldsCompression = 3;
const QString BitmapMime = QStringLiteral("image/bmp");

QByteArray toByteArray(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::vector<std::uint8_t> toBytes(const QByteArray& array) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(array.constData());
  return {p, p + array.size()};
}

// Bytes from the start of the DIB to its first pixel row: the info header, then the colour
// table or, for bit-field bitmaps with the short header, the three channel masks.
std::optional<std::uint64_t> dibBitsOffset(const std::vector<std::uint8_t>& dib) {
  // Fields are read at fixed positions. A buffer too short for them leaves in.ok() false, and that
  // is checked once after all the reads.
  ByteReader in(dib);
  const std::uint32_t headerSize = in.u32();
  in.skip(8);  // width, height
  in.u16();    // planes
  const std::uint16_t bitCount = in.u16();
  const std::uint32_t compression = in.u32();
  in.skip(12);  // image size, resolution
  const std::uint32_t colorsUsed = in.u32();
  if (!in.ok() || headerSize < MinInfoHeaderSize) return std::nullopt;
  std::uint64_t tableEntries = 0;
  // An 8-bit DIB with colorsUsed 0 gets 1 << 8 = 256 entries, so the offset is 40 + 4 * 256 =
  // 1064. A 24-bit DIB with colorsUsed 0 gets no table.
  if (bitCount != 0 && bitCount <= 8) tableEntries = colorsUsed != 0 ? colorsUsed : (std::uint64_t{1} << bitCount);
  else if (colorsUsed != 0) tableEntries = colorsUsed;
  // Only the short 40-byte header is followed by the three masks, each counted as one 4-byte
  // entry.
  if (compression == BitFieldsCompression && headerSize == MinInfoHeaderSize) tableEntries += 3;
  const std::uint64_t offset = std::uint64_t{headerSize} + 4 * tableEntries;
  // An offset equal to the size, with no rows after it, is still accepted.
  if (offset > dib.size()) return std::nullopt;
  return offset;
}

// Copies every format of the current clipboard contents so that one of them can be replaced.
std::unique_ptr<QMimeData> copyOf(const QMimeData* current) {
  auto copy = std::make_unique<QMimeData>();
  if (current == nullptr) return copy;
  for (const QString& format : current->formats()) copy->setData(format, current->data(format));
  return copy;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> dibToBmpFile(const std::vector<std::uint8_t>& dib) {
  const auto bitsOffset = dibBitsOffset(dib);
  // The sum is done in 64 bits so a DIB near UINT32_MAX is rejected instead of wrapping.
  const std::uint64_t fileSize = FileHeaderSize + std::uint64_t{dib.size()};
  if (!bitsOffset || fileSize > UINT32_MAX) return std::nullopt;
  ByteWriter out;
  out.u8('B');
  out.u8('M');
  out.u32(static_cast<std::uint32_t>(fileSize));
  out.u16(0);
  out.u16(0);
  // The file's row offset counts the 14 header bytes too: 14 + 1064 = 1078 for the 8-bit example.
  out.u32(static_cast<std::uint32_t>(FileHeaderSize + *bitsOffset));
  out.raw(std::span<const std::uint8_t>(dib));
  return out.take();
}

std::optional<std::vector<std::uint8_t>> bmpFileToDib(const std::vector<std::uint8_t>& file) {
  if (file.size() < FileHeaderSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  ByteReader header(file);
  // Skips the signature, size and two zero words to reach the row offset stored at byte 10.
  header.skip(10);
  const std::uint32_t fileBitsOffset = header.u32();
  const std::vector<std::uint8_t> dib(file.begin() + FileHeaderSize, file.end());
  const auto bitsOffset = dibBitsOffset(dib);
  if (!header.ok() || !bitsOffset) return std::nullopt;
  // Writers may leave a gap between the colour table and the rows; a DIB has none.
  const std::uint64_t rowsAt = std::uint64_t{fileBitsOffset} >= FileHeaderSize + *bitsOffset
                                   ? fileBitsOffset - FileHeaderSize
                                   : *bitsOffset;
  // For example, an 8-bit file whose row offset is 1100 gives rowsAt 1086, so the 22 gap bytes
  // after the table are dropped. An offset below header plus table falls back to bitsOffset.
  if (rowsAt > dib.size()) return std::nullopt;
  // The result is header and table, then the rows from rowsAt, so the rows follow the table
  // directly.
  std::vector<std::uint8_t> result(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(*bitsOffset));
  result.insert(result.end(), dib.begin() + static_cast<std::ptrdiff_t>(rowsAt), dib.end());
  return result;
}

QtClipboard::QtClipboard() : clipboard_(QGuiApplication::clipboard()) {}

std::uint32_t QtClipboard::registerFormat(std::string_view name) {
  // The transparent comparator lets a string_view be looked up without building a string. A
  // repeated name returns its first id.
  if (const auto it = ids_.find(name); it != ids_.end()) return it->second;
  // Ids follow registration order: the first name gets FirstRegisteredFormat, the second one more,
  // and so on.
  const auto id = FirstRegisteredFormat + static_cast<std::uint32_t>(ids_.size());
  ids_.emplace(std::string(name), id);
  names_.emplace(id, std::string(name));
  return id;
}

QString QtClipboard::mimeType(std::uint32_t format) const {
  if (format == ClipboardDibFormat) return BitmapMime;
  const auto it = names_.find(format);
  if (it == names_.end()) return {};
  // The registered name is embedded in the MIME type, so the same name maps to the same type each
  // time.
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QString::fromStdString(it->second));
}

bool QtClipboard::setData(std::uint32_t format, std::vector<std::uint8_t> bytes) {
  const QString mime = mimeType(format);
  if (mime.isEmpty() || clipboard_ == nullptr) return false;
  if (format == ClipboardDibFormat) {
    auto file = dibToBmpFile(bytes);
    if (!file) return false;
    bytes = std::move(*file);
  }
  // Without this copy, setting one format would drop every other format already on the clipboard.
  auto contents = copyOf(clipboard_->mimeData());
  contents->setData(mime, toByteArray(bytes));
  clipboard_->setMimeData(contents.release());  // the clipboard owns it now
  // A clipboard held elsewhere keeps its old contents.
  const QMimeData* now = clipboard_->mimeData();
  return now != nullptr && now->hasFormat(mime);
}

std::optional<std::vector<std::uint8_t>> QtClipboard::data(std::uint32_t format) const {
  const QString mime = mimeType(format);
  const QMimeData* contents = clipboard_ != nullptr ? clipboard_->mimeData() : nullptr;
  if (mime.isEmpty() || contents == nullptr) return std::nullopt;
  if (format != ClipboardDibFormat) {
    if (!contents->hasFormat(mime)) return std::nullopt;
    return toBytes(contents->data(mime));
  }
  // Our own bitmaps were stored as BMP files, so only the header is stripped.
  if (contents->hasFormat(mime)) return bmpFileToDib(toBytes(contents->data(mime)));
  // A picture another program copied in a format of its own.
  if (!contents->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(contents->imageData());
  QByteArray file;
  QBuffer buffer(&file);
  // The image is encoded to BMP in memory, then parsed exactly like a stored bitmap.
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) return std::nullopt;
  return bmpFileToDib(toBytes(file));
}

void QtClipboard::clear() {
  // Clears every format on the clipboard, not only the registered ones.
  if (clipboard_ != nullptr) clipboard_->clear();
}

}  // namespace qv32::platform
