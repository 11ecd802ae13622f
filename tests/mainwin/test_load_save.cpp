// The Load and Save buttons: 2D fractal files through the window's own handlers, and the picture
// exported as BMP, JPEG and GIF, read back with the toolkit's own decoders.
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "MainFormFixture.h"
#include "platform/qt/FileDialogs.h"
#include "tests/support/LeBytes.h"

namespace qv32::testing {
namespace {

namespace fs = std::filesystem;

// Expected when the picture is not calculated, and also for the QVQ and QVO extensions, whatever
// the case.
constexpr std::string_view kNothingToSave =
    "Nothing to save. Calculate an image first.\nA loaded QVO cannot directly be saved again,\nit has to be "
    "recalculated before.";
// Expected for an extension outside the list and for a filter item with no format, such as 9.
constexpr std::string_view kWrongFormat =
    "Wrong file format: use extension `QVR\u00B4, `QVF\u00B4, `QVQ\u00B4, `QVO\u00B4, `BMP\u00B4 or `JPG\u00B4 to "
    "save fractal and/or image information. Nothing was saved.";

// The engine's table text at the given code, so the tests compare exact messages without copying
// them.
std::string engineMessage(std::size_t code) { return std::string(FractalErrorMessages[code]); }

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}


// Offsets in the 2D fractal file, counted field by field: tags (8), ten 32-byte cells, the
// buffer address, MaxIter, OptimStart, OptimEnabled, Width, Height, ColorCount, four flag bytes,
// six integers, BlockSize, BufferSize, ...; the palette record at 408, the image flag at 1468.
constexpr std::size_t kHeightAt = 8 + 320 + 4 + 4 * 4;
// Sums to 388: tags (8), cells (320), buffer address (4), six integers from MaxIter to ColorCount
// (24), four flag bytes, six more integers (24), then BlockSize (4). kHeightAt sums to 348 in the
// same way, after four integers.
constexpr std::size_t kBufferSizeAt = 8 + 320 + 4 + 4 * 6 + 4 + 4 * 6 + 4;
constexpr std::size_t kPaletteAt = 408;
constexpr std::size_t kImageFlagAt = 1468;
// The image follows the flag directly, so a reduced file is exactly 1469 bytes and a full one 1469
// plus the buffer size.
constexpr std::size_t kImageAt = 1469;

// Everything a load must bring back, palette and raw pixels included, compared whole by the
// defaulted equality.
struct View {
  std::string xl, xr, yt, yb, limit, jx, jy;
  std::int32_t iterations, width, height, numericType, julia, fractalType, colorSet, colorCount;
  TPalette256 palette;
  Bytes pixels;
  friend bool operator==(const View&, const View&) = default;
};

View viewOf(TFractal& f) {
  View v;
  f.GetAreaStr(v.xl, v.xr, v.yt, v.yb);
  f.GetLimitStr(v.limit);
  f.GetJuliaStr(v.jx, v.jy);
  v.iterations = f.GetIterations();
  v.width = f.GetWidth();
  v.height = f.GetHeight();
  v.numericType = f.GetNumericType();
  v.julia = f.GetJulia();
  v.fractalType = f.GetFractalType();
  v.colorSet = f.GetColorSetMode();
  v.colorCount = f.GetColorCount();
  v.palette = f.GetLogPalette();
  v.pixels.assign(f.GetBuffer(), f.GetBuffer() + f.GetBufferSize());
  return v;
}

// The colour a buffer pixel stands for: a palette index, a 16-bit word (each component's top 5
// bits) or a 0x00RRGGBB word.
QRgb bufferColour(const TFractal& f, std::int32_t x, std::int32_t y) {
  // The colour mode is bytes per pixel: 1 for a palette index, 2 for a word, 4 otherwise.
  const std::int32_t mode = f.GetColorMode();
  // Rows are padded to a multiple of four bytes; for example, width 65 at 1 byte a pixel gives 68
  // bytes a row.
  const std::uint8_t* row = f.GetBuffer() + static_cast<std::ptrdiff_t>(y) * ((f.GetWidth() * mode + 3) / 4 * 4);
  if (mode == 1) {
    const TPaletteEntry& e = f.GetLogPalette().entries[row[x]];
    return qRgb(e.r, e.g, e.b);
  }
  if (mode == 2) {
    // Little-endian word: red is bits 11 to 15, green 6 to 10 and blue 0 to 4. Each is shifted up
    // by 3, so 31 becomes 248.
    const unsigned w = row[2 * x] | (unsigned{row[2 * x + 1]} << 8);
    return qRgb(int((w >> 11) & 31) << 3, int((w >> 6) & 31) << 3, int(w & 31) << 3);
  }
  // Four-byte pixels are stored blue, green, red, and the fourth byte is ignored.
  return qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
}

struct Comparison {
  // Counts pixels whose RGB differ at all; alpha is masked off.
  int exactMisses = 0;
  double meanError = 0;               // per channel
  std::array<double, 3> meanShift{};  // mean signed difference of red, green, blue
};

Comparison compare(const QImage& image, const TFractal& f) {
  Comparison c;
  double total = 0;
  const double pixels = double(f.GetWidth()) * f.GetHeight();
  for (std::int32_t y = 0; y < f.GetHeight(); ++y)
    for (std::int32_t x = 0; x < f.GetWidth(); ++x) {
      const QRgb want = bufferColour(f, x, y);
      const QRgb got = image.pixel(x, y);
      if ((want & 0xFFFFFFu) != (got & 0xFFFFFFu)) ++c.exactMisses;
      const int d[3] = {qRed(got) - qRed(want), qGreen(got) - qGreen(want), qBlue(got) - qBlue(want)};
      for (int i = 0; i < 3; ++i) {
        total += std::abs(d[i]);
        // Each signed difference is divided as it is added, so the sum ends as a mean without a
        // second pass.
        c.meanShift[static_cast<std::size_t>(i)] += d[i] / pixels;
      }
    }
  // Divided over three channels: 3.0 means, on average, three levels off per channel.
  c.meanError = total / (3 * pixels);
  return c;
}

class LoadSaveTest : public MainFormTest {
 public:
  TMainForm& start(std::int32_t bitsPerPixel = 32) {
    TMainForm& form = create(bitsPerPixel);
    EXPECT_TRUE(form.created());
    // The dialogs are scripted, so each save or load takes the answer queued before it instead of
    // opening a window.
    form.files().setFileDialogs(&dialogs_);
    list_ = find<QListWidget>("PalNamesLB");
    return form;
  }

