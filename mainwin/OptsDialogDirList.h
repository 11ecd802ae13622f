#pragma once
// A list of the subdirectories of one directory, with ".." to climb; choosing an entry moves
// into it. It stands in for the drive and directory list boxes of the options dialog.
#include <QListWidget>
#include <QString>
#include <functional>

namespace qv32 {

class OptsDialogDirList : public QListWidget {
 public:
  explicit OptsDialogDirList(QWidget* parent);

  [[nodiscard]] const QString& directory() const { return directory_; }
  // Lists the directory's subdirectories; runs onChange when the directory changed.
  void setDirectory(const QString& path);

  // Runs after every change of directory and after a click on the list.
  std::function<void()> onChange;

 private:
  void enterItem(const QListWidgetItem* item);
  void fill();

  QString directory_;
};

}  // namespace qv32
