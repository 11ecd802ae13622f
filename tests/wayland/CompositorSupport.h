#pragma once
// What the tests on a real Wayland compositor share: the compositor's own screenshot, a wait for
// its repaint, and pixel counts to compare screenshots with the windows' own pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

namespace qv32::testing {

constexpr int kPatienceMs = 60000;
// The compositor shows a client's frame on its next repaint, a few milliseconds after the commit.
constexpr int kRepaintMs = 300;

// The compositor's whole output as it shows it now; a null image when none could be taken.
inline QImage compositorScreenshot() {
  const QTemporaryDir dir;
  QProcess shooter;
  shooter.setWorkingDirectory(dir.path());
  shooter.start("weston-screenshooter", {});
  if (!shooter.waitForFinished(kPatienceMs) || shooter.exitStatus() != QProcess::NormalExit ||
      shooter.exitCode() != 0) {
    ADD_FAILURE() << "weston-screenshooter failed: " << shooter.readAllStandardError().toStdString();
    return {};
  }
  const QStringList shots = QDir(dir.path()).entryList({"*.png"}, QDir::Files);
  if (shots.size() != 1) {
    ADD_FAILURE() << "weston-screenshooter left " << shots.size() << " pictures";
    return {};
  }
  return QImage(QDir(dir.path()).filePath(shots.first())).convertToFormat(QImage::Format_ARGB32);
}

// Lets the compositor take and show what the windows drew; a protocol error ends the program here.
inline void settle() {
  QGuiApplication::sync();
  QTest::qWait(kRepaintMs);
  QGuiApplication::sync();
}

inline int transparentPixels(const QImage& shot) {
  int count = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) count += qAlpha(shot.pixel(x, y)) != 255 ? 1 : 0;
  return count;
}

// The pixels of `where` whose colour differs between the screenshot and the window's own picture
// of itself, the window lying at the screen's origin.
inline int differingPixels(const QImage& shot, const QImage& own, const QRegion& where) {
  int count = 0;
  for (const QRect& rect : where) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x)
        count += (shot.pixel(x, y) & RGB_MASK) != (own.pixel(x, y) & RGB_MASK) ? 1 : 0;
  }
  return count;
}

}  // namespace qv32::testing
