/*
 * Reads and writes the extension blocks in front of a frame. LoadExtensions looks at each block's
 * label, and for application blocks at the identifier, to pick a factory from the tables below,
 * seeks back to the introducer and lets the new object read itself: LoadFromStream checks the two
 * header bytes, then each kind's LoadData reads its fields and sub-blocks. Saving writes the two
 * header bytes before SaveData. Application blocks share the size byte and identifier handling and
 * leave their sub-blocks to LoadApplicationData and SaveApplicationData. Clone copies a kind's
 * fields into a new object bound to another picture and to no frame.
 */
#include "gif/GifExtensions.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "gif/GifError.h"
#include "gif/GifFrame.h"
#include "gif/GifPicture.h"
#include "gif/GifReader.h"
#include "gif/GifStream.h"
#include "platform/ByteIO.h"

namespace qv32::gif {

namespace {

using ExtensionFactory = std::unique_ptr<TGifFrameExtension> (*)(TGifPicture* image, TGifFrame* subImage);

// Builds one kind bound to the picture and frame; each table entry points at an instance of this
// template.
template <class Kind>
std::unique_ptr<TGifFrameExtension> Make(TGifPicture* image, TGifFrame* subImage) {
  return std::make_unique<Kind>(image, subImage);
}

struct LabelKind {
  std::uint8_t label;
  ExtensionFactory make;
};

// The application block's own kind is decided from its identifier (FindApplicationKind).
constexpr std::array<LabelKind, 4> LabelKinds{{
    {LabelPlainText, &Make<TGifTextExtension>},
    {LabelGraphicControl, &Make<TGifGraphicControlExtension>},
    {LabelComment, &Make<TGifCommentExtension>},
    {LabelApplication, &Make<TGifOtherAppExtension>},
}};

struct ApplicationKind {
  std::string_view identifier;
  ExtensionFactory make;
};

constexpr std::array<ApplicationKind, 2> ApplicationKinds{{
    {"NETSCAPE2.0", &Make<TGifLoopExtension>},
    {"ANIMEXTS1.0", &Make<TGifLoopExtension>},
}};

// The labels in the table are distinct, so the scan direction changes nothing; nullptr means a
// label of no kind here.
ExtensionFactory FindLabelKind(std::uint8_t label) {
  for (auto it = LabelKinds.rbegin(); it != LabelKinds.rend(); ++it)
    if (it->label == label) return it->make;
  return nullptr;
}

// The stream stands at the block-size byte. Blocks that are not 10 or 11 bytes long, or cut
// short, become unknown-application blocks, whose own load then refuses them properly.
ExtensionFactory FindApplicationKind(TGifInput& stream) {
  // Peeks without consuming: the position is restored before returning, so the chosen kind's own
  // load reads the size byte again.
  const std::size_t start = stream.Position();
  const std::uint8_t size = ReadByte(stream);
  ExtensionFactory kind = &Make<TGifOtherAppExtension>;
  // The remaining-bytes check keeps a short stream from raising here; only a size of 11 is matched
  // against the table, and a match needs all 11 identifier bytes equal.
  if (size == 11 && stream.Remaining() >= 11) {
    TGifApplicationIdentifier identifier{};
    ReadCheck(stream, identifier.data(), identifier.size());
    const std::string_view text(reinterpret_cast<const char*>(identifier.data()), identifier.size());
    for (auto it = ApplicationKinds.rbegin(); it != ApplicationKinds.rend(); ++it)
      if (it->identifier == text) {
        kind = it->make;
        break;
      }
  }
  stream.Seek(start);
  return kind;
}

void WriteIdentifier(TGifOutput& stream, const TGifApplicationIdentifier& identifier) {
  WriteBytes(stream, identifier);
}

}  // namespace

// ---- base ----

void TGifFrameExtension::LoadFromStream(TGifInput& stream) {
  std::array<std::uint8_t, 2> head{};
  ReadCheck(stream, head.data(), head.size());
  if (head[0] != ExtensionIntroducer) throw EGifError("Invalid extension introducer");
  if (head[1] != ExtensionType()) throw EGifError("Internal error: Extension Instance does not match Extension Label");
  LoadData(stream);
}

void TGifFrameExtension::SaveToStream(TGifOutput& stream) {
  const std::array<std::uint8_t, 2> head{ExtensionIntroducer, ExtensionType()};
  WriteBytes(stream, head);
  SaveData(stream);
}

// ---- graphic control ----

std::unique_ptr<TGifExtension> TGifGraphicControlExtension::Clone(TGifPicture* image) const {
  // The copy has no frame, so SetTransparent on it changes only Packed.
  auto copy = std::make_unique<TGifGraphicControlExtension>(image);
  copy->BlockSize = BlockSize;
  copy->Packed = Packed;
  copy->Delay = Delay;
  copy->TransparentIndex = TransparentIndex;
  copy->Terminator = Terminator;
  return copy;
}

void TGifGraphicControlExtension::SetTransparent(bool transparent) {
  // Bit 0 of Packed is the transparency flag; an attached frame's own flag follows it both ways.
  Packed = static_cast<std::uint8_t>((Packed & ~0x01) | (transparent ? 0x01 : 0));
  if (SubImage() != nullptr) SubImage()->Transparent = transparent;
}

void TGifGraphicControlExtension::SetTransparentColorIndex(int index) {
  // The limit is the frame's local map size, else its picture's global map size, else 256: with an
  // empty local map and a 16-colour global map, index 20 warns and stores 0.
  int colors = 256;
  if (const TGifFrame* frame = SubImage()) {
    colors = frame->ColorMap().Count();
    if (colors == 0 && frame->Image() != nullptr) colors = frame->Image()->Header().ColorMap().Count();
    if (colors == 0) colors = 256;
  }
  if (index < 0 || index >= colors) {
    Warning(1, "Invalid color index");
    index = 0;
  }
  TransparentIndex = static_cast<std::uint8_t>(index);
}

void TGifGraphicControlExtension::LoadData(TGifInput& stream) {
  std::array<std::uint8_t, 6> data{};
  // A short read only warns; bytes not read stay zero from the array's initialisation.
  if (stream.Read(data.data(), data.size()) != data.size()) Warning(1, "Premature end of data");
  BlockSize = data[0];
  Packed = data[1];
  // Delay is little-endian: bytes 0x2C 0x01 give 300, three seconds.
  Delay = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
  TransparentIndex = data[4];
  Terminator = data[5];
  // Loading only ever sets the frame's flag, never clears it.
  if (Transparent() && SubImage() != nullptr) SubImage()->Transparent = true;
}

void TGifGraphicControlExtension::SaveData(TGifOutput& stream) {
  platform::ByteWriter bytes;
  bytes.u8(BlockSize);
  bytes.u8(Packed);
  bytes.u16(Delay);
  bytes.u8(TransparentIndex);
  bytes.u8(Terminator);
  // BlockSize and Terminator go out as loaded, so the block always has six data bytes whatever
  // they hold.
  WriteBytes(stream, bytes.bytes());
}

// ---- plain text ----

std::unique_ptr<TGifExtension> TGifTextExtension::Clone(TGifPicture* image) const {
  auto copy = std::make_unique<TGifTextExtension>(image);
  copy->Text = Text;
  copy->BlockSize = BlockSize;
  copy->Left = Left;
  copy->Top = Top;
  copy->GridWidth = GridWidth;
  copy->GridHeight = GridHeight;
  copy->CellWidth = CellWidth;
  copy->CellHeight = CellHeight;
  copy->ForegroundColorIndex = ForegroundColorIndex;
  copy->BackgroundColorIndex = BackgroundColorIndex;
  return copy;
}

void TGifTextExtension::LoadData(TGifInput& stream) {
  std::array<std::uint8_t, 13> header{};
  // Thirteen fixed bytes: block size, four 16-bit position and grid values, two cell sizes and two
  // colour indexes; the text follows as sub-blocks.
  ReadCheck(stream, header.data(), header.size());
  platform::ByteReader fields(header);
  BlockSize = fields.u8();
  Left = fields.u16();
  Top = fields.u16();
  GridWidth = fields.u16();
  GridHeight = fields.u16();
  CellWidth = fields.u8();
  CellHeight = fields.u8();
  ForegroundColorIndex = fields.u8();
  BackgroundColorIndex = fields.u8();
  ReadStrings(stream, Text);
}

void TGifTextExtension::SaveData(TGifOutput& stream) {
  platform::ByteWriter bytes;
  bytes.u8(BlockSize);
  bytes.u16(Left);
  bytes.u16(Top);
  bytes.u16(GridWidth);
  bytes.u16(GridHeight);
  bytes.u8(CellWidth);
  bytes.u8(CellHeight);
  bytes.u8(ForegroundColorIndex);
  bytes.u8(BackgroundColorIndex);
  WriteBytes(stream, bytes.bytes());
  WriteStrings(stream, Text);
}

// ---- comment ----

std::unique_ptr<TGifExtension> TGifCommentExtension::Clone(TGifPicture* image) const {
  auto copy = std::make_unique<TGifCommentExtension>(image);
  copy->Text = Text;
  return copy;
}

void TGifCommentExtension::LoadData(TGifInput& stream) { ReadStrings(stream, Text); }

void TGifCommentExtension::SaveData(TGifOutput& stream) { WriteStrings(stream, Text); }

// ---- application ----

void TGifApplicationExtension::LoadData(TGifInput& stream) {
  std::uint8_t size = 0;
  ReadCheck(stream, &size, 1);
  // Sizes above 11 have their extra bytes skipped after the identifier, so size 13 reads 11 bytes
  // and skips 2.
  if (size < 10) throw EGifError("Unsupported Application Extension block size");
  // A 10-byte identifier borrows the next byte as its eleventh; the stream steps back over it.
  if (size == 10) Identifier.fill(0);
  ReadCheck(stream, Identifier.data(), Identifier.size());
  if (size == 10) {
    // With size 10 the eleventh byte read is the first sub-block's size, so stepping back lets
    // LoadApplicationData read it again.
    stream.StepBack(1);
  } else {
    stream.Skip(static_cast<std::size_t>(size) - 11);
  }
  LoadApplicationData(stream);
}

void TGifApplicationExtension::SaveData(TGifOutput& stream) {
  // The size byte is always 11, whatever size the block had when loaded.
  WriteByte(stream, 11);
  WriteIdentifier(stream, Identifier);
  SaveApplicationData(stream);
}

std::unique_ptr<TGifExtension> TGifOtherAppExtension::Clone(TGifPicture* image) const {
  auto copy = std::make_unique<TGifOtherAppExtension>(image);
  copy->Identifier = Identifier;
  copy->Blocks = Blocks;
  return copy;
}

void TGifOtherAppExtension::LoadApplicationData(TGifInput& stream) {
  // Sub-blocks are read until a zero size or the end of the stream; the terminator itself is not
  // stored.
  Blocks.clear();
  for (;;) {
    std::uint8_t size = 0;
    if (stream.Read(&size, 1) != 1 || size == 0) return;
    std::vector<std::uint8_t> block(size);
    ReadCheck(stream, block.data(), block.size());
    Blocks.push_back(std::move(block));
  }
}

void TGifOtherAppExtension::SaveApplicationData(TGifOutput& stream) {
  // A block longer than a sub-block goes out in pieces; an empty one would end the list early.
  for (const auto& block : Blocks) {
    std::size_t done = 0;
    while (done < block.size()) {
      const std::size_t piece = std::min<std::size_t>(255, block.size() - done);
      WriteByte(stream, static_cast<std::uint8_t>(piece));
      WriteBytes(stream, {block.data() + done, piece});
      done += piece;
    }
  }
  WriteByte(stream, 0);
}

TGifLoopExtension::TGifLoopExtension(TGifPicture* image, TGifFrame* subImage)
    : TGifApplicationExtension(image, subImage) {
  // A new loop extension is a NETSCAPE2.0 block; loading overwrites this with the identifier read,
  // so an ANIMEXTS1.0 block is written back under its own name.
  std::memcpy(Identifier.data(), "NETSCAPE2.0", Identifier.size());
}

std::unique_ptr<TGifExtension> TGifLoopExtension::Clone(TGifPicture* image) const {
  auto copy = std::make_unique<TGifLoopExtension>(image);
  copy->Identifier = Identifier;
  copy->Loops = Loops;
  copy->BufferSize = BufferSize;
  return copy;
}

void TGifLoopExtension::LoadApplicationData(TGifInput& stream) {
  for (;;) {
    std::uint8_t size = 0;
    if (stream.Read(&size, 1) != 1 || size == 0) return;
    std::uint8_t id = 0;
    ReadCheck(stream, &id, 1);
    std::size_t left = static_cast<std::size_t>(size) - 1;
    // The low three bits of a sub-block's first byte pick its field: 1 is a 16-bit little-endian
    // loop count, 2 a 32-bit buffer size; other ids, and any bytes past the field, are skipped.
    if ((id & 7) == 1) {
      // A sub-block too short for its field raises rather than reading into the next one.
      if (left < 2) throw EGifError("Invalid GIF data");
      std::array<std::uint8_t, 2> value{};
      ReadCheck(stream, value.data(), value.size());
      Loops = static_cast<std::uint16_t>(value[0] | (value[1] << 8));
      left -= 2;
    } else if ((id & 7) == 2) {
      if (left < 4) throw EGifError("Invalid GIF data");
      std::array<std::uint8_t, 4> value{};
      ReadCheck(stream, value.data(), value.size());
      BufferSize = platform::ByteReader(value).u32();
      left -= 4;
    }
    stream.Skip(left);
  }
}

void TGifLoopExtension::SaveApplicationData(TGifOutput& stream) {
  platform::ByteWriter bytes;
  // Sub-block sizes count the id byte: 3 is id 1 plus two loop-count bytes, 5 is id 2 plus four
  // buffer-size bytes.
  bytes.u8(3);
  bytes.u8(1);
  bytes.u16(Loops);
  // The buffer-size sub-block is left out while BufferSize is 0.
  if (BufferSize != 0) {
    bytes.u8(5);
    bytes.u8(2);
    bytes.u32(BufferSize);
  }
  bytes.u8(0);
  WriteBytes(stream, bytes.bytes());
}

// ---- lists ----

TGifGraphicControlExtension* GraphicControlExtension(TGifFrame& frame) {
  auto& extensions = frame.Extensions();
  for (int i = 0; i < extensions.Count(); ++i)
    if (auto* control = dynamic_cast<TGifGraphicControlExtension*>(&extensions[i])) return control;
  return nullptr;
}

void LoadExtensions(TGifFrame& frame, TGifInput& stream) {
  std::uint8_t b = 0;
  // An empty stream leaves the frame without extensions and nothing to step back over.
  if (stream.Read(&b, 1) != 1) return;
  bool pending = true;  // b was read and is still to be stepped back over
  while (b != ',' && b != ';') {
    if (b != ExtensionIntroducer) {
      frame.Warning(1, "Invalid extension introducer");
      break;
    }
    // start is the introducer's position; the stream is rewound there so LoadFromStream can check
    // both header bytes.
    const std::size_t start = stream.Position() - 1;
    const std::uint8_t label = ReadByte(stream);
    ExtensionFactory make = FindLabelKind(label);
    if (make == nullptr) throw EGifError("Unknown extension type");
    // Application blocks are refined by identifier; FindApplicationKind leaves the stream just
    // after the label.
    if (label == LabelApplication) make = FindApplicationKind(stream);
    stream.Seek(start);
    std::unique_ptr<TGifFrameExtension> extension = make(frame.Image(), &frame);
    extension->LoadFromStream(stream);
    frame.Extensions().Add(std::move(extension));
    // At the end of the stream there is no byte to give back.
    if (stream.Read(&b, 1) != 1) {
      pending = false;
      break;
    }
  }
  // Stepping back over the last byte leaves the stream at the ',' or ';' for the caller, or at the
  // byte that was not an introducer.
  if (pending) stream.StepBack(1);
}

}  // namespace qv32::gif
