// The recorder's instruction code: raw appends, run-length compression against a reference
// written from the code's rules, decoding, and hostile code.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "animation/core/AnimRecord.h"
#include "animation/core/InstructionCode.h"

namespace qv32 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One logical event of a recording.
struct Event {
  // When set, the event is a special record: flags are ignored and type and parameter fill its
  // bytes. Otherwise flags make a frame, plus parameter if the flags carry one.
  bool special = false;
  std::uint16_t flags = 0;
  std::uint8_t parameter = 0;  // frame parameter or special parameter
  std::uint8_t type = 0;       // special type
};

// Kind 1 frames carry a parameter byte when bit 0x80 or 0x100 is set; every other kind carries one
// only when bit 0x800 is set. So 0x0180 carries in kind 1 but not in kind 3, and 0x0880 carries in
// both.
bool carries(std::uint8_t kind, std::uint16_t flags) {
  return kind == 1 ? (flags & 0x180) != 0 : (flags & 0x800) != 0;
}

// Builds the uncompressed stream. Each frame is its flag word, low byte first, plus the parameter
// when carried. Each special is two zero bytes, then type, then parameter. A frame with zero flags
// would read back as a special, so callers keep flags nonzero.
Bytes rawOf(const std::vector<Event>& events, std::uint8_t kind) {
  Bytes raw;
  for (const Event& e : events) {
    if (e.special) {
      raw.insert(raw.end(), {0, 0, e.type, e.parameter});
      continue;
    }
    raw.push_back(static_cast<std::uint8_t>(e.flags & 0xFF));
    raw.push_back(static_cast<std::uint8_t>(e.flags >> 8));
    if (carries(kind, e.flags)) raw.push_back(e.parameter);
  }
  return raw;
}

// Reference compressor over the event list: consecutive equal frames form one run, cut into
// chunks of 128 frames; the parameter only counts when the flags carry one.
Bytes referenceCompressed(const std::vector<Event>& events, std::uint8_t kind) {
  // Each compressed record starts with a count byte; a zero flag word after it marks a special
  // instead of a frame.
  Bytes out;
  std::size_t i = 0;
  while (i < events.size()) {
    const Event& e = events[i];
    if (e.special) {
      // A special becomes seven bytes: count 0, the zero flag word, a zero where the decoder finds
      // the mark, type, a zero, then parameter. It also ends any run before it.
      out.insert(out.end(), {0, 0, 0, 0, e.type, 0, e.parameter});
      ++i;
      continue;
    }
    // Carrying is decided from the run's first frame. When the flags carry nothing, frames with
    // different parameters still join the run, because their raw bytes are equal.
    const bool withParameter = carries(kind, e.flags);
    std::size_t length = 1;
    while (i + length < events.size() && !events[i + length].special && events[i + length].flags == e.flags &&
           (!withParameter || events[i + length].parameter == e.parameter))
      ++length;
    // The count byte stores chunk length minus one. So 300 equal frames give chunks of 128, 128
    // and 44 and count bytes 127, 127 and 43, each followed by the same flag word and parameter.
    for (std::size_t left = length; left > 0;) {
      const std::size_t chunk = left > 128 ? 128 : left;
      out.push_back(static_cast<std::uint8_t>(chunk - 1));
      out.push_back(static_cast<std::uint8_t>(e.flags & 0xFF));
      out.push_back(static_cast<std::uint8_t>(e.flags >> 8));
      if (withParameter) out.push_back(e.parameter);
      left -= chunk;
    }
    i += length;
  }
  return out;
}

// n identical frames; the parameter only matters where the flags carry it.
std::vector<Event> repeated(std::size_t n, std::uint16_t flags, std::uint8_t parameter = 0) {
  return std::vector<Event>(n, Event{false, flags, parameter, 0});
}

TEST(InstructionAppend, FramesCarryTheirParameterByKind) {
  struct Case {
    std::uint8_t kind;
    std::uint16_t flags;
    Bytes expected;
  };
  // In kind 1, 0x80 and 0x100 carry but 0x800 does not. In kinds 2 and 3 only 0x800 carries, so
  // 0x0100 in kind 2 and 0x0180 in kind 3 write just two bytes.
  const Case cases[] = {
      {1, 0x0002, {0x02, 0x00}},       {1, 0x0080, {0x80, 0x00, 5}}, {1, 0x0100, {0x00, 0x01, 5}},
      {1, 0x0800, {0x00, 0x08}},       {2, 0x0100, {0x00, 0x01}},    {2, 0x0800, {0x00, 0x08, 5}},
      {3, 0x0880, {0x80, 0x08, 5}},    {3, 0x0180, {0x80, 0x01}},
  };
  for (const Case& c : cases) {
    TAnimObj r;
    r.Kind = c.kind;
    // Kind 1 records use the 2D append and kinds 2 and 3 the 3D one; each gets parameter 5, so a
    // carried parameter shows as a trailing 5.
    if (c.kind == 1)
      r.AppendFrame2D(c.flags, 5);
    else
      r.AppendFrame3D(c.flags, 5);
    EXPECT_EQ(r.Instructions, c.expected) << int{c.kind} << " " << c.flags;
  }
}

