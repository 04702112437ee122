#pragma once
// The bytes a JSON string holds as they are, shared by the parser and the writer so
// both agree on what needs a second look: printable ASCII other than the quote and the
// backslash. Anything else is an escape, a control character or the start of a UTF-8
// character.
#include <bit>
#include <cstdint>
#include <cstring>

namespace rg {

inline constexpr bool IsJsonPlain(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

struct JsonPlainTable {
  bool plain[256];
  constexpr JsonPlainTable() : plain() {
    for (int c = 0; c < 256; ++c) plain[c] = IsJsonPlain(static_cast<unsigned char>(c));
  }
};
inline constexpr JsonPlainTable kJsonPlain;

// Where the plain run from `p` ends: at the first byte that is not plain, or at `end`.
// Eight bytes are looked at together, each byte's top bit in `special` set when it is
// a quote, a backslash, below 0x20 or from 0x80 up. A borrow in the subtractions can
// set the bit of a byte above a special one, never below it, so the lowest bit set
// is the first special byte.
inline const char* JsonPlainRunEnd(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHigh = 0x8080808080808080;
  const auto zeroBytes = [](uint64_t x) { return (x - kOnes) & ~x; };
  for (; end - p >= 8; p += 8) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, p, sizeof bytes);
    const uint64_t special = (zeroBytes(bytes ^ (kOnes * '"')) | zeroBytes(bytes ^ (kOnes * '\\')) |
                              ((bytes - kOnes * 0x20) & ~bytes) | bytes) &
                             kHigh;
    if (special != 0) return p + std::countr_zero(special) / 8;
  }
  while (p < end && kJsonPlain.plain[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace rg
