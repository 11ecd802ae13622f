// A page control's tab row is as tall as its font's line: a font with a taller line than the one the
// rows of its pages were placed for leaves the pages less room, and fitting moves the rows up so
// that every control lies whole on its page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <string>
#include <vector>

#include "platform/qt/TextFit.h"

namespace qv32::platform {
namespace {

std::string describe(const QWidget& w) {
  return w.objectName().toStdString() + " at " + std::to_string(w.y()) + " + " + std::to_string(w.height());
}

// A hand-placed page control in a window, its pages a grid of label and field rows placed for a
// page of `rows * kPitch + kMargin` pixels.
class PageRows : public ::testing::Test {
 protected:
  static constexpr int kPitch = 20;
  static constexpr int kFieldHeight = 20;
  static constexpr int kMargin = 2;
  static constexpr int kRows = 5;
  static constexpr int kFontPixels = 12;

  PageRows() {
    QFont font = window_.font();
    font.setPixelSize(kFontPixels);
    window_.setFont(font);
    window_.resize(300, 400);
    pages_ = new QTabWidget(&window_);
    pages_->setObjectName("Pages");
    pages_->setDocumentMode(documentMode());
    for (const char* caption : {"First", "Second"}) {
      auto* page = new QWidget();
      page->setObjectName(caption);
      pages_->addTab(page, caption);
      placeRows(page);
    }
  }

  virtual bool documentMode() const { return true; }

  void placeRows(QWidget* page) {
    for (int row = 0; row < kRows; ++row) {
      const int top = kMargin + row * kPitch;
      auto* label = new QLabel(QStringLiteral("Row %1:").arg(row), page);
      label->setObjectName(QStringLiteral("%1Label%2").arg(page->objectName()).arg(row));
      label->setGeometry(2, top + 2, 60, kFieldHeight - 2);
      auto* field = new QLineEdit(page);
      field->setObjectName(QStringLiteral("%1Field%2").arg(page->objectName()).arg(row));
      field->setGeometry(64, top, 120, kFieldHeight);
    }
  }

  // Gives the tab row a font of `pixels`, in a page control whose page area would
  // just hold the rows under the window's own font.
  void placeWithTabFont(int pixels) {
    pages_->setGeometry(4, 4, 280, tabRowHeightAt(kFontPixels) + kMargin + kRows * kPitch);
    QFont tall = window_.font();
    tall.setPixelSize(pixels);
    pages_->tabBar()->setFont(tall);
  }

  // What a shown page control of the fixture's kind takes from its height for its tab row.
  int tabRowHeightAt(int pixels) const {
    QTabWidget probe;
    probe.setDocumentMode(documentMode());
    QFont font = window_.font();
    font.setPixelSize(pixels);
    probe.setFont(font);
    probe.addTab(new QWidget(), "Tab");
    probe.show();
    QApplication::processEvents();
    return probe.height() - probe.currentWidget()->height();
  }

  // Every control whose page is shown and laid out lies whole on it.
  std::vector<std::string> controlsOffTheirPage() {
    std::vector<std::string> off;
    window_.show();
    for (int index = 0; index < pages_->count(); ++index) {
      pages_->setCurrentIndex(index);
      QApplication::processEvents();
      const QWidget* page = pages_->currentWidget();
      for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!page->rect().contains(child->geometry()))
          off.push_back(describe(*child) + " of " + std::to_string(page->height()));
    }
    return off;
  }

