/*
 * Turns compressed instruction code into the editor's text lines and back. DecodeEditorLines
 * decodes the code, packs each record into 32 bits and renders its text; RealizeEditorLines
 * unpacks a list of lines into TInstruction records for EncodeInstructions. For a special the
 * count byte is 128, so bit 31 alone separates specials from frames. Texts come from per-kind
 * bit-name tables, padded with Fit to fixed columns. EditorChoiceTexts builds the choice list, and
 * its order must agree with the kEditor*Choice indices and EditorFrameChoices.
 */
#include "animation/core/InstructionLines.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "animation/core/InstructionCode.h"

namespace qv32 {
namespace {

using BitName = std::pair<std::uint16_t, std::string_view>;

// Names in output order. "None " ends in a blank and the rest end in '+', so MotionText's pop_back
// always removes one trailing character; 0x0A becomes "In+Lft".
constexpr std::array<BitName, 7> kNames2D{{{0x1, "None "},
                                           {0x2, "In+"},
                                           {0x4, "Out+"},
                                           {0x8, "Lft+"},
                                           {0x10, "Rgt+"},
                                           {0x20, "Up+"},
                                           {0x40, "Dwn+"}}};
// The bits 0x200, 0x400 and 0x800 have no name here, so frames holding only those fall through to
// Frame3DText's own texts.
constexpr std::array<BitName, 9> kNames3D{{{0x1, "None "},
                                           {0x2, "Blw+"},
                                           {0x4, "Shr+"},
                                           {0x8, "Lft+"},
                                           {0x10, "Rgt+"},
                                           {0x20, "Up+"},
                                           {0x40, "Dwn+"},
                                           {0x80, "Frw+"},
                                           {0x100, "Bck+"}}};

// The editor's frames after None: the two parameter frames, the single move bits, then
// combinations such as 0x0A (In and Lft).
constexpr std::array<std::uint16_t, 28> kChoices2D{0x80, 0x100, 2,    4,    8,    16,   32,   64,   0x0A, 0x12,
                                                   0x22, 0x42,  0x2A, 0x4A, 0x32, 0x52, 0x0C, 0x14, 0x24, 0x44,
                                                   0x2C, 0x4C,  0x34, 0x54, 0x28, 0x48, 0x30, 0x50};
// The steps and the two relief frames first, then the single bits, then pairs of a left/right or
// up/down bit with another.
constexpr std::array<std::uint16_t, 31> kChoices3D{0x800, 0x200, 0x400, 2,     4,     8,     16,    32,
                                                   64,    0x80,  0x100, 0x28,  0x48,  0x88,  0x108, 0xA8,
                                                   0x128, 0xC8,  0x148, 0x30,  0x50,  0x90,  0x110, 0xB0,
                                                   0x130, 0xD0,  0x150, 0xA0,  0x120, 0xC0,  0x140};

std::string Fit(std::string text, std::size_t width) {
  // Pads with blanks or cuts off, so the result is always exactly `width` characters.
  text.resize(width, ' ');
  return text;
}

// The motion part of a frame line: the names of its set bits, or nothing when none is set.
template <std::size_t N>
std::string MotionText(const std::array<BitName, N>& names, std::uint16_t flags, std::uint8_t count) {
  std::string text;
  for (const auto& [bit, name] : names) {
    if ((flags & bit) != 0) text += name;
  }
  // An empty result tells the callers to fall back to the parameter frames' texts.
  if (text.empty()) return text;
  text.pop_back();  // the last '+' (or the blank behind "None")
  // Example: flags 0x0A, count 2 gives "In+Lft" padded to 13 characters, then "-    3". A None
  // frame shows "-" instead of a count.
  return Fit(std::move(text), kInstrColumn) + "-    " +
         ((flags & kNoneFrameFlags) != 0 ? std::string("-") : std::to_string(int{count} + 1));
}

}  // namespace

std::string Frame2DText(std::uint16_t flags, std::uint8_t parameter, std::uint8_t count) {
  std::string text = MotionText(kNames2D, flags, count);
  if (!text.empty()) return text;
  // The quality bit is tested first, so it wins when both bits are set. With neither bit set, only
  // the parameter number appears. These lines have no count column.
  if ((flags & 0x100) != 0) {
    text = "Zoom quality ";
  } else if ((flags & 0x80) != 0) {
    text = "Zoom steps   ";
  }
  return Fit(text + std::to_string(int{parameter}), kParamColumns) + "-";
}

std::string Frame3DText(std::uint16_t flags, std::uint8_t parameter, std::uint8_t count) {
  std::string text = MotionText(kNames3D, flags, count);
  if (!text.empty()) return text;
  // Each later test overwrites the text, so relief minus beats relief plus, which beats rotate
  // steps. The parameter is shown only when 0x800 is set.
  if ((flags & 0x800) != 0) text = "Rotate steps ";
  if ((flags & 0x200) != 0) text = "Relief plus  ";
  if ((flags & 0x400) != 0) text = "Relief minus ";
  text += (flags & 0x800) != 0 ? std::to_string(int{parameter}) : std::string("-");
  return Fit(std::move(text), kParamColumns) + "-";
}

std::string SpecialText(std::uint8_t type, std::int8_t parameter) {
  static constexpr std::array<std::string_view, 4> kNames{"None         ", "Cycling      ", "Resolution   ",
                                                          "Pause        "};
  // A type above 3 gets no name, only the parameter.
  std::string text = type < kNames.size() ? std::string(kNames[type]) : std::string();
  // The parameter is signed, so a stored 255 shows as "-1".
  return Fit(text + std::to_string(int{parameter}), kParamColumns) + "-";
}

std::string InstructionLineText(std::uint8_t recordKind, TInstrPacked packed) {
  if (PackedIsSpecial(packed))
    return SpecialText(PackedSpecialType(packed), static_cast<std::int8_t>(PackedParameter(packed)));
  return recordKind == 1 ? Frame2DText(PackedFlags(packed), PackedParameter(packed), PackedCount(packed))
                         : Frame3DText(PackedFlags(packed), PackedParameter(packed), PackedCount(packed));
}

std::span<const std::uint16_t> EditorFrameChoices(std::uint8_t recordKind) {
  // Kind 1 is 2D; every other kind gets the 3D list.
  if (recordKind == 1) return kChoices2D;
  return kChoices3D;
}

std::vector<std::string> EditorChoiceTexts(std::uint8_t recordKind) {
  // Cutting to kInstrColumn keeps only the instruction column. SpecialText(0, 0)'s "None
  // 0-" becomes "None         ", and "Zoom steps   0" loses its 0.
  const auto choice = [](std::string text) { return Fit(std::move(text), kInstrColumn); };
  std::vector<std::string> texts;
  texts.push_back(choice(SpecialText(0, 0)));
  // Pause, Cycling, Resolution, to match choice indices 1 to 3.
  for (const std::uint8_t type : kEditorSpecialChoices) texts.push_back(choice(SpecialText(type, 0)));
  for (const std::uint16_t flags : EditorFrameChoices(recordKind))
    texts.push_back(choice(InstructionLineText(recordKind, PackInstr(flags, 0, 0))));
  return texts;
}

std::vector<TEditorLine> DecodeEditorLines(std::span<const std::uint8_t> code, std::uint8_t recordKind) {
  std::vector<TEditorLine> lines;
  for (const TInstruction& item : DecodeInstructions(code, recordKind).instructions) {
    // A frame's count byte above 127 (only a hand-made code holds one) would set the bit that
    // marks a special: the line shows the longest run the editor can write instead.
    const TInstrPacked packed = item.special ? PackInstr(item.specialType, item.parameter, kPackedSpecialCount)
                                             : PackInstr(item.flags, item.parameter, std::min(item.count, kMaxRunCount));
    // The packed value travels with the text, so RealizeEditorLines never has to parse text.
    lines.push_back({InstructionLineText(recordKind, packed), packed});
  }
  return lines;
}

std::vector<std::uint8_t> RealizeEditorLines(std::span<const TEditorLine> lines, std::uint8_t recordKind) {
  std::vector<TInstruction> items;
  items.reserve(lines.size());
  for (const TEditorLine& line : lines) {
    TInstruction item;
    // The parameter comes from the same bits for both kinds of line.
    item.parameter = PackedParameter(line.packed);
    if (PackedIsSpecial(line.packed)) {
      item.special = true;
      item.specialType = PackedSpecialType(line.packed);
      item.specialMark = kSpecialMarkEditor;
    } else {
      item.flags = PackedFlags(line.packed);
      // DecodeEditorLines keeps frame counts at or below 127, so this byte never has bit 7 set.
      item.count = PackedCount(line.packed);
    }
    items.push_back(item);
  }
  // Frame lines with a zero flag word vanish here, and counts above 127 are clamped.
  return EncodeInstructions(items, recordKind);
}

}  // namespace qv32
