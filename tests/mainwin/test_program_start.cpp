// The start-up sequence of the program.
#include "mainwin/QV32Start.h"
#include "mainwin/QV32Main.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdlib>
#include <string>

#include "gif/GifRender.h"

namespace {

// The teardown removes the display-depth variable and the end request, so that each test starts
// without a depth override or a pending program end.
class ProgramStartTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("QV32_DISPLAY_BPP");
    qv32::ResetProgramEndRequest();
  }
};

// Each depth runs the start-up once: 8 bits per pixel counts as a palette device, while 16 and 32
// do not.
TEST_F(ProgramStartTest, TheGifFormatsAreRegisteredWhileTheModulesRun) {
  struct Case {
    const char* displayBpp;
    bool paletteDevice;
  };
  for (const Case c : {Case{"8", true}, Case{"16", false}, Case{"32", false}}) {
    ::setenv("QV32_DISPLAY_BPP", c.displayBpp, 1);
    {
      // The modules live only inside this block. Destroying them at its end withdraws what they
      // registered, which the check after the block shows.
      const auto modules = qv32::StartModules();
      ASSERT_NE(modules, nullptr);
      EXPECT_EQ(modules->pictureFormats().Find("GIF"), std::optional<std::string>("GIF Image")) << c.displayBpp;
      EXPECT_EQ(modules->pictureFormats().Find("gif"), std::optional<std::string>("GIF Image")) << c.displayBpp;
      EXPECT_EQ(qv32::gif::PaletteDevice(), c.paletteDevice) << c.displayBpp;

      // The library's clipboard format is a real one on the application's clipboard.
      const std::uint32_t format = modules->gifLibrary().ClipboardFormat();
      // 0xC000 is where registered clipboard format numbers begin, so the GIF format cannot be one
      // of the predefined ones.
      EXPECT_GE(format, 0xC000u);
      ASSERT_TRUE(modules->gifLibrary().Clipboard().setData(format, {'G', 'I', 'F'}));
      const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
      ASSERT_NE(mime, nullptr);
      EXPECT_EQ(mime->data(QStringLiteral("application/x-qt-windows-mime;value=\"GIF Image\"")), QByteArray("GIF"));
    }
    // Ending the program withdraws them again.
    EXPECT_FALSE(qv32::gif::PaletteDevice()) << c.displayBpp;
  }
}

}  // namespace
