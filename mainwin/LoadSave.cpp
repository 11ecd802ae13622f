// The Load and Save buttons: 2D fractal files through the main fractal, the picture on the main
// paint box as BMP, JPEG or GIF.
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QListWidget>
#include <algorithm>
#include <array>
#include <filesystem>
#include <span>
#include <string_view>

#include "gif/GifExport.h"
#include "mainwin/FilesFeature.h"
#include "mainwin/FourDFeature.h"
#include "mainwin/HistoryFeature.h"
#include "mainwin/PaletteFeature.h"
#include "mainwin/ParameterSheets.h"
#include "mainwin/QV32Main.h"
#include "mainwin/ViewsFeature.h"
#include "mainwin/ThreeDView.h"
#include "mainwin/ZoomFeature.h"
#include "mainwin/files/ImageExport.h"
#include "platform/Messages.h"
#include "platform/qt/PaintBoxWidget.h"
#include "render3d/Transformation.h"

namespace qv32 {

namespace {

// Codes count the extensions from 1, and kNoCode stands for an unknown or missing extension. Each
// code indexes kExtensionOfCode, so this enum and that array must stay in the same order.
enum SaveCode : std::int32_t { kNoCode = 0, kQvr = 1, kQvf, kQvq, kQvo, kBmp, kJpg, kGif };

// Eight entries for codes 0 to 7; entry 0 is empty, and codeOfExtension starts at 1, so an empty
// suffix never matches a code.
constexpr std::array<std::string_view, 8> kExtensionOfCode = {"", "QVR", "QVF", "QVQ", "QVO", "BMP", "JPG", "GIF"};

struct SaveFilterItem {
  const char* description;
  SaveCode code;
};

// Order matters: the dialog's filterIndex counts from 1 into these lists, and
// preselectedFilterItem expects JPG, BMP and GIF at positions 3 to 5 here and in the 4D list, and
// at 1 to 3 in the foreign picture list.
constexpr std::array<SaveFilterItem, 5> k2DFilter{{{"*.QVR (Reduced information)", kQvr},
                                                    {"*.QVF (Full information)", kQvf},
                                                    {"*.JPG (JPEG compressed)", kJpg},
                                                    {"*.BMP (Bitmap uncompressed)", kBmp},
                                                    {"*.GIF (GIF compressed)", kGif}}};
constexpr std::array<SaveFilterItem, 3> kForeignPictureFilter{
    {{"*.JPG (JPEG compressed)", kJpg}, {"*.BMP (Bitmap uncompressed)", kBmp}, {"*.GIF (GIF compressed)", kGif}}};
constexpr std::array<SaveFilterItem, 5> k4DFilter{{{"*.QVQ (Reduced information)", kQvq},
                                                    {"*.QVO (Full information)", kQvo},
                                                    {"*.JPG (JPEG compressed)", kJpg},
                                                    {"*.BMP (Bitmap uncompressed)", kBmp},
                                                    {"*.GIF (GIF compressed)", kGif}}};


// Shown when saveAs refuses the chosen format for the current state of the main fractal or the
// quaternion object.
constexpr std::string_view kNothingToSaveText =
    "Nothing to save. Calculate an image first.\nA loaded QVO cannot directly be saved again,\nit has to be "
    "recalculated before.";
// GIF works too, but users know the message as it stands.
constexpr std::string_view kWrongFormatText =
    "Wrong file format: use extension `QVR\u00B4, `QVF\u00B4, `QVQ\u00B4, `QVO\u00B4, `BMP\u00B4 or `JPG\u00B4 to "
    "save fractal and/or image information. Nothing was saved.";

// Indexes kExtensionOfCode directly, so code must lie between 0 and 7.
QLatin1String extensionOf(SaveCode code) {
  const std::string_view extension = kExtensionOfCode[code];
  return QLatin1String(extension.data(), static_cast<qsizetype>(extension.size()));
}

// 4D mode takes precedence over a foreign picture, so in 4D the QVQ and QVO lines are always
// offered.
std::span<const SaveFilterItem> saveFilterItems(bool fourD, bool foreignPicture) {
  if (fourD) return k4DFilter;
  if (foreignPicture) return kForeignPictureFilter;
  return k2DFilter;
}

std::vector<platform::FileFilter> dialogFilters(std::span<const SaveFilterItem> items) {
  std::vector<platform::FileFilter> filters;
  for (const SaveFilterItem& item : items) {
    const QString description = QString::fromLatin1(item.description);
    filters.push_back({description, QStringLiteral("*.") + extensionOf(item.code)});
  }
  return filters;
}

// The comparison is made in upper case, so "jpg" and "Jpg" both give kJpg; an empty or unknown
// suffix gives kNoCode.
SaveCode codeOfExtension(const QString& extension) {
  const QString upper = extension.toUpper();
  for (std::size_t code = 1; code < kExtensionOfCode.size(); ++code) {
    if (upper == extensionOf(static_cast<SaveCode>(code))) return static_cast<SaveCode>(code);
  }
  return kNoCode;
}

// The filter item that matches the extension of the dialog's previous name.
int preselectedFilterItem(const QString& previousName, bool fourD, bool foreignPicture) {
  // Without a previous name the first filter line is chosen.
  if (previousName.isEmpty()) return 1;
  const SaveCode code = codeOfExtension(QFileInfo(previousName).suffix());
  if (code == kJpg || code == kBmp || code == kGif) {
    // Example: a previous name "a.gif" in 2D without a foreign picture gives 3 + 2 = 5, the GIF
    // line of k2DFilter; with a foreign picture it gives 1 + 2 = 3, the GIF line of
    // kForeignPictureFilter; in 4D it gives 5, the GIF line of k4DFilter.
    const int first = foreignPicture && !fourD ? 1 : 3;
    return first + (code == kJpg ? 0 : code == kBmp ? 1 : 2);
  }
  return !fourD && code == kQvf ? 2 : 1;
}

// A name typed without an extension takes the filter's, in upper case: "name" is saved as
// "name.QVF". A typed extension stays as typed, since Linux file names tell case apart.
QString withFilterExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  QString base = info.fileName();
  if (base.endsWith(QLatin1Char('.'))) base.chop(1);  // "name." gives "name.QVF", not "name..QVF"
  // The new name is placed in the same directory as the typed path.
  return info.dir().filePath(base + QLatin1Char('.') + extension.toUpper());
}

// A fractal without a bitmap reports NoPicture through the same message path as a failed export.
void exportPicture(const TFractal& fractal, const std::string& file, ImageFormat format) {
  const platform::Bitmap* picture = fractal.GetBitmap();
  const ExportStatus status = picture == nullptr
                                  ? ExportStatus::NoPicture
                                  : ExportPicture(file, *picture, ScreenColorMode, format, JPEGQuality);
  if (status != ExportStatus::Ok) platform::ShowErrorMessage(MessageFor(status));
}

// Floyd-Steinberg down to the colour cube outside palette mode; in palette mode the picture keeps
// its own colours.
void exportPictureAsGif(const TFractal& fractal, const std::string& file) {
  const platform::Bitmap* picture = fractal.GetBitmap();
  // A missing bitmap and an empty result from MakeExportBitmap both end in the NoPicture message.
  const std::optional<platform::Bitmap> copy =
      picture == nullptr ? std::nullopt : MakeExportBitmap(*picture, ScreenColorMode);
  if (!copy) return platform::ShowErrorMessage(MessageFor(ExportStatus::NoPicture));
  // The GIF writer receives the prepared copy, not the fractal's own bitmap.
  const gif::GifExportResult result = gif::exportGif(*copy, std::filesystem::path(file));
  if (!result.ok) platform::ShowErrorMessage(result.message);
}

}  // namespace