TEST(InstructionAppend, SpecialsAreTwoZeroBytesTypeAndParameter) {
  for (const std::uint8_t kind : {1, 2, 3}) {
    TAnimObj r;
    r.Kind = kind;
    // -3 wraps to 253 in the byte. stCycling is written as type 1 and stPause as type 3, the same
    // for every kind.
    r.AppendSpecial(stCycling, static_cast<std::uint8_t>(-3));
    r.AppendSpecial(stPause, 7);
    EXPECT_EQ(r.Instructions, Bytes({0, 0, 1, 253, 0, 0, 3, 7})) << int{kind};
  }
}

TEST(InstructionCompress, KnownCases) {
  struct Case {
    const char* what;
    std::uint8_t kind;
    Bytes raw;
    Bytes expected;
  };
  // In "special ends a run" the two frames before the special give count 1 and the frame after it
  // count 0. The last three cases end mid-record: a cut flag word, a frame missing its parameter,
  // and a special with three of its four bytes. The partial record is dropped and compression
  // still reports success.
  const Case cases[] = {
      {"two steps values", 1, {0x80, 0, 5, 0x80, 0, 6}, {0, 0x80, 0, 5, 0, 0x80, 0, 6}},
      {"pause special", 1, {0, 0, 3, 7}, {0, 0, 0, 0, 3, 0, 7}},
      {"special ends a run", 2, {2, 0, 2, 0, 0, 0, 1, 253, 2, 0}, {1, 2, 0, 0, 0, 0, 0, 1, 0, 253, 0, 2, 0}},
      {"3D 0x100 is a plain frame", 2, {0, 1, 0, 1, 0, 1}, {2, 0, 1}},
      {"2D 0x100 with parameter", 1, {0, 1, 4, 0, 1, 4}, {1, 0, 1, 4}},
      {"empty", 1, {}, {}},
      {"cut flag word dropped", 1, {2, 0, 2}, {0, 2, 0}},
      {"missing parameter dropped", 1, {2, 0, 0x80, 0}, {0, 2, 0}},
      {"special without its bytes dropped", 3, {4, 0, 0, 0, 3}, {0, 4, 0}},
  };
  for (const Case& c : cases) {
    TAnimObj r;
    r.Kind = c.kind;
    r.Instructions = c.raw;
    EXPECT_TRUE(r.CompressInstructions());
    EXPECT_EQ(r.Instructions, c.expected) << c.what;
  }
}

TEST(InstructionCompress, RunsAtTheCountLimit) {
  struct Case {
    std::size_t frames;
    Bytes counts;
  };
  // Frame counts around the 128-frame limit: 129 splits into 128 and 1, and 256 into two full
  // chunks.
  const Case cases[] = {{1, {0}},       {127, {126}},          {128, {127}},
                        {129, {127, 0}}, {256, {127, 127}}, {300, {127, 127, 43}}};
  for (const Case& c : cases) {
    const std::vector<Event> events = repeated(c.frames, 2);
    // Kind 1 with flags 2 carries no parameter, so each chunk is three bytes: count, 2, 0.
    const Bytes compressed = CompressRawCode(rawOf(events, 1), 1);
    Bytes expected;
    for (const std::uint8_t count : c.counts) expected.insert(expected.end(), {count, 2, 0});
    EXPECT_EQ(compressed, expected) << c.frames;
    // With a generous cap, expansion must rebuild the raw stream exactly.
    EXPECT_EQ(ExpandInstructions(compressed, 1, 1 << 20), rawOf(events, 1)) << c.frames;
  }
}

