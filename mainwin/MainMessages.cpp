/*
 * Holds the texts behind the numbered messages and the suffix that describes a failed write.
 * ShowError checks a number against kMainMessageCount, then indexes this table and appends a
 * detail text.
 */
#include "mainwin/MainMessages.h"

namespace qv32 {

// More texts than kMainMessageCount would not compile, while fewer would leave the last slots as
// empty views. Slot n must stay message n: for example, slot 14 is the text for
// kMsgScreenTooSmall.
const std::array<std::string_view, kMainMessageCount> MainErrorMessages = {
    "No error.",
    "Wrong iteration value: take 1 <= Iter <= 1000000.",
    "Wrong integer value in Res(olution)X or Res(olution)Y.",
    "Wrong numeric value in XL, XR, YT, YB or Lim.\nNote: -32767 <= value <= 32767).",
    "Wrong numeric value in Optim.\nNote: -32767 <= Optim <= 32767).",
    "Please enter a name for the defined palette first.",
    "Too many color palettes in list.\nRemove one entry first.",
    "You cannot remove a fixed color palette entry.",
    "Double palette name.",
    "No palette definition available.",
    "Please test palette first.",
    "No QV32 file at all.",
    "No palette definition file.",
    "Wrong numeric value in JX or JY.\nNote: -32767 <= JX/JY <= 32767).",
    "Screen size to small for selected resolution.",
    "Wrong screen size: use 800*600, 1024*768,\n1152*864, 1280*1024 or 1600*1200.",
    "Use main fractal with numeric type `Single\u00B4 or `Double\u00B4\nto perform desired action.",
    "Desired fractal width/height exceeds\nminimum/maximum width/height. Size unchanged.",
    "Environment file `QV32.QVE\u00B4 is possibly damaged.\nPlease remove it first.",
    "Please calculate a 2D-fractal first\nand/or change to `2D/3D\u00B4 mode.",
    "Please enter a value between 1 and 4.",
    "Please enter valid volume coordinates for\n ZF and/or ZB (or any of XL/XR/YT/YB).\nNote either that XL < XR, YB < "
    "YT, and ZF < ZB.",
    "Please enter valid Julia parameter values.",
    "Please enter valid numbers as coordinates.",
    "Please enter valid light source coordinates.",
    "Please enter valid limit and/or iteration value(s).",
    "",
    "",
    "",
    "Not enough memory for this action.",
};

// Starts with a blank line so the result can follow a heading such as kSettingsNotSavedText. It
// names the path that was tried and ends with the system's reason and a full stop.
std::string WriteFailureText(const std::filesystem::path& file, const std::error_code& reason) {
  return "\n\nWriting " + file.string() + " failed:\n" + reason.message() + ".";
}

}  // namespace qv32