void FilesFeature::attach() {
  QObject::connect(static_cast<QPushButton*>(form_.control(Ctl::LoadBtn)), &QPushButton::clicked, &form_,
                   [this] { LoadBtnClick(); });
  QObject::connect(static_cast<QPushButton*>(form_.control(Ctl::SaveBtn)), &QPushButton::clicked, &form_,
                   [this] { SaveBtnClick(); });
  // Creates the Qt file dialogs that the Load and Save handlers depend on, so attach must run
  // before either button can be used.
  qtFileDialogs_ = std::make_unique<platform::QtFileDialogs>(&form_);
}

// In 4D mode loading is handed entirely to the quaternion feature; in 2D the main fractal loads
// the file after its current view has been recorded.
void FilesFeature::LoadBtnClick() {
  platform::FileDialogRequest request;
  request.title = QStringLiteral("Load fractal");
  request.filters = {{QStringLiteral("*.QV? (Full or reduced information)"),
                      form_.fourDMode() ? QStringLiteral("*.QVQ;*.QVO") : QStringLiteral("*.QVR;*.QVF")}};
  request.initialDirectory =
      QString::fromStdString(DirectoryEntry(form_.fourDMode() ? kQuaternionDirectory : k2DDirectory));
  const auto answer = fileDialogs().open(request);
  if (!answer) return;
  if (form_.fourDMode()) return form_.fourD().LoadQuaternion(std::filesystem::path(answer->path.toStdString()));

  // Palette cycling and a pending zoom rectangle are stopped before the fractal changes under
  // them.
  form_.palettes().SetCycling(false);
  form_.zoom().CancelZoomRect();
  TFractal& fractal = form_.mainFractal();
  // The view is recorded before loading, because loading overwrites it; add reports whether an
  // entry was actually added, which decides below whether that entry has to be dropped again.
  const bool recorded = form_.historySheet().history().add(fractal, form_.palettes().selectedIndex());
  std::int32_t marker = -1;
  // marker starts at -1 and is filled by the load; it is passed to the palette list only when the
  // load succeeds.
  const bool loaded = fractal.LoadFromFile(answer->path.toStdString(), marker, ScreenColorMode);
  if (loaded) {
    form_.palettes().SelectPaletteMarker(marker);
  } else if (recorded) {
    // The picture did not change: the history must not hold it twice.
    form_.historySheet().history().dropNewest();
  }
  form_.UpdateAll();
  form_.views().SyncViews(kSyncAll);
  // The foreign-picture flag is cleared only when the engine reports no error; a nonzero error is
  // reset so that it does not carry over into later operations.
  if (fractal.GetError() == 0) {
    form_.setForeignPicture(false);
  } else {
    fractal.SetError(0);  // the engine has shown its own message
  }
  form_.MainPBPaint();
  form_.palettes().ColorsPBPaint();
}