  // file("") names the temporary folder itself, which filesInDir lists.
  fs::path file(const std::string& name) const { return fs::path(dir_.path().toStdString()) / name; }

  // filterIndex counts from 1, like the dialog's own index; item 1 is the first format offered.
  void save(const fs::path& path, int filterIndex = 1) {
    dialogs_.answer(QString::fromStdString(path.string()), filterIndex);
    form_->files().SaveBtnClick();
  }
  void load(const fs::path& path) {
    dialogs_.answer(QString::fromStdString(path.string()));
    form_->files().LoadBtnClick();
  }
  std::vector<std::string> filesInDir() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file(""))) names.push_back(entry.path().filename().string());
    // Sorted so that comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Another view than the start image: another palette and another area, calculated.
  void changeView(int paletteRow) {
    list_->setCurrentRow(paletteRow);
    // Selecting a row and clicking applies that palette. The typed area and the calculation then
    // make a view that differs from the start image in palette, area and pixels.
    form_->palettes().PalNamesLBClick();
    type("XLeftME", "-0.75");
    type("XRightME", "-0.25");
    type("YTopME", "0.5");
    type("YBottomME", "0");
    clickCalculate();
    ASSERT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  }

  QTemporaryDir dir_;
  platform::ScriptedFileDialogs dialogs_;
  QListWidget* list_ = nullptr;
};

