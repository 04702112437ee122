/*
 * Turns values into the form a field stores or the form a comparison needs, and orders, matches
 * and hashes them. ToFieldValue and ToMatchValue share ToNumberKind for numbers and dates, but
 * only the first cuts and pads texts, and blank text that it stores as null is refused by the
 * second. CompareForMatch and HashForMatch must treat trailing blanks, letter case and number
 * kinds alike: values of one field that compare equal need the same hash, or a lookup by hash
 * would miss them.
 */
#include "platform/FieldValue.h"

#include <cmath>
#include <cstring>

#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace rg {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. "é" is C3
// A9, so only C3 counts.
bool IsLeadByte(unsigned char c) {
  return (c & 0xC0) != 0x80;
}

// Sizes count characters, and the texts are UTF-8: a cut never splits a character.
size_t CharCount(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) count += IsLeadByte(c);
  return count;
}

// Cuts just before the lead byte of the first character too many. "añb" is the bytes 61 C3 B1 62;
// with a limit of 2 the third lead byte is at index 3, and "añ" remains. A text with no more bytes
// than the limit cannot have more characters, hence the early return.
void CutToChars(std::string& text, size_t chars) {
  if (text.size() <= chars) return;
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(text[i])) && seen++ == chars) {
      text.resize(i);
      return;
    }
  }
}

std::string TextOf(const Variant& value) {
  if (const auto s = value.StringIf()) return std::string(*s);
  return value.ToString();
}

// Gives no number for a text or null, so callers must handle those themselves and no text is
// parsed by accident.
std::optional<double> NumberOf(const Variant& value) {
  switch (value.Type()) {
    case VarType::Integer:
    case VarType::Double:
    case VarType::DateTime:
    case VarType::Boolean:
      return value.TryToDouble();
    default:
      return std::nullopt;
  }
}

const FormatSettings& DotSettings() {
  static const FormatSettings settings = [] {
    FormatSettings s;
    s.DecimalSeparator = '.';
    s.ThousandSeparator = ',';
    return s;
  }();
  return settings;
}

// The length test comes first because it makes positions 4 and 7 valid to read. Only the dashes
// are checked, as in "2024-03-15"; the rest is left to IsoToDateTime.
bool LooksIso(std::string_view text) {
  return text.size() >= 10 && text[4] == '-' && text[7] == '-';
}

TDateTime TextToDateTime(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (LooksIso(trimmed)) return IsoToDateTime(trimmed);
  return StrToDateTime(trimmed);
}

// The regional reading goes first, so the '.' form is only a fallback and cannot change the
// meaning of a text that the user's settings already accept.
double TextToFloat(std::string_view text, bool acceptDot) {
  if (auto d = TryStrToFloat(text)) return *d;
  if (acceptDot)
    if (auto d = TryStrToFloat(text, DotSettings())) return *d;
  return StrToFloat(text);  // raises the conversion error with its usual text
}

// Turns the variant's own error into EConvertError, the type that callers of the public
// conversions are told to expect.
bool ToBoolean(const Variant& value) {
  try {
    return value.ToBool();
  } catch (const EVariantError&) {
    throw EConvertError(ErrorText(ErrorCode::NotABoolean, {TextOf(value)}),
                        "'" + TextOf(value) + "' is not a valid boolean value");
  }
}

// Blank text gives null, which each caller judges for itself. `forMatch` matters only for text
// read as a float, where it allows the '.' form.
Variant ToNumberKind(const FieldDef& def, const Variant& value, bool forMatch) {
  if (const auto s = value.StringIf()) {
    if (Trim(*s).empty()) return {};
    if (def.type == FieldType::Integer) return Variant(StrToInt(Trim(*s)));
    if (def.type == FieldType::DateTime) return Variant(TextToDateTime(*s));
    return Variant(TextToFloat(*s, forMatch));
  }
  auto number = NumberOf(value);
  if (!number)
    throw EConvertError(ErrorCode::ValueOfWrongKind,
                        "Cannot convert a " + std::string(VarTypeName(value.Type())) +
                            " value to a " + FieldTypeName(def.type) + " field");
  switch (def.type) {
    case FieldType::Integer:
      // Rounds to the nearest integer, halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
      return Variant(static_cast<int64_t>(std::llround(*number)));
    case FieldType::DateTime:
      return Variant(TDateTime(*number));
    default:
      return Variant(*number);
  }
}

}  // namespace

// Drops spaces only, not tabs or line ends. The result is a view into the argument and must not
// outlive it.
std::string_view TrimRightBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

