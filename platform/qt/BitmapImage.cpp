/*
 * Maps bitmap depths to Qt formats and builds a QImage that reads the bitmap's pixels in place.
 */
#include "platform/qt/BitmapImage.h"

#include <QList>

namespace qv32::platform {

QImage::Format imageFormatFor(std::int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return QImage::Format_Indexed8;
    case 16:
      return QImage::Format_RGB16;
    case 24:
      return QImage::Format_BGR888;
    case 32:
      return QImage::Format_RGB32;
    default:
      return QImage::Format_Invalid;
  }
}

QImage wrapBitmap(const Bitmap& bitmap, const ColorTable* colors) {
  const QImage::Format format = imageFormatFor(bitmap.bitsPerPixel());
  if (bitmap.empty() || format == QImage::Format_Invalid) return {};
  // The const-pointer constructor neither copies nor owns the rows. The stride comes from the
  // bitmap, so padded lines are read correctly.
  QImage image(bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine(), format);
  if (format == QImage::Format_Indexed8) {
    const ColorTable& table = colors != nullptr ? *colors : bitmap.colorTable();
    QList<QRgb> qtTable;
    qtTable.reserve(static_cast<qsizetype>(table.size()));
    // Forces the top byte to 0xFF so every entry is opaque: 0x00123456 becomes 0xFF123456.
    for (const std::uint32_t c : table) qtTable.append(0xFF000000u | (c & 0x00FFFFFFu));
    image.setColorTable(qtTable);
  }
  return image;
}

}  // namespace qv32::platform
