/*
 * Keeps one absolute, cleaned directory path and refills the list with that directory's
 * subdirectories whenever the path changes. Activating an entry joins the entry's text to the path
 * and moves there, so ".." climbs one level. Both moves and clicks notify the dialog through
 * onChange.
 */
#include "mainwin/OptsDialogDirList.h"

#include <QDir>

namespace qv32 {

OptsDialogDirList::OptsDialogDirList(QWidget* parent) : QListWidget(parent) {
  setObjectName("OptsDirLB");
  connect(this, &QListWidget::itemActivated, this, [this](const QListWidgetItem* item) { enterItem(item); });
  connect(this, &QListWidget::itemClicked, this, [this] {
    if (onChange) onChange();
  });
}

void OptsDialogDirList::setDirectory(const QString& path) {
  const QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
  // Setting the same directory again neither refills the list nor runs onChange.
  if (cleaned == directory_) return;
  directory_ = cleaned;
  fill();
  if (onChange) onChange();
}

void OptsDialogDirList::enterItem(const QListWidgetItem* item) {
  if (item == nullptr) return;
  setDirectory(QDir(directory_).filePath(item->text()));
}

void OptsDialogDirList::fill() {
  clear();
  const QDir dir(directory_);
  if (!dir.isRoot()) addItem("..");
  addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
}

}  // namespace qv32
