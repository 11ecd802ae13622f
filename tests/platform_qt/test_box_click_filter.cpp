// A click on a box is a press and its release over the same box, made with real mouse events.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/qt/BoxClickFilter.h"

namespace qv32::platform {
namespace {

// Fixture with two 40 by 30 widgets, where only box_ gets a filter, for the left and right
// buttons; each click the filter reports appends its button to clicks_.
class BoxClicks : public ::testing::Test {
 protected:
  BoxClicks() {
    for (QWidget* box : {&box_, &other_}) box->resize(40, 30);
    // other_ gets no filter, so it can be the widget a press starts on in the "pressed on another
    // box" case; the button mask leaves the middle button out.
    new BoxClickFilter(&box_, Qt::LeftButton | Qt::RightButton, [this](Qt::MouseButton b) { clicks_.push_back(b); });
  }
  QWidget box_;
  QWidget other_;
  std::vector<Qt::MouseButton> clicks_;
};

TEST_F(BoxClicks, OnlyAPressAndItsReleaseOverTheSameBoxClick) {
  const QPoint inside(20, 15);
  // x = 50 lies past the box's 40-pixel width, so a release there is sent to the box but falls
  // outside it.
  const QPoint outside(50, 15);
  struct Case {
    const char* what;
    std::function<void(QWidget& box, QWidget& other)> input;
    std::vector<Qt::MouseButton> clicks;
  };
  const std::vector<Case> cases = {
      {"left click", [&](QWidget& b, QWidget&) { QTest::mouseClick(&b, Qt::LeftButton, {}, inside); },
       {Qt::LeftButton}},
      {"right click", [&](QWidget& b, QWidget&) { QTest::mouseClick(&b, Qt::RightButton, {}, inside); },
       {Qt::RightButton}},
      {"a release alone", [&](QWidget& b, QWidget&) { QTest::mouseRelease(&b, Qt::LeftButton, {}, inside); }, {}},
      {"released outside",
       [&](QWidget& b, QWidget&) {
         QTest::mousePress(&b, Qt::LeftButton, {}, inside);
         QTest::mouseRelease(&b, Qt::LeftButton, {}, outside);
       },
       {}},
      {"pressed on another box",
       [&](QWidget& b, QWidget& o) {
         QTest::mousePress(&o, Qt::LeftButton, {}, inside);
         QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
       },
       {}},
      {"both buttons, released one by one",
       [&](QWidget& b, QWidget&) {
         // Two filtered buttons are held at once; per the expected list, neither release counts as
         // a click.
         QTest::mousePress(&b, Qt::LeftButton, {}, inside);
         QTest::mousePress(&b, Qt::RightButton, {}, inside);
         QTest::mouseRelease(&b, Qt::RightButton, {}, inside);
         QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
       },
       {}},
      {"a button not filtered", [&](QWidget& b, QWidget&) { QTest::mouseClick(&b, Qt::MiddleButton, {}, inside); }, {}},
      // As the toolkit delivers one: the second press comes as a double-click event.
      {"double click",
       [&](QWidget& b, QWidget&) {
         // The mouseClick gives the first click; the following double-click event stands as the
         // second press, and its release at 100 gives the second click.
         QTest::mouseClick(&b, Qt::LeftButton, {}, inside);
         QTest::mouseDClick(&b, Qt::LeftButton, {}, inside);
         QTest::mouseRelease(&b, Qt::LeftButton, {}, inside);
       },
       {Qt::LeftButton, Qt::LeftButton}},
  };
  // Every case shares one fixture, so clicks_ is cleared before each input. SCOPED_TRACE puts the
  // case's name on any failed expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks_.clear();
    c.input(box_, other_);
    EXPECT_EQ(clicks_, c.clicks);
  }
}

}  // namespace
}  // namespace qv32::platform
