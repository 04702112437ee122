// The JSON text parser behind ReadJsonEvents. A large answer spends most of its decode
// here, so it reads the text in place: a string without escapes is handed on as a view
// of the text, plain runs are found eight bytes at a time, and numbers are converted
// from the text itself. It follows RFC 8259 strictly, as the
// library parser it replaced did: whole numbers that fit 64 bits are integers, other
// numbers are doubles rounded as strtod rounds them, one that overflows a double is
// refused, strings must be valid UTF-8 and a leading byte order mark is skipped.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/JsonEvents.h"
#include "platform/JsonPlainRun.h"
#include "platform/Text.h"

namespace rg {
namespace {

// Raised inside the parser only, for any text that is not one JSON value.
struct NotJson {};

// A number without an exponent whose digits fit a double exactly: divided by an exact
// power of ten, the one rounding is the correct one, the same strtod gives. Answers
// nothing for any other number.
std::optional<double> ExactDecimal(const char* p, const char* end) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr uint64_t kExact = uint64_t{1} << 53;
  const bool negative = *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int fraction = -1;  // digits after the point, once it is seen
  for (; p < end; ++p) {
    if (*p == '.') {
      fraction = 0;
      continue;
    }
    if (*p < '0' || *p > '9') return std::nullopt;  // an exponent
    digits = digits * 10 + static_cast<uint64_t>(*p - '0');
    if (digits > kExact) return std::nullopt;
    if (fraction >= 0) ++fraction;
  }
  if (fraction > 22) return std::nullopt;
  const double value = static_cast<double>(digits) / kPowers[std::max(fraction, 0)];
  return negative ? -value : value;
}

int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  throw NotJson{};
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A number too large or too small for a double has overflowed when its decimal exponent
// is positive; `token` is a valid JSON number.
bool Overflows(std::string_view token) {
  size_t i = token[0] == '-' ? 1 : 0;
  int64_t exponent = 0;  // of the first significant digit
  bool significant = false;
  int64_t leadingZeros = 0;
  int64_t integerDigits = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    significant = significant || token[i] != '0';
    if (significant) ++integerDigits;
  }
  if (i < token.size() && token[i] == '.')
    for (++i; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
      if (!significant && token[i] == '0') ++leadingZeros;
      significant = significant || token[i] != '0';
    }
  exponent = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
  if (i < token.size()) {  // the exponent part
    ++i;
    const bool negative = token[i] == '-';
    if (token[i] == '-' || token[i] == '+') ++i;
    int64_t e = 0;
    for (; i < token.size(); ++i) e = std::min<int64_t>(e * 10 + (token[i] - '0'), INT32_MAX);
    exponent += negative ? -e : e;
  }
  return exponent > 0;
}

class Parser {
 public:
  Parser(std::string_view text, JsonEvents& events)
      : p_(text.data()), end_(text.data() + text.size()), events_(events) {}

  void Document() {
    SkipByteOrderMark();
    Value();
    SkipSpace();
    if (p_ != end_) throw NotJson{};
  }

 private:
  int Peek() const { return p_ < end_ ? static_cast<unsigned char>(*p_) : -1; }
  int Next() { return p_ < end_ ? static_cast<unsigned char>(*p_++) : -1; }
  void Expect(char c) {
    if (Next() != c) throw NotJson{};
  }
  void SkipSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  void SkipByteOrderMark() {
    if (std::string_view(p_, static_cast<size_t>(end_ - p_)).starts_with(kByteOrderMark))
      p_ += kByteOrderMark.size();
  }

  // One value, containers followed on a stack of our own so that no nesting exhausts
  // the thread's stack.
  void Value() {
    for (;;) {
      SkipSpace();
      if (!Start()) {
        // A value ended: close what it ends, then move to the next element.
        for (;;) {
          if (open_.empty()) return;
          SkipSpace();
          const int c = Next();
          const bool object = open_.back();
          if (c == ',') {
            if (object) Key();
            break;
          }
          if (c != (object ? '}' : ']')) throw NotJson{};
          open_.pop_back();
          object ? events_.EndObject() : events_.EndArray();
        }
      }
    }
  }

  // Reads a scalar or opens a container; false when a whole value was read.
  bool Start() {
    switch (Peek()) {
      case '{':
        ++p_;
        events_.StartObject();
        SkipSpace();
        if (Peek() == '}') {
          ++p_;
          events_.EndObject();
          return false;
        }
        open_.push_back(true);
        Key();
        return true;
      case '[':
        ++p_;
        events_.StartArray();
        SkipSpace();
        if (Peek() == ']') {
          ++p_;
          events_.EndArray();
          return false;
        }
        open_.push_back(false);
        return true;
      case '"':
        ++p_;
        events_.String(String());
        return false;
      case 't':
        Literal("true");
        events_.Boolean(true);
        return false;
      case 'f':
        Literal("false");
        events_.Boolean(false);
        return false;
      case 'n':
        Literal("null");
        events_.Null();
        return false;
      default:
        Number();
        return false;
    }
  }

