// ".QVQ" (parameters) and ".QVO" (parameters and picture) files.
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "numerics/Globals.h"
#include "platform/ByteIO.h"
#include "platform/FileIO.h"
#include "platform/Messages.h"
#include "render3d/QuatFrac.h"

namespace qv32 {
namespace {

constexpr std::size_t kOldVersionExtra = 45;  // bytes after the accuracy in versions below "Q004"
// Shown when a file records a picture but has no palette, which only happens below version "Q002",
// where the picture is never read; the parameters are applied regardless.
constexpr std::string_view kOldPictureNotice =
    "Older QVQ-files cannot be loaded with image information. Yet, all parameters are available for "
    "recalculation (click into the quaternion box).";

// Everything a file holds, read and checked before any of it reaches the object.
struct QuatFileContent {
  TQuatArea area;
  std::array<TQuatNumber, 4> julia;
  TQuatNumber bailoutSquare;
  TMemDims resolution;
  std::int32_t iterations = 0;
  std::int32_t colorCount = 0;
  // The two mode bytes and two zero bytes SaveToFile writes, read as one word that SetModesPacked
  // splits.
  std::uint32_t modes = 0;
  std::int32_t formula = 0;
  std::int32_t numericType = 0;
  std::int32_t accuracy = 0;
  // Present only from version "Q002" on.
  std::optional<TPalette256> palette;
  std::int32_t pictureMode = 0;  // 0 none
  TQuatPictureSize pictureSize;
  // A view into the file's bytes, not a copy: valid only while the buffer given to ParseQuatFile
  // lives.
  std::span<const std::uint8_t> pictureBytes;
};

// Numbers are written and read back as their raw bytes in the object's numeric type, with no
// conversion.
void WriteSlot(platform::ByteWriter& out, const TQuatNumber& slot) { out.raw(slot.bytes); }

TQuatNumber ReadSlot(platform::ByteReader& in) {
  TQuatNumber slot;
  in.raw(slot.bytes.data(), slot.bytes.size());
  return slot;
}

bool PictureModeValid(std::int32_t mode) { return mode == 1 || mode == 2 || mode == 4; }

bool PictureSizeValid(const TQuatPictureSize& size) {
  return size.Width >= 1 && size.Width <= MaxResolutionX * 16 && size.Height >= 1 && size.Height <= MaxResolutionY * 16;
}

// Reads and checks the parameters; the error code on refusal.
std::int32_t ParseQuatFile(std::span<const std::uint8_t> bytes, QuatFileContent& out) {
  // Header errors are told apart: a wrong product tag gives 13, a version not beginning with 'Q'
  // gives 12, anything else 11.
  platform::ByteReader in(bytes);
  const std::string product = in.fixedText(4);
  if (!in.ok()) return kQuatErrLoad;
  if (product != ProductTag) return kQuatErrNotQV32;
  const std::string version = in.fixedText(4);
  if (!in.ok()) return kQuatErrLoad;
  if (version[0] != 'Q') return kQuatErrNotQuat;

  for (TQuatNumber* slot : {&out.area.XL, &out.area.XR, &out.area.YT, &out.area.YB, &out.area.ZF, &out.area.ZB,
                            &out.area.W}) {
    *slot = ReadSlot(in);
  }
  for (TQuatNumber& slot : out.julia) slot = ReadSlot(in);
  in.skip(3 * 16);  // the steps follow from the area and the resolution
  out.bailoutSquare = ReadSlot(in);
  out.resolution.X = in.i32();
  out.resolution.Y = in.i32();
  out.resolution.Z = in.i32();
  out.iterations = in.i32();
  in.skip(8);
  out.colorCount = in.i32();
  out.modes = in.u32();
  out.formula = in.i32();
  out.numericType = in.i32();
  in.skip(4 + 12 + 4 + 4);  // reserved, state at writing, reserved
  out.accuracy = in.i32();
  // Versions compare as strings: "Q003" skips the 45 extra bytes and then reads a palette, "Q001"
  // skips them and has no palette.
  if (version < "Q004") in.skip(kOldVersionExtra);
  if (version >= "Q002") {
    TPalette256 palette;
    if (!palette.read(in)) return kQuatErrLoad;
    out.palette = palette;
  }
  out.pictureMode = in.u8();
  // This one check covers every read since the version.
  if (!in.ok()) return kQuatErrLoad;

  const auto axisValid = [](std::int32_t v) { return v >= 1 && v <= kQuatMaxResolution; };
  // The bounds match those of SetFractalType, SetPalette, SetIterations and SetResolution, so no
  // setter refuses a value once the file is applied.
  if (!IsQuatNumericType(out.numericType) || out.formula < 1 || out.formula > 8 || !axisValid(out.resolution.X) ||
      !axisValid(out.resolution.Y) || !axisValid(out.resolution.Z) ||
      !QuatVolumeFits(out.resolution) ||  // as the object will allocate it: never half applied
      out.colorCount < 0 || out.colorCount > 235 || out.iterations >= kQuatIterationLimit) {
    return kQuatErrLoad;
  }
  // Files below "Q002" stop here even with a picture mode, leaving pictureBytes empty.
  if (out.pictureMode == 0 || version < "Q002") return 0;

  out.pictureSize.Width = in.i32();
  out.pictureSize.Height = in.i32();
  out.pictureSize.Third = in.i32();
  in.skip(4);  // the stored byte size follows from the mode and the size
  if (!in.ok() || !PictureModeValid(out.pictureMode) || !PictureSizeValid(out.pictureSize)) return kQuatErrLoad;
  // The stored size is the mode's row length times the height, checked against what is left before
  // the view is taken.
  const auto stored = static_cast<std::size_t>(RowBytes(out.pictureMode, out.pictureSize.Width)) *
                      static_cast<std::size_t>(out.pictureSize.Height);
  if (in.remaining() < stored) return kQuatErrLoad;
  out.pictureBytes = in.view(stored);
  return 0;
}

}  // namespace

// An extension the caller gives is kept, so a picture file needs ".QVO" in the name.
bool TQuatFrac::SaveToFile(const std::filesystem::path& name, std::span<const std::uint8_t> picture,
                           bool withPicture) {
  std::filesystem::path target = name;
  if (!target.has_extension()) target += ".QVQ";

  platform::ByteWriter out;
  out.fixedText(ProductTag, 4);
  out.fixedText(QuatFileTag, 4);
  for (const TQuatNumber* slot : {&area_.XL, &area_.XR, &area_.YT, &area_.YB, &area_.ZF, &area_.ZB, &area_.W}) {
    WriteSlot(out, *slot);
  }
  for (const TQuatNumber& slot : julia_) WriteSlot(out, slot);
  for (const TQuatNumber& slot : steps_) WriteSlot(out, slot);
  WriteSlot(out, bailoutSquare_);
  out.i32(resX_);
  out.i32(resY_);
  out.i32(resZ_);
  out.i32(maxIterations_);
  out.zeros(8);
  out.i32(colorCount_);
  out.u8(juliaByte_);
  out.u8(secondMode_);
  out.zeros(2);
  out.i32(formula_);
  out.i32(numericType_);
  out.zeros(4 + 12);
  out.i32(state_);
  out.zeros(4);
  out.i32(accuracy_);
  palette_.write(out);

  const bool screenModeKnown = PictureModeValid(ScreenColorMode);
  // A picture is written only when asked for, after a magnified volume was made, and with a screen
  // mode of 1, 2 or 4; otherwise the mode byte is 0 and the save still succeeds.
  const bool pictureWanted = withPicture && bigVolumeDone_ && screenModeKnown;
  if (!pictureWanted) {
    out.u8(0);
  } else {
    const std::int32_t rowBytes = RowBytes(ScreenColorMode, pictureSize_.Width);
    // Computed in 64 bits: a row of 3000 bytes times 1000 rows gives 3000000, then checked against
    // the int32 range and the picture's length.
    const std::int64_t size = std::int64_t{rowBytes} * pictureSize_.Height;
    // A picture smaller than its recorded size would be read past its end.
    if (rowBytes < 0 || pictureSize_.Height < 0 || size > INT32_MAX || picture.size() < static_cast<std::size_t>(size)) {
      SetError(kQuatErrSave);
      return false;
    }
    out.u8(static_cast<std::uint8_t>(ScreenColorMode & 0xFF));
    out.i32(pictureSize_.Width);
    out.i32(pictureSize_.Height);
    // The third size is written as 0, and the byte size after it is skipped by the loader.
    out.i32(0);
    out.i32(static_cast<std::int32_t>(size));
    out.raw(picture.first(static_cast<std::size_t>(size)));
  }
  if (!platform::writeFileAtomically(target, out.bytes())) {
    SetError(kQuatErrSave);
    return false;
  }
  return true;
}

std::int32_t TQuatFrac::LoadFromFile(const std::filesystem::path& name, std::vector<std::uint8_t>& picture,
                                     TQuatPictureSize& size) {
  // Emptied first, so every failing return leaves no picture.
  picture.clear();
  const auto bytes = platform::readWholeFile(name);
  if (!bytes) {
    SetError(kQuatErrLoad);
    return 0;
  }
  QuatFileContent content;
  // Nothing of the object has changed up to here; SetError also shows the message.
  if (const std::int32_t error = ParseQuatFile(*bytes, content); error != 0) {
    SetError(error);
    return 0;
  }
  const bool hasPicture = !content.pictureBytes.empty();
  std::vector<std::uint8_t> converted;
  if (hasPicture) {
    if (!PictureModeValid(ScreenColorMode)) {
      SetError(kQuatErrLoad);
      return 0;
    }
    // Sized for the screen's mode, which can differ from the stored size when the file's mode is
    // another.
    const auto bytesWanted = static_cast<std::size_t>(RowBytes(ScreenColorMode, content.pictureSize.Width)) *
                             static_cast<std::size_t>(content.pictureSize.Height);
    if (bytesWanted > static_cast<std::size_t>(INT32_MAX)) {
      SetError(kQuatErrLoad);
      return 0;
    }
    // An allocation failure is not yet fatal: the parameters are still applied and error 14 is set
    // afterwards.
    try {
      converted.resize(bytesWanted);
    } catch (const std::bad_alloc&) {
      converted.clear();
    }
    if (converted.size() == bytesWanted) {
      if (content.pictureMode == ScreenColorMode) {
        // Same mode and width give the same row length, so the stored bytes are exactly
        // bytesWanted long.
        std::memcpy(converted.data(), content.pictureBytes.data(), bytesWanted);
      } else {
        const TPaletteEntries& entries = content.palette ? content.palette->entries : palette_.entries;
        if (!ConvertPixelRows(converted, entries, {content.pictureSize.Width, content.pictureSize.Height},
                              content.pictureMode, ScreenColorMode, content.pictureBytes)) {
          SetError(kQuatErrLoad);
          return 0;
        }
      }
    }
  }

  // Every value has been checked: from here on the file is applied whole.
  SetNumericType(content.numericType);
  SetIterations(content.iterations);
  SetModesPacked(content.modes);
  bailoutSquare_ = content.bailoutSquare;
  colorCount_ = content.colorCount;
  SetFractalType(content.formula);
  Invalidate();
  // Raw slots are taken as they stand, which is why the file's numeric type is set first; the
  // steps are recomputed without choosing a type.
  SetAreaRaw(content.area);
  // Goes through SetJuliaConst, which sets the Julia byte again: 0 when all four values are zero,
  // else 1, whatever the modes word held.
  SetJuliaConstRaw(content.julia);
  // Rounds each axis up to a multiple of 4, rebuilds the volume when the size changes and
  // recomputes the steps with the new resolution.
  SetResolution(content.resolution);
  accuracy_ = content.accuracy;
  if (content.palette) SetPalette(colorCount_, &*content.palette);

  if (content.pictureMode != 0 && !content.palette) {
    platform::messages().show(platform::MessageKind::Information, kOldPictureNotice);
    return 0;
  }
  if (!hasPicture) return 0;
  if (converted.empty()) {
    SetError(kQuatErrPictureMemory);
    return 0;
  }
  picture = std::move(converted);
  size = content.pictureSize;
  return static_cast<std::int32_t>(picture.size());
}

}  // namespace qv32
