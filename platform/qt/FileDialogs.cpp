#include "platform/qt/FileDialogs.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>

namespace qv32::platform {

namespace {

// Icons and type names from a file's name and kind of entry only. The toolkit's own provider
// reads the first bytes of a file to guess its type, and a file whose read never returns (the
// kernel log in /proc, a pipe) would freeze the window that opened the dialog.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
 public:
  NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

  [[nodiscard]] QIcon icon(const QFileInfo& info) const override {
    return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
  }
  [[nodiscard]] QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }
};

// The toolkit's filter text: "description (patterns separated by blanks)".
QString toolkitFilter(const FileFilter& filter) {
  QString patterns = filter.patterns;
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return filter.description + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace

std::optional<FileDialogAnswer> QtFileDialogs::open(const FileDialogRequest& request) { return run(request, false); }

std::optional<FileDialogAnswer> QtFileDialogs::save(const FileDialogRequest& request) { return run(request, true); }

std::optional<FileDialogAnswer> QtFileDialogs::run(const FileDialogRequest& request, bool saving) {
  NameOnlyIconProvider icons;  // outlives the dialog, which only borrows it
  QFileDialog dialog(parent_, request.title, request.initialDirectory);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  QStringList filters;
  for (const FileFilter& filter : request.filters) filters << toolkitFilter(filter);
  dialog.setNameFilters(filters);
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.filterIndex - 1]);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FileDialogAnswer{dialog.selectedFiles().front(),
                          static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
}

}  // namespace qv32::platform
