/*
 * Serialises and parses TAnimObj records field by field, in one fixed order that WriteRecord and
 * ReadRecord must keep in step. Counted fields carry a signed 32-bit length that is checked
 * against the bytes left before any view is taken. ReadRecord fills a copy and moves it in only at
 * the end. The pixels of a 2D or picture record may be rebuilt for the display's colour mode. Copy
 * and move re-aim the palette pointer in Params at the record's own palette whenever the source's
 * pointed at its own.
 */
#include "animation/core/AnimRecord.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "numerics/Globals.h"
#include "platform/StoredText.h"

namespace qv32 {
namespace {

void writeVector(platform::ByteWriter& out, const TVector4& vector) {
  for (const float value : {vector.X, vector.Y, vector.Z, vector.W}) out.f32(value);
}

void readVector(platform::ByteReader& in, TVector4& vector) {
  for (float* value : {&vector.X, &vector.Y, &vector.Z, &vector.W}) *value = in.f32();
}

// Layout must match read3DBlock: four single bytes, four 4-byte fields, then two 16-byte vectors,
// 4 + 16 + 32 = 52 bytes, the size TAnimPars::k3DBlockByteSize names.
void write3DBlock(platform::ByteWriter& out, const TAnimPars& p) {
  out.u8(p.Solid);
  out.u8(p.SolidStyle);
  out.u8(p.Perspective);
  out.u8(p.Reserved3D);
  out.i32(p.InsideColor);
  out.i32(p.OutsideColor);
  out.f32(p.Relief);
  out.i32(p.Ratio);
  writeVector(out, p.Rotation);
  writeVector(out, p.Scale);
}

void read3DBlock(platform::ByteReader& in, TAnimPars& p) {
  p.Solid = in.u8();
  p.SolidStyle = in.u8();
  p.Perspective = in.u8();
  p.Reserved3D = in.u8();
  p.InsideColor = in.i32();
  p.OutsideColor = in.i32();
  p.Relief = in.f32();
  p.Ratio = in.i32();
  readVector(in, p.Rotation);
  readVector(in, p.Scale);
}

// Stored after the two strings: 1 + 3 + 16 + 1 + 3 + 12 = 36 bytes, TAnimTxtPars::kFixedByteSize;
// the three-byte gaps are written as zeros and skipped on read, so their content never matters.
void writeTextFixed(platform::ByteWriter& out, const TAnimTxtPars& t) {
  out.u8(t.Style);
  out.zeros(3);
  out.i32(t.FontHeight);
  out.i32(t.TextColor);
  out.i32(t.Effect);
  out.i32(t.EffectMode);
  out.u8(t.Alignment);
  out.zeros(3);
  out.i32(t.TextPause);
  out.i32(t.TextSpeed);
  out.f32(t.LineDistance);
}

void readTextFixed(platform::ByteReader& in, TAnimTxtPars& t) {
  t.Style = in.u8();
  in.skip(3);
  t.FontHeight = in.i32();
  t.TextColor = in.i32();
  t.Effect = in.i32();
  t.EffectMode = in.i32();
  t.Alignment = in.u8();
  in.skip(3);
  t.TextPause = in.i32();
  t.TextSpeed = in.i32();
  t.LineDistance = in.f32();
}

bool isPixelMode(TColorMode mode) { return mode == 1 || mode == 2 || mode == 4; }

// Only pixels of one real pixel format can be rebuilt for another; index buffers and images
// read before a display exists stay as stored.
bool NeedsPixelConversion(TColorMode stored) {
  return isPixelMode(stored) && isPixelMode(ScreenColorMode) && stored != ScreenColorMode;
}

// Length prefix of a counted field, or nothing when it claims more bytes than are left.
std::optional<std::size_t> readLength(platform::ByteReader& in) {
  const std::int32_t length = in.i32();
  if (!in.ok()) return std::nullopt;
  // Zero or negative counts as empty; only the four prefix bytes are consumed.
  if (length <= 0) return std::size_t{0};
  const auto size = static_cast<std::size_t>(length);
  // Example: a prefix of 100 with 40 bytes left fails here rather than giving a short view.
  if (size > in.remaining()) return std::nullopt;
  return size;
}

// Pixels of a 2D image or picture stored in another colour mode than the display's: the block
// is rebuilt row by row for the display. The stored block must hold all rows it claims, and the
// reader always ends behind the whole stored block so that the following fields stay in place.
bool readConvertedImage(std::span<const std::uint8_t> stored, const TFracParams& params,
                        const TPaletteEntries& palette, std::vector<std::uint8_t>& image) {
  const TColorMode from = params.ColorMode;
  const TColorMode to = ScreenColorMode;
  if (params.Width <= 0 || params.Height <= 0) return false;
  // Kept in 64 bits so the row-times-height products below cannot overflow before they are
  // checked.
  const std::int64_t sourceRow = RowBytes(from, params.Width);
  const std::int64_t targetRow = RowBytes(to, params.Width);
  if (sourceRow <= 0 || targetRow <= 0) return false;
  if (sourceRow * params.Height > static_cast<std::int64_t>(stored.size())) return false;
  const std::int64_t targetSize = targetRow * params.Height;
  // The rebuilt block must stay countable by the signed 32-bit length WriteRecBytes writes.
  if (targetSize > std::numeric_limits<std::int32_t>::max()) return false;
  std::vector<std::uint8_t> converted(static_cast<std::size_t>(targetSize), 0);
  if (!ConvertPixelRows(converted, palette, TPoint{params.Width, params.Height}, from, to, stored)) return false;
  // `image` is replaced only after a full conversion; on failure it keeps its old content.
  image = std::move(converted);
  return true;
}

bool isDefinedKind(std::uint8_t kind) { return kind >= ak2D && kind <= akTextPage; }

// The pixels of a 2D start image or a picture: the padded rows of its width and height in the
// stored colour mode, exactly. Any other size could be neither shown nor converted.
bool fitsItsSize(std::size_t stored, const TFracParams& params) {
  if (params.Width <= 0 || params.Height <= 0) return false;
  const std::int64_t rowBytes = std::int64_t{params.Width} * BytesPerPixel(params.ColorMode);
  // Rows are padded to a multiple of 4 bytes. Example: width 3 at 3 bytes per pixel gives 9,
  // padded to 12; height 2 then needs exactly 24 stored bytes.
  const std::int64_t paddedRow = (rowBytes + 3) / 4 * 4;
  return paddedRow * params.Height == static_cast<std::int64_t>(stored);
}

bool readImage(platform::ByteReader& in, std::uint8_t kind, const TFracParams& params,
               const TPaletteEntries& palette, std::vector<std::uint8_t>& image) {
  const auto size = readLength(in);
  if (!size) return false;
  // A zero length means no image: the buffer is cleared rather than kept.
  if (*size == 0) {
    image.clear();
    return true;
  }
  const std::span<const std::uint8_t> stored = in.view(*size);
  if (!in.ok()) return false;
  // Only 2D and picture pixels are size-checked and converted; every other kind's bytes are copied
  // as stored.
  const bool pixelsForDisplay = kind == ak2D || kind == akPicture;
  if (pixelsForDisplay && !fitsItsSize(stored.size(), params)) return false;
  if (pixelsForDisplay && NeedsPixelConversion(params.ColorMode))
    return readConvertedImage(stored, params, palette, image);
  image.assign(stored.begin(), stored.end());
  return true;
}

}  // namespace

TAnimObj::TAnimObj(const TAnimObj& other) { copyFrom(other); }

TAnimObj& TAnimObj::operator=(const TAnimObj& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

TAnimObj::TAnimObj(TAnimObj&& other) noexcept { *this = std::move(other); }

TAnimObj& TAnimObj::operator=(TAnimObj&& other) noexcept {
  if (this == &other) return *this;
  // Taken before Pars moves: the moved pointer would still aim into `other`, so it must be
  // repointed when it referred to other's own palette.
  const bool ownPalette = other.Pars.Params.Palette == &other.Pars.Palette;
  Kind = other.Kind;
  SubMode = other.SubMode;
  Name = std::move(other.Name);
  FullSize = other.FullSize;
  Aspect43 = other.Aspect43;
  InfoCorner = other.InfoCorner;
  ResolIndex = other.ResolIndex;
  CyclingSpeed = other.CyclingSpeed;
  Pars = std::move(other.Pars);
  Instructions = std::move(other.Instructions);
  if (ownPalette) RepointPalette();
  return *this;
}

void TAnimObj::copyFrom(const TAnimObj& other) {
  Kind = other.Kind;
  SubMode = other.SubMode;
  Name = other.Name;
  FullSize = other.FullSize;
  Aspect43 = other.Aspect43;
  InfoCorner = other.InfoCorner;
  ResolIndex = other.ResolIndex;
  CyclingSpeed = other.CyclingSpeed;
  Pars = other.Pars;
  Instructions = other.Instructions;
  // The copied Pars keeps other's palette pointer; it is repointed only when it aimed at other's
  // own palette, while a pointer to any other palette is kept as is.
  if (other.Pars.Params.Palette == &other.Pars.Palette) RepointPalette();
}

void TAnimObj::Clear() {
  Kind = akEmpty;
  SubMode = 0;
  FullSize = 0;
  Aspect43 = 0;
  InfoCorner = 0;
  ResolIndex = 0;
  CyclingSpeed = 0;
  // Built once: a zero-filled block of the params' stored size, parsed into params; if that parse
  // fails, default-constructed params are used.
  static const std::vector<std::uint8_t> zeroParams(TFracParams::kByteSize, 0);
  Pars = TAnimPars{};
  Pars.Params = TFracParams::fromBytes(zeroParams).value_or(TFracParams{});
  Pars.Palette.version = 0;
  Pars.Palette.count = 0;
  Instructions.clear();
  Name.clear();
}

// The field order must mirror ReadRecord exactly. A text page stops after its strings and 36 fixed
// bytes; no params, palette, image or instructions are written for it.
void TAnimObj::WriteRecord(platform::ByteWriter& out) const {
  out.u8(Kind);
  out.u8(SubMode);
  WriteRecString(out, Name);
  if (Kind == akTextPage) {
    WriteRecString(out, Pars.TxtPars.Text);
    WriteRecString(out, Pars.TxtPars.FontName);
    writeTextFixed(out, Pars.TxtPars);
    return;
  }
  out.u8(FullSize);
  out.u8(Aspect43);
  out.i8(InfoCorner);
  out.i8(ResolIndex);
  out.i8(CyclingSpeed);
  Pars.Params.write(out);
  Pars.Palette.write(out);
  out.i32(Pars.Steps);
  out.i32(Pars.Pause);
  WriteRecBytes(out, Pars.Image);
  out.i32(Pars.ZoomQuality);
  write3DBlock(out, Pars);
  WriteRecBytes(out, Instructions);
}

bool TAnimObj::ReadRecord(platform::ByteReader& in) {
  // Everything goes into a copy first, so a failure leaves this record untouched; a text page
  // keeps the fields it does not store.
  TAnimObj r(*this);
  r.Kind = in.u8();
  r.SubMode = in.u8();
  if (!in.ok() || !isDefinedKind(r.Kind) || !ReadRecString(in, r.Name)) return false;
  if (r.Kind == akTextPage) {
    if (!ReadRecString(in, r.Pars.TxtPars.Text) || !ReadRecString(in, r.Pars.TxtPars.FontName)) return false;
    readTextFixed(in, r.Pars.TxtPars);
    if (!in.ok()) return false;
    *this = std::move(r);
    return true;
  }
  r.FullSize = in.u8();
  r.Aspect43 = in.u8();
  r.InfoCorner = in.i8();
  r.ResolIndex = in.i8();
  r.CyclingSpeed = in.i8();
  if (!in.ok() || !r.Pars.Params.read(in) || !r.Pars.Palette.read(in)) return false;
  // Params was just read into r; pointing it at r's palette makes the final move, which then sees
  // an own palette, repoint it again at this record's palette.
  r.RepointPalette();
  r.Pars.Steps = in.i32();
  r.Pars.Pause = in.i32();
  // readImage checks and converts with the params just read, size and stored colour mode, before
  // that mode is switched below.
  if (!in.ok() || !readImage(in, r.Kind, r.Pars.Params, r.Pars.Palette.entries, r.Pars.Image)) return false;
  // A loaded record always describes pixels in the display's colour mode.
  if (r.Pars.Params.ColorMode > 0 && isPixelMode(ScreenColorMode))
    r.Pars.Params.ColorMode = static_cast<std::int8_t>(ScreenColorMode);
  r.Pars.ZoomQuality = in.i32();
  read3DBlock(in, r.Pars);
  if (!in.ok() || !ReadRecBytes(in, r.Instructions)) return false;
  *this = std::move(r);
  return true;
}

void WriteRecString(platform::ByteWriter& out, const std::string& text) {
  const std::vector<std::uint8_t> bytes = EncodeStoredText(text);
  out.i32(static_cast<std::int32_t>(bytes.size()));
  out.raw(bytes);
}

void WriteRecBytes(platform::ByteWriter& out, const std::vector<std::uint8_t>& bytes) {
  out.i32(static_cast<std::int32_t>(bytes.size()));
  out.raw(bytes);
}

bool ReadRecString(platform::ByteReader& in, std::string& text) {
  const auto size = readLength(in);
  if (!size) return false;
  const std::span<const std::uint8_t> bytes = in.view(*size);
  if (!in.ok()) return false;
  // The length checked is that of the stored encoding, decoded only once the whole view is
  // available.
  text = DecodeStoredText(bytes);
  return true;
}

bool ReadRecBytes(platform::ByteReader& in, std::vector<std::uint8_t>& bytes) {
  const auto size = readLength(in);
  if (!size) return false;
  const std::span<const std::uint8_t> view = in.view(*size);
  if (!in.ok()) return false;
  bytes.assign(view.begin(), view.end());
  return true;
}

}  // namespace qv32
