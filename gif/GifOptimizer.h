#pragma once
// Shrinking animations: pixels that repeat what the previous frame left on screen become
// transparent, transparent borders are cropped away (see TGifPicture::Optimize).
namespace qv32::gif {

class TGifFrame;

// Cuts a transparent frame down to the smallest rectangle holding a visible pixel; a frame with
// none is cleared.
void Crop(TGifFrame& frame);
// Makes the frame's pixels that show what `previous` shows there transparent; true when pixels
// changed.
bool MergeFrame(TGifFrame& frame, TGifFrame& previous);

}  // namespace qv32::gif
