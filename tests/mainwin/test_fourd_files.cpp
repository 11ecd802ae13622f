// Quaternion files through the main window's Load and Save buttons in 4D mode: what may be saved
// when, the files written, and a loaded file's parameters and picture.
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FourDFixture.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/FourD.h"
#include "mainwin/MainMessages.h"
#include "numerics/Globals.h"
#include "numerics/PixelFormats.h"
#include "render3d/Mem3D.h"

namespace qv32::testing {
namespace {

constexpr std::string_view kNothingToSave =
    "Nothing to save. Calculate an image first.\nA loaded QVO cannot directly be saved again,\nit has to be "
    "recalculated before.";

std::vector<std::uint8_t> readFile(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FourDFilesTest : public FourDFormTest {
 protected:
  QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  // A small Julia volume, calculated.
  static void calculateSmall(TQuatFrac& quat) {
    quat.SetResolution(MemDims(8, 8, 8));
    quat.SetArea(-1.5L, 1.5L, 1.25L, -1.25L, -1.0L, 1.0L, 0.125L);
    quat.SetJuliaConst(-0.5L, 0.25L, 0.0L, 0.0625L);
    quat.SetIterations(12);
    quat.SetLimit(3.0L);
    ASSERT_TRUE(quat.Calculate(false));
  }

  QTemporaryDir dir_;
};

TEST_F(FourDFilesTest, WhatMayBeSavedIn4DMode) {
  TMainForm& form = enter();
  struct Case {
    const char* name;
    bool calculated, foreign;
    bool written;  // otherwise the "Nothing to save" box
  };
  const Case cases[] = {
      {"a.QVQ", false, false, false},  // the quaternion object was never calculated
      {"b.QVQ", true, false, true},
      {"c.QVO", true, false, false},  // no picture on the main paint box
      {"d.BMP", true, false, false},
      {"e.QVR", true, true, false},   // 2D files are not saved in 4D mode
      {"f.QVF", true, true, false},
      {"g.QVO", true, true, true},
      {"h.BMP", true, true, true},
  };
  for (const Case& c : cases) {
    if (c.calculated && q().quat->GetState() != 2) calculateSmall(*q().quat);
    form.setForeignPicture(c.foreign);
    recorder_->clear();
    dialogs_.answer(path(c.name));
    form.files().SaveBtnClick();
    EXPECT_EQ(std::filesystem::exists(path(c.name).toStdString()), c.written) << c.name;
    if (!c.written) {
      EXPECT_EQ(recorder_->lastText(), kNothingToSave) << c.name;
    } else {
      EXPECT_EQ(recorder_->count(), 0u) << c.name << ": " << recorder_->lastText();
    }
  }
  // The 4D filter and the quaternion directory.
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  ASSERT_EQ(dialogs_.lastRequest()->filters.size(), 5u);
  EXPECT_EQ(dialogs_.lastRequest()->filters[0].description, "*.QVQ (Reduced information)");
  EXPECT_EQ(dialogs_.lastRequest()->filters[1].patterns, "*.QVO");
}

TEST_F(FourDFilesTest, AParameterFileIsWrittenUnderItsTypedNameAndLoadsIntoTheBox) {
  TMainForm& form = enter();
  q().quat->SetFractalType(3);
  calculateSmall(*q().quat);
  dialogs_.answer(path("Box.qvq"));
  form.files().SaveBtnClick();
  const std::vector<std::uint8_t> bytes = readFile(path("Box.qvq"));
  ASSERT_EQ(bytes.size(), 1345u);
  EXPECT_EQ(bytes[1344], 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QV32Q004");

  form_.reset();
  TMainForm& second = enter();
  // An old picture on the main paint box must not come back.
  second.setForeignPicture(true);
  dialogs_.answer(path("Box.qvq"));
  second.files().LoadBtnClick();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  EXPECT_EQ(dialogs_.lastRequest()->filters[0].patterns, "*.QVQ;*.QVO");
  const std::pair<const char*, double> values[] = {
      {"QuatXLME", -1.5}, {"QuatXRME", 1.5}, {"QuatYTME", 1.25}, {"QuatYBME", -1.25}, {"QuatZFME", -1.0},
      {"QuatZBME", 1.0},  {"QuatWME", 0.125}, {"QuatJXME", -0.5}, {"QuatJYME", 0.25},  {"QuatJZME", 0.0},
      {"QuatJWME", 0.0625}, {"QuatLimitME", 3.0}};
  for (const auto& [edit, value] : values) {
    const QString shown = find<QLineEdit>(edit)->text();
    EXPECT_FALSE(shown.contains('e') || shown.contains('E')) << edit << " " << shown.toStdString();
    EXPECT_DOUBLE_EQ(shown.toDouble(), value) << edit;
  }
  EXPECT_EQ(find<QLineEdit>("QuatIterME")->text(), "12");
  EXPECT_EQ(second.fourD().quatState().typeRG->itemIndex(), 1);
  EXPECT_EQ(second.fourD().quatState().typeCB->currentIndex(), 2);
  EXPECT_EQ(second.fourD().quatState().mandSlice->GetFractalType(), 3);
  // The file holds no magnification: the box shows the object's own.
  q().quat->SetMagnification(6);
  second.fourD().ShowQuatParams(false);
  EXPECT_EQ(find<QLineEdit>("QuatMagnME")->text(), "6x");
  EXPECT_EQ(second.fourD().quatState().magnUD->position(), 6);
  EXPECT_FALSE(second.foreignPicture());
  EXPECT_EQ(second.mainFractal().GetState(), fsChanged);
  // Without a picture the object still needs a calculation before it can be saved again.
  EXPECT_EQ(second.fourD().quatState().quat->GetState(), 1);
}

TEST_F(FourDFilesTest, APictureFileShowsItsPictureAndCanBeExportedAtOnce) {
  // A .QVO as a run of the 4D view leaves it: the magnified volume made, a picture rendered.
  // The window first: it fixes the display's colour mode the picture is stored in.
  TMainForm& form = enter();
  TQuatFrac source(nullptr);
  calculateSmall(source);
  source.SetMagnification(2);
  T3DMem big;
  ASSERT_TRUE(big.Setup({}, kMemCoded, 1, 6, MemDims(16, 16, 16)));
  ASSERT_TRUE(source.CalcBigVolume(big, TQuatPictureSize{20, 12, 0}, true));
  const std::int32_t rowBytes = RowBytes(ScreenColorMode, 20);
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(rowBytes) * 12);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ASSERT_TRUE(source.SaveToFile(path("Pic.QVO").toStdString(), picture, true));

  dialogs_.answer(path("Pic.QVO"));
  form.files().LoadBtnClick();
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  ASSERT_EQ(form.mainFractal().GetWidth(), 20);
  ASSERT_EQ(form.mainFractal().GetHeight(), 12);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), form.mainFractal().GetBuffer()));
  EXPECT_TRUE(form.foreignPicture());
  EXPECT_EQ(form.fourD().quatState().quat->GetState(), 2);

