/*
 * Converts the recorder's instruction code between its raw form, which is appended while
 * recording, and its run-length compressed form, and between compressed bytes and TInstruction
 * lists. Recording writes raw entries into a record's Instructions through AppendFrame2D,
 * AppendFrame3D and AppendSpecial. CompressInstructions then replaces them with CompressRawCode's
 * output. DecodeInstructions parses compressed code, EncodeInstructions writes a list back, and
 * ExpandInstructions rebuilds raw code within a byte limit. Whether a frame has a parameter byte
 * depends on both the flags and the record kind, so every reader and writer of one code must use
 * the same kind.
 */
#include "animation/core/InstructionCode.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "animation/core/AnimRecord.h"

namespace qv32 {
namespace {

// One raw entry. Equality compares the parameter as well as the flags, so a run merges only frames
// that also share their parameter.
struct RawEntry {
  std::uint16_t flags = 0;
  int parameter = -1;  // -1: none, which differs from every byte value
  friend bool operator==(const RawEntry&, const RawEntry&) = default;
};

// Walks raw code for CompressRawCode. pos_ only moves forward, and once an entry is cut off,
// finish() parks it at the end so that every later call returns nothing.
class RawCursor {
 public:
  RawCursor(std::span<const std::uint8_t> raw, std::uint8_t kind) : raw_(raw), kind_(kind) {}

  // The next complete entry; nothing at the end or when the rest cannot hold a whole entry.
  std::optional<RawEntry> next() {
    if (left() < 2) return finish();
    RawEntry entry;
    entry.flags = static_cast<std::uint16_t>(raw_[pos_] | (raw_[pos_ + 1] << 8));
    pos_ += 2;
    // A zero flag word is a special. Its two body bytes are left in place for specialBody, so
    // nothing more is consumed here.
    if (entry.flags != 0 && FlagsCarryParameter(kind_, entry.flags)) {
      if (left() < 1) return finish();
      entry.parameter = raw_[pos_++];
    }
    return entry;
  }

  // The type and parameter bytes behind a special's zero flag word.
  std::optional<std::pair<std::uint8_t, std::uint8_t>> specialBody() {
    if (left() < 2) return std::nullopt;
    const std::pair<std::uint8_t, std::uint8_t> body{raw_[pos_], raw_[pos_ + 1]};
    pos_ += 2;
    return body;
  }

 private:
  std::size_t left() const { return raw_.size() - pos_; }
  std::optional<RawEntry> finish() {
    pos_ = raw_.size();
    return std::nullopt;
  }

  std::span<const std::uint8_t> raw_;
  std::uint8_t kind_;
  std::size_t pos_ = 0;
};

void appendFlags(std::vector<std::uint8_t>& out, std::uint16_t flags) {
  out.push_back(static_cast<std::uint8_t>(flags & 0xFF));
  out.push_back(static_cast<std::uint8_t>(flags >> 8));
}

// `extra` repetitions beyond the first, in chunks of at most 128 frames.
void emitRun(std::vector<std::uint8_t>& out, std::size_t extra, const RawEntry& entry) {
  for (;;) {
    // Example: extra 300 (301 frames) gives count bytes 127, 127 and 44, that is 128 + 128 + 45
    // frames. With extra 128 the second chunk is count 0, one frame.
    out.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(extra, kMaxRunCount)));
    appendFlags(out, entry.flags);
    if (entry.parameter >= 0) out.push_back(static_cast<std::uint8_t>(entry.parameter));
    if (extra < kMaxRunCount + 1U) break;
    extra -= kMaxRunCount + 1U;
  }
}

void appendSpecial(std::vector<std::uint8_t>& out, std::uint8_t mark, std::uint8_t type, std::uint8_t parameter) {
  // Count byte 0, flag word 0, then mark, type, a zero byte and the parameter: seven bytes.
  out.insert(out.end(), {0, 0, 0, mark, type, 0, parameter});
}

}  // namespace

std::vector<std::uint8_t> CompressRawCode(std::span<const std::uint8_t> raw, std::uint8_t recordKind) {
  std::vector<std::uint8_t> out;
  RawCursor cursor(raw, recordKind);
  std::optional<RawEntry> current = cursor.next();
  while (current) {
    if (current->flags == 0) {
      // This reads straight after the zero flag word. That still holds when the special arrived as
      // the run scan's lookahead, because next() consumed only its flag word.
      const auto body = cursor.specialBody();
      if (!body) break;
      appendSpecial(out, kSpecialMarkCompressor, body->first, body->second);
      current = cursor.next();
      continue;
    }
    std::size_t extra = 0;
    std::optional<RawEntry> following = cursor.next();
    // The scan reads one entry past the run. That entry, which may be a special or a different
    // frame, becomes the next current rather than being lost.
    while (following && *following == *current) {
      following = cursor.next();
      ++extra;
    }
    emitRun(out, extra, *current);
    current = following;
  }
  return out;
}

