// Decimal text of the fixed-point numbers.
//
// The reference conversions work on digit strings of at most 80 digits (DecStrCompare,
// DecStrSub, DecStrAdd with the table Pow2FracDigits). Every digit string met there has at most
// 80 digits and stands for the fraction 0.d1...d80, so it is represented here, without any
// change of value, by the integer d1...d80 (the string extended with '0's to 80 digits) in
// five 64-bit limbs: comparing, subtracting and adding those integers gives exactly the
// strings of the reference (trailing zeros aside, which it removes anyway). Entry k of the
// table becomes floor(10^80 / 2^k). The literal string operations are kept and exported; the
// tests run the reference string algorithm with them and compare.
#include "numerics/Conv256.h"

#include <charconv>
#include <cstddef>
#include <utility>

namespace qv32 {
namespace {

using calc256_detail::u128;
using calc256_detail::u64;

constexpr int kTableDigits = 80;  // digits kept per table entry
constexpr int kTableEntries = 256;

// An 80-digit fraction 0.d1...d80 as the integer d1...d80 (< 10^80 < 2^266), least
// significant limb first.
struct Dec80 {
  u64 l[5];
};

inline bool GreaterEq(const Dec80& a, const Dec80& b) noexcept {
  for (int i = 4; i >= 0; --i) {
    if (a.l[i] != b.l[i]) return a.l[i] > b.l[i];
  }
  return true;
}

inline void SubInPlace(Dec80& a, const Dec80& b) noexcept {
  u64 borrow = 0;
  for (int i = 0; i < 5; ++i) {
    const u128 d = static_cast<u128>(a.l[i]) - b.l[i] - borrow;
    a.l[i] = static_cast<u64>(d);
    borrow = static_cast<u64>(d >> 64) & 1u;
  }
}

inline void AddInPlace(Dec80& a, const Dec80& b) noexcept {
  u64 c = 0;
  for (int i = 0; i < 5; ++i) {
    const u128 s = static_cast<u128>(a.l[i]) + b.l[i] + c;
    a.l[i] = static_cast<u64>(s);
    c = static_cast<u64>(s >> 64);
  }
}

inline void MulAddSmall(Dec80& a, u64 mul, u64 add) noexcept {
  u64 c = add;
  for (int i = 0; i < 5; ++i) {
    const u128 p = static_cast<u128>(a.l[i]) * mul + c;
    a.l[i] = static_cast<u64>(p);
    c = static_cast<u64>(p >> 64);
  }
}

// a := a / d, returns the remainder.
inline u64 DivSmall(Dec80& a, u64 d) noexcept {
  u64 r = 0;
  for (int i = 4; i >= 0; --i) {
    const u128 n = (static_cast<u128>(r) << 64) | a.l[i];
    a.l[i] = static_cast<u64>(n / d);
    r = static_cast<u64>(n % d);
  }
  return r;
}

constexpr u64 kPow10[20] = {1ull,
                            10ull,
                            100ull,
                            1000ull,
                            10000ull,
                            100000ull,
                            1000000ull,
                            10000000ull,
                            100000000ull,
                            1000000000ull,
                            10000000000ull,
                            100000000000ull,
                            1000000000000ull,
                            10000000000000ull,
                            100000000000000ull,
                            1000000000000000ull,
                            10000000000000000ull,
                            100000000000000000ull,
                            1000000000000000000ull,
                            10000000000000000000ull};

// The digit string (at most 80 digits '0'..'9') extended with '0's to 80 digits, as an integer.
Dec80 DigitsToDec80(std::string_view digits) noexcept {
  Dec80 v{};
  std::size_t pos = 0;
  int done = 0;
  while (done < kTableDigits) {
    const int chunk = (kTableDigits - done) < 19 ? (kTableDigits - done) : 19;
    u64 part = 0;
    for (int i = 0; i < chunk; ++i) {
      const unsigned d = pos < digits.size() ? static_cast<unsigned>(digits[pos] - '0') : 0u;
      part = part * 10 + d;
      ++pos;
    }
    MulAddSmall(v, kPow10[chunk], part);
    done += chunk;
  }
  return v;
}

// The 80 digits of v (v < 10^80), leading zeros included, written to out[0..79].
void Dec80ToDigits(Dec80 v, char* out) noexcept {
  int end = kTableDigits;
  while (end > 0) {
    const int chunk = end < 19 ? end : 19;
    u64 part = DivSmall(v, kPow10[chunk]);
    for (int i = 1; i <= chunk; ++i) {
      out[end - i] = static_cast<char>('0' + part % 10);
      part /= 10;
    }
    end -= chunk;
  }
}

struct Tables {
  std::array<std::string, kTableEntries + 1> digits;  // Pow2FracDigits, [0] empty
  std::array<Dec80, kTableEntries + 1> values;        // entry k as an 80-digit integer
};

// Built on first use: halve the exact decimal expansion of 2^-(k-1) to get that of 2^-k
// (k digits), and keep its first min(k, 80) digits.
const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t{};
    std::string exact = "5";  // all k digits of 2^-k, here k = 1
    for (int k = 1; k <= kTableEntries; ++k) {
      if (k > 1) {
        std::string next;
        next.reserve(static_cast<std::size_t>(k));
        unsigned rem = 0;
        for (char c : exact) {
          const unsigned cur = rem * 10 + static_cast<unsigned>(c - '0');
          next.push_back(static_cast<char>('0' + cur / 2));
          rem = cur % 2;
        }
        next.push_back(static_cast<char>('0' + rem * 5));  // the remainder 1 gives a last 5
        exact = std::move(next);
      }
      const auto idx = static_cast<std::size_t>(k);
      t.digits[idx] =
          exact.substr(0, static_cast<std::size_t>(k < kTableDigits ? k : kTableDigits));
      t.values[idx] = DigitsToDec80(t.digits[idx]);
    }
    return t;
  }();
  return tables;
}

