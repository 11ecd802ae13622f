#pragma once
// The animation file ".QVA": the product tag "QV32", the version tag "A002", then one record.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "animation/core/AnimRecord.h"

namespace qv32 {

inline constexpr std::string_view kAnimProductTag = "QV32";
inline constexpr std::string_view kAnimVersionTag = "A002";

// What went wrong with a load or save, as the message the user is shown and its box type.
struct AnimFileMessage {
  std::string_view text;
  bool isError = true;  // false: an information box
  friend bool operator==(const AnimFileMessage&, const AnimFileMessage&) = default;
};

inline constexpr AnimFileMessage kAnimNoProductFile{"No QV32 file at all.", true};
inline constexpr AnimFileMessage kAnimNoAnimationFile{"No QV32 animation file.", true};
inline constexpr AnimFileMessage kAnimOldVersion{
    "Unfortunately, old animation files\ncannot be supported anymore.", false};
inline constexpr AnimFileMessage kAnimLoadFailed{"Error while loading animation.", true};
inline constexpr AnimFileMessage kAnimSaveFailed{
    "Error while saving animation.\n(Write protection? Enough disk space?)", true};
// Misuse of the recorder's two file buttons, checked by the window.
inline constexpr AnimFileMessage kAnimLoadWhileRecording{
    "Please finish recording before\nloading a new animation.", false};
inline constexpr AnimFileMessage kAnimSaveWithoutRecord{"Please record an animation first.", false};

// The whole file for a record.
[[nodiscard]] std::vector<std::uint8_t> AnimationFileBytes(const TAnimObj& record);

// Checks the tags and reads the record into `record`; nothing on success. On any failure the
// record is left as it was. Bytes after the record are ignored.
[[nodiscard]] std::optional<AnimFileMessage> ReadAnimationFile(std::span<const std::uint8_t> bytes,
                                                               TAnimObj& record);
[[nodiscard]] std::optional<AnimFileMessage> LoadAnimation(const std::filesystem::path& path, TAnimObj& record);

// Sets the record's Name to the file name, then writes the file; a failed save leaves any old
// file in place.
[[nodiscard]] std::optional<AnimFileMessage> SaveAnimation(const std::filesystem::path& path, TAnimObj& record);

}  // namespace qv32
