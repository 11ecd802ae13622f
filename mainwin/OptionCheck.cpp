/*
 * Turns an option text into an integer for a rule: it is read with the rule's parse default, made
 * positive, and clamped into the rule's range. CheckOptionText decides whether the text must show
 * the result. The edit and combo wrappers apply that decision to Qt controls. The combo check and
 * ShadowingRefusal first let the combo's own items through, and then split number texts from other
 * texts with readsAsNumber.
 */
#include "mainwin/OptionCheck.h"

#include <QComboBox>
#include <QLineEdit>
#include <charconv>
#include <cstdlib>
#include <span>

#include "mainwin/Controls.h"
#include "numerics/NumberText.h"
#include "numerics/Utilities.h"

namespace qv32 {

namespace {

QString numberText(std::int32_t value, bool percent) {
  return QString::number(value) + (percent ? QStringLiteral("%") : QString());
}

// Whether the rule reads a number from the text, not whatever default it is given.
bool readsAsNumber(const OptionCheckRule& rule, const std::string& text) {
  const auto parse = [&rule, &text](std::int32_t defaultValue) {
    return rule.kind == OptionNumberKind::BeforePercent ? StrToIntBeforePercent(text, defaultValue)
                                                        : PlainIntegerOf(text, defaultValue);
  };
  // Parsing twice with different defaults detects a real read: "abc" gives 0 and 1, so it is
  // unreadable, while "7" gives 7 both times.
  return parse(0) == parse(1);
}

bool isBlank(const std::string& text) { return RemoveBlanks(text).empty(); }

}  // namespace

std::int32_t PlainIntegerOf(const std::string& text, std::int32_t defaultValue) {
  const std::string t = RemoveBlanks(text);
  std::int32_t value = 0;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  if (begin != end && *begin == '+') ++begin;  // a sign the integer conversion accepts
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  // Empty text, trailing characters ("12a") and out-of-range values all fall back to the default;
  // for kColorRule, " -3 00" reads as -300.
  return ec == std::errc() && ptr == end && begin != end ? value : defaultValue;
}

CheckedOption CheckOptionText(const OptionCheckRule& rule, OptionRewrite when, const std::string& text) {
  // A text that is no number reads as whatever default it is given.
  const bool unreadable = !readsAsNumber(rule, text);
  // An unreadable text becomes rule.parseDefault here, so it still passes through the clamp.
  const std::int32_t parsed = rule.kind == OptionNumberKind::BeforePercent ? StrToIntBeforePercent(text, rule.parseDefault)
                                                                           : PlainIntegerOf(text, rule.parseDefault);
  // Made positive in 64 bits: the most negative integer has no positive 32-bit counterpart.
  std::int64_t value = std::llabs(static_cast<std::int64_t>(parsed));
  // Example with kColorRule: -300 becomes 300, the clamp moves it to 255, and the text is
  // rewritten with either OptionRewrite.
  const bool clamped = ClampVariant<std::int64_t>(value, rule.minimum, rule.maximum);
  // A negative text was flipped, so the text no longer shows the value that was used.
  const bool notReadBack = unreadable || parsed < 0;
  const bool rewrite = clamped || (when == OptionRewrite::WhenNotReadBackAsValue && notReadBack);
  return {static_cast<std::int32_t>(value), rewrite};
}

void CheckOptionEdit(QLineEdit& edit, UpDown* companion, const OptionCheckRule& rule, OptionRewrite when) {
  const CheckedOption checked = CheckOptionText(rule, when, edit.text().toStdString());
  if (checked.rewrite) {
    edit.setText(numberText(checked.value, rule.percent));
    edit.update();
  }
  // The companion follows the value even when the text is left unchanged.
  if (companion != nullptr) companion->setPosition(checked.value);
}

void CheckOptionCombo(QComboBox& combo, const OptionCheckRule& rule, OptionRewrite when) {
  // One of the combo's own items ("None") stays as it is, whatever it reads as.
  if (combo.findText(combo.currentText()) >= 0) return;
  const std::string text = combo.currentText().toStdString();
  // Blank text goes on to the check, so it can be rewritten to the default; any other non-number
  // is left for ShadowingRefusal.
  if (!readsAsNumber(rule, text) && !isBlank(text)) return;
  const CheckedOption checked = CheckOptionText(rule, when, text);
  if (!checked.rewrite) return;
  combo.setEditText(numberText(checked.value, rule.percent));
  combo.update();
}

std::optional<std::string_view> ShadowingRefusal(const QComboBox& combo) {
  if (combo.findText(combo.currentText()) >= 0) return std::nullopt;
  const std::string text = combo.currentText().toStdString();
  if (isBlank(text) || readsAsNumber(kShadowingRule, text)) return std::nullopt;
  // The hint is chosen from this single text.
  return DecimalCommaHint(std::span(&text, 1));
}

void ShowUpDownPosition(QLineEdit& edit, const UpDown& upDown, bool percent) {
  edit.setText(numberText(static_cast<std::int16_t>(upDown.position()), percent));
  edit.update();
}

}  // namespace qv32
