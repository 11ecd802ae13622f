/*
 * Shrinks an animated picture in passes chosen by option bits. Bit 0x08 reorders colour maps while
 * keeping each transparent index on its colour. Bit 0x04 drops unused transparency and some
 * disposal settings, and later removes extensions that change nothing. Bit 0x02 turns pixels that
 * repeat the frame beneath into transparency, and bit 0x01 crops transparent borders, deleting
 * frames that become empty. Every pass frees cached bitmaps after editing pixels, and progress
 * advances in six equal steps.
 */
#include "gif/GifOptimizer.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "gif/GifError.h"
#include "gif/GifExtensions.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"
#include "gif/GifRender.h"

namespace qv32::gif {

namespace {

constexpr char OptimizingText[] = "Optimizing...";

// right and bottom are exclusive, so a frame at left 10 with width 5 spans 10 to 15.
struct Bounds {
  int left, top, right, bottom;
  [[nodiscard]] bool Empty() const { return right <= left || bottom <= top; }
  bool operator==(const Bounds&) const = default;
};

Bounds BoundsOf(const TGifFrame& frame) {
  return {frame.Left(), frame.Top(), frame.Left() + frame.Width(), frame.Top() + frame.Height()};
}

Bounds Intersect(const Bounds& a, const Bounds& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

int DisposalOf(TGifFrame& frame) {
  const TGifGraphicControlExtension* control = GraphicControlExtension(frame);
  return control != nullptr ? control->Disposal() : 0;
}

// The transparent index of a frame whose control extension says so.
std::optional<int> TransparentIndexOf(TGifFrame& frame) {
  const TGifGraphicControlExtension* control = GraphicControlExtension(frame);
  if (!frame.Transparent || control == nullptr || !control->Transparent()) return std::nullopt;
  return control->TransparentIndex;
}

bool UsesIndex(const TGifFrame& frame, int index) {
  return std::find(frame.Data().begin(), frame.Data().end(), static_cast<std::uint8_t>(index)) != frame.Data().end();
}

bool SameColor(TGifColorMap& mapA, int a, TGifColorMap& mapB, int b) {
  // An index matches itself in the same map even past Count; otherwise both indices must exist and
  // their three colour bytes must be equal.
  if (&mapA == &mapB && a == b) return true;
  if (a >= mapA.Count() || b >= mapB.Count()) return false;
  return std::equal(mapA.Colors() + 3 * a, mapA.Colors() + 3 * a + 3, mapB.Colors() + 3 * b);
}

TGifGraphicControlExtension& EnsureControl(TGifFrame& frame) {
  if (TGifGraphicControlExtension* control = GraphicControlExtension(frame)) return *control;
  auto control = std::make_unique<TGifGraphicControlExtension>(frame.Image(), &frame);
  TGifGraphicControlExtension& result = *control;
  frame.Extensions().Add(std::move(control));
  return result;
}

// A copied control extension does not know its frame, so the frame's flag is cleared here too.
void DropTransparency(TGifFrame& frame) {
  if (TGifGraphicControlExtension* control = GraphicControlExtension(frame)) control->SetTransparent(false);
  frame.Transparent = false;
}

// An index this frame can spend on transparency: an index its own pixels never use, so no
// visible pixel turns transparent with it.
std::optional<int> TakeTransparentIndex(TGifFrame& frame) {
  TGifPicture* image = frame.Image();
  TGifColorMap& map = ActiveColorMap(frame);
  // A full map has no room for an extra entry, and an empty map has no entries to choose from.
  if (map.Count() == 0 || map.Count() >= TGifColorMap::MaxColors) return std::nullopt;
  // Frames on the global map can reuse another global-map frame's transparent index, but only if
  // this frame's own pixels never use it; this avoids adding a colour.
  if (frame.ColorMap().Count() == 0 && image != nullptr) {
    for (int i = 0; i < image->Images().Count(); ++i) {
      TGifFrame& other = image->Images()[i];
      if (&other == &frame || other.ColorMap().Count() > 0) continue;
      const std::optional<int> index = TransparentIndexOf(other);
      if (index && *index < map.Count() && !UsesIndex(frame, *index)) return index;
    }
  }
  // Failing reuse, a new black entry is appended and its index becomes the transparent one.
  return map.Add(MakeColor(0, 0, 0));
}

// Keeps each frame's transparent index on its colour while `optimize` reorders a colour map.
template <class Optimize>
void OptimizeKeepingTransparency(TGifPicture& image, Optimize optimize) {
  struct Marker {
    TGifFrame* frame;
    std::size_t position;
  };
  std::vector<Marker> markers;
  std::vector<TGifFrame*> unused;
  for (int i = 0; i < image.Images().Count(); ++i) {
    TGifFrame& frame = image.Images()[i];
    const std::optional<int> t = TransparentIndexOf(frame);
    if (!t) continue;
    const auto& data = frame.Data();
    // The first pixel holding the transparent index marks its colour. After the reorder, the value
    // at that same position is the new index. For example, index 5 first at position 12, holding 2
    // afterwards, gives TransparentIndex 2.
    const auto it = std::find(data.begin(), data.end(), static_cast<std::uint8_t>(*t));
    if (it == data.end())
      unused.push_back(&frame);
    else
      markers.push_back({&frame, static_cast<std::size_t>(it - data.begin())});
  }
  optimize();
  for (const Marker& marker : markers) GraphicControlExtension(*marker.frame)->TransparentIndex = marker.frame->Data()[marker.position];
  // A transparent colour nobody uses may have left the map: its index would point nowhere.
  for (TGifFrame* frame : unused) DropTransparency(*frame);
  for (int i = 0; i < image.Images().Count(); ++i) image.Images()[i].FreeBitmap();
}

}  // namespace

void Crop(TGifFrame& frame) {
  const std::optional<int> t = TransparentIndexOf(frame);
  if (!t || frame.Empty()) return;
  const int width = frame.Width();
  const int height = frame.Height();
  // A copy is needed because SetBounds below reallocates and zeroes the frame's own pixels.
  const std::vector<std::uint8_t> data = frame.Data();
  const auto visible = [&](int x, int y) {
    return data[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != *t;
  };
  // These start inverted, so the scan finds the bounding box of visible pixels. For example, a
  // 10x10 frame with visible pixels in columns 2..5 and rows 3..4 becomes 4x2 at offset (+2, +3).
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (visible(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // No visible pixel at all: the frame is cleared, and the caller treats it as empty.
  if (right < 0) {
    frame.Clear();
    return;
  }
  if (left == 0 && top == 0 && right == width - 1 && bottom == height - 1) return;
  frame.SetBounds(frame.Left() + left, frame.Top() + top, right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y)
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(y) * width + left, right - left + 1, frame.ScanLine(y - top));
  frame.FreeBitmap();
}

bool MergeFrame(TGifFrame& frame, TGifFrame& previous) {
  if (frame.Empty() || previous.Empty()) return false;
  if (DisposalOf(previous) >= 2) return false;  // its area does not stay on screen
  const Bounds common = Intersect(BoundsOf(frame), BoundsOf(previous));
  if (common.Empty()) return false;

  std::optional<int> t = TransparentIndexOf(frame);
  const bool hadTransparency = t.has_value();
  const std::optional<int> previousT = TransparentIndexOf(previous);
  TGifColorMap* map = &ActiveColorMap(frame);
  TGifColorMap& previousMap = ActiveColorMap(previous);
  bool changed = false;
  bool gaveUp = false;
  for (int y = common.top; y < common.bottom && !gaveUp; ++y) {
    for (int x = common.left; x < common.right; ++x) {
      std::uint8_t& pixel = frame.Pixels(x - frame.Left(), y - frame.Top());
      const int before = previous.Pixels(x - previous.Left(), y - previous.Top());
      // Pixels already transparent here are skipped, and so are those where the previous frame is
      // transparent, because its colour there is not what shows.
      if ((t && pixel == *t) || (previousT && before == *previousT)) continue;
      if (!SameColor(*map, pixel, previousMap, before)) continue;
      if (!t) {
        // The transparent index is found only when the first match appears. The active map is then
        // looked up again, because a black entry may just have been added.
        t = TakeTransparentIndex(frame);
        if (!t) {
          // Without a free index the frame cannot gain transparency, so both loops stop and the
          // pixels changed so far stay as they are.
          gaveUp = true;
          break;
        }
        map = &ActiveColorMap(frame);
      }
      pixel = static_cast<std::uint8_t>(*t);
      changed = true;
    }
  }
  // A frame newly given transparency needs a control extension carrying the index and flag.
  if (changed && !hadTransparency) {
    TGifGraphicControlExtension& control = EnsureControl(frame);
    control.TransparentIndex = static_cast<std::uint8_t>(*t);
    control.SetTransparent(true);
    frame.Transparent = true;
  }
  frame.FreeBitmap();
  return changed;
}

void TGifPicture::Optimize(int options, int reduction, int /*bits*/, int /*dither*/) {
  if (Empty()) return;
  StopPainters();
  const int frames = images_.Count();
  int step = 0;
  const auto advance = [&] {
    // frames is fixed before any deletion, so each step is one sixth; e.g. 4 frames report 16, 33,
    // 50, 66, 83 and 100.
    step += frames;
    Progress(this, TProgressStage::Running, step * 100 / (6 * frames), false, OptimizingText);
  };
  Progress(this, TProgressStage::Starting, 0, false, OptimizingText);
  try {
    if ((options & 0x08) != 0) {
      if (header_.ColorMap().Count() > 0)
        OptimizeKeepingTransparency(*this, [this] { header_.ColorMap().Optimize(); });
      for (int i = 0; i < images_.Count(); ++i)
        if (images_[i].ColorMap().Count() > 0)
          OptimizeKeepingTransparency(*this, [this, i] { images_[i].ColorMap().Optimize(); });
      FreeBitmap();
    }
    advance();

    if ((options & 0x04) != 0) {
      for (int i = 0; i < images_.Count(); ++i) {
        TGifFrame& frame = images_[i];
        const std::optional<int> t = TransparentIndexOf(frame);
        // A transparent index that no pixel uses is dropped.
        if (t && !UsesIndex(frame, *t)) DropTransparency(frame);
      }
      for (int i = 0; i + 1 < images_.Count(); ++i) {
        TGifGraphicControlExtension* control = GraphicControlExtension(images_[i]);
        if (control == nullptr || control->Disposal() < 2) continue;
        TGifFrame& next = images_[i + 1];
        const Bounds common = Intersect(BoundsOf(images_[i]), BoundsOf(next));
        if (!next.Transparent && !common.Empty() && common == BoundsOf(next)) control->SetDisposal(0);
      }
    }
    advance();

    if ((options & 0x02) != 0) {
      for (int i = images_.Count() - 1; i >= 1; --i) {
        // Frames with disposal 3 are skipped to find the one left on screen beneath, but the
        // search never goes below frame 0.
        int j = i - 1;
        while (j > 0 && DisposalOf(images_[j]) == 3) --j;
        MergeFrame(images_[i], images_[j]);
      }
      FreeBitmap();
    }
    advance();

    if ((options & 0x01) != 0) {
      // Walking backwards lets Delete(i) remove a frame without shifting frames not yet visited.
      for (int i = images_.Count() - 1; i >= 0; --i) {
        TGifFrame& frame = images_[i];
        // Restoring to background clears the frame's whole area: cropping would shrink it.
        if (frame.Empty() || !frame.Transparent || DisposalOf(frame) == 2) continue;
        const TGifGraphicControlExtension* control = GraphicControlExtension(frame);
        const int delay = control != nullptr ? control->Delay : 0;
        Crop(frame);
        if (!frame.Empty()) continue;
        // The frame's time on screen goes to the one shown before it.
        if (i > 0) {
          TGifGraphicControlExtension& previous = EnsureControl(images_[i - 1]);
          // The sum is capped at the 16-bit field; e.g. 60000 + 10000 becomes 65535.
          previous.Delay = static_cast<std::uint16_t>(std::min(0xFFFF, previous.Delay + delay));
        }
        images_.Delete(i);
      }
      FreeBitmap();
    }
    advance();

    if ((options & 0x04) != 0) {
      // The count is taken once, before deletions, so the loop and control tests below judge the
      // animation as it entered this pass.
      const int count = images_.Count();
      for (int i = images_.Count() - 1; i >= 0; --i) {
        TGifFrame& frame = images_[i];
        TGifExtensionList& extensions = frame.Extensions();
        for (int e = extensions.Count() - 1; e >= 0; --e) {
          TGifExtension& extension = extensions[e];
          const bool loop = dynamic_cast<TGifLoopExtension*>(&extension) != nullptr;
          const auto* control = dynamic_cast<TGifGraphicControlExtension*>(&extension);
          // Comment, text and other application extensions are always dropped. A loop extension
          // stays only on the first frame of a multi-frame picture. A control extension is dropped
          // only when it has no effect: no delay or a single frame, no transparency, no user
          // input, and disposal below 2 or a single frame.
          const bool drop =
              dynamic_cast<TGifCommentExtension*>(&extension) != nullptr ||
              dynamic_cast<TGifTextExtension*>(&extension) != nullptr ||
              dynamic_cast<TGifOtherAppExtension*>(&extension) != nullptr || (loop && !(i == 0 && count > 1)) ||
              (control != nullptr && (control->Delay == 0 || count == 1) && !control->Transparent() &&
               !control->UserInput() && (control->Disposal() < 2 || count == 1));
          if (drop) extensions.Delete(e);
        }
        // Frames left with neither pixels nor extensions are removed.
        if (frame.Empty() && extensions.Count() == 0) images_.Delete(i);
      }
    }
    advance();

    if ((options & 0x04) == 0 && (options & 0x10) != 0 && reduction == 9) throw EGifError("Invalid reduction method");
    advance();
  } catch (...) {
    // As with frame conversion, observers see an Ending stage at 0 percent before the error
    // propagates.
    Progress(this, TProgressStage::Ending, 0, false, OptimizingText);
    throw;
  }
  Progress(this, TProgressStage::Ending, 100, false, OptimizingText);
}

}  // namespace qv32::gif