TEST_F(LoadSaveTest, FullFileBringsBackParametersPaletteAndImage) {
  TMainForm& form = start();
  changeView(1);
  TFractal& f = form.mainFractal();
  const View saved = viewOf(f);

  // A typed name keeps its case: Linux file names are case-sensitive.
  save(file("view.qvf"));
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"view.qvf"});
  const Bytes bytes = readFile(file("view.qvf"));
  ASSERT_EQ(bytes.size(), kImageAt + saved.pixels.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "QV32F002");
  EXPECT_EQ(bytes[kPaletteAt] | (bytes[kPaletteAt + 1] << 8), 2);  // Rainbow, list position 1, plus 1
  EXPECT_EQ(bytes[kImageFlagAt], 1);
  // The full file holds the buffer unchanged after the flag.
  EXPECT_TRUE(std::equal(saved.pixels.begin(), saved.pixels.end(), bytes.begin() + kImageAt));

  changeView(4);
  ASSERT_NE(viewOf(f), saved);
  const std::size_t historyBefore = form.historySheet().history().count();
  // Entry 0 of DirectoryList is the folder the load dialog opens in. It is set only for this load
  // and cleared afterwards so later tests see no folder.
  DirectoryList.assign(7, "");
  DirectoryList[0] = dir_.path().toStdString();
  load(file("view.qvf"));
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  EXPECT_EQ(dialogs_.lastRequest()->title, "Load fractal");
  EXPECT_EQ(dialogs_.lastRequest()->initialDirectory, dir_.path());
  ASSERT_EQ(dialogs_.lastRequest()->filters.size(), 1u);
  EXPECT_EQ(dialogs_.lastRequest()->filters[0].description, "*.QV? (Full or reduced information)");
  EXPECT_EQ(dialogs_.lastRequest()->filters[0].patterns, "*.QVR;*.QVF");
  DirectoryList.clear();

  // The full file brings back parameters, palette and pixels without a calculation, and reselects
  // palette row 1.
  EXPECT_TRUE(viewOf(f) == saved);
  EXPECT_EQ(list_->currentRow(), 1);
  // A successful load adds one history entry.
  EXPECT_EQ(form.historySheet().history().count(), historyBefore + 1);
  EXPECT_FALSE(form.foreignPicture());
  EXPECT_EQ(find<QLineEdit>("XLeftME")->text().toStdString(), saved.xl);
  EXPECT_EQ(mismatchesWithBuffer(mainPicture(), f), 0);
}

TEST_F(LoadSaveTest, ReducedFileIsCalculatedAgainOnLoad) {
  TMainForm& form = start();
  changeView(2);
  TFractal& f = form.mainFractal();
  const View saved = viewOf(f);
  save(file("small"), 1);  // no extension typed: the filter item decides
  // Filter item 1 is QVR, so the extension is added in capitals.
  EXPECT_EQ(filesInDir(), std::vector<std::string>{"small.QVR"});
  const Bytes bytes = readFile(file("small.QVR"));
  ASSERT_EQ(bytes.size(), kImageAt);
  EXPECT_EQ(bytes[kImageFlagAt], 0);
  // Palette row 2 is stored as 3.
  EXPECT_EQ(bytes[kPaletteAt] | (bytes[kPaletteAt + 1] << 8), 3);

  changeView(6);
  load(file("small.QVR"));
  EXPECT_EQ(recorder_->count(), 0u) << recorder_->lastText();
  // A reduced file holds no image, so the load recalculates it; the pixels still match and the
  // state ends displayed.
  EXPECT_TRUE(viewOf(f) == saved);
  EXPECT_EQ(f.GetState(), fsDisplayed);
  EXPECT_EQ(list_->currentRow(), 2);
}

