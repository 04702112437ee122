// The text is read 64 bytes at a time: each kind of byte that matters (quote, backslash,
// bracket) becomes a mask of 64 bits, the bytes inside strings are worked out from the
// masks with a few shifts, and only the brackets outside strings are then looked at one
// by one; at the array's own level, its commas too. A large answer has a bracket every
// hundred bytes or so and a quote every few, so nothing is done a byte at a time.
#include "platform/JsonElementSpans.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/JsonEvents.h"

namespace rg {
namespace {

constexpr size_t kBlock = 64;
constexpr size_t kReadAhead = 2048;
constexpr size_t kNone = static_cast<size_t>(-1);

// One bit a byte of a block, the lowest for its first byte.
struct ByteClasses {
  uint64_t quotes = 0;
  uint64_t backslashes = 0;
  uint64_t opens = 0;   // { and [
  uint64_t closes = 0;  // } and ]
};

#if defined(__SSE2__)
uint64_t Mask(__m128i matches) {
  return static_cast<uint16_t>(_mm_movemask_epi8(matches));
}

__m128i Equal(__m128i bytes, char c) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

__m128i Chunk(const char* block, int i) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
}

ByteClasses Classify(const char* block) {
  ByteClasses classes;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = Chunk(block, i);
    // An opening brace and bracket differ only in the bit 0x20, and so do the closing.
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    classes.quotes |= Mask(Equal(bytes, '"')) << 16 * i;
    classes.backslashes |= Mask(Equal(bytes, '\\')) << 16 * i;
    classes.opens |= Mask(Equal(folded, '{')) << 16 * i;
    classes.closes |= Mask(Equal(folded, '}')) << 16 * i;
  }
  return classes;
}

// Only the blocks where the array's own level is reached ask for these.
uint64_t Commas(const char* block) {
  uint64_t commas = 0;
  for (int i = 0; i < 4; ++i) commas |= Mask(Equal(Chunk(block, i), ',')) << 16 * i;
  return commas;
}
#else
ByteClasses Classify(const char* block) {
  ByteClasses classes;
  for (size_t i = 0; i < kBlock; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    const char c = block[i];
    if (c == '"') classes.quotes |= bit;
    if (c == '\\') classes.backslashes |= bit;
    if (c == '{' || c == '[') classes.opens |= bit;
    if (c == '}' || c == ']') classes.closes |= bit;
  }
  return classes;
}

uint64_t Commas(const char* block) {
  uint64_t commas = 0;
  for (size_t i = 0; i < kBlock; ++i) commas |= uint64_t{block[i] == ','} << i;
  return commas;
}
#endif

