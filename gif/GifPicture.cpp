/*
 * Handles a GIF image's lifetime and output. This covers construction and clearing, a deep copy of
 * another image frame by frame, and bitmaps added as frames. It also checks screen-size changes
 * against the frames, sums up version and colour depth over header and frames, and writes the
 * encoded stream out. Copying and saving report Starting, Running and Ending through OnProgress,
 * with Ending sent also when a failure propagates.
 */
#include "gif/GifPicture.h"

#include <algorithm>

#include "platform/FileIO.h"

namespace qv32::gif {

namespace {
constexpr char SavingText[] = "Saving...";
constexpr char CopyingText[] = "Copying...";
}  // namespace

TGifPicture::TGifPicture() : images_(this), header_(this) { Clear(); }

// Painters are stopped and joined before the frames and bitmaps they draw from are destroyed.
TGifPicture::~TGifPicture() { StopPainters(); }

void TGifPicture::Clear() {
  StopPainters();
  FreeBitmap();
  globalPalette_.clear();
  images_.Clear();
  header_.ColorMap().Clear();
  header_.Width = 0;
  header_.Height = 0;
  header_.Prepare();
}

void TGifPicture::Assign(const TGifPicture* source) {
  // Assigning an image to itself would otherwise clear the source before copying it.
  if (source == this) return;
  Clear();
  if (source == nullptr) return;
  // The copy reports through the source's handlers while it runs, and keeps none afterwards.
  OnProgress = source->OnProgress;
  OnWarning = source->OnWarning;
  const auto dropHandlers = [this] {
    OnProgress = nullptr;
    OnWarning = nullptr;
  };
  Progress(this, TProgressStage::Starting, 0, false, CopyingText);
  try {
    header_.Assign(source->header_);
    ThreadPriority = source->ThreadPriority;
    BackgroundColor = source->BackgroundColor;
    DrawOptions = source->DrawOptions;
    ColorReduction = source->ColorReduction;
    DitherMode = source->DitherMode;
    const int count = source->images_.Count();
    for (int i = 0; i < count; ++i) {
      auto frame = std::make_unique<TGifFrame>(this);
      frame->Assign(source->images_[i]);
      images_.Add(std::move(frame));
      // With 4 frames the percentages run 25, 50, 75, 100.
      Progress(this, TProgressStage::Running, (i + 1) * 100 / count, false, CopyingText);
    }
  } catch (...) {
    Progress(this, TProgressStage::Ending, 0, false, CopyingText);
    dropHandlers();
    // The handlers are dropped and the exception rethrown, leaving the image with the frames
    // copied so far.
    throw;
  }
  Progress(this, TProgressStage::Ending, 100, false, CopyingText);
  dropHandlers();
}

void TGifPicture::Assign(const platform::Bitmap& source, int paletteColors) {
  Clear();
  Add(source, paletteColors);
}

int TGifPicture::Add(std::unique_ptr<TGifFrame> frame) { return images_.Add(std::move(frame)); }

int TGifPicture::Add(const platform::Bitmap& source, int paletteColors) {
  auto frame = std::make_unique<TGifFrame>(this);
  frame->Assign(source, paletteColors);
  return Add(std::move(frame));
}

void TGifPicture::SetWidth(int width) {
  // The header stores the size in 16 bits, hence 0..65535.
  if (width < 0 || width > 0xFFFF) throw EGifError("Invalid image dimensions");
  for (int i = 0; i < images_.Count(); ++i)
    if (images_[i].Left() + images_[i].Width() > width) throw EGifError("Image width too small for contained frames");
  header_.Width = static_cast<std::uint16_t>(width);
}

void TGifPicture::SetHeight(int height) {
  if (height < 0 || height > 0xFFFF) throw EGifError("Invalid image dimensions");
  for (int i = 0; i < images_.Count(); ++i)
    if (images_[i].Top() + images_[i].Height() > height) throw EGifError("Image height too small for contained frames");
  header_.Height = static_cast<std::uint16_t>(height);
}

int TGifPicture::Version() const {
  int version = 0;
  // The loop stops early once a version of 2 or more is found.
  for (int i = 0; i < images_.Count() && version < 2; ++i) version = std::max(version, images_[i].Version());
  return version;
}

int TGifPicture::ColorResolution() const {
  // The header's resolution is the floor; any frame may raise it.
  int resolution = header_.ColorResolution();
  for (int i = 0; i < images_.Count(); ++i) resolution = std::max(resolution, images_[i].ColorResolution());
  return resolution;
}

int TGifPicture::BitsPerPixel() const {
  int bits = header_.BitsPerPixel();
  for (int i = 0; i < images_.Count(); ++i) bits = std::max(bits, images_[i].BitsPerPixel());
  return bits;
}

void TGifPicture::SaveToStream(TGifOutput& stream) {
  Progress(this, TProgressStage::Starting, 0, false, SavingText);
  try {
    header_.SaveToStream(stream);
    images_.SaveToStream(stream);
    TGifTrailer(this).SaveToStream(stream);
  } catch (...) {
    Progress(this, TProgressStage::Ending, 0, false, SavingText);
    throw;
  }
  // Only a successful save asks for a redraw.
  Progress(this, TProgressStage::Ending, 100, true, SavingText);
}

void TGifPicture::SaveToFile(const std::filesystem::path& file) {
  // The whole stream is built first, so a failure half-way never reaches the disk.
  TGifMemoryOutput bytes;
  // Encoding errors propagate from here before any file is touched.
  SaveToStream(bytes);
  if (!platform::writeFileAtomically(file, bytes.Bytes()))
    throw EGifError("Cannot create file \"" + file.string() + "\"");
}

void TGifPicture::Warning(const void* sender, int severity, std::string_view message) const {
  // Without a handler, warnings are dropped silently.
  if (OnWarning) OnWarning(sender, severity, message);
}

void TGifPicture::Progress(const void* sender, TProgressStage stage, int percent, bool redraw,
                           std::string_view message) const {
  if (OnProgress) OnProgress(sender, stage, percent, redraw, message);
}

}  // namespace qv32::gif