TDecodedInstructions DecodeInstructions(std::span<const std::uint8_t> code, std::uint8_t recordKind) {
  TDecodedInstructions result;
  std::size_t pos = 0;
  const auto left = [&] { return code.size() - pos; };
  while (pos < code.size()) {
    if (left() < 3) {
      result.complete = false;
      break;
    }
    TInstruction item;
    item.count = code[pos];
    item.flags = static_cast<std::uint16_t>(code[pos + 1] | (code[pos + 2] << 8));
    pos += 3;
    // A zero flag word marks a special whatever the count byte says: the player reads it the same way.
    if (item.flags == 0) {
      if (left() < 4) {
        result.complete = false;
        break;
      }
      item.special = true;
      // Cleared so that a special's stored count byte, which EncodeInstructions never writes back,
      // does not take part in comparisons.
      item.count = 0;
      item.specialMark = code[pos];
      item.specialType = code[pos + 1];
      // The byte at pos + 2 is skipped; appendSpecial always writes it as 0.
      item.parameter = code[pos + 3];
      pos += 4;
    } else if (FlagsCarryParameter(recordKind, item.flags)) {
      if (left() < 1) {
        result.complete = false;
        break;
      }
      item.parameter = code[pos++];
    }
    result.instructions.push_back(item);
  }
  return result;
}

std::vector<std::uint8_t> EncodeInstructions(std::span<const TInstruction> instructions, std::uint8_t recordKind) {
  std::vector<std::uint8_t> out;
  for (const TInstruction& item : instructions) {
    if (item.special) {
      appendSpecial(out, item.specialMark, item.specialType, item.parameter);
      continue;
    }
    if (item.flags == 0) continue;
    // A count above 127 is clamped, so such a run plays fewer frames than the list says.
    out.push_back(std::min(item.count, kMaxRunCount));
    appendFlags(out, item.flags);
    if (FlagsCarryParameter(recordKind, item.flags)) out.push_back(item.parameter);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> ExpandInstructions(std::span<const std::uint8_t> code,
                                                            std::uint8_t recordKind, std::size_t maxRawBytes) {
  const TDecodedInstructions decoded = DecodeInstructions(code, recordKind);
  if (!decoded.complete) return std::nullopt;
  std::vector<std::uint8_t> raw;
  for (const TInstruction& item : decoded.instructions) {
    if (item.special) {
      // raw.size() never exceeds maxRawBytes, since each append is checked first, so this
      // subtraction cannot wrap.
      if (maxRawBytes - raw.size() < 4) return std::nullopt;
      // The mark byte has no place in raw code and is dropped.
      raw.insert(raw.end(), {0, 0, item.specialType, item.parameter});
      continue;
    }
    const bool withParameter = FlagsCarryParameter(recordKind, item.flags);
    const std::size_t frameBytes = withParameter ? 3 : 2;
    const std::size_t frames = std::size_t{item.count} + 1;
    // Dividing avoids overflow in frames * frameBytes. Example: limit 10, raw 4 bytes, 3-byte
    // frames, count 2: 6 / 3 = 2 < 3 frames, so the expansion is refused.
    if ((maxRawBytes - raw.size()) / frameBytes < frames) return std::nullopt;
    for (std::size_t i = 0; i < frames; ++i) {
      appendFlags(raw, item.flags);
      if (withParameter) raw.push_back(item.parameter);
    }
  }
  return raw;
}

// ---- The record's recorder operations ----

void TAnimObj::AppendFrame2D(std::uint16_t flags, std::uint8_t parameter) {
  // The parameter rule applied here must match the Kind later passed to CompressRawCode; otherwise
  // the cursor would split the bytes into different entries.
  appendFlags(Instructions, flags);
  if (FlagsCarryParameter(ak2D, flags)) Instructions.push_back(parameter);
}

void TAnimObj::AppendFrame3D(std::uint16_t flags, std::uint8_t parameter) {
  appendFlags(Instructions, flags);
  if (FlagsCarryParameter(ak3DRelief, flags)) Instructions.push_back(parameter);
}

void TAnimObj::AppendSpecial(std::uint8_t type, std::uint8_t parameter) {
  // Both frame forms write just the two zero flag bytes for flags 0.
  appendFlags(Instructions, 0);
  Instructions.push_back(type);
  Instructions.push_back(parameter);
}

bool TAnimObj::CompressInstructions() {
  // Instructions must still be raw code here. Compressed code would be misread, because its count
  // byte would become the low byte of a flag word. The method always reports success.
  const std::vector<std::uint8_t> raw = std::move(Instructions);
  Instructions = CompressRawCode(raw, Kind);
  return true;
}

}  // namespace qv32
