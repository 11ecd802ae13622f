#include "mainwin/files/Environment.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "platform/SingleByteText.h"
#include "numerics/Globals.h"
#include "numerics/Utilities.h"
#include "platform/ByteIO.h"

namespace qv32 {

namespace {

constexpr std::size_t kReservedBytes = 17;

// ---- Writing ----

// Every text a settings file holds, in one of its two encodings.
enum class EnvText { SingleByte, Utf8 };

class EnvWriter {
 public:
  explicit EnvWriter(EnvText encoding) : encoding_(encoding) {}

  // Short texts lose every blank: a masked edit pads its text with them.
  void shortText(const std::string& text) { shortTextAsIs(RemoveBlanks(text)); }
  void shortTextAsIs(const std::string& text) {
    std::vector<std::uint8_t> bytes = encode(text);
    if (bytes.size() > std::numeric_limits<std::uint16_t>::max()) bytes.resize(std::numeric_limits<std::uint16_t>::max());
    out.u16(static_cast<std::uint16_t>(bytes.size()));
    out.raw(bytes);
  }
  void longText(const std::string& text) {
    const std::vector<std::uint8_t> bytes = encode(text);
    out.i32(static_cast<std::int32_t>(bytes.size()));
    out.raw(bytes);
  }
  [[nodiscard]] std::string_view tag() const { return encoding_ == EnvText::Utf8 ? kEnvUtf8FileTag : EnvFileTag; }
  // False once a text lost a letter to the single-byte encoding.
  [[nodiscard]] bool keptEveryLetter() const { return keptEveryLetter_; }

  platform::ByteWriter out;

 private:
  std::vector<std::uint8_t> encode(const std::string& text) {
    if (encoding_ == EnvText::Utf8) return {text.begin(), text.end()};
    if (!FitsWindows1252(text)) keptEveryLetter_ = false;
    return Utf8ToWindows1252(text);
  }
  EnvText encoding_;
  bool keptEveryLetter_ = true;
};

// The six light levels stand together in both blocks.
void writeLightLevels(EnvWriter& w, const EnvLightShading& l) {
  for (const std::uint8_t v : {l.shadowDisplacement, l.lightness, l.intensity, l.ambient, l.smoothness, l.accuracy})
    w.out.u8(v);
}

void writeSurfaceColour(EnvWriter& w, const EnvLightShading& l) {
  for (const std::string* s : {&l.red, &l.green, &l.blue}) w.shortText(*s);
}

void writeThreeD(EnvWriter& w, const EnvThreeDSettings& t) {
  w.out.u8(t.type);
  w.out.u8(t.solid);
  w.out.u8(t.perspective);
  w.out.u8(t.shading);
  w.shortText(t.shadowing);
  w.out.u8(t.display);
  w.out.i16(t.buffer);
  w.out.i16(t.srcDst);
  writeLightLevels(w, t);
  for (const std::string* s : {&t.material, &t.focus, &t.relief, &t.lightX, &t.lightY, &t.lightZ}) w.shortText(*s);
  for (const std::uint8_t v : {t.palette, t.outside, t.inside, t.solidStyle, t.surface}) w.out.u8(v);
  writeSurfaceColour(w, t);
  w.out.u8(t.symmetric);
}

void writeFourD(EnvWriter& w, const EnvFourDSettings& q) {
  w.out.u8(q.paramsPage);
  w.out.u8(q.optionsPage);
  for (const std::string& s : q.numbers) w.shortText(s);
  w.out.u8(q.type);
  w.out.u8(q.typeGroup);
  w.out.u8(q.perspective);
  w.out.u8(q.shading);
  w.shortText(q.shadowing);
  w.out.i16(q.srcDst);
  writeLightLevels(w, q);
  for (const std::string* s : {&q.material, &q.focus, &q.lightX, &q.lightY, &q.lightZ}) w.shortText(*s);
  w.out.u8(q.palette);
  writeSurfaceColour(w, q);
  w.out.u8(q.surface);
  w.out.u8(q.symmetric);
  w.out.u8(q.resolution);
  w.out.u8(q.magnification);
}

// ---- Reading ----

class EnvReader {
 public:
  explicit EnvReader(std::span<const std::uint8_t> bytes) : in(bytes) {}

