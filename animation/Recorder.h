#pragma once
// The recorder group of the navigator sheet: "Re&c" captures the window's starting state into the
// record buffer, every frame step and special event appends its raw instruction while recording
// (TAnimSession), "St&op" compresses them. Also the animation file buttons "&Save" and "&Load".
#include <QObject>
#include <filesystem>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace qv32 {

class TAnimForm;
struct TAnimSession;
class TAnimObj;

class TRecorder final : public QObject {
  Q_OBJECT

 public:
  // Adds the group to the layout of `sheet`.
  TRecorder(TAnimForm& form, TAnimSession& session, QWidget* sheet);

  void RecAnimSBClick();
  void StopAnimSBClick();
  void IdleMinimCBChange();
  void SaveAnimBtnClick();
  void LoadAnimBtnClick();
  // Reads a ".QVA" file into `record`; true when a record was read.
  bool LoadAnimation(const std::filesystem::path& path, TAnimObj& record);

 private:
  // The window's state at the start of a record: display, view, steps, options and, with
  // `cache`, the initial image.
  void FillStartRecord(TAnimObj& record, bool cache);

  TAnimForm& form_;
  TAnimSession& session_;
  QPushButton* RecAnimSB = nullptr;
  QPushButton* StopAnimSB = nullptr;
  QPushButton* PlayAnimSB = nullptr;
  QPushButton* RepeatAnimSB = nullptr;
  QPushButton* SaveAnimBtn = nullptr;
  QPushButton* LoadAnimBtn = nullptr;
  QComboBox* IdleMinimCB = nullptr;
  QCheckBox* CacheInitialImageCB = nullptr;
};

}  // namespace qv32