  dialogs_.answer(path("Pic.BMP"));
  form.files().SaveBtnClick();
  EXPECT_TRUE(std::filesystem::exists(path("Pic.BMP").toStdString()));
  // Saved again, the loaded picture is not part of the file: it was not rendered from this object.
  dialogs_.answer(path("Again.QVO"));
  form.files().SaveBtnClick();
  EXPECT_EQ(readFile(path("Again.QVO")).size(), 1345u);
}

TEST_F(FourDFilesTest, APictureBeyondTheSizeLimitsLeavesTheBufferAlone) {
  TMainForm& form = enter();
  TQuatFrac source(nullptr);
  calculateSmall(source);
  source.SetMagnification(2);
  T3DMem big;
  ASSERT_TRUE(big.Setup({}, kMemCoded, 1, 6, MemDims(16, 16, 16)));
  ASSERT_TRUE(source.CalcBigVolume(big, TQuatPictureSize{64, 48, 0}, true));
  std::vector<std::uint8_t> picture(static_cast<std::size_t>(RowBytes(ScreenColorMode, 64)) * 48, 0x5A);
  ASSERT_TRUE(source.SaveToFile(path("Big.QVO").toStdString(), picture, true));

  const std::int32_t savedMax = MaxResolutionX;
  MaxResolutionX = 32;
  const std::int32_t width = form.mainFractal().GetWidth();
  dialogs_.answer(path("Big.QVO"));
  form.files().LoadBtnClick();
  MaxResolutionX = savedMax;
  EXPECT_EQ(form.mainFractal().GetWidth(), width);
  EXPECT_FALSE(form.foreignPicture());
  EXPECT_EQ(form.mainFractal().GetError(), 0);
  // The parameters came all the same.
  EXPECT_DOUBLE_EQ(find<QLineEdit>("QuatXLME")->text().toDouble(), -1.5);
}

TEST_F(FourDFilesTest, ABrokenFileKeepsTheBoxAndReportsOnce) {
  TMainForm& form = enter();
  const QString before = find<QLineEdit>("QuatXLME")->text();
  {
    std::ofstream out(path("Bad.QVQ").toStdString(), std::ios::binary);
    out << "QV32F002 this is a 2D file";
  }
  dialogs_.answer(path("Bad.QVQ"));
  form.files().LoadBtnClick();
  EXPECT_EQ(recorder_->count(), 1u);
  EXPECT_EQ(recorder_->lastText(), "No quaternion fractal definition file.");
  EXPECT_EQ(form.fourD().quatState().quat->GetError(), 0);
  EXPECT_EQ(find<QLineEdit>("QuatXLME")->text().toDouble(), before.toDouble());
}

}  // namespace
}  // namespace qv32::testing
