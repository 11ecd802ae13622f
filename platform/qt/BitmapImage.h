#pragma once
// A QImage over a Bitmap's own memory: the lower layers keep writing the bytes and Qt shows them
// without any pixel being copied.
#include <QImage>

#include "platform/Bitmap.h"

namespace qv32::platform {

// The Qt format that reads a bitmap's rows as they lie: 8 bits through the colour table, 16 bits
// as 5-6-5 words (our high-colour words keep green's lowest bit 0, so 5-6-5 shows them right),
// 24 bits as blue-green-red bytes, 32 bits as 0x00RRGGBB. Format_Invalid for anything else.
// Qt's 32-bit format expects 0xFF in the top byte and copies it along as alpha, so a surface
// that receives a 32-bit picture must be made opaque where it went (PaintBoxWidget does).
QImage::Format imageFormatFor(std::int32_t bitsPerPixel);

// Read-only view of the bitmap's pixels; valid while the bitmap keeps its size and format.
// 8-bit bitmaps are shown through `colors` (a realised palette) when given, else their own table.
QImage wrapBitmap(const Bitmap& bitmap, const ColorTable* colors = nullptr);

}  // namespace qv32::platform
