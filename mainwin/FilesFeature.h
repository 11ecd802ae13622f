#pragma once
// Loading, saving and exporting: the Load and Save buttons for 2D and quaternion fractals, the
// picture export, the renderers' buffer files and the file dialogs the window's features ask
// for names. It reaches the form for the main fractal and picture; the quaternion files go
// through the 4D feature.
#include <QString>
#include <memory>

#include "platform/qt/FileDialogs.h"

namespace qv32 {

class TMainForm;
class TTransform;

class FilesFeature {
 public:
  explicit FilesFeature(TMainForm& form) : form_(form) {}
  FilesFeature(const FilesFeature&) = delete;
  FilesFeature& operator=(const FilesFeature&) = delete;

  // Connects the Load and Save buttons and makes the toolkit's dialogs.
  void attach();

  void LoadBtnClick();
  void SaveBtnClick();
  // Offers a renderer's buffer for saving (3D and 4D views).
  void SaveViewBuffer(TTransform& renderer);
  // The dialogs the window asks for file names; nullptr restores the toolkit's dialogs.
  void setFileDialogs(platform::FileDialogs* dialogs) { fileDialogs_ = dialogs; }
  [[nodiscard]] platform::FileDialogs& fileDialogs() {
    return fileDialogs_ != nullptr ? *fileDialogs_ : *qtFileDialogs_;
  }

 private:
  void saveAs(const QString& chosen, int filterIndex);

  TMainForm& form_;
  std::unique_ptr<platform::QtFileDialogs> qtFileDialogs_;
  platform::FileDialogs* fileDialogs_ = nullptr;
  QString SaveMainFracFileName;  // the save dialog's name of its previous run
};

}  // namespace qv32
