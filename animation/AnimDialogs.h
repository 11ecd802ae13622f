#pragma once
// What the recorder, the player and the composer share about files: the directory list entries
// their dialogs start in and the way a file message reaches the user.
#include <QString>
#include <cstddef>

#include "animation/core/AnimFile.h"
#include "numerics/Globals.h"
#include "platform/qt/FileDialogs.h"

namespace qv32 {

// One kind of file the animation window keeps: the dialogs' filter, the extension added to a
// name typed without one, and the directory list entry the dialogs start in.
struct AnimFileKind {
  const char* filter;
  const char* extension;
  std::size_t directory;
};
inline constexpr AnimFileKind kAnimationFiles{"*.QVA (Animation)", "QVA", kAnimationsDirectory};
inline constexpr AnimFileKind kTextFiles{"*.QVT (Text definition)", "QVT", kTextsDirectory};
inline constexpr AnimFileKind kPlayListFiles{"*.QVP (Play list)", "QVP", kPlaysDirectory};

enum class AnimDialog { Open, Save };
[[nodiscard]] platform::FileDialogRequest AnimFileRequest(const AnimFileKind& kind, const char* title, AnimDialog dialog);
// A modal box of the message's kind with one OK button.
void ShowAnimMessage(const AnimFileMessage& message);

}  // namespace qv32
