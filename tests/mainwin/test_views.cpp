// The view fractals: what each bit of the synchronisation mask hands over, the view box, the
// view-size combos and the fractal-types preview.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <array>

#include "MainFormFixture.h"
#include "engine/TypeDefaults.h"
#include "tests/support/TranslucentPixels.h"

namespace qv32::testing {
namespace {

using VF = ViewsFeature::ViewFractal;

struct ViewState {
  TFractalType type;
  TNumericType numericType;
  std::int32_t colorSet, iterations, julia, colorCount;
  long double juliaRe, juliaIm, limit;
  std::uint8_t firstRed;
};

ViewState stateOf(const TFractal& f) {
  TFracNumber re, im, limit;
  f.GetJuliaConst(re, im);
  f.GetLimit(limit);
  return {f.GetFractalType(), f.GetNumericType(), f.GetColorSetMode(), f.GetIterations(), f.GetJulia(),
          f.GetColorCount(), f.NumberToFloat(re), f.NumberToFloat(im), f.NumberToFloat(limit),
          f.GetLogPalette().entries[0].r};
}

class ViewsTest : public MainFormTest {
 public:
  TMainForm& start() {
    TMainForm& form = create();
    EXPECT_TRUE(form.created());
    return form;
  }

  // A main fractal that differs from the views' start state in every handed-over property.
  void makeDistinctMain(TMainForm& form) {
    TFractal& main = form.mainFractal();
    main.SetSizeRec(TSize{64, 64});
    main.SetFractalType(3);
    main.SetColorSetMode(7);
    main.SetIterations(-380);  // automatic, 380 in force
    main.SetLimitStr("9");
    main.SetPaletteDef("*10 200 0 0|5 6 7");
    main.SetNumericType(ntDouble);
    TFracNumber re, im;
    main.FloatToNumber(re, -0.75L);
    main.FloatToNumber(im, 0.125L);
    main.SetJuliaConst(re, im);
    main.SetJulia(1);
  }
};

TEST_F(ViewsTest, ViewBoxKeepsTheMainPicturesProportions) {
  struct Case {
    std::int32_t width, height;
    std::array<std::int32_t, 4> box;
  };
  const Case cases[] = {
      {640, 480, {0, 32, 256, 192}},  // 480 * 256 div 640 = 192
      {300, 700, {73, 0, 109, 256}},  // 300 * 256 div 700 = 109
      {512, 512, {0, 0, 256, 256}},
      {400, 24, {0, 120, 256, 15}},   // 24 * 256 div 400 = 15, top (256 - 15) shr 1
  };
  TMainForm& form = start();
  for (const Case& c : cases) {
    form.mainFractal().SetSizeNoCheck(TSize{c.width, c.height});
    form.views().SyncViews(128);
    EXPECT_EQ(form.views().aspectBox(), c.box) << c.width << " x " << c.height;
  }
}

TEST_F(ViewsTest, FullMaskHandsOverEveryProperty) {
  TMainForm& form = start();
  makeDistinctMain(form);
  form.views().SyncViews(511);
  const ViewState m = stateOf(form.mainFractal());

  for (VF v : {VF::Preview, VF::Search, VF::ThreeDSource}) {
    const ViewState s = stateOf(form.views().viewFractal(v));
    SCOPED_TRACE(static_cast<int>(v));
    EXPECT_EQ(s.type, 3);
    EXPECT_EQ(s.numericType, ntDouble);
    EXPECT_EQ(s.colorSet, 7);
    // Automatic mode reaches the views as -1: each chooses its own count, not the main 380.
    EXPECT_LT(s.iterations, 0);
    EXPECT_NE(s.iterations, -380);
    EXPECT_EQ(s.julia, 1);
    EXPECT_EQ(s.juliaRe, -0.75L);
    EXPECT_EQ(s.juliaIm, 0.125L);
    EXPECT_EQ(s.limit, 9.0L);
    EXPECT_EQ(s.colorCount, 11);
    EXPECT_EQ(s.firstRed, 200);
  }
  // The Julia view takes all but the constant and the flag: it shows the cursor's Julia set.
  const ViewState j = stateOf(form.views().viewFractal(VF::Julia));
  EXPECT_EQ(j.type, 3);
  EXPECT_EQ(j.numericType, ntDouble);
  EXPECT_EQ(j.julia, 1);
  EXPECT_EQ(j.juliaRe, 0.0L);
  EXPECT_EQ(j.colorCount, 11);
  // Type-info and history previews take only the palette.
  for (VF v : {VF::TypeInfo, VF::History}) {
    const ViewState s = stateOf(form.views().viewFractal(v));
    EXPECT_EQ(s.colorCount, m.colorCount);
    EXPECT_EQ(s.firstRed, 200);
    EXPECT_EQ(s.numericType, ntSingle);
  }
}

TEST_F(ViewsTest, SwitchMaskHandsOverOnlyNumericTypeAndJulia) {
  TMainForm& form = start();
  const ViewState before = stateOf(form.views().viewFractal(VF::Preview));
  makeDistinctMain(form);
  form.views().SyncViews(40);
  const ViewState s = stateOf(form.views().viewFractal(VF::Preview));
  EXPECT_EQ(s.numericType, ntDouble);
  EXPECT_EQ(s.julia, 1);
  EXPECT_EQ(s.juliaRe, -0.75L);
  EXPECT_EQ(s.type, before.type);
  EXPECT_EQ(s.colorSet, before.colorSet);
  EXPECT_EQ(s.iterations, before.iterations);
  EXPECT_EQ(s.limit, before.limit);
  EXPECT_EQ(s.colorCount, before.colorCount);
  EXPECT_EQ(s.firstRed, before.firstRed);
}

TEST_F(ViewsTest, MandelbrotMainClearsTheViewsJuliaButNotTheJuliaView) {
  TMainForm& form = start();
  makeDistinctMain(form);
  form.views().SyncViews(511);
  TFractal& main = form.mainFractal();
  TFracNumber zero;
  main.NumZero(zero);
  main.SetJuliaConst(zero, zero);
  main.SetJulia(0);
  form.views().SyncViews(32);
  for (VF v : {VF::Preview, VF::Search, VF::ThreeDSource}) {
    EXPECT_EQ(form.views().viewFractal(v).GetJulia(), 0);
    EXPECT_EQ(stateOf(form.views().viewFractal(v)).juliaRe, 0.0L);
  }
  EXPECT_EQ(form.views().viewFractal(VF::Julia).GetJulia(), 1);
}

TEST_F(ViewsTest, ClearBitFillsTheViewBoxesWithTheBackground) {
  TMainForm& form = start();
  auto* preview = find<platform::PaintBoxWidget>("PreviewPB");
  preview->paintBox().fillRect({0, 0, 256, 256}, 0x123456);
  form.views().SyncViews(2);  // no clearing without bit 1
  EXPECT_EQ(preview->surface().pixel(10, 10) & 0xFFFFFFu, 0x123456u);
  form.views().SyncViews(1);
  EXPECT_EQ(preview->surface().pixel(10, 10) & 0xFFFFFFu, preview->backgroundColor());
}

TEST_F(ViewsTest, SizeCombosResizeTheViewFractalsNotTheBoxes) {
  struct Case {
    const char* combo;
    VF view;
    const char* box;  // nullptr: no paint box (the 3D source)
  };
  const Case cases[] = {{"PreviewSizeCB", VF::Preview, "PreviewPB"},
                        {"SearchSizeCB", VF::Search, "SearchPB"},
                        {"JuliaSizeCB", VF::Julia, "JuliaPB"},
                        {"ThreeDSizeCB", VF::ThreeDSource, nullptr}};
  const std::array<std::int32_t, 5> sizes{256, 208, 160, 112, 64};
  TMainForm& form = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    auto* combo = find<QComboBox>(c.combo);
    EXPECT_EQ(form.views().viewFractal(c.view).GetWidth(), 160) << "start size";
    for (int item : {4, 0, 3}) {
      combo->setCurrentIndex(item);
      emit combo->activated(item);  // as a user's choice
      const std::int32_t size = sizes[static_cast<std::size_t>(item)];
      EXPECT_EQ(form.views().viewFractal(c.view).GetWidth(), size);
      EXPECT_EQ(form.views().viewFractal(c.view).GetHeight(), size);
      if (c.box != nullptr) {
        EXPECT_EQ(find<QWidget>(c.box)->size(), QSize(256, 256));
      } else {
        EXPECT_EQ(form.views().threeDBitmap().width(), size);
        EXPECT_EQ(form.views().threeDBitmap().height(), size);
      }
    }
  }
}

TEST_F(ViewsTest, TypePreviewShowsEachTypesDefaultImage) {
  TMainForm& form = start();
  auto* list = find<QListWidget>("FTInfoLB");
  ASSERT_EQ(list->count(), 8);
  TFractal& info = form.views().viewFractal(VF::TypeInfo);
  bool anyJulia = false;
  for (int row = 7; row >= 0; --row) {
    SCOPED_TRACE(row);
    list->setCurrentRow(row);
    const TFracTypeDefaults& d = FracTypeDefaults(row + 1);
    EXPECT_EQ(info.GetFractalType(), row + 1);
    EXPECT_EQ(info.GetWidth(), 124);
    EXPECT_EQ(info.GetHeight(), 124);
    EXPECT_EQ(info.GetJulia(), 0);
    EXPECT_EQ(info.GetBlockSize(), 4);
    EXPECT_GE(info.GetState(), fsCalculated);
    TFracArea area;
    info.GetArea(area);
    EXPECT_FLOAT_EQ(static_cast<float>(info.NumberToFloat(area.XL)), d.XL.get<float>());
    EXPECT_FLOAT_EQ(static_cast<float>(info.NumberToFloat(area.YT)), d.YT.get<float>());
    anyJulia = anyJulia || d.HasJulia != 0;
    // Ticked once, a box stays ticked.
    EXPECT_EQ(find<QCheckBox>("FTInfoJuliaCB")->isChecked(), anyJulia);
    EXPECT_FALSE(find<QCheckBox>("FTInfoJuliaCB")->isEnabled());
  }
  // The picture is drawn 1:1 into the box.
  const QImage shown = find<platform::PaintBoxWidget>("FTInfoPB")->surface().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(mismatchesWithBuffer(shown.copy(0, 0, 124, 124), info), 0);
}

// The clearing bit of the view synchronisation reaches every view box, the 3D view's included.
TEST_F(ViewsTest, ClearBitFillsAllFiveViewBoxesAndNothingElseDoes) {
  TMainForm& form = start();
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
  form.views().SyncViews(510);
  for (const char* name : boxes)
    EXPECT_EQ(find<platform::PaintBoxWidget>(name)->surface().pixel(200, 200) & 0xFFFFFFu, kPainted) << name;

  form.views().SyncViews(1);
  for (const char* name : boxes) {
    auto* box = find<platform::PaintBoxWidget>(name);
    // The window's colour, whatever background the box was made with.
    EXPECT_EQ(box->surface().pixel(200, 200) & 0xFFFFFFu,
              static_cast<std::uint32_t>(form.palette().window().color().rgb()) & 0xFFFFFFu)
        << name;
  }
}

// The fractals' 32-bit pixels carry 0 in their top byte; what the window hands to the window
// system must be opaque all the same: the main picture, a view box, and the window around them.
TEST_F(ViewsTest, TheWindowAndItsPicturesReachTheScreenOpaque) {
  TMainForm& form = start();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  clickCalculate();
  ASSERT_EQ(form.mainFractal().GetColorMode(), 4);
  find<QListWidget>("FTInfoLB")->setCurrentRow(2);
  ASSERT_GE(form.views().viewFractal(VF::TypeInfo).GetState(), fsCalculated);
  EXPECT_EQ(translucentPixels(form.mainPaintBox()), 0);
  EXPECT_EQ(translucentPixels(*find<platform::PaintBoxWidget>("FTInfoPB")), 0);
  EXPECT_EQ(translucentPixels(form), 0);
}

}  // namespace
}  // namespace qv32::testing
