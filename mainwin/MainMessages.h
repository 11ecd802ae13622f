#pragma once
// The main window's numbered user messages. Texts are kept exactly as the program has always
// shown them, slips of spelling and brackets included: users and manuals quote them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace qv32 {

inline constexpr std::int32_t kMainMessageCount = 30;

// Slot n holds message n; slots 26 to 28 are not used by the window and stay empty.
extern const std::array<std::string_view, kMainMessageCount> MainErrorMessages;

// Named numbers of the messages the window shows.
enum MainMessage : std::int32_t {
  kMsgNoError = 0,
  kMsgWrongIterations = 1,
  kMsgWrongArea = 3,
  kMsgWrongOptim = 4,
  kMsgWrongJulia = 13,
  kMsgScreenTooSmall = 14,
  kMsgSizeOutOfLimits = 17,
  kMsgEnvironmentDamaged = 18,
  kMsgWrongQuatJulia = 22,
  kMsgWrongQuatArea = 23,
  kMsgWrongLight = 24,
  kMsgWrongQuatLimit = 25,
};

// What a message about a file that could not be written adds to its text: the file that was tried
// and the system's reason, so that the user can tell a full disk from a folder without rights.
[[nodiscard]] std::string WriteFailureText(const std::filesystem::path& file, const std::error_code& reason);

// Texts of the start-up and run-time boxes that are not numbered messages.
// Heads the files that could not be written, each with its reason (WriteFailureText).
inline constexpr std::string_view kSettingsNotSavedText = "The settings could not be saved.";
inline constexpr std::string_view kCpuTooOldText =
    "Sorry, but QV32 only runs on 80486s or higher.\nThe floating point unit (80x87) is used intensively,\nthus best "
    "performance is gained on Pentiums/Athlons.";
inline constexpr std::string_view kUndetectableErrorText =
    "An undetectable error occurred while running QV32.\nMost probably, there is not enough memory available to "
    "proceed.\nClose all applications and restart.";
inline constexpr std::string_view kUnsupportedDepthText =
    "QV32 requires palette mode (256 colors with 1 byte/pixel), high color mode (65536 with 2 bytes/pixel) or true "
    "color mode (16777216 with 4 bytes/pixel). A three byte true color mode is not supported; 65536 colors are "
    "possible, but colors are wrong. Change the color mode by (1) clicking right onto the desktop, (2) select "
    "`Properties\u00B4 (3) click `Settings\u00B4 (last sheet), (4) select one of the color modes in `Colors\u00B4 as "
    "mentioned above.";
inline constexpr std::string_view kColorModeChangedText =
    "Color mode has been changed. QV32 must be finished and restarted!";
inline constexpr std::string_view kNotEnoughMemoryText =
    "Not enough memory to proceed.\nClose all applications and try to restart. ";

}  // namespace qv32