  void setEncoding(EnvText encoding) { encoding_ = encoding; }
  std::string shortText() {
    const std::uint16_t length = in.u16();
    return decode(in.view(length));
  }
  std::string longText() {
    const std::int32_t length = in.i32();
    if (length < 0 || static_cast<std::size_t>(length) > in.remaining()) {
      fail();
      return {};
    }
    return decode(in.view(static_cast<std::size_t>(length)));
  }
  // A count of entries that each take at least `minEntryBytes`: more than the rest of the file
  // can hold is a damaged file, not a reason to reserve memory.
  std::int32_t count(std::size_t minEntryBytes) {
    const std::int32_t n = in.i32();
    if (n < 0 || static_cast<std::size_t>(n) > in.remaining() / minEntryBytes) fail();
    return ok() ? n : 0;
  }
  void fail() { failed_ = true; }
  [[nodiscard]] bool ok() const { return in.ok() && !failed_; }

  platform::ByteReader in;

 private:
  [[nodiscard]] std::string decode(std::span<const std::uint8_t> bytes) const {
    if (encoding_ == EnvText::Utf8) return {bytes.begin(), bytes.end()};
    return Windows1252ToUtf8(bytes);
  }
  EnvText encoding_ = EnvText::SingleByte;
  bool failed_ = false;
};

void readLightLevels(EnvReader& r, EnvLightShading& l) {
  for (std::uint8_t* v : {&l.shadowDisplacement, &l.lightness, &l.intensity, &l.ambient, &l.smoothness, &l.accuracy})
    *v = r.in.u8();
}

void readSurfaceColour(EnvReader& r, EnvLightShading& l) {
  for (std::string* s : {&l.red, &l.green, &l.blue}) *s = r.shortText();
}

void readThreeD(EnvReader& r, EnvThreeDSettings& t) {
  t.type = r.in.u8();
  t.solid = r.in.u8();
  t.perspective = r.in.u8();
  t.shading = r.in.u8();
  t.shadowing = r.shortText();
  t.display = r.in.u8();
  t.buffer = r.in.i16();
  t.srcDst = r.in.i16();
  readLightLevels(r, t);
  for (std::string* s : {&t.material, &t.focus, &t.relief, &t.lightX, &t.lightY, &t.lightZ}) *s = r.shortText();
  for (std::uint8_t* v : {&t.palette, &t.outside, &t.inside, &t.solidStyle, &t.surface}) *v = r.in.u8();
  readSurfaceColour(r, t);
  t.symmetric = r.in.u8();
}

void readOlderThreeD(EnvReader& r, EnvThreeDSettings& t, bool withType) {
  if (withType) t.type = r.in.u8();
  t.solid = r.in.u8();
  r.in.skip(1);
  t.outside = r.in.u8();
  t.inside = r.in.u8();
  r.in.skip(1);
}

void readFourD(EnvReader& r, EnvFourDSettings& q) {
  q.paramsPage = r.in.u8();
  q.optionsPage = r.in.u8();
  for (std::string& s : q.numbers) s = r.shortText();
  q.type = r.in.u8();
  q.typeGroup = r.in.u8();
  q.perspective = r.in.u8();
  q.shading = r.in.u8();
  q.shadowing = r.shortText();
  q.srcDst = r.in.i16();
  readLightLevels(r, q);
  for (std::string* s : {&q.material, &q.focus, &q.lightX, &q.lightY, &q.lightZ}) *s = r.shortText();
  q.palette = r.in.u8();
  readSurfaceColour(r, q);
  q.surface = r.in.u8();
  q.symmetric = r.in.u8();
  q.resolution = r.in.u8();
  q.magnification = r.in.u8();
}

// Palettes and directories read whole are kept even when the file breaks off later on.
void readPalettes(EnvReader& r, EnvironmentRecord& e) {
  // The count includes the built-in palettes, which are not stored; each stored one holds two
  // long texts of at least four bytes each.
  e.userPalettes.clear();
  const std::int32_t total = r.in.i32();
  if (total < 0) r.fail();
  // Compared before subtracting: the lowest count would overflow the difference.
  const std::int32_t stored = total > kEnvBuiltinPalettes ? total - kEnvBuiltinPalettes : 0;
  if (static_cast<std::size_t>(stored) > r.in.remaining() / 8) r.fail();
  for (std::int32_t i = 0; i < stored && r.ok(); ++i) {
    std::string name = r.longText();
    std::string definition = r.longText();
    // The list takes no more than its capacity; the rest of the file is still read through.
    if (r.ok() && e.userPalettes.size() < static_cast<std::size_t>(kEnvMaxPalettes - kEnvBuiltinPalettes))
      e.userPalettes.emplace_back(std::move(name), std::move(definition));
  }
  e.paletteCount = kEnvBuiltinPalettes + static_cast<std::int32_t>(e.userPalettes.size());
}

// Each entry read whole takes its place in the list; the places after a break keep what they had.
void readDirectories(EnvReader& r, EnvironmentRecord& e) {
  const std::int32_t n = r.count(4);
  for (std::int32_t i = 0; i < n && r.ok(); ++i) {
    std::string entry = r.longText();
    if (!r.ok() || static_cast<std::size_t>(i) >= kEnvDirectoryCount) continue;
    if (static_cast<std::size_t>(i) < e.directories.size())
      e.directories[static_cast<std::size_t>(i)] = std::move(entry);
    else
      e.directories.push_back(std::move(entry));
  }
  if (r.ok() && static_cast<std::size_t>(n) < e.directories.size()) e.directories.resize(static_cast<std::size_t>(n));
}

// The options block after the restore flag: window, views, pages and search settings; the
// version tag `v` tells which fields the file has.
void readOptions(EnvReader& r, EnvironmentRecord& e, const std::string& v) {
  e.sizeMode = r.in.u8();
  if (v >= "E002") e.wideView = r.in.u8();
  if (v >= "E003") {
    e.matchRatio = r.in.u8();
    e.keepAnimWindow = r.in.u8();
  }
  e.maxWidth = r.in.i32();
  e.maxHeight = r.in.i32();
  e.zoomFactor = r.in.i32();
  if (v >= "E008") e.threads = r.in.i32();
  if (v >= "E009") e.jpegQuality = r.in.i32();
  if (v >= "E010") {
    e.memoryMode = r.in.u8();
    e.optionFlags = r.in.u8();
    e.browserPath = r.shortText();
  }
  if (v >= "E006") e.fourDMode = r.in.u8();
  r.in.skip(kReservedBytes);
  e.viewsPage = r.in.u8();
  if (v >= "E002") {
    e.histShowImage = r.in.u8();
    e.histEntries = r.in.u8();
  }
  e.mainPage = r.in.u8();
  e.paramsPage = r.in.u8();
  if (v >= "E010") e.threeDOptionsPage = r.in.u8();
  e.infosPage = r.in.u8();
  e.previewSize = r.in.u8();
  e.searchSize = r.in.u8();
  e.juliaSize = r.in.u8();
  if (v >= "E004") e.threeDSize = r.in.u8();
  e.searchFactor = r.in.u8();
  e.searchSpeed = r.in.u8();
  e.searchAccel = r.in.u8();
}

void writeRecord(EnvWriter& w, const EnvironmentRecord& e) {
  w.out.fixedText(ProductTag, 4);
  w.out.fixedText(w.tag(), 4);
  w.out.u8(e.restore);
  w.out.u8(e.sizeMode);
  w.out.u8(e.wideView);
  w.out.u8(e.matchRatio);
  w.out.u8(e.keepAnimWindow);
  w.out.i32(e.maxWidth);
  w.out.i32(e.maxHeight);
  w.out.i32(e.zoomFactor);
  w.out.i32(e.threads);
  w.out.i32(e.jpegQuality);
  w.out.u8(e.memoryMode);
  w.out.u8(e.optionFlags);
  w.shortTextAsIs(e.browserPath);
  w.out.u8(e.fourDMode);
  w.out.zeros(kReservedBytes);
  w.out.u8(e.viewsPage);
  w.out.u8(e.histShowImage);
  w.out.u8(e.histEntries);
  for (const std::uint8_t page : {e.mainPage, e.paramsPage, e.threeDOptionsPage, e.infosPage}) w.out.u8(page);
  for (const std::uint8_t v :
       {e.previewSize, e.searchSize, e.juliaSize, e.threeDSize, e.searchFactor, e.searchSpeed, e.searchAccel})
    w.out.u8(v);
  writeThreeD(w, e.threeD);
  writeFourD(w, e.fourD);
  w.out.i32(kEnvBuiltinPalettes + static_cast<std::int32_t>(e.userPalettes.size()));
  for (const auto& [name, definition] : e.userPalettes) {
    w.longText(name);
    w.longText(definition);
  }
  w.out.i32(static_cast<std::int32_t>(e.directories.size()));
  for (const std::string& directory : e.directories) w.longText(directory);
}

}  // namespace

std::vector<std::uint8_t> EncodeEnvironment(const EnvironmentRecord& e) {
  // Settings in Western letters keep the edition every older program reads.
  EnvWriter singleByte(EnvText::SingleByte);
  writeRecord(singleByte, e);
  if (singleByte.keptEveryLetter()) return singleByte.out.take();
  EnvWriter utf8(EnvText::Utf8);
  writeRecord(utf8, e);
  return utf8.out.take();
}

EnvReadResult DecodeEnvironment(std::span<const std::uint8_t> bytes, const EnvironmentRecord& base) {
  EnvReadResult result;
  result.record = base;
  EnvironmentRecord& e = result.record;
  EnvReader r(bytes);
  // A damaged file keeps what was read whole before the damage, block by block (the options, the
  // 3D block, the 4D block, each palette, each directory): losing every setting to one cut byte
  // at the end would be worse than the damage itself. A block read in part is never taken.
  EnvironmentRecord kept = base;
  const auto keepWhole = [&] {
    if (r.ok()) kept = e;
    return r.ok();
  };
  const auto damaged = [&] {
    result.record = kept;
    result.status = EnvReadStatus::Damaged;
    return result;
  };
  if (r.in.fixedText(4) != ProductTag || !r.ok()) {
    result.status = EnvReadStatus::WrongProduct;
    return result;
  }
  // Older layouts are told apart by comparing the four-character tags as strings.
  const std::string v = r.in.fixedText(4);
  if (!r.ok() || v.empty() || v[0] != 'E') {
    result.status = EnvReadStatus::WrongKind;
    return result;
  }
  if (v >= kEnvUtf8FileTag) r.setEncoding(EnvText::Utf8);
  e.restore = r.in.u8();
  if (r.ok() && e.restore == 0) {
    result.status = EnvReadStatus::RestoreOff;
    return result;
  }
  readOptions(r, e, v);
  if (!keepWhole()) return damaged();
  if (v >= "E010")
    readThreeD(r, e.threeD);
  else if (v >= "E004")
    readOlderThreeD(r, e.threeD, v >= "E005");
  if (!keepWhole()) return damaged();
  if (v >= "E011") {
    readFourD(r, e.fourD);
  } else if (v >= "E006") {
    e.fourD.paramsPage = r.in.u8();
    r.in.skip(1);
  }
  if (!keepWhole()) return damaged();
  readPalettes(r, e);
  kept.userPalettes = e.userPalettes;
  kept.paletteCount = e.paletteCount;
  if (!r.ok()) return damaged();
  if (v >= "E007") readDirectories(r, e);
  kept.directories = e.directories;
  if (!r.ok()) return damaged();
  result.status = EnvReadStatus::Restored;
  return result;
}

std::pair<std::string, std::string> SplitBrowserPath(const std::string& path) {
  // Paths typed on this system may use '/'.
  const std::size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) return {std::string(), path};
  return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

bool IsWindowsPath(const std::string& path) {
  const bool driveLetter =
      path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 && path[1] == ':';
  return driveLetter || path.find('\\') != std::string::npos;
}

}  // namespace qv32
