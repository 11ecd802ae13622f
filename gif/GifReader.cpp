/*
 * Decodes GIF bytes into a TGifPicture in three parts. First comes the screen descriptor with an
 * optional global colour map, then blocks of extensions and image descriptors whose LZW data is
 * decoded into frames, then the trailer. LoadFromStream runs these steps in order and reports
 * progress. On any failure it rewinds the stream to where it began, turning exhausted memory into
 * EGifError. Frame sizes are bounded per frame and by a pixel budget shared across all frames of
 * one load.
 */
#include "gif/GifReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifItems.h"
#include "gif/GifPicture.h"
#include "gif/LzwDecoder.h"
#include "platform/ByteIO.h"
#include "platform/FileIO.h"

namespace qv32::gif {

namespace {

constexpr char LoadingText[] = "Loading...";
constexpr std::size_t SignaturePrefix = 4;  // some containers put 4 bytes in front of "GIF"

// Only the first three bytes are compared, ignoring case; the version bytes are not checked.
bool IsSignature(const std::array<std::uint8_t, 6>& bytes) {
  return std::toupper(bytes[0]) == 'G' && std::toupper(bytes[1]) == 'I' && std::toupper(bytes[2]) == 'F';
}

void LoadColorMap(TGifColorMap& map, TGifInput& stream, int count) {
  map.Clear();
  std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * 3);
  ReadCheck(stream, entries.data(), entries.size());
  // Each entry takes three consecutive bytes; a short table throws through ReadCheck.
  for (std::size_t i = 0; i < entries.size(); i += 3) map.Add(MakeColor(entries[i], entries[i + 1], entries[i + 2]));
}

// The table size bits allow 2..256 entries only; the check guards the allocation all the same.
int TableSize(std::uint8_t packed, const char* message) {
  // Example: low bits 0 give 2 entries, low bits 7 give 256.
  const int count = 2 << (packed & 7);
  if (count < 2 || count > TGifColorMap::MaxColors) throw EGifError(message);
  return count;
}

// Zero bytes between blocks are skipped; returns false at end of data.
bool NextNonZeroByte(TGifInput& stream, std::uint8_t& b) {
  while (stream.Read(&b, 1) == 1)
    if (b != 0) return true;
  return false;
}

}  // namespace

