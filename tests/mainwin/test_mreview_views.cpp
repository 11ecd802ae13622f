// The clearing bit of the view synchronisation reaches every view box, the 3D view's included.
#include <QTabWidget>

#include "MainFormFixture.h"

namespace qv32::testing {
namespace {

class ViewClearingTest : public MainFormTest {};

TEST_F(ViewClearingTest, ClearBitFillsAllFiveViewBoxesAndNothingElseDoes) {
  TMainForm& form = create();
  ASSERT_TRUE(form.created());
  // The 3D sheet's box among them: the synchronisation finds it by its name.
  find<platform::PaintBoxWidget>("ThreeDPB")->setBackgroundColor(0x00A0B0C0);

  const char* const boxes[] = {"PreviewPB", "SearchPB", "JuliaPB", "ThreeDPB", "FTInfoPB"};
  constexpr std::uint32_t kPainted = 0x123456;
  for (const char* name : boxes) {
    auto* box = find<platform::PaintBoxWidget>(name);
    ASSERT_NE(box, nullptr);
    box->setBoxSize(256, 256);
    box->paintBox().fillRect({0, 0, 256, 256}, kPainted);
  }
  // Every bit but the clearing one leaves the pictures.
  form.SyncViews(510);
  for (const char* name : boxes)
    EXPECT_EQ(find<platform::PaintBoxWidget>(name)->surface().pixel(200, 200) & 0xFFFFFFu, kPainted) << name;

  form.SyncViews(1);
  for (const char* name : boxes) {
    auto* box = find<platform::PaintBoxWidget>(name);
    // The window's colour, whatever background the box was made with.
    EXPECT_EQ(box->surface().pixel(200, 200) & 0xFFFFFFu,
              static_cast<std::uint32_t>(form.palette().window().color().rgb()) & 0xFFFFFFu)
        << name;
  }
}

}  // namespace
}  // namespace qv32::testing