inline bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Checks the integer text (sign included) and the fraction text of a decimal number:
// an optional sign, at least one digit, value at most 32767; the fraction all digits.
bool CheckParts(std::string_view intText, std::string_view fracText, std::int32_t& value,
                bool& negative) noexcept {
  std::size_t i = 0;
  negative = false;
  if (!intText.empty() && (intText[0] == '+' || intText[0] == '-')) {
    negative = intText[0] == '-';
    i = 1;
  }
  if (i >= intText.size()) return false;  // no integer digit
  std::int32_t v = 0;
  for (; i < intText.size(); ++i) {
    const char c = intText[i];
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > 32767) return false;  // too large (also catches values beyond 32 bits)
  }
  for (char c : fracText) {
    if (!IsDigit(c)) return false;
  }
  value = v;
  return true;
}

template <std::size_t W>
bool StrToIntImpl(std::string_view s, std::array<std::uint32_t, W>& r) {
  constexpr int kFracBits = static_cast<int>(32 * W - 16);  // 240 or 112
  constexpr std::size_t kFracDigits = W == 8 ? 75 : 37;
  r.fill(0);
  // Step 2: no '.' -> ".0" appended; a leading '.' -> "0" put in front.
  std::string_view intText;
  std::string_view fracText;
  const std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) {
    intText = s;
    fracText = "0";
  } else {
    intText = s.substr(0, dot);
    fracText = s.substr(dot + 1);
  }
  if (intText.empty()) intText = "0";  // the '.' is the first character
  // Step 3 (IsDecimalNumber) and 5.
  std::int32_t value = 0;
  bool negative = false;
  if (!CheckParts(intText, fracText, value, negative)) return false;
  // Step 4: the first 75 (37) fraction digits.
  if (fracText.size() > kFracDigits) fracText = fracText.substr(0, kFracDigits);
  // Steps 6 to 8: 15 integer bits, then one bit per table entry.
  const Tables& t = GetTables();
  Dec80 f = DigitsToDec80(fracText);
  u64 limbs[W / 2] = {};
  limbs[W / 2 - 1] = static_cast<u64>(value) << 48;
  for (int k = 1; k <= kFracBits; ++k) {
    const Dec80& e = t.values[static_cast<std::size_t>(k)];
    if (GreaterEq(f, e)) {
      SubInPlace(f, e);
      const int bit = kFracBits - k;
      limbs[bit / 64] |= u64{1} << (bit % 64);
    }
  }
  calc256_detail::Store(r, limbs);
  // Step 9: truncation toward zero.
  if (negative) calc256_detail::NegImpl(r);
  return true;
}

template <std::size_t W>
void IntToStrImpl(const std::array<std::uint32_t, W>& a, std::string& s) {
  constexpr int kFracBits = static_cast<int>(32 * W - 16);  // 240 or 112
  constexpr std::size_t kKeep = W == 8 ? 70 : 32;
  std::array<std::uint32_t, W> t = a;
  const bool negative = (t[0] & 0x80000000u) != 0;
  if (negative) calc256_detail::NegImpl(t);
  if constexpr (W == 8)
    calc256_detail::AddImpl(t, Int256ToStrNudge);
  else
    calc256_detail::AddImpl(t, Int128ToStrNudge);
  const std::uint32_t intPart = t[0] >> 16;
  t[0] &= 0xFFFFu;

  s.clear();
  if (negative) s.push_back('-');
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, intPart);
  s.append(buf, res.ptr);

  const Tables& tab = GetTables();
  u64 limbs[W / 2];
  calc256_detail::Load(t, limbs);
  Dec80 sum{};
  for (int k = 1; k <= kFracBits; ++k) {
    const int bit = kFracBits - k;
    if ((limbs[bit / 64] >> (bit % 64)) & 1u)
      AddInPlace(sum, tab.values[static_cast<std::size_t>(k)]);
  }
  char digits[kTableDigits];
  Dec80ToDigits(sum, digits);
  std::size_t len = kKeep;
  while (len > 0 && digits[len - 1] == '0') --len;
  if (len > 0) {
    s.push_back('.');
    s.append(digits, len);
  }
}

