#include <gtest/gtest.h>

#include <QApplication>
#include <QMoveEvent>
#include <QTest>
#include <QWidget>
#include <vector>

#include "mainwin/ScreenPlacement.h"
#include "mainwin/WindowLayout.h"
#include "tests/support/QtPrinters.h"

namespace qv32 {
namespace {

// The screens of the mode table and today's common ones: each gets the largest mode it holds in
// both directions.
TEST(SizeModeTest, TheScreenSelectsTheLargestModeItHolds) {
  const struct {
    std::int32_t width, height, mode;
  } cases[] = {
      {800, 600, 1},   {1024, 768, 2},   {1152, 864, 3},  {1280, 1024, 4}, {1600, 1200, 5},
      {1920, 1080, 4}, {2560, 1440, 5},  {1366, 768, 2},  {1600, 900, 3},  {1280, 800, 2},
      {1024, 600, 1},  {3840, 2160, 5},  {1023, 768, 1},  {1280, 1023, 3}, {1920, 1200, 5},
      {800, 480, 1},  // too small even for mode 1: applying it is refused
  };
  for (const auto& c : cases)
    EXPECT_EQ(sizeModeForScreen(c.width, c.height), c.mode) << c.width << " x " << c.height;
}

TEST(SizeModeTest, MaximiseClimbsToTheLargestHeldModeAndThenAlternates) {
  const struct {
    std::int32_t screenWidth, screenHeight;
    std::vector<std::int32_t> modes;  // the first, then one per command
  } cases[] = {
      {1024, 768, {2, 1, 2, 1}},
      {1280, 1024, {1, 2, 3, 4, 3, 4}},
      {1920, 1080, {4, 3, 4, 3}},
      {1920, 1080, {1, 2, 3, 4, 3}},
      {2560, 1440, {5, 4, 5}},
      {800, 600, {1, 1}},
      {1366, 768, {4, 1, 2, 1}},  // a stored mode the screen lost steps down from the largest held
  };
  for (const auto& c : cases)
    for (std::size_t i = 1; i < c.modes.size(); ++i)
      EXPECT_EQ(maximiseStep(c.modes[i - 1], c.screenWidth, c.screenHeight), c.modes[i])
          << "mode " << c.modes[i - 1] << " on " << c.screenWidth << " x " << c.screenHeight;
}

// The table's window sizes allow for a frame the window draws itself; on Linux the window manager
// adds its frame outside, so a window that would overhang the screen by that allowance takes the
// screen instead, and a window with room to spare keeps its size, centred.
TEST(SizeModeTest, WindowIsCentredAndNeverHangsOffTheScreen) {
  const struct {
    std::int32_t mode, screenWidth, screenHeight;
    LayoutRect window;
    FrameExtent frame{};
  } cases[] = {
      {1, 800, 600, {0, 0, 800, 600}},       {1, 801, 600, {0, 0, 801, 600}},
      {1, 803, 601, {0, 0, 802, 600}},       {1, 805, 603, {1, 1, 802, 600}},
      {1, 1920, 1080, {559, 240, 802, 600}}, {2, 1024, 768, {0, 0, 1024, 768}},
      {2, 1920, 1080, {447, 156, 1026, 768}}, {3, 1152, 864, {0, 0, 1152, 864}},
      {4, 1280, 1024, {0, 0, 1280, 1024}},   {5, 1600, 1200, {0, 0, 1600, 1200}},
      {5, 2560, 1440, {479, 120, 1602, 1200}},
      // A frame wider and taller than the allowance (a 40-pixel title bar): the window gives up
      // the whole allowance and its frame keeps to the screen's left and top edges.
      {2, 1024, 768, {0, 0, 1018, 736}, {10, 40}},
      {1, 800, 600, {0, 0, 794, 568}, {12, 48}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(centredWindow(*sizeModeSpec(c.mode), c.screenWidth, c.screenHeight, c.frame), c.window)
        << "mode " << c.mode << " on " << c.screenWidth << " x " << c.screenHeight;
  EXPECT_EQ(sizeModeSpec(0), nullptr);
  EXPECT_EQ(sizeModeSpec(6), nullptr);
}

TEST(SizeModeTest, MainPictureAreaGrowsByTheModesExtension) {
  const struct {
    std::int32_t mode, areaWidth, areaHeight;
  } cases[] = {{1, 512, 512}, {2, 736, 680}, {3, 864, 776}, {4, 992, 936}, {5, 1312, 1112}};
  for (const auto& c : cases) {
    const SizeModeSpec* spec = sizeModeSpec(c.mode);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(736 + spec->extendWidth, c.areaWidth) << c.mode;
    EXPECT_EQ(680 + spec->extendHeight, c.areaHeight) << c.mode;
  }
}

TEST(LayoutTableTest, TellingRowsHoldTheirPlaces) {
  const struct {
    Ctl control;
    LayoutRect small, large;
  } rows[] = {
      {Ctl::MainSB, {0, 0, 512, 512}, {0, 0, 736, 680}},
      {Ctl::BottomPanel, {0, 512, 512, 56}, {0, 680, 736, 56}},
      {Ctl::RightPanel, {512, 0, 282, 568}, {736, 0, 282, 736}},
      {Ctl::QuatPanel, {512, 0, 282, 568}, {736, 0, 282, 736}},
      {Ctl::ViewPanel, {-1, -1, 284, 304}, {-1, -1, 284, 304}},
      {Ctl::LoadBtn, {4, 5, 60, 46}, {6, 5, 67, 46}},
      {Ctl::CalcBtn, {128, 5, 60, 46}, {146, 5, 67, 46}},
      {Ctl::OptsBtn, {376, 5, 60, 46}, {426, 5, 67, 46}},
      {Ctl::HelpBtn, {438, 5, 60, 22}, {496, 5, 67, 22}},
      {Ctl::ExitBtn, {438, 29, 60, 22}, {496, 29, 67, 22}},
      {Ctl::PreviewPB, {1, 1, 256, 256}, {1, 1, 256, 256}},
      {Ctl::JuliaPB, {1, 1, 256, 256}, {1, 1, 256, 256}},
      {Ctl::MainPG, {5, 306, 272, 258}, {5, 306, 272, 426}},
      {Ctl::XLeftME, {26, 2, 100, 20}, {32, 2, 222, 22}},
  };
  for (const auto& r : rows) {
    const auto i = static_cast<std::size_t>(r.control);
    EXPECT_EQ(smallLayout()[i], r.small) << controlName(r.control);
    EXPECT_EQ(largeLayout()[i], r.large) << controlName(r.control);
  }
  EXPECT_EQ(&layoutForMode(1), &smallLayout());
  for (std::int32_t mode = 2; mode <= 5; ++mode) EXPECT_EQ(&layoutForMode(mode), &largeLayout());
}

TEST(LayoutTableTest, CalculationFieldsPairUpInTheSmallLayoutAndStackInTheLarge) {
  const Ctl fields[] = {Ctl::XLeftME, Ctl::XRightME, Ctl::YTopME,   Ctl::YBottomME,
                        Ctl::JuliaXME, Ctl::JuliaYME, Ctl::LimitME, Ctl::IterME};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    const LayoutRect& s = smallLayout()[static_cast<std::size_t>(fields[i])];
    const LayoutRect& l = largeLayout()[static_cast<std::size_t>(fields[i])];
    EXPECT_EQ(s.width, 100) << controlName(fields[i]);
    EXPECT_EQ(l.width, 222) << controlName(fields[i]);
    if (i % 2 == 1) {
      const LayoutRect& partner = smallLayout()[static_cast<std::size_t>(fields[i - 1])];
      EXPECT_EQ(s.top, partner.top) << controlName(fields[i]);
      EXPECT_GE(s.left, partner.left + partner.width) << controlName(fields[i]);
    }
    if (i > 0) {
      const LayoutRect& above = largeLayout()[static_cast<std::size_t>(fields[i - 1])];
      EXPECT_GE(l.top, above.top + above.height) << controlName(fields[i]);
    }
  }
}

TEST(LayoutTableTest, EveryControlHasARowInBothLayouts) {
  for (std::size_t i = 0; i < kLayoutControlCount; ++i) {
    const auto c = static_cast<Ctl>(i);
    for (const LayoutTable* table : {&smallLayout(), &largeLayout()}) {
      const LayoutRect& r = (*table)[i];
      const bool placedByPageControl = r.width == -1 && r.height == -1;
      EXPECT_TRUE(placedByPageControl || (r.width > 0 && r.height > 0)) << controlName(c);
    }
  }
}

// A window manager reports its frame only after it has taken the shown window in, with a move
// of the window: the window is placed again so that the frame lies on the screen too. Moves
// that leave the frame as it was (the user's) keep the window where it is.
TEST(ScreenPlacementTest, TheWindowIsPlacedAgainWhenItsFrameBecomesKnown) {
  const QSize screen(1366, 768);
  QSize frame(0, 0);  // what the window manager has drawn so far
  QWidget window;
  auto* placement = new ScreenPlacement(window, [&] { return screen; }, [&] { return frame; });
  placement->place(*sizeModeSpec(2));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.size(), QSize(1026, 768));
  EXPECT_EQ(window.pos(), QPoint(170, 0));

  const struct {
    const char* what;
    QSize frame;
    QPoint movedTo;  // where something else moves the window first
    QSize size;
    QPoint pos;
  } steps[] = {
      {"a frame with a title bar", QSize(2, 22), QPoint(170, 0), QSize(1026, 746), QPoint(169, 0)},
      {"the user moves the window", QSize(2, 22), QPoint(40, 10), QSize(1026, 746), QPoint(40, 10)},
      {"a taller frame", QSize(10, 40), QPoint(40, 10), QSize(1026, 736), QPoint(165, 0)},
  };
  for (const auto& step : steps) {
    frame = step.frame;
    window.move(step.movedTo);
    QMoveEvent moved(step.movedTo, window.pos());
    QApplication::sendEvent(&window, &moved);
    EXPECT_EQ(window.size(), step.size) << step.what;
    EXPECT_EQ(window.pos(), step.pos) << step.what;
  }
}

}  // namespace
}  // namespace qv32