// The name chosen last both preselects the filter line and fills the dialog; it is kept even if
// saveAs then refuses to save.
void FilesFeature::SaveBtnClick() {
  platform::FileDialogRequest request;
  request.title = QStringLiteral("Save current fractal");
  request.filters = dialogFilters(saveFilterItems(form_.fourDMode(), form_.foreignPicture()));
  request.filterIndex = preselectedFilterItem(SaveMainFracFileName, form_.fourDMode(), form_.foreignPicture());
  request.initialDirectory =
      QString::fromStdString(DirectoryEntry(form_.fourDMode() ? kQuaternionDirectory : k2DDirectory));
  request.fileName = SaveMainFracFileName;
  const auto answer = fileDialogs().save(request);
  if (answer) {
    SaveMainFracFileName = answer->path;
    saveAs(answer->path, answer->filterIndex);
  }
  // System info and the main picture are refreshed even when the dialog was cancelled.
  form_.sheets().ShowSystemInfo();
  form_.MainPBPaint();
}

// A typed extension decides the format. Only a name without one falls back to the filter chosen in
// the dialog: its 1-based index selects from the same list the dialog showed, and that filter's
// extension is then appended to the name.
void FilesFeature::saveAs(const QString& chosen, int filterIndex) {
  const std::span<const SaveFilterItem> items = saveFilterItems(form_.fourDMode(), form_.foreignPicture());
  const QString typed = QFileInfo(chosen).suffix();
  SaveCode code = kNoCode;
  QString extension;  // the filter's, for a name typed without one
  if (!typed.isEmpty()) {
    code = codeOfExtension(typed);
  } else if (filterIndex >= 1 && static_cast<std::size_t>(filterIndex) <= items.size()) {
    code = items[static_cast<std::size_t>(filterIndex - 1)].code;
    extension = extensionOf(code);
  }

  TFractal& fractal = form_.mainFractal();
  // Both the calculated and the displayed states count as having something to save.
  const bool calculated = fractal.GetState() == fsCalculated || fractal.GetState() == fsDisplayed;
  const bool imageCode = code == kBmp || code == kJpg || code == kGif;
  bool allowed = false;
  if (form_.fourDMode()) {
    // Parameters need a calculated quaternion object; a picture also one on the main paint box
    // (rendered from the magnified volume or loaded with a file).
    allowed = code != kQvr && code != kQvf && form_.fourD().quatCalculated() &&
              (code == kQvq || code == kNoCode || form_.foreignPicture());
  } else if (!typed.isEmpty()) {
    // With a typed extension in 2D, QVQ and QVO are refused, and anything else needs a calculated
    // fractal, except an image format, which a foreign picture also allows. An unknown extension
    // on a calculated fractal passes here and then reaches the wrong-format message.
    allowed = code != kQvq && code != kQvo && (calculated || (imageCode && form_.foreignPicture()));
  } else {
    // Without a typed extension the code came from the filter list that matches the current state,
    // so a foreign picture or a calculated fractal is enough.
    allowed = form_.foreignPicture() || calculated;
  }
  if (!allowed) {
    platform::messages().show(platform::MessageKind::Information, kNothingToSaveText);
    return;
  }

  // The filter's extension is added only when the name had none.
  const QString path = extension.isEmpty() ? chosen : withFilterExtension(chosen, extension);
  const std::string file = path.toStdString();
  switch (code) {
    case kQvr:
    case kQvf: {
      // The marker is the selected palette index plus one, clamped at 0: index 4 is stored as 5,
      // and any index of -1 or below is stored as 0.
      const auto marker = static_cast<std::uint16_t>(std::max(form_.palettes().selectedIndex() + 1, 0));
      fractal.SaveToFile(file, marker, code == kQvf);
      fractal.SetError(0);  // the engine has shown its own message
      return;
    }
    case kBmp:
    case kJpg:
      return exportPicture(fractal, file, code == kBmp ? ImageFormat::Bmp : ImageFormat::Jpeg);
    case kGif:
      return exportPictureAsGif(fractal, file);
    case kQvq:
    case kQvo:
      // A failed quaternion save falls through to the wrong-format message, like kNoCode.
      if (!form_.fourD().SaveQuaternion(std::filesystem::path(file), code == kQvo)) break;
      return;
    case kNoCode:
      break;
  }
  platform::ShowErrorMessage(kWrongFormatText);
}

// Asks for a QVB name and has the renderer write its buffer under the name BufferFileName derives
// from it; a cancelled dialog or an empty path saves nothing.
void FilesFeature::SaveViewBuffer(TTransform& renderer) {
  platform::FileDialogRequest request;
  request.title = "Save 4D buffer";
  request.filters = {platform::FileFilter{"*.QVB", "*.QVB"}};
  const std::optional<platform::FileDialogAnswer> answer = fileDialogs().save(request);
  if (!answer || answer->path.isEmpty()) return;
  renderer.SaveToFile(std::filesystem::path(BufferFileName(answer->path.toStdString())));
}

}  // namespace qv32
