// The help page quotes captions so a user can find them: in <b> or in quotation marks. Each one
// must read on screen exactly as the page writes it, so both windows are asked for every text
// they show, in the layouts and modes whose captions differ.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "MainFormFixture.h"
#include "animation/AnimationEntry.h"
#include "platform/Input.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadHelpPage() {
  std::ifstream page(fs::path(QT_TESTCASE_SOURCEDIR) / ".." / ".." / "mainwin" / "QV32Help" / "Index.htm");
  EXPECT_TRUE(page.is_open());
  return {std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
}

// The text a reader sees of a piece of the page: no tags, entities decoded ("&amp;" last, so
// "&amp;lt;" stays "&lt;"), line breaks of the source as blanks.
QString VisibleText(QString html) {
  html.remove(QRegularExpression("<[^>]*>"));
  html.replace("&lt;", "<").replace("&gt;", ">").replace("&nbsp;", " ").replace("&quot;", "\"");
  html.replace("&amp;", "&");
  return html.simplified();
}

// Every caption the page quotes: the contents of <b> elements and of quotation marks, written
// as entities or as characters; comments are no part of the page a reader sees.
std::vector<QString> QuotedCaptions(const std::string& page) {
  static const QRegularExpression comment("<!--.*?-->", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression quoted(
      "<b>(.*?)</b>|&ldquo;(.*?)&rdquo;|\u201C(.*?)\u201D", QRegularExpression::DotMatchesEverythingOption);
  const QString shown = QString::fromStdString(page).remove(comment);
  std::vector<QString> captions;
  for (QRegularExpressionMatchIterator it = quoted.globalMatch(shown); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    for (int group = 1; group <= 3; ++group)
      if (match.capturedStart(group) >= 0) captions.push_back(VisibleText(match.captured(group)));
  }
  return captions;
}

// What a caption reads on screen: "&" marks the next letter as the mnemonic (underlined), "&&"
// is one "&".
QString WithoutMnemonic(const QString& caption) {
  QString text;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

// The texts of a window's buttons, check boxes, labels, group boxes, tabs, list boxes, menus and
// child windows, as they read.
void CollectCaptions(const QWidget& window, std::set<QString>& captions) {
  const auto add = [&captions](const QString& text, bool mnemonic) {
    const QString read = (mnemonic ? WithoutMnemonic(text) : text).simplified();
    if (!read.isEmpty()) captions.insert(read);
  };
  add(window.windowTitle(), false);
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->isWindow()) add(widget->windowTitle(), false);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) add(button->text(), true);
    if (const auto* label = qobject_cast<const QLabel*>(widget)) add(label->text(), true);
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) add(group->title(), true);
    if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i), true);
    if (const auto* list = qobject_cast<const QComboBox*>(widget))
      for (int i = 0; i < list->count(); ++i) add(list->itemText(i), false);
  }
  for (const QAction* action : window.findChildren<QAction*>()) add(action->text(), true);
}

class HelpPageTest : public MainFormTest {
 public:
  TMainForm& createWithAnimation(AnimationHandOver::Visit visit) {
    AnimFormHost animHost;
    animHost.screenSize = [] { return QSize(1024, 768); };
    animHost.input = &pump_;
    animHost.manualTimer = true;
    MainFormHost host;
    host.displayBitsPerPixel = [] { return 32; };
    host.screenSize = [] { return QSize(1024, 768); };
    host.environment = &environment_;
    host.animationWindow = AnimationWindowEntry(std::make_shared<AnimationHandOver>(std::move(visit), animHost));
    form_ = std::make_unique<TMainForm>(host);
    EXPECT_TRUE(form_->created());
    return *form_;
  }

  platform::ScriptedInputPump pump_;
};

TEST(HelpPageCaptions, AreReadAsTheUserReadsThem) {
  const std::string page =
      "<b>Anim.</b> &ldquo;Re&amp;c&rdquo; and \u201CPlay\u201D <b>Save\ncurrent</b> <kbd>F1</kbd> "
      "&ldquo;<b>On</b>&rdquo; <!-- <b>a note</b> -->";
  const std::vector<QString> captions = QuotedCaptions(page);
  EXPECT_EQ(QStringList(captions.begin(), captions.end()).join('|').toStdString(), "Anim.|Re&c|Play|Save current|On");
  EXPECT_EQ(WithoutMnemonic("Re&c"), "Rec");
  EXPECT_EQ(WithoutMnemonic("Drag && drop"), "Drag & drop");
}

TEST_F(HelpPageTest, EveryQuotedCaptionReadsSoOnScreen) {
  const std::vector<QString> quoted = QuotedCaptions(ReadHelpPage());
  ASSERT_FALSE(quoted.empty());

  std::set<QString> shown;
  TMainForm& form = createWithAnimation([&shown](TAnimForm& anim) {
    CollectCaptions(anim, shown);
    // The text page's multi-line button reads "Take" while its box is open.
    FindNamed<QAbstractButton>(anim, "EditTextBtn")->click();
    CollectCaptions(anim, shown);
  });
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  CollectCaptions(form, shown);  // the large layout of mode 2
  QTest::mouseClick(find<QPushButton>("AnimBtn"), Qt::LeftButton);
  ASSERT_TRUE(form.SetScreenSizeMode(1));  // the short captions of the smallest screen
  CollectCaptions(form, shown);
  QTest::mouseClick(find<QPushButton>("QuatBtn"), Qt::LeftButton);
  ASSERT_EQ(WithoutMnemonic(find<QPushButton>("QuatBtn")->text()), "2D/3D");
  CollectCaptions(form, shown);
  ASSERT_TRUE(shown.contains("Navigate")) << "the animation window was not asked";

  for (const QString& caption : quoted)
    EXPECT_TRUE(shown.contains(caption)) << "the page quotes \"" << caption.toStdString() << "\", no window shows it";
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

}  // namespace
}  // namespace qv32::testing
