#pragma once
// Seeded mutants of a valid file, for the readers' mutation tests: random bytes changed, a 32-bit
// field set to an extreme value, a cut at a random length, garbage appended, a block repeated.
// Each mutant says how it was made, so that a failing one can be rebuilt by hand as a table row.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv32::test {

using MutantBytes = std::vector<std::uint8_t>;

struct Mutant {
  std::string how;  // e.g. "field 0x7fffffff at 344"
  MutantBytes bytes;
};

class FileMutator {
 public:
  // With a focus, half of the changed bytes and fields lie in the file's first `focus` bytes: the
  // header and parameter fields a reader checks, which a large palette or image would otherwise
  // leave rarely touched.
  explicit FileMutator(std::uint32_t seed, std::size_t focus = 0) : random_(seed), focus_(focus) {}

  // One mutant of `base` (which must not be empty), of a kind chosen at random.
  Mutant Next(const MutantBytes& base) {
    switch (Below(5)) {
      case 0: return ChangeBytes(base);
      case 1: return ExtremeField(base);
      case 2: return Truncate(base);
      case 3: return AppendGarbage(base);
      default: return DuplicateBlock(base);
    }
  }

  Mutant ChangeBytes(const MutantBytes& base) {
    Mutant m{"bytes", base};
    const std::size_t count = 1 + Below(4);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = Offset(m.bytes.size());
      m.bytes[at] = static_cast<std::uint8_t>(random_());
      m.how += " " + std::to_string(at) + "=" + std::to_string(m.bytes[at]);
    }
    return m;
  }

  // Most fields are 32-bit words at offsets of 4, but not all: any offset is taken.
  Mutant ExtremeField(const MutantBytes& base) {
    static constexpr std::array<std::uint32_t, 4> kExtremes{0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u};
    Mutant m{"field", base};
    if (m.bytes.size() < 4) return ChangeBytes(base);
    const std::size_t at = Offset(m.bytes.size() - 3);
    const std::uint32_t value = kExtremes[Below(kExtremes.size())];
    for (std::size_t i = 0; i < 4; ++i) m.bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    m.how += " " + std::to_string(value) + " at " + std::to_string(at);
    return m;
  }

  Mutant Truncate(const MutantBytes& base) {
    const std::size_t length = Below(base.size());
    return {"cut at " + std::to_string(length), MutantBytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(length))};
  }

  Mutant AppendGarbage(const MutantBytes& base) {
    Mutant m{"garbage", base};
    const std::size_t count = 1 + Below(64);
    for (std::size_t i = 0; i < count; ++i) m.bytes.push_back(static_cast<std::uint8_t>(random_()));
    m.how += " of " + std::to_string(count);
    return m;
  }

  // A block of the file inserted once more at another place (a repeated record or list entry).
  Mutant DuplicateBlock(const MutantBytes& base) {
    const std::size_t from = Below(base.size());
    const std::size_t length = 1 + Below(std::min<std::size_t>(base.size() - from, 256));
    const std::size_t to = Below(base.size() + 1);
    Mutant m{"block " + std::to_string(from) + "+" + std::to_string(length) + " to " + std::to_string(to), base};
    const MutantBytes block(base.begin() + static_cast<std::ptrdiff_t>(from),
                            base.begin() + static_cast<std::ptrdiff_t>(from + length));
    m.bytes.insert(m.bytes.begin() + static_cast<std::ptrdiff_t>(to), block.begin(), block.end());
    return m;
  }

 private:
  std::size_t Below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
  // An offset below `bound`, in the focus half of the time.
  std::size_t Offset(std::size_t bound) { return Below(focus_ > 0 && Below(2) == 0 ? std::min(focus_, bound) : bound); }

  std::mt19937 random_;
  std::size_t focus_;
};

// Runs `check` on `count` mutants of `file` made from `seed` (changed in its first `focus` bytes
// more often) and stops at the first that fails: one mutant's report is enough to rebuild it.
inline void ForEachMutant(const MutantBytes& file, std::uint32_t seed, std::size_t focus, int count,
                          const std::function<void(const Mutant&)>& check) {
  FileMutator mutator(seed, focus);
  for (int i = 0; i < count; ++i) {
    const Mutant m = mutator.Next(file);
    SCOPED_TRACE(m.how);
    check(m);
    if (::testing::Test::HasFailure()) return;
  }
}

// A sample file of one format and what every mutant of it must satisfy.
struct MutationFormat {
  std::string name;
  MutantBytes file;
  std::function<void(const Mutant&)> check;
};

// The mutants of each format in turn, each format from the next seed; stops at the first failure.
inline void MutateEachFormat(const std::vector<MutationFormat>& formats, std::uint32_t firstSeed, int count) {
  std::uint32_t seed = firstSeed;
  for (const MutationFormat& format : formats) {
    SCOPED_TRACE(format.name);
    ForEachMutant(format.file, seed++, 0, count, format.check);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace qv32::test