  void Key() {
    SkipSpace();
    Expect('"');
    events_.Key(String());
    SkipSpace();
    Expect(':');
  }

  void Literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      throw NotJson{};
    p_ += word.size();
  }

  // The string after its opening quote: a view of the text while it has no escape,
  // else of text_, where its escapes are undone. Good until the next string is read.
  std::string_view String() {
    const char* run = p_;  // the start of what text_ does not hold yet
    bool escaped = false;
    for (;;) {
      p_ = JsonPlainRunEnd(p_, end_);
      const int c = Peek();
      if (c >= 0x80) {
        Utf8Sequence();
        continue;
      }
      if (c == '"') {
        const std::string_view rest(run, static_cast<size_t>(p_ - run));
        ++p_;
        if (!escaped) return rest;
        text_.append(rest);
        return text_;
      }
      if (c != '\\') throw NotJson{};  // the end of the text or a control character
      if (!escaped) text_.clear();
      escaped = true;
      text_.append(run, p_);
      ++p_;
      Escape();
      run = p_;
    }
  }

  void Escape() {
    switch (Next()) {
      case '"':
        text_ += '"';
        return;
      case '\\':
        text_ += '\\';
        return;
      case '/':
        text_ += '/';
        return;
      case 'b':
        text_ += '\b';
        return;
      case 'f':
        text_ += '\f';
        return;
      case 'n':
        text_ += '\n';
        return;
      case 'r':
        text_ += '\r';
        return;
      case 't':
        text_ += '\t';
        return;
      case 'u':
        break;
      default:
        throw NotJson{};
    }
    uint32_t code = CodeUnit();
    if (code >= 0xDC00 && code <= 0xDFFF) throw NotJson{};  // a low surrogate alone
    if (code >= 0xD800 && code <= 0xDBFF) {
      Expect('\\');
      Expect('u');
      const uint32_t low = CodeUnit();
      if (low < 0xDC00 || low > 0xDFFF) throw NotJson{};
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(text_, code);
  }

  uint32_t CodeUnit() {
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code = code << 4 | HexDigit(Next());
    return code;
  }

  // A multi-byte character, which must be valid UTF-8.
  void Utf8Sequence() {
    const size_t length = Utf8CharLength({p_, static_cast<size_t>(end_ - p_)});
    if (length == 0) throw NotJson{};
    p_ += length;
  }

  void Digits() {
    if (Peek() < '0' || Peek() > '9') throw NotJson{};
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
  }

  void Number() {
    const char* start = p_;
    const bool negative = Peek() == '-';
    if (negative) ++p_;
    if (Peek() == '0')
      ++p_;
    else
      Digits();
    bool whole = true;
    if (Peek() == '.') {
      ++p_;
      Digits();
      whole = false;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++p_;
      if (Peek() == '+' || Peek() == '-') ++p_;
      Digits();
      whole = false;
    }
    if (whole && Whole(start, negative)) return;
    if (const std::optional<double> exact = ExactDecimal(start, p_)) {
      events_.Float(*exact);
      return;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(start, p_, value);
    if (error == std::errc::result_out_of_range) {
      if (Overflows(std::string_view(start, static_cast<size_t>(p_ - start)))) throw NotJson{};
      value = negative ? -0.0 : 0.0;
    } else if (error != std::errc() || end != p_ || !std::isfinite(value)) {
      throw NotJson{};
    }
    events_.Float(value);
  }

  // A whole number that fits 64 bits; false for one that does not, which is a double.
  bool Whole(const char* start, bool negative) {
    if (negative) {
      int64_t value = 0;
      const auto [end, error] = std::from_chars(start, p_, value);
      if (error != std::errc()) return false;
      events_.Integer(value);
      return true;
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(start, p_, value);
    if (error != std::errc()) return false;
    EmitWhole(events_, value);
    return true;
  }

  const char* p_;
  const char* end_;
  JsonEvents& events_;
  std::string text_;        // a string or key with escapes, its buffer reused
  std::vector<bool> open_;  // the open containers, true for an object
};

}  // namespace

bool ReadJsonEvents(std::string_view text, JsonEvents& events) {
  try {
    Parser(text, events).Document();
    return true;
  } catch (const NotJson&) {
    return false;
  }
}

}  // namespace rg