TEST_F(LoadSaveTest, TypedExtensionOrFilterItemChoosesTheFormat) {
  start();
  // A typed extension wins over the filter item and keeps its case, as b.Jpg with item 2 shows. A
  // name without one gets the item's extension in capitals.
  const struct {
    const char* typed;
    int filterIndex;
    const char* written;  // nullptr: nothing
    std::string_view message;
    platform::MessageKind kind;
  } cases[] = {
      {"a.qvq", 1, nullptr, kNothingToSave, platform::MessageKind::Information},
      {"a.QVO", 1, nullptr, kNothingToSave, platform::MessageKind::Information},
      {"a.txt", 1, nullptr, kWrongFormat, platform::MessageKind::Error},
      {"a.gif", 1, "a.gif", {}, {}},
      {"b.Jpg", 2, "b.Jpg", {}, {}},
      {"c.bmp", 5, "c.bmp", {}, {}},
      {"d.qvr", 2, "d.qvr", {}, {}},
      {"D.QVR", 2, "D.QVR", {}, {}},
      {"e", 2, "e.QVF", {}, {}},
      {"f", 3, "f.JPG", {}, {}},
      {"g", 4, "g.BMP", {}, {}},
      {"h", 5, "h.GIF", {}, {}},
      {"i", 9, nullptr, kWrongFormat, platform::MessageKind::Error},
  };
  // The folder is not emptied between cases, so written files accumulate and each case compares
  // against the folder it found.
  for (const auto& c : cases) {
    recorder_->clear();
    const std::vector<std::string> before = filesInDir();
    save(file(c.typed), c.filterIndex);
    std::vector<std::string> expected = before;
    if (c.written != nullptr) {
      expected.push_back(c.written);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(recorder_->count(), 0u) << c.typed << ": " << recorder_->lastText();
      EXPECT_GT(fs::file_size(file(c.written)), 0u) << c.typed;
    } else {
      ASSERT_EQ(recorder_->count(), 1u) << c.typed;
      EXPECT_EQ(recorder_->entries()[0].text, c.message) << c.typed;
      EXPECT_EQ(recorder_->entries()[0].kind, c.kind) << c.typed;
    }
    EXPECT_EQ(filesInDir(), expected) << c.typed;
  }
}

TEST_F(LoadSaveTest, NothingIsSavedBeforeACalculation) {
  TMainForm& form = start();
  // fsChanged marks the picture as not calculated. Every format, whether typed or chosen, then
  // answers with the same message and writes nothing.
  form.mainFractal().SetState(fsChanged);
  for (const auto& [typed, index] : {std::pair{"x.QVF", 1}, std::pair{"x.BMP", 1}, std::pair{"x.gif", 1},
                                     std::pair{"x", 1}, std::pair{"x", 4}}) {
    recorder_->clear();
    save(file(typed), index);
    ASSERT_EQ(recorder_->count(), 1u) << typed;
    EXPECT_EQ(recorder_->lastText(), kNothingToSave) << typed;
  }
  EXPECT_TRUE(filesInDir().empty());
}

TEST_F(LoadSaveTest, SaveDialogOffersTheFormatsAndRemembersTheLastOne) {
  start();
  DirectoryList.assign(7, "");
  DirectoryList[0] = "/somewhere/2d";
  form_->files().SaveBtnClick();  // cancelled: nothing but the request
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  const platform::FileDialogRequest& first = *dialogs_.lastRequest();
  EXPECT_EQ(first.title, "Save current fractal");
  EXPECT_EQ(first.initialDirectory, "/somewhere/2d");
  EXPECT_EQ(first.filterIndex, 1);
  const std::vector<std::pair<QString, QString>> items = {{"*.QVR (Reduced information)", "*.QVR"},
                                                         {"*.QVF (Full information)", "*.QVF"},
                                                         {"*.JPG (JPEG compressed)", "*.JPG"},
                                                         {"*.BMP (Bitmap uncompressed)", "*.BMP"},
                                                         {"*.GIF (GIF compressed)", "*.GIF"}};
  ASSERT_EQ(first.filters.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(first.filters[i].description, items[i].first);
    EXPECT_EQ(first.filters[i].patterns, items[i].second);
  }
  DirectoryList.clear();

  const struct {
    const char* previous;
    int preselected;
  } cases[] = {{"p.gif", 5}, {"p.JPG", 3}, {"p.bmp", 4}, {"p.qvf", 2}, {"p.QVR", 1}, {"p.txt", 1}};
  // The next dialog preselects the item for the previous save's extension, in any case, and offers
  // the previous path. Even a rejected name such as p.txt is offered again, with item 1.
  for (const auto& c : cases) {
    save(file(c.previous));
    // After cancel the next dialog returns nothing, so only its request is inspected.
    dialogs_.cancel();
    form_->files().SaveBtnClick();
    EXPECT_EQ(dialogs_.lastRequest()->filterIndex, c.preselected) << c.previous;
    EXPECT_EQ(dialogs_.lastRequest()->fileName.toStdString(), file(c.previous).string());
  }
}