std::size_t TGifInput::Read(std::uint8_t* out, std::size_t count) {
  // At end of data fewer bytes are copied, and the position moves only by that many.
  const std::size_t n = std::min(count, Remaining());
  if (n > 0) std::memcpy(out, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::uint8_t ReadByte(TGifInput& stream) {
  std::uint8_t b = 0;
  // At end of data this reads as 0, indistinguishable from a real zero byte.
  return stream.Read(&b, 1) == 1 ? b : 0;
}

void ReadCheck(TGifInput& stream, std::uint8_t* out, std::size_t count) {
  if (stream.Read(out, count) != count) throw EGifError("Premature end of data");
}

// Reads sub-blocks, each a size byte and that many bytes, until a size of 0 or end of data; only a
// block cut short throws.
void ReadStrings(TGifInput& stream, std::vector<std::string>& lines) {
  lines.clear();
  for (;;) {
    std::uint8_t size = 0;
    if (stream.Read(&size, 1) != 1 || size == 0) return;
    std::string line(size, '\0');
    ReadCheck(stream, reinterpret_cast<std::uint8_t*>(line.data()), line.size());
    lines.push_back(std::move(line));
  }
}

void LoadHeader(TGifHeader& header, TGifInput& stream) {
  const std::size_t start = stream.Position();
  std::array<std::uint8_t, 6> signature{};
  ReadCheck(stream, signature.data(), signature.size());
  if (!IsSignature(signature)) {
    // Measured from where the header started, not from the current position, which is already 6
    // bytes further.
    stream.Seek(start + SignaturePrefix);
    ReadCheck(stream, signature.data(), signature.size());
    if (!IsSignature(signature)) throw EGifError("Invalid GIF signature");
  }
  std::array<std::uint8_t, 7> descriptor{};
  ReadCheck(stream, descriptor.data(), descriptor.size());
  platform::ByteReader fields(descriptor);
  header.Width = fields.u16();
  header.Height = fields.u16();
  header.Packed = fields.u8();
  header.BackgroundColorIndex = fields.u8();
  header.AspectRatio = fields.u8();
  // Bit 0x80 marks a global colour map following the descriptor; without it any old map is
  // cleared.
  if ((header.Packed & 0x80) != 0) {
    LoadColorMap(header.ColorMap(), stream,
                 TableSize(header.Packed, "Invalid number of colors specified in Screen Descriptor"));
  } else {
    header.ColorMap().Clear();
  }
}

void LoadFrame(TGifFrame& frame, TGifInput& stream, std::size_t pixelBudget) {
  frame.Clear();
  LoadExtensions(frame, stream);

  // Anything but an image descriptor here leaves a frame of extensions only; the frame list
  // then meets the byte itself.
  std::uint8_t next = 0;
  if (stream.Read(&next, 1) != 1) return;
  // The peeked byte is put back: the descriptor read below includes it, and a non-descriptor byte
  // is left for LoadFrameList.
  stream.StepBack(1);
  if (next != ',') return;

  std::array<std::uint8_t, 10> descriptor{};
  ReadCheck(stream, descriptor.data(), descriptor.size());
  platform::ByteReader fields(descriptor);
  // Skips the ',' separator.
  fields.u8();
  const int left = fields.u16();
  const int top = fields.u16();
  int width = fields.u16();
  int height = fields.u16();
  const std::uint8_t packed = fields.u8();
  // A zero width or height is replaced by the screen's size, with a warning.
  if (width == 0 || height == 0) {
    const TGifPicture* image = frame.Image();
    width = image != nullptr ? image->Header().Width : 0;
    height = image != nullptr ? image->Header().Height : 0;
    frame.Warning(1, "Image exceeds Logical Screen size");
  }
  // A few bytes of descriptor must not buy gigabytes of pixels.
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (pixels > MaxFramePixels) throw EGifError("Image dimensions too large");
  // pixelBudget is what remains of MaxImagePixelBytes after the frames already loaded, so many
  // mid-sized frames cannot add up past it.
  if (pixels > pixelBudget) throw EGifError("Image too large for memory");
  frame.Packed = packed;
  frame.SetBounds(left, top, width, height);
  if ((packed & 0x80) != 0)
    LoadColorMap(frame.ColorMap(), stream, TableSize(packed, "Invalid number of colors specified in Image Descriptor"));

  std::uint8_t fill = 0;
  // Transparent frames pass their control extension's transparent index to the decoder as fill
  // value; others pass 0.
  if (frame.Transparent) {
    if (const TGifGraphicControlExtension* control = GraphicControlExtension(frame))
      fill = control->TransparentIndex;
  }
  auto decoder = std::make_unique<TLZWDecoder>();
  if (frame.Image() != nullptr) decoder->OnWarning = frame.Image()->OnWarning;
  decoder->Decode(stream, frame.Data(), width, height, frame.Interlaced(), fill);
}

void LoadFrameList(TGifFrameList& frames, TGifInput& stream) {
  std::size_t pixelsHeld = 0;
  std::uint8_t b = 0;
  bool have = NextNonZeroByte(stream, b);
  while (have && b != ';') {
    // Put back so LoadFrame reads the block from its first byte.
    stream.StepBack(1);
    if (b != ExtensionIntroducer && b != ',') {
      if (frames.Image() != nullptr) frames.Image()->Warning(&frames, 1, "Unknown GIF block type");
      // The trailer load meets this byte and warns about it as well.
      return;
    }
    const std::size_t before = stream.Position();
    auto frame = std::make_unique<TGifFrame>(frames.Image());
    LoadFrame(*frame, stream, MaxImagePixelBytes - pixelsHeld);
    pixelsHeld += frame->Data().size();
    frames.Add(std::move(frame));
    if (frames.Image() != nullptr && stream.Size() > 0) {
      // Percent is the share of the stream consumed so far; a Size of 0 skips the report rather
      // than divide by zero.
      const auto percent = static_cast<int>(stream.Position() * 100 / stream.Size());
      frames.Image()->Progress(&frames, TProgressStage::Running, percent, false, LoadingText);
    }
    // A block that consumed nothing would be met again and again.
    if (stream.Position() == before) return;
    have = NextNonZeroByte(stream, b);
  }
  // A ';' stays in the stream for LoadTrailer to read.
  if (have) stream.StepBack(1);
}

void LoadTrailer(TGifPicture& image, TGifInput& stream) {
  std::uint8_t b = 0;
  // End of data without any trailer passes without a warning.
  if (stream.Read(&b, 1) == 1 && b != ';') TGifTrailer(&image).Warning(1, "Invalid Image trailer");
}

void TGifPicture::LoadFromStream(TGifInput& stream) {
  Progress(this, TProgressStage::Starting, 0, false, LoadingText);
  Clear();
  const std::size_t start = stream.Position();
  // Every failure rewinds to where this load started and ends the progress report at 0.
  const auto fail = [&] {
    stream.Seek(start);
    Progress(this, TProgressStage::Ending, 0, true, LoadingText);
  };
  try {
    LoadHeader(header_, stream);
    LoadFrameList(images_, stream);
    LoadTrailer(*this, stream);
  } catch (const std::bad_alloc&) {
    // Callers handle the library's own error only: memory that runs out is one of them.
    fail();
    throw EGifError("Out of memory");
  } catch (...) {
    fail();
    throw;
  }
  Progress(this, TProgressStage::Ending, 100, true, LoadingText);
}

void TGifPicture::LoadFromFile(const std::filesystem::path& file) {
  const auto bytes = platform::readWholeFile(file);
  if (!bytes) throw EGifError("Cannot open file \"" + file.string() + "\"");
  TGifInput stream(*bytes);
  LoadFromStream(stream);
}

}  // namespace qv32::gif
