#pragma once
// The open and save dialogs the main window asks for file names. The window talks to this seam
// only, so tests hand it a path without ever showing a dialog.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace qv32::platform {

// One filter item, shown as its description and matching its patterns ("*.QVR;*.QVF").
struct FileFilter {
  QString description;
  QString patterns;
};

struct FileDialogRequest {
  QString title;
  std::vector<FileFilter> filters;
  int filterIndex = 1;      // the item chosen at start, counting from 1
  QString initialDirectory; // empty: the dialog's own choice
  QString fileName;         // the name proposed at start
  QString defaultSuffix;    // added to a typed name without extension; empty: none
};

struct FileDialogAnswer {
  QString path;
  int filterIndex = 1;  // the item chosen when the dialog closed, counting from 1
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Nothing when the user cancelled.
  virtual std::optional<FileDialogAnswer> open(const FileDialogRequest& request) = 0;
  virtual std::optional<FileDialogAnswer> save(const FileDialogRequest& request) = 0;
};

// The toolkit's own dialogs, modal over `parent`.
class QtFileDialogs final : public FileDialogs {
 public:
  explicit QtFileDialogs(QWidget* parent) : parent_(parent) {}
  std::optional<FileDialogAnswer> open(const FileDialogRequest& request) override;
  std::optional<FileDialogAnswer> save(const FileDialogRequest& request) override;

 private:
  std::optional<FileDialogAnswer> run(const FileDialogRequest& request, bool saving);
  QWidget* parent_;
};

// Answers with what a test set beforehand and keeps the last request for the test to inspect.
// An unset answer is a cancel.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  void answer(const QString& path, int filterIndex = 1) { answer_ = FileDialogAnswer{path, filterIndex}; }
  void cancel() { answer_.reset(); }
  [[nodiscard]] const std::optional<FileDialogRequest>& lastRequest() const { return lastRequest_; }
  [[nodiscard]] int calls() const { return calls_; }

  std::optional<FileDialogAnswer> open(const FileDialogRequest& request) override { return respond(request); }
  std::optional<FileDialogAnswer> save(const FileDialogRequest& request) override { return respond(request); }

 private:
  std::optional<FileDialogAnswer> respond(const FileDialogRequest& request) {
    lastRequest_ = request;
    ++calls_;
    return answer_;
  }
  std::optional<FileDialogAnswer> answer_;
  std::optional<FileDialogRequest> lastRequest_;
  int calls_ = 0;
};

}  // namespace qv32::platform