TEST_F(LoadSaveTest, AForeignPictureCanOnlyBeSavedAsAnImage) {
  TMainForm& form = start();
  // With a foreign picture only the three image formats are offered, and fractal extensions give
  // the nothing-to-save message.
  form.setForeignPicture(true);
  form.files().SaveBtnClick();
  ASSERT_TRUE(dialogs_.lastRequest().has_value());
  const std::vector<platform::FileFilter>& filters = dialogs_.lastRequest()->filters;
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].description, "*.JPG (JPEG compressed)");
  EXPECT_EQ(filters[1].description, "*.BMP (Bitmap uncompressed)");
  EXPECT_EQ(filters[2].description, "*.GIF (GIF compressed)");
  EXPECT_EQ(filters[2].patterns, "*.GIF");

  const struct {
    const char* typed;
    int filterIndex;
    const char* written;  // nullptr: "nothing to save"
  } cases[] = {{"a.bmp", 1, "a.bmp"}, {"b.QVF", 1, nullptr}, {"c.qvr", 3, nullptr}, {"d", 3, "d.GIF"}, {"e", 1, "e.JPG"}};
  for (const auto& c : cases) {
    recorder_->clear();
    // A repaint shows the foreign picture through the main fractal, which marks it displayed.
    form.mainFractal().SetState(fsChanged);
    save(file(c.typed), c.filterIndex);
    if (c.written != nullptr) {
      EXPECT_EQ(recorder_->count(), 0u) << c.typed << ": " << recorder_->lastText();
      EXPECT_TRUE(fs::exists(file(c.written))) << c.typed;
    } else {
      EXPECT_EQ(recorder_->lastText(), kNothingToSave) << c.typed;
    }
  }
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"a.bmp", "d.GIF", "e.JPG"}));
  // With a foreign picture the image items come first.
  save(file("f.gif"));
  dialogs_.cancel();
  form.files().SaveBtnClick();
  // With the image items first, GIF is item 3.
  EXPECT_EQ(dialogs_.lastRequest()->filterIndex, 3);

  // A failed load keeps the picture foreign; a good one replaces it.
  save(file("g.QVF"));
  // A file holding only four tag bytes fails to load.
  writeFile(file("bad.QVF"), Bytes{'Q', 'V', '3', '2'});
  load(file("bad.QVF"));
  EXPECT_TRUE(form.foreignPicture());
  load(file("g.QVF"));
  EXPECT_FALSE(form.foreignPicture());
}

