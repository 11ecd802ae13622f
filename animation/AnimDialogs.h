#pragma once
// What the recorder, the player and the composer share about files: the directory list entries
// their dialogs start in and the way a file message reaches the user.
#include <QString>
#include <cstddef>

#include "animation/core/AnimFile.h"

namespace qv32 {

inline constexpr std::size_t kAnimationsDirectory = 2;
inline constexpr std::size_t kTextsDirectory = 3;
inline constexpr std::size_t kPlaysDirectory = 4;

// The directory list entry, empty when the list is shorter.
[[nodiscard]] QString AnimDirectoryEntry(std::size_t entry);
// A modal box of the message's kind with one OK button.
void ShowAnimMessage(const AnimFileMessage& message);

}  // namespace qv32
