/*
 * Both entry points fill a fresh picture through Prepare and save it: encodeGif to memory, raising
 * on error, and exportGif to a file, returning errors as a result.
 */
#include "gif/GifExport.h"

#include <new>

#include "gif/GifPicture.h"

namespace qv32::gif {

namespace {

void Prepare(TGifPicture& gif, const platform::Bitmap& picture, std::int32_t paletteColors) {
  if (picture.empty()) throw EGifError("Invalid image dimensions");
  // Only 8-bit pictures use paletteColors here, and then it must lie in 1..256.
  if (picture.bitsPerPixel() == 8 && (paletteColors < 1 || paletteColors > 256))
    throw EGifError("Invalid color index");
  gif.DitherMode = dmFloydSteinberg;
  gif.Assign(picture, paletteColors);
}

}  // namespace

std::vector<std::uint8_t> encodeGif(const platform::Bitmap& picture, std::int32_t paletteColors) {
  TGifPicture gif;
  Prepare(gif, picture, paletteColors);
  TGifMemoryOutput bytes;
  gif.SaveToStream(bytes);
  return bytes.Take();
}

GifExportResult exportGif(const platform::Bitmap& picture, const std::filesystem::path& file,
                          std::int32_t paletteColors) {
  try {
    TGifPicture gif;
    Prepare(gif, picture, paletteColors);
    gif.SaveToFile(file);
    return {true, {}};
  } catch (const std::bad_alloc&) {
    return {false, "Out of memory"};
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
}

}  // namespace qv32::gif