TEST_F(LoadSaveTest, ExportedPicturesShowTheBufferAtEveryDepth) {
  // For each depth, the start picture is saved in three formats and read back with Qt's decoders.
  for (const std::int32_t depth : {8, 16, 32}) {
    TMainForm& form = start(depth);
    const TFractal& f = form.mainFractal();
    const std::string tag = std::to_string(depth);
    save(file("p" + tag + ".bmp"));
    save(file("p" + tag + ".jpg"));
    save(file("p" + tag + ".gif"));
    EXPECT_EQ(recorder_->count(), 0u) << depth << ": " << recorder_->lastText();

    const Bytes bmp = readFile(file("p" + tag + ".bmp"));
    ASSERT_GT(bmp.size(), 54u) << depth;
    // Byte 28 of a BMP header holds its bits per pixel; 16- and 32-bit buffers are written as
    // 24-bit.
    EXPECT_EQ(bmp[28], depth == 8 ? 8 : 24) << depth;  // palette mode keeps its indexes
    const QImage asBmp(QString::fromStdString(file("p" + tag + ".bmp").string()));
    ASSERT_EQ(asBmp.size(), QSize(f.GetWidth(), f.GetHeight())) << depth;
    // BMP is lossless, so every pixel must match.
    EXPECT_EQ(compare(asBmp, f).exactMisses, 0) << depth;

    const QImage asJpeg(QString::fromStdString(file("p" + tag + ".jpg").string()), "JPG");
    ASSERT_EQ(asJpeg.size(), QSize(f.GetWidth(), f.GetHeight())) << depth;
    EXPECT_LT(compare(asJpeg, f).meanError, 3.0) << depth;  // quality 100

    const QImage asGif(QString::fromStdString(file("p" + tag + ".gif").string()), "GIF");
    ASSERT_EQ(asGif.size(), QSize(f.GetWidth(), f.GetHeight())) << depth;
    const Comparison gif = compare(asGif, f);
    if (depth == 8) {
      // At 8 bits the GIF keeps the palette, so it is exact.
      EXPECT_EQ(gif.exactMisses, 0);
    } else {
      // The colour cube with error diffusion: every colour on the cube, the average kept.
      for (int y = 0; y < asGif.height(); y += 7)
        for (int x = 0; x < asGif.width(); x += 7) {
          const QRgb c = asGif.pixel(x, y);
          // Every seventh pixel in each direction must lie on the six-level cube, whose levels are
          // multiples of 51.
          ASSERT_TRUE(qRed(c) % 51 == 0 && qGreen(c) % 51 == 0 && qBlue(c) % 51 == 0) << depth << " " << x << "," << y;
        }
      EXPECT_LT(gif.meanError, 30.0) << depth;
      // A mean shift under 3 per channel shows the error diffusion keeps the average colour.
      for (const double shift : gif.meanShift) EXPECT_LT(std::abs(shift), 3.0) << depth;
    }
  }
}

TEST_F(LoadSaveTest, BadFilesChangeNothing) {
  TMainForm& form = start();
  changeView(1);
  save(file("good.QVF"));
  const Bytes good = readFile(file("good.QVF"));
  ASSERT_GT(good.size(), kImageAt);
  changeView(5);
  TFractal& f = form.mainFractal();
  const View current = viewOf(f);
  const std::size_t historyCount = form.historySheet().history().count();

  // Each bad file differs from the good one in one way: it is cut short, its first or fifth tag
  // byte is changed, it has an older tag, the height is raised, or the byte count goes far past
  // the end.
  Bytes truncated(good.begin(), good.end() - 100);
  Bytes wrongProduct = good;
  wrongProduct[0] = 'X';
  Bytes wrongKind = good;
  wrongKind[4] = 'P';
  Bytes oldEdition = good;
  std::copy_n("QVF:", 4, oldEdition.begin());
  Bytes taller = good;  // an image one row shorter than its stored size
  putU32(taller, kHeightAt, u32At(good, kHeightAt) + 4);
  Bytes overcounted = good;  // a byte count far beyond what the file or the picture holds
  putU32(overcounted, kBufferSizeAt, 0x7FFFFFF0u);
  const struct {
    const char* name;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"truncated.QVF", truncated, engineMessage(8)},   {"product.QVF", wrongProduct, engineMessage(20)},
      {"kind.QVF", wrongKind, engineMessage(21)},       {"old.QVF", oldEdition, engineMessage(26)},
      {"taller.QVF", taller, engineMessage(8)},         {"header.QVF", Bytes(good.begin(), good.begin() + 600), engineMessage(8)},
      {"count.QVF", overcounted, engineMessage(8)},
  };
  // All files are written before any load. Each is read back after its load to show the load left
  // it unchanged.
  for (const auto& c : cases) writeFile(file(c.name), c.bytes);
  for (const auto& c : cases) {
    recorder_->clear();
    load(file(c.name));
    ASSERT_EQ(recorder_->count(), 1u) << c.name;
    EXPECT_EQ(recorder_->lastText(), c.message) << c.name;
    // The failure shows up only as a message; the fractal's own error code stays 0.
    EXPECT_EQ(f.GetError(), 0) << c.name;
    EXPECT_TRUE(viewOf(f) == current) << c.name;
    EXPECT_EQ(list_->currentRow(), 5) << c.name;
    EXPECT_EQ(form.historySheet().history().count(), historyCount) << c.name;
    EXPECT_EQ(readFile(file(c.name)), c.bytes) << c.name;
  }
  recorder_->clear();
  // A missing file gives the same engine message as a truncated one.
  load(file("missing.QVF"));
  EXPECT_EQ(recorder_->lastText(), engineMessage(8));
  EXPECT_TRUE(viewOf(f) == current);
  EXPECT_EQ(mismatchesWithBuffer(mainPicture(), f), 0);
}

