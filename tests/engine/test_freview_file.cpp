// Loading a 2D fractal file into a fractal that already has the stored size: the pixel steps
// must still follow the stored window, whatever the steps stored beside it say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Fractal.h"
#include "test_record_support.h"

namespace qv32 {
namespace {

namespace fs = std::filesystem;
using testing_support::CellBytes;
using testing_support::EngineTest;
using testing_support::FixedCellBytes;
using testing_support::FixedWords;
using testing_support::FloatCellBytes;
using testing_support::Layout;


struct StoredWindow {
  long double xl, xr, yt, yb;
  long double storedStepX, storedStepY;  // deliberately not (xr - xl) / width
};

// A parameter file (no image) of a 32 x 16 Mandelbrot image of type 1 in precision mode 1.
std::vector<std::uint8_t> ParameterFile(TNumericType numeric, const StoredWindow& w) {
  Layout l(1469);
  l.text(0, "QV32");
  l.text(4, "F002");
  const long double cells[] = {w.storedStepX, w.storedStepY, 4, 0.0078125, 0, 0, w.xl, w.xr, w.yt, w.yb};
  for (std::size_t i = 0; i < 10; ++i) l.bytes(8 + 32 * i, CellBytes(cells[i], numeric));
  l.i32(332, 100);   // MaxIter
  l.i32(336, 33);    // OptimStart
  l.i32(340, -1);    // OptimEnabled
  l.i32(344, 32);    // Width
  l.i32(348, 16);    // Height
  l.i32(352, 100);   // ColorCount
  l.u8(358, 1);      // PrecisionMode
  l.u8(359, 1);      // ColorMode
  l.i32(360, 1);     // FractalType
  l.i32(364, numeric);
  l.i32(368, 1);     // IterMode: self-defined
  l.i32(372, 64);    // IterAddition
  l.i32(376, 1);     // OptimMode: self-defined
  l.i32(380, 33);    // OptimPercentage
  l.i32(384, 4);     // BlockSize
  l.u16(408, 0x300);
  l.u16(410, 256);
  l.bytes(1436, CellBytes(2, numeric));
  l.u8(1468, 0);
  return l.bytes();
}

class FreviewFileTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = fs::temp_directory_path() / ("qv32-freview-file-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::vector<std::uint8_t>& bytes) const {
    const std::string path = (dir_ / "same-size.QVR").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path dir_;
};

TEST_F(FreviewFileTest, StepsFollowTheStoredWindowAlsoWhenTheSizeStaysTheSame) {
  // Window 2 wide and 1 high over 32 x 16 pixels: steps 1/16 across and 1/16 down.
  const StoredWindow window{-1, 1, 0.5, -0.5, 0.125, 0.25};
  for (TNumericType numeric = ntSingle; numeric <= ntInt256; ++numeric) {
    SCOPED_TRACE(numeric);
    TFractal f(TFractalKind::OffScreen);
    f.SetPrecisionMode(1);
    f.SetSize(32, 16);  // already the stored size, with the default window's steps (1/8, 1/4)
    ASSERT_EQ(f.Width, 32);
    ASSERT_EQ(f.Height, 16);
    std::int32_t marker = 0;
    ASSERT_TRUE(f.LoadFromFileEx(Write(ParameterFile(numeric, window)), marker, false));
    ASSERT_EQ(f.NumericType, numeric);
    const std::vector<std::uint8_t> sixteenth = CellBytes(0.0625, numeric);
    const std::size_t valueBytes = numeric == ntSingle ? 4 : numeric == ntDouble ? 8 : numeric == ntExtended ? 10
                                                                                   : numeric == ntInt128  ? 16
                                                                                                          : 32;
    EXPECT_TRUE(std::equal(sixteenth.begin(), sixteenth.begin() + static_cast<std::ptrdiff_t>(valueBytes),
                           f.StepX.Bytes));
    EXPECT_TRUE(std::equal(sixteenth.begin(), sixteenth.begin() + static_cast<std::ptrdiff_t>(valueBytes),
                           f.StepY.Bytes));
  }
}

}  // namespace
}  // namespace qv32
