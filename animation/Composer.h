#pragma once
// The composer sheet: a play list made of files and text pages, its ".QVP" file, playing a range
// of its items and the buttons of the floating play control panel. The window places the panel;
// the composer fills it and shows or hides it.
#include <QDir>
#include <QObject>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "animation/core/PlayList.h"

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QWidget;

namespace qv32 {

class TAnimForm;
struct TAnimSession;

class TComposer final : public QObject {
  Q_OBJECT

 public:
  // Builds the sheet on `sheet`; `makeTextPage` fills the page "Text to display" when it is made.
  // `walkedFolder` is the folder the file list was last walked to, shared by the windows of a
  // run; empty until the user walks.
  TComposer(TAnimForm& form, TAnimSession& session, QWidget* sheet,
            const std::function<void(QWidget*)>& makeTextPage, std::shared_ptr<QString> walkedFolder);
  // The buttons and labels of the play control panel, below its caption.
  void createCtrlButtons(QFrame* ctrlPanel);

  // Reads the file list's folder again, so files saved meanwhile are listed.
  void RefreshFileList();
  // A double click on the folder entry "[folder]" of the file list.
  void WalkInto(const QString& folder);
  void CompFileLBDblClick(const std::filesystem::path& path);
  void PlayListLBMouseDown(bool left, bool right);
  void SavePlayListBtnClick();
  void LoadPlayListBtnClick();
  void NewPlayListBtnClick();
  void PlayPlayListBtnClick();
  void RepeatPlayListBtnClick();
  void PlayItems(std::int32_t first, std::int32_t last, bool once);
  void ShowPlayItem();
  void CtrlPrevBtnMouseDown(Qt::MouseButton button);
  void CtrlNextBtnMouseDown(Qt::MouseButton button);
  void CtrlPlayBtnClick();
  void CtrlRepeatBtnClick();
  void CtrlRunBtnClick();
  void CtrlEndBtnClick();
  // Inserts before the selected line of the list box, or appends when none is selected.
  void InsertAtSelection(TPlayList items);

  [[nodiscard]] const TPlayList& playList() const { return PlayList; }
  [[nodiscard]] std::int32_t currentItem() const { return CurrentItem; }

 private:
  void refreshPlayListBox();
  // Where the file list starts: the folder last walked to in this run, else the animations'
  // default folder, else the working folder (the first of them that exists).
  [[nodiscard]] QDir StartFolder() const;
  // The items a file adds; nothing when it was refused (the message is shown).
  std::optional<TPlayList> ReadAddedFile(const std::filesystem::path& path, TPlayFileType type,
                                         const std::vector<std::uint8_t>& bytes);

  TAnimForm& form_;
  TAnimSession& session_;
  TPlayList PlayList;
  std::int32_t CurrentItem = 0;

  QListWidget* PlayListLB = nullptr;
  std::shared_ptr<QString> walkedFolder_;
  QDir FileFolder;
  QLabel* CompDirLab = nullptr;
  QListWidget* CompFileLB = nullptr;
  QComboBox* PlayPauseCB = nullptr;
  QFrame* CtrlPanel = nullptr;
  QLabel* PlayItemLab = nullptr;
  QLabel* PlayFileLab = nullptr;
};

}  // namespace qv32