Variant ToFieldValue(const FieldDef& def, const Variant& value) {
  if (value.IsNull()) return value;
  switch (def.type) {
    case FieldType::String:
    case FieldType::FixedString: {
      const auto stored = value.StringIf();
      // A size of zero or less means no limit. Fixed texts skip the shortcut below because they
      // may still need padding.
      const size_t size = def.size > 0 ? static_cast<size_t>(def.size) : 0;
      // The common case, a text that already fits, is one copy.
      if (stored && (size == 0 || (stored->size() <= size && !def.IsFixed()))) return value;
      std::string text = TextOf(value);
      if (size == 0) return Variant(std::move(text));
      CutToChars(text, size);
      // The cut above leaves at most `size` characters, so the subtraction cannot wrap. Padding
      // counts characters, not bytes: "é" in a size of 3 gets two blanks and takes 4 bytes.
      if (def.IsFixed()) text.append(size - CharCount(text), ' ');
      return Variant(std::move(text));
    }
    case FieldType::Boolean: {
      if (const auto s = value.StringIf(); s && Trim(*s).empty()) return {};
      return Variant(ToBoolean(value));
    }
    case FieldType::Float:
      if (value.Type() == VarType::Double) return value;
      return ToNumberKind(def, value, false);
    case FieldType::Integer:
    case FieldType::DateTime:
      return ToNumberKind(def, value, false);
  }
  return value;
}

Variant ToMatchValue(const FieldDef& def, const Variant& value) {
  if (value.IsNull()) return value;
  switch (def.type) {
    case FieldType::String:
      return Variant(TextOf(value));
    case FieldType::FixedString:
      // The temporary text lives until the end of this statement, so the view into it is still
      // valid when it is copied.
      return Variant(std::string(TrimRightBlanks(TextOf(value))));
    case FieldType::Boolean:
      return Variant(ToBoolean(value));
    default: {
      Variant v = ToNumberKind(def, value, true);
      if (v.IsNull())
        throw EConvertError(
            ErrorCode::EmptyComparison,
            "'' is not a valid value for a " + std::string(FieldTypeName(def.type)) + " field");
      return v;
    }
  }
}

int CompareForOrder(const Variant& a, const Variant& b) {
  const bool aNull = a.IsNull(), bNull = b.IsNull();
  if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
  const auto as = a.StringIf();
  const auto bs = b.StringIf();
  if (as && bs) {
    const int c = as->compare(*bs);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  auto an = NumberOf(a), bn = NumberOf(b);
  if (an && bn) return *an < *bn ? -1 : (*an > *bn ? 1 : 0);
  // A text against a number, for example, has no common value to compare; ranking by type still
  // gives such pairs a definite order.
  const int at = static_cast<int>(a.Type()), bt = static_cast<int>(b.Type());
  return at < bt ? -1 : (at > bt ? 1 : 0);
}

namespace {

// Case is folded byte by byte, just as HashForMatch does it. When one text begins with the other,
// the shorter comes first.
int CompareText(std::string_view a, std::string_view b, bool caseInsensitive) {
  if (!caseInsensitive) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int ca = std::toupper(static_cast<unsigned char>(a[i]));
    const int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

std::optional<int> CompareForMatch(const Variant& a, const Variant& b, bool fixed,
                                   bool caseInsensitive) {
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  const auto as = a.StringIf();
  const auto bs = b.StringIf();
  if (as && bs) {
    std::string_view av = *as, bv = *bs;
    if (fixed) av = TrimRightBlanks(av), bv = TrimRightBlanks(bv);
    return CompareText(av, bv, caseInsensitive);
  }
  // A text against a number is read under the regional settings: "12" equals 12, while "abc" gives
  // no result at all rather than "different".
  std::optional<double> an = as ? TryStrToFloat(*as) : NumberOf(a);
  std::optional<double> bn = bs ? TryStrToFloat(*bs) : NumberOf(b);
  if (!an || !bn) return std::nullopt;
  return *an < *bn ? -1 : (*an > *bn ? 1 : 0);
}

uint64_t HashForMatch(const Variant& value, bool fixed, bool caseInsensitive) {
  // Nulls share one hash, though CompareForMatch never reports two nulls as equal.
  if (value.IsNull()) return 0x6e756c6cULL;
  if (const auto s = value.StringIf()) {
    std::string_view text = fixed ? TrimRightBlanks(*s) : std::string_view(*s);
    uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : text) {
      h ^= caseInsensitive ? static_cast<unsigned char>(std::toupper(c)) : c;
      h *= 1099511628211ULL;
    }
    return h;
  }
  // Integers are hashed as doubles, so 5 and 5.0 land on the same hash, as CompareForMatch finds
  // them equal.
  double d = NumberOf(value).value_or(0.0);
  if (d == 0.0) d = 0.0;  // -0 and 0 are equal
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits * 0x9e3779b97f4a7c15ULL;
}

}  // namespace rg