TEST_F(LoadSaveTest, FailedSavesReportAndLeaveNoFile) {
  TMainForm& form = start();
  // This folder is never created, so each save into it must fail.
  const fs::path missing = file("no such folder");
  const struct {
    fs::path target;
    std::string message;  // empty: any text of the GIF writer
  } cases[] = {
      {missing / "x.QVF", engineMessage(18)},
      {missing / "x.QVR", engineMessage(18)},
      {missing / "x.BMP", "The folder to save the image in does not exist. Nothing was saved."},
      {missing / "x.JPG", "The folder to save the image in does not exist. Nothing was saved."},
      {missing / "x.GIF", ""},
      {file("taken.BMP"), "Error while saving image. Nothing was saved."},
      {file("taken.QVF"), engineMessage(18)},
      {file("taken.GIF"), ""},
  };
  // Directories named like the target files make it impossible to create the files themselves.
  for (const char* dir : {"taken.BMP", "taken.QVF", "taken.GIF"}) fs::create_directory(file(dir));
  for (const auto& c : cases) {
    recorder_->clear();
    save(c.target);
    ASSERT_EQ(recorder_->count(), 1u) << c.target;
    EXPECT_EQ(recorder_->entries()[0].kind, platform::MessageKind::Error) << c.target;
    if (!c.message.empty()) {
      EXPECT_EQ(recorder_->lastText(), c.message) << c.target;
    }
    // Even where no exact text is expected, the error message must not be empty.
    EXPECT_FALSE(recorder_->lastText().empty()) << c.target;
    EXPECT_EQ(form.mainFractal().GetError(), 0) << c.target;
  }
  // No save creates the missing folder.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(filesInDir(), (std::vector<std::string>{"taken.BMP", "taken.GIF", "taken.QVF"}));
  // Nothing was written inside the blocking directories.
  for (const char* dir : {"taken.BMP", "taken.QVF", "taken.GIF"}) EXPECT_TRUE(fs::is_empty(file(dir))) << dir;
}

TEST_F(LoadSaveTest, FailedSaveKeepsTheOldFile) {
  TMainForm& form = start();
  save(file("keep.QVF"));
  const Bytes before = readFile(file("keep.QVF"));
  ASSERT_FALSE(before.empty());
  form.mainFractal().SetState(fsChanged);
  // A save refused because the picture is not calculated must not touch the existing file.
  save(file("keep.QVF"));
  EXPECT_EQ(recorder_->lastText(), kNothingToSave);
  EXPECT_EQ(readFile(file("keep.QVF")), before);
}

TEST_F(LoadSaveTest, CancelledDialogsDoNothing) {
  TMainForm& form = start();
  const View before = viewOf(form.mainFractal());
  const std::size_t historyCount = form.historySheet().history().count();
  dialogs_.cancel();
  form.files().LoadBtnClick();
  form.files().SaveBtnClick();
  // The cancel holds for both dialogs, each asked once, and neither handler does anything after
  // it.
  EXPECT_EQ(dialogs_.calls(), 2);
  EXPECT_EQ(recorder_->count(), 0u);
  EXPECT_TRUE(viewOf(form.mainFractal()) == before);
  EXPECT_EQ(form.historySheet().history().count(), historyCount);
  EXPECT_TRUE(filesInDir().empty());
}

}  // namespace
}  // namespace qv32::testing
