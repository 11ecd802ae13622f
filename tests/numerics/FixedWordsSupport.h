#pragma once
// Fixed-point numbers as the tests see them: W words, most significant first, read as exact
// GMP integers (two's complement over 32*W bits) and written back from them.
#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace fixed_words {

template <std::size_t W>
using Words = std::array<std::uint32_t, W>;

template <std::size_t W>
constexpr unsigned Bits() {
  return 32 * W;
}
template <std::size_t W>
constexpr unsigned FracBits() {
  return 32 * W - 16;
}

template <std::size_t W>
mpz_class Modulus() {
  mpz_class m = 1;
  mpz_mul_2exp(m.get_mpz_t(), m.get_mpz_t(), Bits<W>());
  return m;
}

template <std::size_t W>
mpz_class Unsigned(const Words<W>& a) {
  mpz_class r = 0;
  for (std::size_t i = 0; i < W; ++i) {
    mpz_mul_2exp(r.get_mpz_t(), r.get_mpz_t(), 32);
    r += static_cast<unsigned long>(a[i]);
  }
  return r;
}

template <std::size_t W>
mpz_class Signed(const Words<W>& a) {
  mpz_class r = Unsigned(a);
  if (a[0] & 0x80000000u) r -= Modulus<W>();
  return r;
}

// The residue of v modulo 2^(32*W) as words.
template <std::size_t W>
Words<W> FromMpz(const mpz_class& v) {
  mpz_class x;
  mpz_fdiv_r_2exp(x.get_mpz_t(), v.get_mpz_t(), Bits<W>());
  Words<W> a{};
  for (std::size_t i = W; i-- > 0;) {
    a[i] = static_cast<std::uint32_t>(mpz_get_ui(x.get_mpz_t()) & 0xFFFFFFFFul);
    mpz_fdiv_q_2exp(x.get_mpz_t(), x.get_mpz_t(), 32);
  }
  return a;
}

template <std::size_t W>
std::string Hex(const Words<W>& a) {
  std::string s;
  char buf[10];
  for (std::size_t i = 0; i < W; ++i) {
    std::snprintf(buf, sizeof buf, "%08X", a[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

// Numbers from a hexadecimal word list, most significant first.
template <std::size_t W>
Words<W> H(std::initializer_list<std::uint32_t> w) {
  Words<W> a{};
  std::size_t i = 0;
  for (auto x : w) a[i++] = x;
  return a;
}

}  // namespace fixed_words
