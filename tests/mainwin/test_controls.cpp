/*
 * Tests which control kinds run their change handler when code sets them and which only when the
 * user does. A RadioGroup runs onChange for each real index change, from code or from a click, but
 * not for the same index or one out of range. A combo set through setComboItem is expected to emit
 * neither activated nor currentIndexChanged, while setTrackBarPosition does emit valueChanged. A
 * mask edit drops typed characters its pattern refuses, and only typing marks it modified.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QWidget>

#include "mainwin/Controls.h"

namespace qv32 {
namespace {

// Start-up order depends on which control kinds run their change handler when code sets them.
TEST(ControlKindsTest, RadioGroupRunsItsHandlerWhenCodeChangesTheItem) {
  QWidget parent;
  RadioGroup group(&parent, "Group");
  group.setGeometry(0, 0, 200, 80);
  group.setItems({"Automatic", "Self defined"});
  int runs = 0;
  group.onChange = [&runs] { ++runs; };

  group.setItemIndex(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(group.itemIndex(), 1);
  EXPECT_TRUE(group.button(1)->isChecked());
  group.setItemIndex(1);  // no change, no handler
  EXPECT_EQ(runs, 1);
  group.setItemIndex(0);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(group.button(1)->isChecked());
  group.setItemIndex(7);  // out of range: ignored
  EXPECT_EQ(group.itemIndex(), 0);
  EXPECT_EQ(runs, 2);
}

TEST(ControlKindsTest, RadioGroupRunsItsHandlerOnAUserClick) {
  QWidget parent;
  RadioGroup group(&parent, "Group");
  group.setGeometry(0, 0, 200, 80);
  group.setItems({"Mandelbrot", "Julia"});
  group.setItemIndex(0);
  int runs = 0;
  group.onChange = [&runs] { ++runs; };
  parent.show();
  // The click lands six pixels in from the button's left edge at half its height, so the change
  // comes through Qt's own click handling rather than through setItemIndex.
  QTest::mouseClick(group.button(1), Qt::LeftButton, {}, QPoint(6, group.button(1)->height() / 2));
  EXPECT_EQ(group.itemIndex(), 1);
  EXPECT_EQ(runs, 1);
}

TEST(ControlKindsTest, RenamingTheItemsKeepsTheChoice) {
  QWidget parent;
  RadioGroup group(&parent, "Group");
  group.setItems({"Single", "Double", "Extended", "Integer 128", "Integer 256"});
  group.setItemIndex(3);
  // The new list has the same five items, so index 3 stays chosen and only its text changes.
  group.setItems({"FSng", "FDbl", "FExt", "I128", "I256"});
  EXPECT_EQ(group.itemIndex(), 3);
  EXPECT_EQ(group.itemText(3), "I128");
  EXPECT_TRUE(group.button(3)->isChecked());
}

TEST(ControlKindsTest, ComboBoxSetFromCodeRunsNoHandlerButAUserChoiceDoes) {
  QComboBox combo;
  combo.addItems({"256", "208", "160"});
  int runs = 0;
  QObject::connect(&combo, &QComboBox::activated, [&runs] { ++runs; });
  // Both signals feed one counter, so any signal at all from setComboItem would show as a nonzero
  // count.
  QObject::connect(&combo, &QComboBox::currentIndexChanged, [&runs] { ++runs; });
  setComboItem(combo, 2);
  EXPECT_EQ(combo.currentIndex(), 2);
  EXPECT_EQ(runs, 0);
  combo.show();
  combo.setFocus();
  // Up from index 2 moves to index 1; at least one of the two connected signals fires, so the test
  // checks only for one or more runs.
  QTest::keyClick(&combo, Qt::Key_Up);
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_GE(runs, 1);
}

TEST(ControlKindsTest, TrackBarSetFromCodeRunsItsHandler) {
  QSlider slider(Qt::Horizontal);
  slider.setRange(1, 10);
  int last = 0;
  QObject::connect(&slider, &QSlider::valueChanged, [&last](int v) { last = v; });
  setTrackBarPosition(slider, 5);
  EXPECT_EQ(last, 5);
}

TEST(ControlKindsTest, MaskEditRefusesCharactersOutsideItsMask) {
  QLineEdit* edit = makeMaskEdit(nullptr, "IterME", "[0-9 ]{0,6}");
  // The edit is made with a null parent, so this pointer owns it and frees it at the end of the
  // test.
  const std::unique_ptr<QLineEdit> owner(edit);
  edit->show();
  // The pattern [0-9 ]{0,6} drops the 'a' and takes at most six characters, so "12a3 4567" becomes
  // "123 45".
  QTest::keyClicks(edit, "12a3 4567");
  EXPECT_EQ(edit->text(), "123 45");
  EXPECT_TRUE(edit->isModified());
  edit->setText("7");
  EXPECT_FALSE(edit->isModified());  // text from code is not the user's change
}

}  // namespace
}  // namespace qv32
