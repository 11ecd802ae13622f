/*
 * Checks that a snapshot of a calculated off-screen fractal brings back every value the getters
 * report and, when asked, the calculated picture byte for byte. Each test sets a view, reads it
 * through shownOf, takes the snapshot, changes many settings, restores, and compares. The
 * fixture's message recorder catches any message raised during the round trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Fractal.h"
#include "mainwin/FractalSnapshot.h"
#include "platform/Messages.h"

namespace qv32 {
namespace {

// Every value the fractal reports through its string and integer getters. The defaulted equality
// compares them all at once, so any single differing field fails the test.
struct Shown {
  std::string xl, xr, yt, yb, limit, optim, jx, jy;
  std::int32_t type, iterations, addition, percentage, colorSet, precision, numericType, julia, width, height;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Reads every getter into a Shown; the string getters fill their arguments in place.
Shown shownOf(TFractal& f) {
  Shown s;
  f.GetAreaStr(s.xl, s.xr, s.yt, s.yb);
  f.GetLimitStr(s.limit);
  f.GetOptimStr(s.optim);
  f.GetJuliaStr(s.jx, s.jy);
  s.type = f.GetFractalType();
  s.iterations = f.GetIterations();
  s.addition = f.GetIterAddition();
  s.percentage = f.GetOptimPercentage();
  s.colorSet = f.GetColorSetMode();
  s.precision = f.GetPrecisionMode();
  s.numericType = f.GetNumericType();
  s.julia = f.GetJulia();
  s.width = f.GetWidth();
  s.height = f.GetHeight();
  return s;
}

class FractalSnapshotTest : public ::testing::Test {
 protected:
  platform::ScopedMessageRecorder recorder_;
  TFractal fractal_{TFractalKind::OffScreen};
};

TEST_F(FractalSnapshotTest, RestoresEveryParameterAndThePictureAfterManyChanges) {
  fractal_.SetFractalType(2);
  fractal_.SetSizeRec(TSize{256, 192});
  fractal_.SetPrecisionMode(1);
  fractal_.SetColorSetMode(5);
  ASSERT_TRUE(fractal_.SetAreaStr("-1.25", "0.75", "0.5", "-1"));
  ASSERT_TRUE(fractal_.SetLimitStr("3"));
  fractal_.SetIterAddition(7);
  fractal_.SetOptimPercentage(40);
  ASSERT_TRUE(fractal_.SetOptimStr("0.01"));
  fractal_.SetIterations(333);
  ASSERT_TRUE(fractal_.SetJuliaStr("0.3", "-0.2"));
  ASSERT_TRUE(fractal_.Calculate());
  const Shown before = shownOf(fractal_);
  // The picture is copied now because the changes below overwrite the buffer, and the restored
  // bytes must be compared against this copy.
  const std::vector<std::uint8_t> pixels(fractal_.GetBuffer(), fractal_.GetBuffer() + fractal_.GetBufferSize());

  // true asks for the picture as well; with false, as in the second test, the state stays
  // fsChanged after restore.
  const FractalSnapshot snapshot = takeSnapshot(fractal_, true);
  fractal_.SetFractalType(7);
  fractal_.SetSizeRec(TSize{64, 64});
  fractal_.SetPrecisionMode(0);
  fractal_.SetColorSetMode(0);
  ASSERT_TRUE(fractal_.SetAreaStr("0.1", "0.1000000001", "0.1", ""));  // a wider numeric type
  fractal_.SetIterations(-1);
  fractal_.SetOptimStr("");
  fractal_.SetJulia(0);
  fractal_.SetNumericType(4);
  // Proves the changes really differ, so the equality after restore comes from the restore and not
  // from an unchanged fractal.
  ASSERT_NE(shownOf(fractal_), before);

  restoreSnapshot(fractal_, snapshot);
  EXPECT_EQ(shownOf(fractal_), before);
  // A restored picture counts as calculated without a new calculation.
  EXPECT_EQ(fractal_.GetState(), fsCalculated);
  ASSERT_EQ(static_cast<std::size_t>(fractal_.GetBufferSize()), pixels.size());
  EXPECT_EQ(std::memcmp(fractal_.GetBuffer(), pixels.data(), pixels.size()), 0);
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
}

TEST_F(FractalSnapshotTest, AutomaticModesStayAutomatic) {
  fractal_.SetSizeRec(TSize{128, 128});
  // A negative iteration count and an empty optimisation string are the automatic settings that
  // the round trip must keep.
  fractal_.SetIterations(-1);
  fractal_.SetOptimStr("");
  const Shown before = shownOf(fractal_);
  const FractalSnapshot snapshot = takeSnapshot(fractal_, false);
  fractal_.SetIterations(5000);
  fractal_.SetOptimStr("0.2");
  restoreSnapshot(fractal_, snapshot);
  EXPECT_EQ(shownOf(fractal_), before);
  EXPECT_LT(fractal_.GetIterations(), 0);
  // Without a picture the fractal is left changed: there is nothing to show.
  EXPECT_EQ(fractal_.GetState(), fsChanged);
}

}  // namespace
}  // namespace qv32
