// The toolkit's file dialogs judge the files they list by name and kind only: a folder holding a
// file whose read never returns (the kernel log in /proc) must not block them, so no file listed
// is ever opened.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <string>
#include <vector>

#include "platform/qt/FileDialogs.h"

namespace qv32::platform {
namespace {

// Names of the files in a folder that were opened since the watch began.
class OpenedFiles {
 public:
  explicit OpenedFiles(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
  }
  ~OpenedFiles() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenedFiles(const OpenedFiles&) = delete;
  OpenedFiles& operator=(const OpenedFiles&) = delete;

  [[nodiscard]] bool ok() const { return fd_ >= 0; }
  [[nodiscard]] std::vector<std::string> take() {
    std::vector<std::string> names;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n <= 0) return names;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
        if (event->len > 0 && (event->mask & IN_ISDIR) == 0) names.emplace_back(event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

TEST(FileDialogs, TheFilesListedAreNeverOpened) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"kmsg", "notes.xyz", "picture.QVF"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("GIF89a and some more bytes that could tell a type");
  }
  OpenedFiles opened(dir.path());
  ASSERT_TRUE(opened.ok());
  for (const bool saving : {false, true}) {
    SCOPED_TRACE(saving ? "save" : "open");
    QtFileDialogs dialogs(nullptr);
    FileDialogRequest request;
    request.title = "Load fractal";
    request.filters = {{"All files", "*"}};
    request.initialDirectory = dir.path();
    QTimer::singleShot(1500, [] {
      if (QWidget* dialog = QApplication::activeModalWidget()) static_cast<QDialog*>(dialog)->reject();
    });
    EXPECT_FALSE((saving ? dialogs.save(request) : dialogs.open(request)).has_value());
  }
  EXPECT_EQ(opened.take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv32::platform
