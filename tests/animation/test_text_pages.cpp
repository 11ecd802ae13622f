// Text pages: made from the page "Text to display", kept in ".QVT" files, added from the
// composer, and shown by the player with their effects, waits and window cover.
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "animation/TextLetters.h"
#include "animation/core/TextPage.h"
#include "tests/animation/RecorderFixture.h"
#include "tests/support/TextsOfEveryScript.h"

namespace qv32::testing {
namespace {

class TextPages : public RecorderTest {
 public:
  QLineEdit* text() { return find<QLineEdit>("TextEdit"); }
  QComboBox* list(const char* name) { return find<QComboBox>(name); }
  TAnimObj page(const std::string& text, std::int32_t effect, std::int32_t mode, std::int32_t pause) {
    TAnimObj record;
    record.Kind = akTextPage;
    record.Pars.TxtPars.Text = text;
    record.Pars.TxtPars.FontName = find<QComboBox>("TextFontCB")->itemText(0).toStdString();
    record.Pars.TxtPars.FontHeight = 32;
    record.Pars.TxtPars.TextColor = 0xFFFFFF;
    record.Pars.TxtPars.Effect = effect;
    record.Pars.TxtPars.EffectMode = mode;
    record.Pars.TxtPars.Alignment = 2;
    record.Pars.TxtPars.TextPause = pause;
    record.Pars.TxtPars.TextSpeed = 0;
    record.Pars.TxtPars.LineDistance = 1.0F;
    return record;
  }
};

TEST_F(TextPages, ADoubleClickMakesAPageFromTheControls) {
  open();
  form_->textPages().TextEditDblClick();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Please define a display text first."}));
  EXPECT_TRUE(form_->composer().playList().empty());

  text()->setText("Hello|World");
  list("TextHeightCB")->setCurrentIndex(1);   // 32
  list("TextStyleCB")->setCurrentIndex(2);    // Bold
  list("TextColorCB")->setCurrentIndex(9);    // Red
  list("TextAlignCB")->setCurrentIndex(2);    // Right
  list("TextEffModCB")->setCurrentIndex(1);   // transparent
  list("TextEffTypCB")->setCurrentIndex(4);   // tape continuous
  list("TextSpeedCB")->setCurrentIndex(4);
  list("TextYDistCB")->setCurrentIndex(1);    // 1.25
  list("TextPauseCB")->setCurrentIndex(11);   // 20
  form_->textPages().TextEditDblClick();
  ASSERT_EQ(form_->composer().playList().size(), 1U);
  const TAnimObj& made = form_->composer().playList()[0];
  EXPECT_EQ(made.Kind, akTextPage);
  EXPECT_EQ(made.Name, "\"Hello|World\"");
  const TAnimTxtPars& t = made.Pars.TxtPars;
  EXPECT_EQ(t.Text, "Hello|World");
  EXPECT_EQ(t.FontHeight, 32);
  EXPECT_EQ(t.Style, 1);
  EXPECT_EQ(t.TextColor, 0x0000FF);
  EXPECT_EQ(t.Alignment, 1);
  EXPECT_EQ(t.EffectMode, 2);
  EXPECT_EQ(t.Effect, 5);
  EXPECT_EQ(t.TextSpeed, 4);
  EXPECT_EQ(t.LineDistance, 1.25F);
  EXPECT_EQ(t.TextPause, 20);
  EXPECT_EQ(find<QListWidget>("PlayListLB")->item(0)->text(), "\"Hello|World\"");

  // "Esc" waits for Escape; a selected line takes the new page before it.
  list("TextPauseCB")->setCurrentIndex(list("TextPauseCB")->count() - 1);
  text()->setText("First");
  find<QListWidget>("PlayListLB")->setCurrentRow(0);
  form_->textPages().TextEditDblClick();
  ASSERT_EQ(form_->composer().playList().size(), 2U);
  EXPECT_EQ(form_->composer().playList()[0].Name, "\"First\"");
  EXPECT_EQ(form_->composer().playList()[0].Pars.TxtPars.TextPause, -1);
}

TEST_F(TextPages, EditSplitsTheTextIntoLinesAndTakeJoinsThem) {
  open();
  auto* memo = find<QPlainTextEdit>("TextMemo");
  auto* button = find<QPushButton>("EditTextBtn");
  EXPECT_EQ(button->text(), "Ed&it");
  text()->setText("one|two");
  form_->textPages().EditTextBtnClick();
  EXPECT_FALSE(memo->isHidden());
  EXPECT_EQ(memo->toPlainText(), "one\ntwo");
  EXPECT_EQ(button->text(), "&Take");
  memo->setPlainText("one\ntwo\nthree");
  form_->textPages().EditTextBtnClick();
  EXPECT_TRUE(memo->isHidden());
  EXPECT_EQ(text()->text(), "one|two|three");
  EXPECT_EQ(button->text(), "&Edit");
}

TEST_F(TextPages, SettingsRoundTripThroughTheTextFileAndAnUnknownFontKeepsItsName) {
  open();
  text()->setText("Saved|page");
  list("TextEffTypCB")->setCurrentIndex(2);
  list("TextColorCB")->setCurrentIndex(3);
  list("TextPauseCB")->setCurrentIndex(20);
  list("TextFontCB")->setEditText("No Such Font Anywhere");
  const QString path = dir_.filePath("page.qvt");
  dialogs_.answer(path);
  form_->textPages().SaveTextBtnClick();
  EXPECT_EQ(dialogs_.lastRequest()->title, "Save text");
  TTextDefinition stored;
  ASSERT_FALSE(LoadTextDefinition(path.toStdString(), stored).has_value());
  EXPECT_EQ(stored.Text, "Saved|page");
  EXPECT_EQ(stored.FontName, "No Such Font Anywhere");
  EXPECT_EQ(stored.Effect, 2);
  EXPECT_EQ(stored.Color, 3);
  EXPECT_EQ(stored.Pause, 20);

  text()->clear();
  for (const char* name : {"TextEffTypCB", "TextColorCB", "TextPauseCB"}) list(name)->setCurrentIndex(0);
  form_->textPages().LoadTextBtnClick();
  EXPECT_EQ(dialogs_.lastRequest()->title, "Load text");
  EXPECT_EQ(text()->text(), "Saved|page");
  EXPECT_EQ(list("TextEffTypCB")->currentIndex(), 2);
  EXPECT_EQ(list("TextColorCB")->currentIndex(), 3);
  EXPECT_EQ(list("TextPauseCB")->currentIndex(), 20);
  EXPECT_EQ(list("TextFontCB")->currentIndex(), 0);
  EXPECT_EQ(list("TextFontCB")->currentText(), "No Such Font Anywhere");

  // Added from the composer's file list: a page made from the loaded settings.
  text()->clear();
  form_->composer().CompFileLBDblClick(path.toStdString());
  ASSERT_EQ(form_->composer().playList().size(), 1U);
  EXPECT_EQ(form_->composer().playList()[0].Name, "\"Saved|page\"");
  EXPECT_EQ(form_->composer().playList()[0].Pars.TxtPars.Effect, 3);
}

TEST_F(TextPages, AWrongTextFileIsRefusedAndChangesNothing) {
  open();
  text()->setText("kept");
  std::vector<std::uint8_t> bytes = TextDefinitionFileBytes(TTextDefinition{});
  bytes[4] = 'A';
  const QString path = dir_.filePath("bad.qvt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();
  EXPECT_FALSE(form_->textPages().LoadTextDefinition(path.toStdString()));
  EXPECT_EQ(messages(), (std::vector<std::string>{"No text definition file."}));
  EXPECT_EQ(text()->text(), "kept");
}

TEST_F(TextPages, AnOpaquePageCoversTheWindowAndGivesThePaintBoxBack) {
  struct Case {
    const char* what;
    std::int32_t mode;
    bool covers;
  };
  for (const Case c : {Case{"opaque", 1, true}, Case{"transparent", 2, false}}) {
    SCOPED_TRACE(c.what);
    open();
    platform::PaintBoxWidget& box = form_->animPaintBox();
    const QRect before = box.geometry();
    QRect during;
    QImage surface;
    onFrame_ = [&] {
      during = box.geometry();
      surface = box.surface().copy();
    };
    TAnimObj record = page("Text", 1, c.mode, 0);
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    EXPECT_EQ(during == QRect(0, 0, 800, 600), c.covers);
    EXPECT_EQ(box.geometry(), before);
    // White text was written in the middle rows of the page.
    bool white = false;
    for (int y = surface.height() / 2 - 16; y < surface.height() / 2 + 16 && !white; ++y)
      for (int x = 0; x < surface.width() && !white; ++x) white = surface.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
  }
}

TEST_F(TextPages, TheLinesOfAnOpaquePageLeaveTheLineAboveWhole) {
  // At distance 1.0 the lines are one font height apart. In a font whose text cell is taller than
  // its height, a line drawn with its cell would blot out the descenders of the line above.
  QString family;
  for (const QString& candidate : QFontDatabase::families()) {
    QFont font(candidate);
    font.setPixelSize(32);
    if (QFontMetrics(font).height() > 32) {
      family = candidate;
      break;
    }
  }
  if (family.isEmpty()) GTEST_SKIP() << "no font whose text cell is taller than its height";
  const auto shown = [&](const std::string& text) {
    open();
    QImage surface;
    onFrame_ = [&] { surface = form_->animPaintBox().surface().copy(); };
    TAnimObj record = page(text, 1, 1, 0);
    record.Pars.TxtPars.FontName = family.toStdString();
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    return surface;
  };
  const QImage alone = shown("gjpqy|");
  const QImage twice = shown("gjpqy|gjpqy");
  ASSERT_EQ(alone.size(), twice.size());
  int lit = 0, lost = 0;
  for (int y = 0; y < alone.height(); ++y)
    for (int x = 0; x < alone.width(); ++x) {
      if (qGray(alone.pixel(x, y)) == 0) continue;
      ++lit;
      if (qGray(twice.pixel(x, y)) == 0) ++lost;
    }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(lost, 0);
}

TEST_F(TextPages, EscapeDuringAnEffectEndsThePageWithoutItsPause) {
  struct Case {
    const char* what;
    std::int32_t effect;
    std::int32_t escapes;  // -1 pause: only an Escape ends the page
  };
  // Line by line and letter by letter wait at speed 1 and take the Escape there; the page then
  // skips its pause. Immediately has no wait: the pause takes the Escape. The tape's Escape ends
  // only the tape: a second one ends the pause.
  for (const Case c : {Case{"line by line", 2, 1}, Case{"letter by letter", 3, 1}, Case{"immediately", 1, 1},
                       Case{"tape", 4, 2}}) {
    SCOPED_TRACE(c.what);
    open();
    TAnimObj record = page("Two|lines", c.effect, 1, -1);
    record.Pars.TxtPars.TextSpeed = 1;
    for (int i = 0; i < c.escapes; ++i) key(platform::kKeyEscape);
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    EXPECT_EQ(pump_.pending(), 0U);
  }
}

// Letter by letter writes whole characters. Its first step, ended there by an Escape, shows the
// line's first character as a page written at once shows that character alone: never the "?" a
// lone half of an emoji or a flag is drawn as, nor a letter without the accent written after it.
TEST_F(TextPages, LetterByLetterStepsByWholeCharacters) {
  const struct {
    const char* script;
    std::string line;
    std::string first;
  } cases[] = {
      {"Western", "Caf\u00E9", "C"},
      {"emoji", "\U0001F680 ok", "\U0001F680"},
      {"flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"},
      {"accent written apart", "e\u0301t\u00E9", "e\u0301"},
      {"CJK", "\u98DB\u884C", "\u98DB"},
  };
  const auto shown = [&](const std::string& text, std::int32_t effect) {
    open();
    QImage surface;
    onFrame_ = [&] { surface = form_->animPaintBox().surface().copy(); };
    TAnimObj record = page(text, effect, 1, 0);
    record.Pars.TxtPars.Alignment = 0;  // left: the same place whatever the line's width
    record.Pars.TxtPars.TextSpeed = 1;
    if (effect == 3) key(platform::kKeyEscape);  // taken by the wait after the first letter
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    EXPECT_EQ(pump_.pending(), 0U);
    return surface;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const QImage alone = shown(c.first, 1);
    ASSERT_FALSE(alone.isNull());
    int lit = 0;
    for (int y = 0; y < alone.height(); ++y)
      for (int x = 0; x < alone.width(); ++x) lit += qGray(alone.pixel(x, y)) != 0 ? 1 : 0;
    ASSERT_GT(lit, 0) << "the character alone draws nothing to compare with";
    EXPECT_TRUE(shown(c.line, 3) == alone);
  }
}

// The letter tape moves by the width of whole characters. Its first step, ended there by an Escape,
// puts a line of one character exactly at the right edge: where a page written at once with right
// alignment shows it, 4 pixels further left. Half a flag or an emoji's half without its skin tone
// would move it by that half's width only.
TEST_F(TextPages, TheLetterTapeMovesByWholeCharacters) {
  const auto shown = [&](const std::string& text, std::int32_t effect) {
    open();
    QImage surface;
    onFrame_ = [&] { surface = form_->animPaintBox().surface().copy(); };
    TAnimObj record = page(text, effect, 1, 0);
    record.Pars.TxtPars.Alignment = 1;  // right
    record.Pars.TxtPars.TextSpeed = 1;
    if (effect == 4) key(platform::kKeyEscape);  // taken by the wait after the first step
    EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);
    EXPECT_EQ(pump_.pending(), 0U);
    return surface;
  };
  for (const char* character : {"W", "\U0001F1EB\U0001F1F7", "\U0001F44D\U0001F3FD"}) {
    SCOPED_TRACE(character);
    const QImage atOnce = shown(character, 1);
    const QImage tape = shown(character, 4);
    ASSERT_EQ(tape.size(), atOnce.size());
    ASSERT_GT(tape.width(), 4);
    const QImage shifted = tape.copy(4, 0, tape.width() - 4, tape.height());
    const QImage expected = atOnce.copy(0, 0, atOnce.width() - 4, atOnce.height());
    bool lit = false;
    for (int y = 0; y < expected.height() && !lit; ++y)
      for (int x = 0; x < expected.width() && !lit; ++x) lit = qGray(expected.pixel(x, y)) != 0;
    ASSERT_TRUE(lit) << "the character draws nothing to compare with";
    EXPECT_TRUE(shifted == expected);
  }
}

// The letters the effects step through: whole characters, as many as a reader counts, which put
// together give the line back. Every text below uses one code point a character except the last
// ones, which say how many they hold.
TEST(TextLetters, ALineIsCutIntoWholeCharacters) {
  struct Case {
    std::string script;
    QString line;
    qsizetype characters;
  };
  std::vector<Case> cases;
  for (const testing::ScriptText& t : testing::TextsOfEveryScript()) {
    const QString line = QString::fromStdString(t.text);
    cases.push_back({t.script, line, static_cast<qsizetype>(line.toUcs4().size())});
  }
  cases.push_back({"accents written apart", QString::fromUtf8("e\u0301t\u00E9o\u0302\u0323"), 4});
  cases.push_back({"flags", QString::fromUtf8("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"), 2});
  cases.push_back({"emoji with a skin tone and a family", QString::fromUtf8("\U0001F44D\U0001F3FD\U0001F469\u200D\U0001F467"), 2});
  cases.push_back({"Hangul in jamo", QString::fromUtf8("\u1112\u1161\u11AB\u1100\u1173\u11AF"), 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const std::vector<QString> letters = LineLetters(c.line);
    EXPECT_EQ(static_cast<qsizetype>(letters.size()), c.characters);
    QString joined;
    for (const QString& letter : letters) {
      ASSERT_FALSE(letter.isEmpty());
      // A lone surrogate would not survive the way to the paint box's UTF-8.
      EXPECT_EQ(QString::fromStdString(letter.toStdString()), letter);
      EXPECT_FALSE(QChar::isMark(letter.toUcs4().front())) << "a character starts with a combining mark";
      joined += letter;
    }
    EXPECT_EQ(joined, c.line);
  }
}

TEST_F(TextPages, AContinuousTapeAtHighestSpeedRunsOutOnTheLeft) {
  open();
  TAnimObj record = page("Tape", 5, 2, 0);
  EXPECT_EQ(form_->player().PlayRecord(record), TPlayEnd::Finished);  // no wait at all: it returns once the text has left
  EXPECT_EQ(shown_, 1);
}

}  // namespace
}  // namespace qv32::testing
