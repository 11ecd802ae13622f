#pragma once
// The exit check of the 3D and 4D option edits: the number an edit's text stands for, read with
// a parse default, made positive and clamped to the field's range. When the text is rewritten
// depends on the sheet (`OptionRewrite`).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QComboBox;
class QLineEdit;

namespace qv32 {

class UpDown;

// How the check reads a text: the integer before a '%' sign, or the whole text; blanks among
// the digits are dropped.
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

// The text without its blanks as a whole integer; the default when it is not one.
[[nodiscard]] std::int32_t PlainIntegerOf(const std::string& text, std::int32_t defaultValue);

// When a checked text is written back. The 4D view reads its edits with the check's own defaults,
// so its sheet rewrites only what the clamp moved. The 3D view reads its edits with defaults of
// its own (an unreadable lightness would read 0, not the check's 100), so its sheet also rewrites
// a text that is no number or is negative: the view must see the value the check decided.
enum class OptionRewrite { WhenClamped, WhenNotReadBackAsValue };

struct CheckedOption {
  std::int32_t value;
  bool rewrite;  // the text must show the value
};
[[nodiscard]] CheckedOption CheckOptionText(const OptionCheckRule& rule, OptionRewrite when,
                                            const std::string& text);

// Checks an edit as it is left and moves its companion up-down (none for the colour edits).
void CheckOptionEdit(QLineEdit& edit, UpDown* companion, const OptionCheckRule& rule, OptionRewrite when);
// Checks an editable combo's text as it is left. A text that is no number stays as typed: the view
// refuses it when it starts (ShadowingRefusal).
void CheckOptionCombo(QComboBox& combo, const OptionCheckRule& rule, OptionRewrite when);

inline constexpr std::string_view kWrongShadowText = "Wrong numeric value in Shadow.";
// Why a view cannot start with the text of its shadowing combo: one of the combo's own items, a
// number or a blank (the default) can be used; for any other text, what the refusal adds to
// kWrongShadowText (the line asking for a point when it holds a comma). Nothing when it can.
[[nodiscard]] std::optional<std::string_view> ShadowingRefusal(const QComboBox& combo);
// An up-down's click: its edit shows the position, as the 16-bit number the control keeps.
void ShowUpDownPosition(QLineEdit& edit, const UpDown& upDown, bool percent);

}  // namespace qv32
