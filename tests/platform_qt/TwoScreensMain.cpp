// A QApplication on two screens side by side, of different sizes, for the tests of where windows
// open. The offscreen platform takes its screens from a configuration file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

constexpr char kTwoScreens[] = R"({
  "screens": [
    {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "right", "x": 1280, "y": 0, "width": 1920, "height": 1080,
     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]
})";

}  // namespace

int main(int argc, char** argv) {
  const QTemporaryDir dir;
  const QString config = dir.filePath("screens.json");
  QFile file(config);
  if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kTwoScreens) < 0) return 1;
  file.close();
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit().constData(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
