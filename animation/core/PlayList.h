#pragma once
// The composer's play list: its ".QVP" file (the product tag "QV32", the version tag "Y001",
// an i32 count, then that many records), the type check of a file added to the list and the
// index arithmetic of the pause list and the control panel.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "animation/core/AnimFile.h"
#include "animation/core/AnimRecord.h"
#include "platform/ByteIO.h"

namespace qv32 {

using TPlayList = std::vector<TAnimObj>;

inline constexpr std::string_view kPlayVersionTag = "Y001";

inline constexpr AnimFileMessage kPlayNoProductFile{"No QV32 file at all.", true};
inline constexpr AnimFileMessage kPlayNoPlayFile{"No current QV32 play file.", true};
inline constexpr AnimFileMessage kPlayWrongVersion{"Wrong play file version.", true};
// A play file whose records do not read back.
inline constexpr AnimFileMessage kPlayLoadFailed{"Error while loading play list.", true};
inline constexpr AnimFileMessage kPlaySaveFailed{
    "Error while saving play list.\n(Write protection? Not enough disk space?)", true};
inline constexpr AnimFileMessage kPlayNothingToSave{"Nothing in play list to be saved.", false};
inline constexpr AnimFileMessage kPlayNothingToPlay{"Nothing in play list to be played.", false};
inline constexpr AnimFileMessage kPlayStopRecording{"Please stop recording before replaying.", false};
inline constexpr AnimFileMessage kPlayAddedFileRejected{
    "Error while loading file:\npresumably wrong file type or version\n"
    "(older QVA or QVP files are not allowed).",
    true};

// More items than a list box could sensibly show; a larger stored count is taken as damage, which
// keeps a hostile file of tiny records from inflating into gigabytes of records.
inline constexpr std::int32_t kMaxPlayItems = 65536;

// The count and every record.
void WritePlayList(platform::ByteWriter& out, const TPlayList& list);
// Reads the count and that many records and appends them to `list`; a count of 0 reads
// nothing; a negative count, a count above kMaxPlayItems or above what the bytes left could hold
// fails, and so does a record whose parameters the engine would refuse when it is played. All or
// nothing: on a short or inconsistent list `list` is left as it was.
bool ReadPlayList(platform::ByteReader& in, TPlayList& list);

[[nodiscard]] std::vector<std::uint8_t> PlayListFileBytes(const TPlayList& list);
// Checks the tags and replaces `list` by the stored records; on any failure `list` is left as
// it was. Bytes after the last record are ignored.
[[nodiscard]] std::optional<AnimFileMessage> ReadPlayListFile(std::span<const std::uint8_t> bytes,
                                                              TPlayList& list);
[[nodiscard]] std::optional<AnimFileMessage> LoadPlayList(const std::filesystem::path& path, TPlayList& list);
// An empty list is not saved; a failed save leaves any old file in place.
[[nodiscard]] std::optional<AnimFileMessage> SavePlayList(const std::filesystem::path& path,
                                                          const TPlayList& list);

// What a file double-clicked in the composer's file list adds to the play list.
enum class TPlayFileType : std::uint8_t {
  None,
  Animation,        // ".QVA"
  FractalPicture,   // ".QVR" (calculated when played), ".QVF" (carries its pixels)
  QuatPicture,      // ".QVO"
  PlayList,         // ".QVP"
  TextPage,         // ".QVT"
};

[[nodiscard]] TPlayFileType PlayFileTypeOf(const std::filesystem::path& path);
// True when the first eight bytes of the file carry the product tag and a version tag the
// type accepts; a picture's version is judged by its letter only.
[[nodiscard]] bool PlayFileHeaderFits(TPlayFileType type, std::span<const std::uint8_t> header);

// Inserts `items` in their order before line `selected` when one is selected (and within the
// list), else appends them.
void InsertPlayItems(TPlayList& list, std::optional<std::size_t> selected, TPlayList&& items);

// "Pause after replay:": "None", "1".."10", "15".."60" in steps of 5, "Esc".
inline constexpr std::int32_t kPlayPauseItemCount = 22;
inline constexpr std::int32_t kPlayPauseInitialIndex = 3;
// Seconds to wait after an added item's replay; -1 waits for Escape.
[[nodiscard]] std::int32_t PlayPauseSeconds(std::int32_t index);

// Control panel steps: the left button moves by one, the right button by a tenth of the way to
// the end of the list (at least one where there is room), never past either end.
[[nodiscard]] std::size_t CtrlPrevItem(std::size_t current, bool rightButton);
[[nodiscard]] std::size_t CtrlNextItem(std::size_t current, std::size_t last, bool rightButton);

}  // namespace qv32
