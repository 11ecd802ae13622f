#pragma once
// The main window's settings and the buttons that lead out of it: the environment file, the
// options dialog, the help browser and the animation window. It owns the two dialogs and the
// settings no control holds; the form gives it the window's size modes and pages.
#include <Qt>
#include <filesystem>
#include <span>
#include <string>

#include "mainwin/files/Environment.h"

namespace qv32 {

class TMainForm;
struct MainFormHost;
class TOptsDlg;
class TColsDlg;

class OptionsFeature {
 public:
  static constexpr const char* kEnvironmentFileName = "QV32.QVE";

  OptionsFeature(TMainForm& form, const MainFormHost& host) : form_(form), host_(host) {}
  OptionsFeature(const OptionsFeature&) = delete;
  OptionsFeature& operator=(const OptionsFeature&) = delete;

  // Connects the options, help and animation buttons once the form made them.
  void attach();
  // The options and palette designer dialogs, children of the form; throws std::bad_alloc.
  void createDialogs();
  // The start values: coordinates follow the picture's proportions, no kept animation window,
  // the default browser.
  void setDefaults();

  // True when the file was reported damaged (message 18).
  bool LoadEnvironment(const std::filesystem::path& file);
  // Writes the settings to the first of `files` that takes them, its folder made when missing.
  // False when none does: one box then names every file tried with the system's reason, and any
  // old file is kept.
  bool SaveEnvironment(std::span<const std::filesystem::path> files);
  bool SaveEnvironment(const std::filesystem::path& file) { return SaveEnvironment(std::span(&file, 1)); }
  [[nodiscard]] EnvironmentRecord environmentRecord() const;
  void applyEnvironment(const EnvironmentRecord& record);

  void OptsBtnClick();
  void HelpBtnClick();
  void AnimBtnMouseDown(Qt::MouseButton button);
  // The thread choice into every fractal that follows it; the animation window takes it when it
  // is entered.
  void ApplyThreadCount();
  // What a closed dialog may have changed: the palette strip and the system sheet.
  void refreshAfterDialog();

  [[nodiscard]] std::filesystem::path programDirectory() const;
  [[nodiscard]] TOptsDlg& optsDlg() { return *OptsDlg; }
  [[nodiscard]] TColsDlg& colsDlg() { return *ColsDlg; }
  [[nodiscard]] bool matchRatio() const { return MatchRatio; }
  void setMatchRatio(bool on) { MatchRatio = on; }
  [[nodiscard]] bool keepAnimWindow() const { return KeepAnimWindow; }
  [[nodiscard]] const std::string& browserDir() const { return BrowserDir; }
  [[nodiscard]] const std::string& browserExe() const { return BrowserExe; }

 private:
  TMainForm& form_;
  const MainFormHost& host_;  // the form's, filled in before any handler runs
  TOptsDlg* OptsDlg = nullptr;  // owned by the form as its child
  TColsDlg* ColsDlg = nullptr;
  bool MatchRatio = true;
  bool KeepAnimWindow = false;
  std::string BrowserExe;
  std::string BrowserDir;
};

}  // namespace qv32
