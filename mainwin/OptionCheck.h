#pragma once
// The exit check of the 3D and 4D option edits: the number an edit's text stands for, read with
// a parse default, made positive and clamped to the field's range. The text is rewritten only
// when the clamp moved the value: a text the view reads the same way stays as it was typed.
#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

namespace qv32 {

class UpDown;

// How the check reads a text: the integer before a '%' sign, or the whole trimmed text.
enum class OptionNumberKind { BeforePercent, PlainInteger };

// One member of the check family: how it reads, its parse default and range; `percent` edits
// show a '%' after a rewritten value.
struct OptionCheckRule {
  OptionNumberKind kind;
  std::int32_t parseDefault;
  std::int32_t minimum;
  std::int32_t maximum;
  bool percent;
};

inline constexpr OptionCheckRule kRatioPercentRule{OptionNumberKind::BeforePercent, 125, 25, 999, true};
inline constexpr OptionCheckRule kShadDisplRule{OptionNumberKind::PlainInteger, 3, 0, 9, false};
inline constexpr OptionCheckRule kLevelPercentRule{OptionNumberKind::BeforePercent, 100, 0, 100, true};
inline constexpr OptionCheckRule kSmoothAccuracyRule{OptionNumberKind::BeforePercent, 100, 1, 7, false};
inline constexpr OptionCheckRule kColorRule{OptionNumberKind::PlainInteger, 128, 0, 255, false};
// The shadowing combos: "None" reads as the default and so stays; a rewritten value has no '%'.
inline constexpr OptionCheckRule kShadowingRule{OptionNumberKind::BeforePercent, 50, 0, 100, false};

// The trimmed text as a whole integer; the default when it is not one.
[[nodiscard]] std::int32_t PlainIntegerOf(const std::string& text, std::int32_t defaultValue);

struct CheckedOption {
  std::int32_t value;
  bool rewrite;  // the clamp moved the value: the text must show it
};
[[nodiscard]] CheckedOption CheckOptionText(const OptionCheckRule& rule, const std::string& text);

// Checks an edit as it is left and moves its companion up-down (none for the colour edits).
void CheckOptionEdit(QLineEdit& edit, UpDown* companion, const OptionCheckRule& rule);
// Checks an editable combo's text as it is left.
void CheckOptionCombo(QComboBox& combo, const OptionCheckRule& rule);
// An up-down's click: its edit shows the position, as the 16-bit number the control keeps.
void ShowUpDownPosition(QLineEdit& edit, const UpDown& upDown, bool percent);

}  // namespace qv32
