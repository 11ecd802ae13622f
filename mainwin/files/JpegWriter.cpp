// libjpeg reports errors through a callback that must not return; it leaves by longjmp back into
// compressJpeg, whose frame (and every frame it skips) holds no object with a destructor.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses size_t and FILE without including their headers
#include <new>

#include <jpeglib.h>

#include "mainwin/files/ImageExport.h"

namespace qv32 {

namespace {

constexpr std::size_t kFirstChunkBytes = 64 * 1024;
// From this quality on the colour keeps full resolution (4:4:4).
constexpr int kFullChromaQuality = 90;

struct JpegSession {
  std::jmp_buf failure;
  jpeg_error_mgr errors;
  jpeg_destination_mgr destination;
  std::vector<std::uint8_t>* output = nullptr;
  const platform::Bitmap* picture = nullptr;
  std::uint8_t* rgbRow = nullptr;
  int quality = 100;
};

JpegSession& sessionOf(j_common_ptr cinfo) { return *static_cast<JpegSession*>(cinfo->client_data); }
JpegSession& sessionOf(j_compress_ptr cinfo) { return *static_cast<JpegSession*>(cinfo->client_data); }

[[noreturn]] void leaveOnError(j_common_ptr cinfo) { std::longjmp(sessionOf(cinfo).failure, 1); }
void ignoreMessage(j_common_ptr) {}

// The compressed bytes go straight into the session's vector, which grows by doubling.
void startOutput(j_compress_ptr cinfo) {
  JpegSession& s = sessionOf(cinfo);
  bool grown = false;
  try {
    s.output->resize(kFirstChunkBytes);
    grown = true;
  } catch (const std::bad_alloc&) {
  }
  if (!grown) std::longjmp(s.failure, 1);
  s.destination.next_output_byte = s.output->data();
  s.destination.free_in_buffer = s.output->size();
}

boolean growOutput(j_compress_ptr cinfo) {
  JpegSession& s = sessionOf(cinfo);
  // Called with the whole buffer full, whatever free_in_buffer says.
  const std::size_t used = s.output->size();
  bool grown = false;
  try {
    s.output->resize(used * 2);
    grown = true;
  } catch (const std::bad_alloc&) {
  }
  if (!grown) std::longjmp(s.failure, 1);
  s.destination.next_output_byte = s.output->data() + used;
  s.destination.free_in_buffer = s.output->size() - used;
  return TRUE;
}

void finishOutput(j_compress_ptr cinfo) {
  JpegSession& s = sessionOf(cinfo);
  s.output->resize(s.output->size() - s.destination.free_in_buffer);
}

// Row y of the picture as red, green, blue (the picture holds blue, green, red or indexes).
void fillRgbRow(const platform::Bitmap& picture, std::int32_t y, std::uint8_t* rgb) {
  const std::uint8_t* row = picture.scanLine(y);
  for (std::int32_t x = 0; x < picture.width(); ++x, rgb += 3) {
    if (picture.bitsPerPixel() == 8) {
      const std::uint32_t color = picture.colorTable()[row[x]];
      rgb[0] = static_cast<std::uint8_t>(color >> 16);
      rgb[1] = static_cast<std::uint8_t>(color >> 8);
      rgb[2] = static_cast<std::uint8_t>(color);
    } else {
      const std::uint8_t* bgr = row + 3 * x;
      rgb[0] = bgr[2];
      rgb[1] = bgr[1];
      rgb[2] = bgr[0];
    }
  }
}

bool compressJpeg(JpegSession& s, jpeg_compress_struct& cinfo) {
  if (setjmp(s.failure) != 0) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.client_data = &s;
  cinfo.dest = &s.destination;
  cinfo.image_width = static_cast<JDIMENSION>(s.picture->width());
  cinfo.image_height = static_cast<JDIMENSION>(s.picture->height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, s.quality, TRUE);
  // The library halves the colour resolution by default; at high qualities the thin colour bands
  // of a fractal would smear, so every component keeps every pixel.
  if (s.quality >= kFullChromaQuality)
    for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    fillRgbRow(*s.picture, static_cast<std::int32_t>(cinfo.next_scanline), s.rgbRow);
    JSAMPROW row = s.rgbRow;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const platform::Bitmap& picture, std::int32_t quality) {
  const std::int32_t depth = picture.bitsPerPixel();
  if (picture.empty() || (depth != 8 && depth != 24)) return std::nullopt;

  std::vector<std::uint8_t> output;
  std::vector<std::uint8_t> rgbRow(static_cast<std::size_t>(picture.width()) * 3);
  JpegSession session{};
  session.output = &output;
  session.picture = &picture;
  session.rgbRow = rgbRow.data();
  session.quality = std::clamp(quality, 1, 100);
  session.destination.init_destination = startOutput;
  session.destination.empty_output_buffer = growOutput;
  session.destination.term_destination = finishOutput;

  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg_std_error(&session.errors);
  session.errors.error_exit = leaveOnError;
  session.errors.output_message = ignoreMessage;
  // Errors during creation already need the session.
  cinfo.client_data = &session;
  if (!compressJpeg(session, cinfo)) return std::nullopt;
  return output;
}

}  // namespace qv32
