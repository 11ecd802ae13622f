#include "platform/qt/FileDialogs.h"

#include <QFileDialog>

namespace qv32::platform {

namespace {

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
  QFileDialog dialog(parent_, request.title, request.initialDirectory);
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