  QWidget window_;
  QTabWidget* pages_ = nullptr;
};

class FramedPageRows : public PageRows {
 protected:
  bool documentMode() const override { return false; }
};

TEST_F(PageRows, RowsPlacedForTheWindowsFontStayWhereTheyAre) {
  placeWithTabFont(12);
  fitTexts(&window_);
  EXPECT_EQ(window_.findChild<QLineEdit*>("FirstField4")->geometry(), QRect(64, kMargin + 4 * kPitch, 120, 20));
  const QLabel* label = window_.findChild<QLabel*>("SecondLabel4");
  EXPECT_EQ(label->y(), kMargin + 4 * kPitch + 2);
  EXPECT_EQ(label->height(), kFieldHeight - 2);
  for (const auto& off : controlsOffTheirPage()) ADD_FAILURE() << off;
}

TEST_F(PageRows, ATallerTabRowMovesTheRowsOfEveryPageUpToFitIt) {
  for (const int tabFont : {15, 18, 24}) {
    placeWithTabFont(tabFont);
    fitTexts(&window_);
    for (const auto& off : controlsOffTheirPage()) ADD_FAILURE() << "tab font " << tabFont << ": " << off;
    // The rows keep their order and do not run into each other.
    const QWidget* above = nullptr;
    for (int row = 0; row < kRows; ++row) {
      const auto* field = window_.findChild<QLineEdit*>(QStringLiteral("FirstField%1").arg(row));
      if (above != nullptr) {
        EXPECT_GT(field->y(), above->geometry().bottom()) << describe(*field);
      }
      above = field;
    }
  }
}

TEST_F(FramedPageRows, AFramedPageControlFitsItsRowsToo) {
  placeWithTabFont(20);
  fitTexts(&window_);
  for (const auto& off : controlsOffTheirPage()) ADD_FAILURE() << off;
}

// Rows fitted to a tall tab row return to their places once the tab row is back to its own font,
// and a control someone placed anew since the fit keeps its new place.
TEST_F(PageRows, FittingAgainStartsFromThePlacesTheRowsWereGiven) {
  placeWithTabFont(24);
  fitTexts(&window_);
  auto* moved = window_.findChild<QLineEdit*>("FirstField1");
  auto* kept = window_.findChild<QLineEdit*>("FirstField3");
  ASSERT_LT(kept->y(), kMargin + 3 * kPitch);
  moved->move(moved->x(), 30);
  pages_->tabBar()->setFont(window_.font());
  fitTexts(&window_);
  EXPECT_EQ(kept->geometry(), QRect(64, kMargin + 3 * kPitch, 120, kFieldHeight));
  EXPECT_EQ(moved->y(), 30);
}

// A control that keeps a fixed height, such as one line of a two-line caption, keeps it and still
// ends on the page.
TEST_F(PageRows, AControlOfFixedHeightKeepsItAndEndsOnThePage) {
  auto* page = pages_->widget(0);
  auto* fixed = new QLabel("dest. %:", page);
  fixed->setObjectName("FixedLab");
  fixed->setFixedHeight(13);
  fixed->move(2, kMargin + kRows * kPitch - 13);
  placeWithTabFont(24);
  fitTexts(&window_);
  EXPECT_EQ(fixed->height(), 13);
  for (const auto& off : controlsOffTheirPage()) ADD_FAILURE() << off;
}

// A panel holding a picture of its own size keeps its height: the rows around it give the room.
TEST_F(PageRows, APanelHoldingControlsKeepsItsHeight) {
  auto* page = pages_->widget(0);
  auto* panel = new QFrame(page);
  panel->setObjectName("Panel");
  panel->setGeometry(190, kMargin, 80, 3 * kPitch);
  auto* picture = new QWidget(panel);
  picture->setGeometry(1, 1, 78, 3 * kPitch - 2);
  placeWithTabFont(20);
  fitTexts(&window_);
  EXPECT_EQ(panel->height(), 3 * kPitch);
  EXPECT_TRUE(panel->rect().contains(picture->geometry()));
  for (const auto& off : controlsOffTheirPage()) ADD_FAILURE() << off;
}

// A page control on a page of another one: the outer fit moves it up, its own then fits its rows.
TEST_F(PageRows, APageControlOnAnotherPageFitsWithIt) {
  auto* outer = new QTabWidget(&window_);
  outer->setDocumentMode(true);
  auto* sheet = new QWidget();
  sheet->setObjectName("Sheet");
  outer->addTab(sheet, "Outer");
  pages_->setParent(sheet);
  const int rowsHeight = kMargin + kRows * kPitch;
  const int row = tabRowHeightAt(kFontPixels);
  pages_->setGeometry(2, 10, 280, row + rowsHeight);
  outer->setGeometry(0, 0, 290, row + 10 + row + rowsHeight);
  QFont tall = window_.font();
  tall.setPixelSize(20);
  outer->tabBar()->setFont(tall);
  pages_->tabBar()->setFont(tall);
  fitTexts(&window_);
  window_.show();
  outer->setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_TRUE(sheet->rect().contains(pages_->geometry())) << describe(*pages_) << " of " << sheet->height();
  for (const auto& off : controlsOffTheirPage()) ADD_FAILURE() << off;
}

}  // namespace
}  // namespace qv32::platform