// Bit i set when an odd number of bits from 0 to i are: from each quote that opens a
// string up to the quote that closes it.
uint64_t PrefixXor(uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// The bytes of a block inside strings, each string's opening quote counted in and its
// closing quote out.
struct Strings {
  uint64_t inside;
  uint64_t openingQuotes;
};

// Where the strings are, block after block.
class StringBytes {
 public:
  Strings Of(const ByteClasses& block) {
    const uint64_t quotes = block.quotes & ~Escaped(block.backslashes);
    const uint64_t inside = PrefixXor(quotes) ^ insideCarry_;
    insideCarry_ = 0 - (inside >> 63);
    return {inside, quotes & inside};
  }

 private:
  // Backslashes are few: a block without any costs one test.
  uint64_t Escaped(uint64_t backslashes) {
    if ((backslashes | escapeCarry_) == 0) return 0;
    return EscapedInOrder(backslashes);
  }

  // In a run of backslashes each one escapes the next, so they are taken in order.
  [[gnu::noinline]] uint64_t EscapedInOrder(uint64_t backslashes) {
    uint64_t escaped = escapeCarry_;
    uint64_t escaping = backslashes & ~escaped;
    escapeCarry_ = 0;
    while (escaping != 0) {
      const uint64_t backslash = escaping & (0 - escaping);
      escaped |= backslash << 1;
      escapeCarry_ = backslash >> 63;
      escaping &= ~(backslash | backslash << 1);
    }
    return escaped;
  }

  uint64_t escapeCarry_ = 0;  // 1 when the last block ended in a backslash that escapes
  uint64_t insideCarry_ = 0;  // all ones when the last block ended inside a string
};

// The bits set, counted without branches: the processors the build is for need not have
// an instruction for it, and a loop over the bits mispredicts on every other block.
size_t CountBits(uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<size_t>((bits * 0x0101010101010101) >> 56);
}

bool IsSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

class MemberArrayScan {
 public:
  MemberArrayScan(std::string_view text, std::initializer_list<std::string_view> keys)
      : text_(text), keys_(keys) {}

  std::optional<std::vector<std::string_view>> Elements() {
    const size_t first = SkipSpace(text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0);
    if (first >= text_.size() || text_[first] != '{') return std::nullopt;
    size_t at = 0;
    for (; text_.size() - at >= kBlock && phase_ < Phase::Done; at += kBlock) {
      // The processor's own prefetching falls behind: a large answer is read a third
      // faster with this.
      if (text_.size() - at > kReadAhead) __builtin_prefetch(text_.data() + at + kReadAhead);
      ReadBlock(text_.data() + at, at);
    }
    if (at < text_.size() && phase_ < Phase::Done) {
      char last[kBlock];
      std::memset(last, ' ', kBlock);  // spaces change nothing
      std::memcpy(last, text_.data() + at, text_.size() - at);
      ReadBlock(last, at);
    }
    if (phase_ != Phase::Done) return std::nullopt;
    return Spans();
  }

 private:
  enum class Phase { Seeking, InArray, Done, Failed };

  // The bytes of a block that may matter, outside strings.
  struct Structure {
    uint64_t opens;
    uint64_t closes;
    uint64_t openingQuotes;
    uint64_t outside;
  };

  void ReadBlock(const char* block, size_t at) {
    const ByteClasses classes = Classify(block);
    const Strings strings = strings_.Of(classes);
    const Structure structure{classes.opens & ~strings.inside, classes.closes & ~strings.inside,
                              strings.openingQuotes, ~strings.inside};
    // Most blocks lie deep inside an element: when even all their closing brackets
    // would not bring the scan back to the level it looks at, only the depth changes.
    const size_t level = phase_ == Phase::Seeking ? ObjectDepth() : keys_.size() + 1;
    const size_t closing = CountBits(structure.closes);
    if (depth_ > level + closing) {
      depth_ += CountBits(structure.opens) - closing;
      return;
    }
    ReadEvents(block, at, structure);
  }

  // Each bracket of the block in turn, and the keys or commas of the level looked at.
  [[gnu::noinline]] void ReadEvents(const char* block, size_t at, const Structure& structure) {
    const uint64_t brackets = structure.opens | structure.closes;
    std::optional<uint64_t> commas;
    uint64_t unread = ~uint64_t{0};
    while (phase_ < Phase::Done) {
      if (WantsCommas() && !commas) commas = Commas(block) & structure.outside;
      const uint64_t next = unread & (brackets | (WantsKeys() ? structure.openingQuotes : 0) |
                                      (WantsCommas() ? *commas : 0));
      if (next == 0) return;
      const uint64_t bit = next & (0 - next);
      unread &= ~(bit | (bit - 1));
      const size_t position = at + static_cast<size_t>(std::countr_zero(bit));
      if (bit & structure.opens)
        Open(position);
      else if (bit & structure.closes)
        Close(position);
      else if (text_[position] == ',')
        separators_.push_back(position);
      else
        Quote(position);
    }
  }

  // Of the object whose member is sought now.
  size_t ObjectDepth() const { return found_ + 1; }
  bool WantsKeys() const {
    return phase_ == Phase::Seeking && depth_ == ObjectDepth() && valueOpen_ == kNone;
  }
  bool WantsCommas() const { return phase_ == Phase::InArray && depth_ == keys_.size() + 1; }

  void Open(size_t position) {
    ++depth_;
    if (position != valueOpen_) return;
    valueOpen_ = kNone;
    if (++found_ < keys_.size()) return;  // an object on the way
    phase_ = Phase::InArray;
    separators_.push_back(position);
  }

  void Close(size_t position) {
    // The object closed before the member was found, or a stray bracket.
    if (phase_ == Phase::Seeking && depth_ <= ObjectDepth()) {
      phase_ = Phase::Failed;
      return;
    }
    --depth_;
    if (phase_ != Phase::InArray || depth_ != keys_.size()) return;
    separators_.push_back(position);
    phase_ = Phase::Done;
  }

  // A string of the object looked in: the member's key when it reads `"key"`, then a
  // colon. The key's closing quote cannot be escaped, since a character of the key is
  // before it.
  void Quote(size_t position) {
    const std::string_view key = keys_.begin()[found_];
    size_t p = position + 1;
    if (text_.substr(p, key.size()) != key) return;
    p += key.size();
    if (p >= text_.size() || text_[p] != '"') return;
    p = SkipSpace(p + 1);
    if (p >= text_.size() || text_[p] != ':') return;  // a value, not a key
    p = SkipSpace(p + 1);
    const char opens = found_ + 1 == keys_.size() ? '[' : '{';
    if (p < text_.size() && text_[p] == opens)
      valueOpen_ = p;
    else
      phase_ = Phase::Failed;
  }

  size_t SkipSpace(size_t p) const {
    while (p < text_.size() && IsSpace(text_[p])) ++p;
    return p;
  }

  std::optional<std::vector<std::string_view>> Spans() const {
    std::vector<std::string_view> elements;
    for (size_t i = 0; i + 1 < separators_.size(); ++i) {
      size_t begin = SkipSpace(separators_[i] + 1);
      size_t end = separators_[i + 1];
      while (end > begin && IsSpace(text_[end - 1])) --end;
      if (begin == end) {
        if (separators_.size() == 2) break;  // an empty array
        return std::nullopt;
      }
      elements.push_back(text_.substr(begin, end - begin));
    }
    return elements;
  }

  std::string_view text_;
  std::initializer_list<std::string_view> keys_;  // held by the caller for the scan's time
  Phase phase_ = Phase::Seeking;
  size_t depth_ = 0;
  size_t found_ = 0;                // of the keys, the members entered
  size_t valueOpen_ = kNone;        // where the member's value opens, once its key is read
  std::vector<size_t> separators_;  // the array's opening bracket, its commas, its closing one
  StringBytes strings_;
};

}  // namespace

std::optional<std::vector<std::string_view>> ElementsOfMemberArray(std::string_view text,
                                                                   std::string_view key) {
  return ElementsOfArrayAt(text, {key});
}

std::optional<std::vector<std::string_view>> ElementsOfArrayAt(
    std::string_view text, std::initializer_list<std::string_view> keys) {
  if (keys.size() == 0) return std::nullopt;
  return MemberArrayScan(text, keys).Elements();
}

std::string WithSpansReplaced(std::string_view text, const std::vector<std::string_view>& spans,
                              std::string_view replacement) {
  std::string replaced;
  const char* from = text.data();
  for (std::string_view span : spans) {
    replaced.append(from, span.data());
    replaced += replacement;
    from = span.data() + span.size();
  }
  replaced.append(from, text.data() + text.size());
  return replaced;
}

}  // namespace rg