std::vector<Event> randomEvents(std::mt19937& random, std::uint8_t kind) {
  // Few distinct flag words and parameters so that long runs occur.
  const std::uint16_t flags2D[] = {0x0002, 0x0004, 0x0080, 0x0100, 0x0180, 0x0041};
  // The flag lists hold no zero word, so no frame reads back as a special. Each kind gets words
  // that carry a parameter and words that do not.
  const std::uint16_t flags3D[] = {0x0002, 0x0200, 0x0800, 0x0100, 0x0880};
  std::vector<Event> events;
  // Up to 59 groups. One in eight is a special with a random parameter and type 1 to 3; the rest
  // are runs.
  const std::size_t groups = random() % 60;
  for (std::size_t g = 0; g < groups; ++g) {
    if (random() % 8 == 0) {
      const auto parameter = static_cast<std::uint8_t>(random());
      events.push_back(Event{true, 0, parameter, static_cast<std::uint8_t>(1 + random() % 3)});
      continue;
    }
    Event e;
    e.flags = kind == 1 ? flags2D[random() % std::size(flags2D)] : flags3D[random() % std::size(flags3D)];
    e.parameter = static_cast<std::uint8_t>(random() % 3);
    // Lengths cluster around the 128 and 256 chunk edges, plus one random length from 1 to 400.
    const std::size_t lengths[] = {1, 2, 127, 128, 129, 255, 256, 257, 1 + random() % 400};
    const std::size_t length = lengths[random() % std::size(lengths)];
    for (std::size_t k = 0; k < length; ++k) {
      events.push_back(e);
      // Now and then only the parameter changes inside the run.
      if (random() % 50 == 0) events.back().parameter = static_cast<std::uint8_t>(random() % 3);
    }
  }
  return events;
}

TEST(InstructionCompress, RandomStreamsMatchTheReferenceAndExpandBack) {
  // The seed is fixed, so a failing round reproduces.
  std::mt19937 random(20261212);
  for (int round = 0; round < 300; ++round) {
    // Kinds cycle through 1, 2 and 3 from round to round.
    const std::uint8_t kind = static_cast<std::uint8_t>(1 + round % 3);
    const std::vector<Event> events = randomEvents(random, kind);
    const Bytes raw = rawOf(events, kind);
    TAnimObj r;
    r.Kind = kind;
    r.Instructions = raw;
    ASSERT_TRUE(r.CompressInstructions());
    ASSERT_EQ(r.Instructions, referenceCompressed(events, kind)) << "round " << round;
    // The cap equals the raw size exactly, so expansion must fit with no slack.
    ASSERT_EQ(ExpandInstructions(r.Instructions, kind, raw.size()), raw) << "round " << round;
    // Decoding and then re-encoding must give back the compressed bytes unchanged.
    const TDecodedInstructions decoded = DecodeInstructions(r.Instructions, kind);
    ASSERT_TRUE(decoded.complete);
    EXPECT_EQ(EncodeInstructions(decoded.instructions, kind), r.Instructions) << "round " << round;
  }
}

TEST(InstructionDecode, RecordsAndTheEditorsMark) {
  // The code holds five frames of flags 0x80 with parameter 9 (count 4). Next comes a special
  // whose byte after the zero flag word is 128, with type 2 and parameter 3. Last is one frame of
  // flags 0x100 with parameter 6.
  const Bytes code = {4, 0x80, 0, 9, 0, 0, 0, 128, 2, 0, 3, 0, 0, 1, 6};
  const TDecodedInstructions decoded = DecodeInstructions(code, 1);
  ASSERT_TRUE(decoded.complete);
  ASSERT_EQ(decoded.instructions.size(), 3U);
  // The expectations read as special, count, flags, parameter, type, mark; the 128 lands in the
  // last field.
  EXPECT_EQ(decoded.instructions[0], (TInstruction{false, 4, 0x80, 9, 0, 0}));
  EXPECT_EQ(decoded.instructions[1], (TInstruction{true, 0, 0, 3, 2, 128}));
  EXPECT_EQ(decoded.instructions[2], (TInstruction{false, 0, 0x100, 6, 0, 0}));
  // The same code is a different stream for a 3D record: 0x100 carries nothing there.
  const TDecodedInstructions as3D = DecodeInstructions(Bytes{0, 0, 1, 2, 0x80, 0}, 2);
  // Byte 2 starts the second record: count 2 of flags 0x80, which in kind 2 carries no parameter
  // either.
  ASSERT_EQ(as3D.instructions.size(), 2U);
  EXPECT_EQ(as3D.instructions[1], (TInstruction{false, 2, 0x80, 0, 0, 0}));
  // Readers ignore the mark.
  EXPECT_EQ(ExpandInstructions(code, 1, 100),
            (Bytes{0x80, 0, 9, 0x80, 0, 9, 0x80, 0, 9, 0x80, 0, 9, 0x80, 0, 9, 0, 0, 2, 3, 0, 1, 6}));
  // Encoding keeps the mark byte, so the code comes back byte for byte.
  EXPECT_EQ(EncodeInstructions(decoded.instructions, 1), code);
}