long double ToExtended(const std::uint32_t* words) noexcept {
  TInt128 a{words[0], words[1], words[2], words[3]};
  const bool negative = Int128Sign(a) == -1;
  Int128Abs(a);
  // Bits 30..0 of word 0 and 31..0 of word 1: at most 63 bits, exact in extended.
  const u64 bits = (static_cast<u64>(a[0] & 0x7FFFFFFFu) << 32) | a[1];
  const long double sum = static_cast<long double>(bits) * 0x1p-48L;
  return negative ? -sum : sum;
}

enum class DigitOp : std::int8_t { Add = 1, Subtract = -1 };

// a + b or a - b digit by digit from the right, the shorter string extended with '0's; true when
// a carry or borrow leaves the first digit.
bool CombineDigits(const std::string& a, const std::string& b, DigitOp op, std::string& res) {
  const int sign = static_cast<int>(op);
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  res.assign(n, '0');
  int carry = 0;  // a carry when adding, a borrow when subtracting
  for (std::size_t i = n; i-- > 0;) {
    const int da = i < a.size() ? a[i] - '0' : 0;
    const int db = i < b.size() ? b[i] - '0' : 0;
    int d = da + sign * (db + carry);
    carry = d < 0 || d >= 10 ? 1 : 0;
    if (d < 0) d += 10;
    if (d >= 10) d -= 10;
    res[i] = static_cast<char>('0' + d);
  }
  return carry != 0;
}

void RemoveTrailingZeros(std::string& x) {
  std::size_t n = x.size();
  while (n > 0 && x[n - 1] == '0') --n;
  x.resize(n);
}

}  // namespace

bool IsDecimalNumber(std::string_view s) {
  if (s.empty()) return false;
  const std::size_t dot = s.find('.');
  const std::string_view intText = dot == std::string_view::npos ? s : s.substr(0, dot);
  const std::string_view fracText =
      dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  std::int32_t value = 0;
  bool negative = false;
  return CheckParts(intText, fracText, value, negative);
}

bool StrToInt256(std::string_view s, TInt256& r) { return StrToIntImpl(s, r); }
bool StrToInt128(std::string_view s, TInt128& r) { return StrToIntImpl(s, r); }

bool Int256ToStr(const TInt256& a, std::string& s) {
  IntToStrImpl(a, s);
  return true;
}
bool Int128ToStr(const TInt128& a, std::string& s) {
  IntToStrImpl(a, s);
  return true;
}
std::string Int256ToStr(const TInt256& a) {
  std::string s;
  IntToStrImpl(a, s);
  return s;
}
std::string Int128ToStr(const TInt128& a) {
  std::string s;
  IntToStrImpl(a, s);
  return s;
}

long double Int256ToExtended(const TInt256& a) noexcept { return ToExtended(a.data()); }
long double Int256ToExtended(const TInt128& a) noexcept { return ToExtended(a.data()); }

std::int32_t DecStrCompare(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : '0');
    const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : '0');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

void DecStrAdd(const std::string& a, const std::string& b, std::string& r) {
  std::string res;
  if (CombineDigits(a, b, DigitOp::Add, res)) res.insert(res.begin(), '1');
  RemoveTrailingZeros(res);
  r = std::move(res);
}

std::string DecStrAdd(const std::string& a, const std::string& b) {
  std::string r;
  DecStrAdd(a, b, r);
  return r;
}

void DecStrSub(const std::string& a, const std::string& b, std::string& r) {
  std::string res;
  if (CombineDigits(a, b, DigitOp::Subtract, res)) res.insert(res.begin(), '-');
  RemoveTrailingZeros(res);
  // GCC 12 at -O3 reports a bogus -Wrestrict overlap inside std::string's copy when it inlines
  // this assignment (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  if (res.empty()) res = "0";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  r = std::move(res);
}

std::string DecStrSub(const std::string& a, const std::string& b) {
  std::string r;
  DecStrSub(a, b, r);
  return r;
}

const std::array<std::string, 257>& Pow2FracDigits() { return GetTables().digits; }

}  // namespace qv32
