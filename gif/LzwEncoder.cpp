#include "gif/LzwEncoder.h"

#include "gif/GifError.h"

namespace qv32::gif {

namespace {
constexpr int MaxBits = 12;
}  // namespace

void TGifEncoder::Compress(TGifOutput& stream, int dataBits, int colorCount, const std::uint8_t* data,
                           bool interlaced, int height, int width) {
  // Pixels are bytes: a wider code size would push the first codes past the 12-bit limit.
  if (dataBits > 8) throw EGifError("Invalid code size");
  DataBits = dataBits <= 1 ? 2 : dataBits;
  ColorCount = colorCount;
  Data = data;
  Interlaced = interlaced;
  Height = height;
  Width = width;
  InitBits = DataBits + 1;
  WriteByte(stream, static_cast<std::uint8_t>(DataBits));

  BitSize = InitBits;
  MaxCode = (1 << BitSize) - 1;
  ClearCode = 1 << DataBits;
  EOFCode = ClearCode + 1;
  BaseCode = ClearCode + 2;
  ResetFlag = false;
  bucket_ = 0;
  bucketBits_ = 0;

  TGifWriter writer(stream);
  writer_ = &writer;
  try {
    if (Data != nullptr && Height >= 1 && Width >= 1) DoCompress();
    Output(EOFCode);
  } catch (...) {
    writer_ = nullptr;
    // What was coded before the failure stays in the stream, pending block included; a sink that
    // refuses that block too must not hide the first error.
    try {
      writer.Close();
    } catch (...) {
    }
    throw;
  }
  writer_ = nullptr;
  writer.Close();
  WriteByte(stream, 0);
}

void TGifEncoder::Clear() {
  ResetFlag = true;
  Output(ClearCode);
}

std::vector<std::pair<std::size_t, std::size_t>> TGifEncoder::Runs() const {
  const auto width = static_cast<std::size_t>(Width);
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  if (!Interlaced) {
    runs.emplace_back(0, width * static_cast<std::size_t>(Height));
    return runs;
  }
  constexpr int firstRow[4] = {0, 4, 2, 1};
  constexpr int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int row = firstRow[pass]; row < Height; row += step[pass])
      runs.emplace_back(static_cast<std::size_t>(row) * width, width);
  return runs;
}

void TGifEncoder::CheckColor(std::uint8_t pixel) const {
  if (pixel >= ColorCount) throw EGifError("Color not in color table");
}

void TLZWEncoder::Output(int code) {
  Pack(code);
  // The code that triggers a change of width still goes out at the old width, as decoders expect.
  if (freeEntry_ > MaxCode || ResetFlag) {
    if (ResetFlag) {
      BitSize = InitBits;
      MaxCode = (1 << BitSize) - 1;
      ResetFlag = false;
    } else {
      ++BitSize;
      MaxCode = BitSize == MaxBits ? (1 << MaxBits) : (1 << BitSize) - 1;
    }
  }
}

void TLZWEncoder::Clear() {
  // The dictionary lives only inside DoCompress, which empties it itself.
  TGifEncoder::Clear();
  freeEntry_ = ClearCode + 2;
}

void TLZWEncoder::DoCompress() {
  const auto dictionary = std::make_unique<THashTable>();  // 64 KB: not on the stack
  THashTable& table = *dictionary;
  freeEntry_ = BaseCode;
  Clear();
  // The loop below is Output and Clear unrolled onto local state: the packer's byte stores would
  // otherwise make the compiler reload every member after each byte.
  std::uint32_t bucket = bucket_;
  int bucketBits = bucketBits_;
  int bitSize = BitSize;
  int maxCode = MaxCode;
  int freeEntry = freeEntry_;
  TGifWriter& writer = *writer_;
  const auto pack = [&](int code) {
    bucket |= static_cast<std::uint32_t>(code) << bucketBits;
    bucketBits += bitSize;
    while (bucketBits >= 8) {
      writer.WriteByte(static_cast<std::uint8_t>(bucket));
      bucket >>= 8;
      bucketBits -= 8;
    }
  };
  const auto output = [&](int code) {
    pack(code);
    if (freeEntry > maxCode) {
      ++bitSize;
      maxCode = bitSize == MaxBits ? (1 << MaxBits) : (1 << bitSize) - 1;
    }
  };
  const auto restart = [&] {
    pack(ClearCode);
    bitSize = InitBits;
    maxCode = (1 << bitSize) - 1;
    table.Clear();
    freeEntry = ClearCode + 2;
  };

  const bool checkColors = ColorCount < 256;
  int prefix = 0;
  bool first = true;
  for (const auto& [offset, length] : Runs()) {
    const std::uint8_t* pixel = Data + offset;
    const std::uint8_t* const end = pixel + length;
    if (first) {
      if (checkColors) CheckColor(*pixel);
      prefix = *pixel++;
      first = false;
    }
    for (; pixel != end; ++pixel) {
      const std::uint8_t p = *pixel;
      if (checkColors) CheckColor(p);
      const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | p;
      std::size_t slot = 0;
      const int code = table.Lookup(key, slot);
      if (code >= 0) {
        prefix = code;
        continue;
      }
      output(prefix);
      prefix = p;
      if (freeEntry < LastFreeEntry) {
        table.InsertAt(slot, key, freeEntry++);
      } else {
        restart();
      }
    }
  }
  output(prefix);

  bucket_ = bucket;
  bucketBits_ = bucketBits;
  BitSize = bitSize;
  MaxCode = maxCode;
  freeEntry_ = freeEntry;
  prefix_ = prefix;
}

}  // namespace qv32::gif