TEST(InstructionDecode, AZeroFlagWordIsASpecialWhateverTheCountByteSays) {
  // The player takes every zero flag word for a special; the decoder must see the same records.
  const Bytes code = {5, 0, 0, 0, 3, 0, 2, 200, 0x02, 0x00};
  // The count byte 5 before the zero flag word is ignored. The special reads mark 0, type 3 and
  // parameter 2, and count 200 makes a run of 201 frames of flags 2.
  const TDecodedInstructions decoded = DecodeInstructions(code, 1);
  ASSERT_TRUE(decoded.complete);
  ASSERT_EQ(decoded.instructions.size(), 2U);
  EXPECT_EQ(decoded.instructions[0], (TInstruction{true, 0, 0, 2, 3, 0}));
  EXPECT_EQ(decoded.instructions[1], (TInstruction{false, 200, 0x02, 0, 0, 0}));
  // Written back, the special gets the usual leading zeros; a run never claims more than 128 frames.
  EXPECT_EQ(EncodeInstructions(decoded.instructions, 1), (Bytes{0, 0, 0, 0, 3, 0, 2, 127, 0x02, 0x00}));
  // Raw: Pause 2, then 201 frames of flags 2.
  const std::optional<Bytes> raw = ExpandInstructions(code, 1, 1000);
  ASSERT_TRUE(raw.has_value());
  // Four bytes for the special plus 201 two-byte frames: 406 bytes.
  ASSERT_EQ(raw->size(), 4U + 201U * 2U);
  EXPECT_EQ((Bytes{raw->begin(), raw->begin() + 6}), (Bytes{0, 0, 3, 2, 0x02, 0x00}));
  EXPECT_EQ((Bytes{raw->end() - 2, raw->end()}), (Bytes{0x02, 0x00}));
}

TEST(InstructionDecode, HostileCodeNeverReadsOrWritesTooFar) {
  struct Case {
    const char* what;
    Bytes code;
    std::size_t cap;
    std::size_t decodedCount;
    bool complete;
  };
  // Each truncated code decodes only its whole records and reports incomplete. The last case
  // decodes fully but would expand to 2 × 128 frames × 2 bytes = 512 bytes, over its cap of 300.
  const Case cases[] = {
      {"one byte", {5}, 100, 0, false},
      {"cut flag word", {5, 2}, 100, 0, false},
      {"missing parameter", {0, 2, 0, 1, 0x80, 0}, 100, 1, false},
      {"special cut after the zeros", {0, 0, 0}, 100, 0, false},
      {"special cut inside", {0, 0, 0, 0, 3, 0}, 100, 0, false},
      {"expansion beyond the cap", {127, 2, 0, 127, 2, 0}, 300, 2, true},
  };
  for (const Case& c : cases) {
    const TDecodedInstructions decoded = DecodeInstructions(c.code, 1);
    EXPECT_EQ(decoded.instructions.size(), c.decodedCount) << c.what;
    EXPECT_EQ(decoded.complete, c.complete) << c.what;
    // Expansion gives nullopt both for incomplete code and for output beyond the cap.
    EXPECT_EQ(ExpandInstructions(c.code, 1, c.cap), std::nullopt) << c.what;
  }
  // Exactly at the cap is fine.
  EXPECT_EQ(ExpandInstructions(Bytes{127, 2, 0, 127, 2, 0}, 1, 512).value().size(), 512U);

  // Garbage of every length: the expansion stays within its cap whatever the bytes say.
  std::mt19937 random(77);
  for (int round = 0; round < 2000; ++round) {
    // Random code lengths run from 0 to 39 bytes and caps from 0 to 1999.
    Bytes code(random() % 40);
    for (auto& b : code) b = static_cast<std::uint8_t>(random());
    const std::size_t cap = random() % 2000;
    const auto expanded = ExpandInstructions(code, static_cast<std::uint8_t>(1 + round % 3), cap);
    // A refused expansion is allowed; a returned one must fit within the cap.
    if (expanded) {
      EXPECT_LE(expanded->size(), cap);
    }
  }
}

}  // namespace
}  // namespace qv32
