/*
 * Converts numbers to text and back, and fills %s patterns. Formatting works on decimal digits
 * instead of the double: the value becomes a Decimal, is rounded there and is printed through one
 * section of the pattern, which is scanned for its Layout first and then walked by SectionWriter.
 * An empty first section, or a number too long for fixed notation, goes to FloatToStr with 15
 * significant digits. Reading reports bad text as nullopt in the TryStr functions, which the StrTo
 * functions turn into EConvertError. Overloads without settings use GlobalFormatSettings().
 */
#include "platform/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/Errors.h"
#include "platform/PatternError.h"
#include "platform/Text.h"

namespace rg {

// One instance serves the whole program. A change made through the reference shows in every later
// call that passes no settings of its own.
FormatSettings& GlobalFormatSettings() {
  static FormatSettings settings;
  return settings;
}

FormatSettings FormatSettingsFor(std::string_view locale) {
  // The defaults of FormatSettings serve as pt-BR. en-US starts from the same defaults, so a field
  // that is not set below keeps its pt-BR value.
  if (SameText(locale, "pt-BR")) return FormatSettings{};
  if (!SameText(locale, "en-US"))
    throw EConvertError(ErrorText(ErrorCode::NoLocaleSettings, {std::string(locale)}));
  FormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.ShortDateFormat = "m/d/yyyy";
  s.LongDateFormat = "dddd, mmmm d, yyyy";
  s.ShortTimeFormat = "h:nn AMPM";
  s.LongTimeFormat = "h:nn:ss AMPM";
  s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return s;
}

namespace {

// A finite number as decimal digits: the value is 0.d1d2d3... times 10^point, so
// `point` digits come before the decimal point. No leading or trailing zero digits;
// zero has no digits at all.
struct Decimal {
  // Stays set when rounding removes all digits, so the sign is printed only after a check of
  // IsZero().
  bool negative = false;
  std::string digits;
  int point = 0;

  bool IsZero() const { return digits.empty(); }
};

// Keeps the form that Decimal promises after digits were cut or carried; zero also gets its point
// back to 0, wherever it was before.
void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
}

// Reads the "d.ddde+XX" text of std::to_chars in scientific form.
Decimal ParseScientific(std::string_view text) {
  Decimal d;
  size_t i = 0;
  if (text[i] == '-') {
    d.negative = true;
    ++i;
  }
  const size_t e = text.find('e');
  // "2.675e+00" gives the digits 2675 and the exponent 0. The point is one more than the exponent,
  // because the text has one digit before its point and Decimal has none: 0.2675 times 10^1.
  for (; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  size_t expStart = e + 1;
  // std::from_chars accepts a '-' but not a '+'.
  if (text[expStart] == '+') ++expStart;
  int exponent = 0;
  std::from_chars(text.data() + expStart, text.data() + text.size(), exponent);
  d.point = exponent + 1;
  StripTrailingZeros(d);
  return d;
}

// The shortest digits that read back as the same double, so 2.675 is "2675" and not
// the binary neighbour 2.67499999...
Decimal ShortestDecimal(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  return ParseScientific(std::string_view(buffer, result.ptr - buffer));
}

// Rounds half away from zero to `decimals` places on the decimal digits.
void RoundToDecimals(Decimal& d, int decimals) {
  // The number of digits that survive. 2.675 to 2 places has point 1, so 3 digits stay, and the
  // '5' behind them turns 267 into 268. When nothing lies beyond them there is nothing to round.
  const long keep = static_cast<long>(d.point) + decimals;
  if (keep >= static_cast<long>(d.digits.size())) return;
  // With `keep` at 0 the first digit decides alone: 0.6 to 0 places becomes 1. Below 0 the value
  // is less than a tenth of the last place and becomes zero.
  const bool up = keep >= 0 && d.digits[keep] >= '5';
  d.digits.resize(keep < 0 ? 0 : static_cast<size_t>(keep));
  if (up) {
    size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');  // 9.99 became 10.0
      ++d.point;
    } else {
      ++d.digits[i - 1];
    }
  }
  StripTrailingZeros(d);
}

std::string IntegerDigits(const Decimal& d) {
  if (d.point <= 0) return "";
  // Digits that Decimal dropped as trailing zeros are put back: 1200 is stored as "12" with point
  // 4 and comes out as "1200". A value below 1 gives no digits at all.
  std::string out = d.digits.substr(0, std::min<size_t>(d.point, d.digits.size()));
  out.resize(static_cast<size_t>(d.point), '0');
  return out;
}

std::string FractionDigits(const Decimal& d, int count) {
  std::string out;
  // Positions outside the stored digits count as '0'. For 0.05, stored as "5" with point -1, two
  // places start at index -1 and give "05".
  for (long i = d.point; i < static_cast<long>(d.point) + count; ++i)
    out += i >= 0 && i < static_cast<long>(d.digits.size()) ? d.digits[i] : '0';
  return out;
}

std::string NonFinite(double value) {
  if (std::isnan(value)) return "NAN";
  return value > 0 ? "INF" : "-INF";
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

// Splits on ';' outside quoted text.
std::vector<std::string_view> SplitSections(std::string_view pattern) {
  std::vector<std::string_view> sections;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      // Only the quote that opened a text closes it, so the other kind can stand inside. A text
      // left open runs to the end of the pattern.
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == ';') {
      sections.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  // The last section has no ';' behind it, so the result holds at least one entry, and FormatFloat
  // can read sections[0] unchecked.
  sections.push_back(pattern.substr(start));
  return sections;
}

// What a section asks for, gathered before any digit is printed.
struct Layout {
  int intPlaceholders = 0;
  int minIntDigits = 0;  // the integer placeholders from the first '0' on
  int decPlaceholders = 0;
  int minDecDigits = 0;  // the decimal placeholders up to the last '0'
  bool grouping = false;
};

// For "#,##0.0#" this gives 4 integer placeholders with at least 1 digit, 2 decimal placeholders
// with at least 1 digit, and grouping. A ',' anywhere outside quotes turns grouping on, whatever
// its position.
Layout ScanLayout(std::string_view section) {
  Layout layout;
  bool afterPoint = false;
  int firstZero = 0;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++layout.decPlaceholders;
        if (c == '0') layout.minDecDigits = layout.decPlaceholders;
      } else {
        ++layout.intPlaceholders;
        if (c == '0' && firstZero == 0) firstZero = layout.intPlaceholders;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      layout.grouping = true;
    }
  }
  if (firstZero > 0) layout.minIntDigits = layout.intPlaceholders - firstZero + 1;
  return layout;
}

// Walks the section once, printing digits at the placeholders and literals in place.
// Integer digits beyond the placeholders all go out at the first one.
class SectionWriter {
 public:
  // Keeps references to the layout and the settings, so both must outlive the writer. The digits
  // must already be rounded, because FractionDigits simply cuts off what does not fit.
  SectionWriter(const Layout& layout, const Decimal& d, const FormatSettings& settings)
      : layout_(layout), settings_(settings) {
    intDigits_ = IntegerDigits(d);
    // "000" shows 7 as 007.
    if (static_cast<int>(intDigits_.size()) < layout.minIntDigits)
      intDigits_.insert(0, layout.minIntDigits - intDigits_.size(), '0');
    fraction_ = FractionDigits(d, layout.decPlaceholders);
    // Zeros at the end go only as far as the '#' placeholders reach: 1.5 in "0.0#" keeps "5", and
    // 2 in "0.0#" keeps "0".
    while (static_cast<int>(fraction_.size()) > layout.minDecDigits && fraction_.back() == '0')
      fraction_.pop_back();
  }

  // Moves the result out and uses up the counters, so a writer is good for one call.
  std::string Write(std::string_view section) {
    char quote = 0;
    for (char c : section) {
      if (quote) {
        if (c == quote)
          quote = 0;
        else
          out_ += c;
      } else if (IsQuote(c)) {
        quote = c;
      } else if (c == '0' || c == '#') {
        afterPoint_ ? DecimalPlaceholder() : IntegerPlaceholder();
      } else if (c == '.') {
        Point();
      } else if (c != ',') {
        out_ += c;
      }
    }
    // A section with neither an integer placeholder nor a point still shows the number, behind its
    // literals: 12 in "kg" gives kg12.
    if (!afterPoint_ && layout_.intPlaceholders == 0) EmitIntegerDigits(0);
    return std::move(out_);
  }

 private:
  void EmitIntegerDigits(size_t leaveForLater) {
    // Prints until only as many digits are left as there are placeholders to come. For 1234567 in
    // "#,##0" the first placeholder leaves 3 and prints "1,234," at once; the other three print
    // one digit each. With 12 the first two placeholders print nothing.
    while (intDigits_.size() - nextInt_ > leaveForLater) {
      out_ += intDigits_[nextInt_++];
      const size_t remaining = intDigits_.size() - nextInt_;
      // Grouping counts the digits still to come, so the separators do not depend on where the ','
      // stood in the pattern.
      if (layout_.grouping && remaining > 0 && remaining % 3 == 0)
        out_ += settings_.ThousandSeparator;
    }
  }

  void IntegerPlaceholder() {
    ++intSeen_;
    EmitIntegerDigits(static_cast<size_t>(layout_.intPlaceholders - intSeen_));
  }

  void Point() {
    if (afterPoint_) return;  // only the first '.' counts
    afterPoint_ = true;
    // Without integer placeholders the whole integer part has to go out before the separator: 12.5
    // in ".00" gives 12.50 with a '.' as separator.
    if (layout_.intPlaceholders == 0) EmitIntegerDigits(0);
    // No decimals, no separator: 2 in "0.##" is just 2.
    if (!fraction_.empty()) out_ += settings_.DecimalSeparator;
  }

  void DecimalPlaceholder() {
    // Placeholders whose zeros were trimmed print nothing, but are still counted.
    if (decSeen_ < fraction_.size()) out_ += fraction_[decSeen_];
    ++decSeen_;
  }

  const Layout& layout_;
  const FormatSettings& settings_;
  std::string intDigits_, fraction_, out_;
  size_t nextInt_ = 0, decSeen_ = 0;
  int intSeen_ = 0;
  bool afterPoint_ = false;
};

// Where "E+", "E-", "e+" or "e-" starts outside quoted text, or npos.
size_t ExponentMarker(std::string_view section) {
  char quote = 0;
  // Stops one character early because the sign after the letter is looked at too. An 'E' without a
  // sign is an ordinary literal.
  for (size_t i = 0; i + 1 < section.size(); ++i) {
    const char c = section[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (IsQuote(c)) {
      quote = c;
    } else if ((c == 'E' || c == 'e') && (section[i + 1] == '+' || section[i + 1] == '-')) {
      return i;
    }
  }
  return std::string_view::npos;
}

// Text after the exponent digits: quoted or not, it prints as it stands.
std::string Literals(std::string_view tail, std::string_view pattern, size_t offset) {
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        out += c;
    } else if (IsQuote(c)) {
      quote = c;
    } else if (c == '0' || c == '#') {
      RaisePatternError(pattern, offset + i, "a digit placeholder after the exponent");
    } else {
      out += c;
    }
  }
  return out;
}

// The placeholders before the marker are significant digits: as many go before the
// decimal point as there are integer placeholders, and the exponent makes up for it.
std::string WriteScientific(std::string_view section, size_t marker, Decimal d,
                            const FormatSettings& settings, bool withSign,
                            std::string_view pattern) {
  // `section` must be a view into `pattern` itself, not a copy; the distance between the two turns
  // positions in the section into positions in the pattern for the errors.
  const size_t offset = static_cast<size_t>(section.data() - pattern.data());
  const std::string_view mantissa = section.substr(0, marker);
  Layout layout = ScanLayout(mantissa);
  // A ',' in the mantissa is accepted but has no effect.
  layout.grouping = false;
  const int digitCount = layout.intPlaceholders + layout.decPlaceholders;
  if (digitCount == 0)
    RaisePatternError(pattern, offset + marker, "no digit placeholder before the exponent");
  size_t i = marker + 2;
  while (i < section.size() && section[i] == '0') ++i;
  // The zeros after the sign set the least number of exponent digits; a longer exponent is printed
  // in full.
  const size_t exponentDigits = i - marker - 2;
  if (exponentDigits == 0 || exponentDigits > 4)
    RaisePatternError(pattern, offset + marker, "the exponent needs one to four '0'");

  int exponent = 0;
  if (!d.IsZero()) {
    // Leaves `digitCount` significant digits, whatever the size of the value. 12345 in "0.00E+00"
    // keeps 123, and with point 5 and one integer placeholder the exponent is 4: 1.23E+04.
    RoundToDecimals(d, digitCount - d.point);
    // Taken after the rounding, because a carry moves the point: 9.99 in "0.0E+0" becomes 10 with
    // point 2, which gives 1.0E+1.
    exponent = d.point - layout.intPlaceholders;
    d.point = layout.intPlaceholders;
  } else if (layout.intPlaceholders > 0) {
    layout.minIntDigits = std::max(layout.minIntDigits, 1);  // zero still shows one digit
  }
  std::string text = SectionWriter(layout, d, settings).Write(mantissa);
  text += section[marker];
  // A negative exponent shows its sign in either form; the '+' of a positive one appears only when
  // the pattern has "E+".
  if (exponent < 0)
    text += '-';
  else if (section[marker + 1] == '+')
    text += '+';
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (digits.size() < exponentDigits) digits.insert(0, exponentDigits - digits.size(), '0');
  text += digits + Literals(section.substr(i), pattern, offset + i);
  return withSign && d.negative && !d.IsZero() ? "-" + text : text;
}

std::string WriteSection(std::string_view section, Decimal d, const FormatSettings& settings,
                         bool withSign, std::string_view pattern) {
  if (const size_t marker = ExponentMarker(section); marker != std::string_view::npos)
    return WriteScientific(section, marker, std::move(d), settings, withSign, pattern);
  const Layout layout = ScanLayout(section);
  // Rounding comes before the writer is built and before the sign is chosen, so a value that
  // rounds to zero prints without a '-'.
  RoundToDecimals(d, layout.decPlaceholders);
  std::string text = SectionWriter(layout, d, settings).Write(section);
  return withSign && d.negative && !d.IsZero() ? "-" + text : text;
}

// Zero takes the third section when the value shows as zero in the first; scientific
// notation never rounds a value away.
bool ShowsAsZero(std::string_view section, Decimal d) {
  if (ExponentMarker(section) != std::string_view::npos) return d.IsZero();
  RoundToDecimals(d, ScanLayout(section).decPlaceholders);
  return d.IsZero();
}

// Fixed notation stops at 18 integer digits; beyond that the general format is used.
constexpr int kMostFixedIntegerDigits = 18;

std::string FixedText(const Decimal& d, char decimalSeparator) {
  std::string out = d.negative ? "-" : "";
  // Below 1 the zeros between the separator and the first digit are not stored: 0.05 has point -1,
  // so one '0' goes before the "5". Zero itself must not come here, as it would print a separator
  // with nothing after it.
  if (d.point <= 0) {
    out += '0';
    out += decimalSeparator;
    out.append(static_cast<size_t>(-d.point), '0');
    return out + d.digits;
  }
  out += IntegerDigits(d);
  if (d.digits.size() > static_cast<size_t>(d.point))
    out += decimalSeparator + d.digits.substr(static_cast<size_t>(d.point));
  return out;
}

std::string ScientificText(const Decimal& d, char decimalSeparator) {
  std::string out = d.negative ? "-" : "";
  // Needs at least one digit, so the caller has to deal with zero first.
  out += d.digits[0];
  if (d.digits.size() > 1) out += decimalSeparator + d.digits.substr(1);
  return out + "E" + std::to_string(d.point - 1);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where the leading digit of "int.frac e exp" sits, as Decimal::point would put it,
// to tell an overflow from an underflow.
long DecimalMagnitude(std::string_view intPart, std::string_view fracPart, long exponent) {
  // Leading zeros do not count: "12" with exponent 3 gives 5, the number of integer digits in
  // 12000, and "0.05" gives -1. A number made of zeros gives 0, so it never passes for an
  // overflow.
  const size_t firstInt = intPart.find_first_not_of('0');
  if (firstInt != std::string_view::npos)
    return static_cast<long>(intPart.size() - firstInt) + exponent;
  const size_t firstFrac = fracPart.find_first_not_of('0');
  if (firstFrac == std::string_view::npos) return 0;
  return exponent - static_cast<long>(firstFrac);
}

// Moves `i` past the digits and returns a view into `text`, which is empty when there is no digit
// at `i`.
std::string_view ReadDigits(std::string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return text.substr(start, i - start);
}

// The exponent's digits saturate: anything past this is out of range either way.
long ReadExponent(std::string_view digits) {
  long value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), 100000L);
  return value;
}

[[noreturn]] void FormatError(std::string_view pattern) {
  throw EConvertError(ErrorText(ErrorCode::FormatMismatch, {std::string(pattern)}));
}

size_t ReadCount(std::string_view pattern, size_t& i) {
  size_t value = 0;
  // The cap keeps a long row of digits from overflowing the count. Without digits the count is 0.
  for (char c : ReadDigits(pattern, i)) value = std::min<size_t>(value * 10 + (c - '0'), 1 << 20);
  return value;
}

}  // namespace

std::string FormatFloat(std::string_view pattern, double value) {
  return FormatFloat(pattern, value, GlobalFormatSettings());
}

std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings) {
  if (!std::isfinite(value)) return NonFinite(value);
  const std::vector<std::string_view> sections = SplitSections(pattern);
  // An empty first section asks for the general format, even when other sections follow it.
  if (sections[0].empty()) return FloatToStr(value, settings);
  const Decimal d = ShortestDecimal(value);

  // Zero is decided by the first section before the sign is looked at, so -0.004 in "0.00;(0.00)"
  // prints 0.00. The empty Decimal passed on makes sure that neither a sign nor a leftover digit
  // shows, even if the third section has more decimals.
  if (ShowsAsZero(sections[0], d)) {
    if (sections.size() >= 3 && !sections[2].empty())
      return WriteSection(sections[2], Decimal{}, settings, false, pattern);
    return WriteSection(sections[0], Decimal{}, settings, false, pattern);
  }
  // A negative section of its own replaces the sign: -5 in "0.00;(0.00)" prints the parentheses
  // and no '-'. When it is missing or empty, the first section is used with a '-' in front.
  const bool ownNegative = d.negative && sections.size() >= 2 && !sections[1].empty();
  const std::string_view section = ownNegative ? sections[1] : sections[0];
  // 1e18 has 19 integer digits and is already too long. Sections with an exponent are exempt,
  // since they print only as many digits as they have placeholders.
  if (d.point > kMostFixedIntegerDigits && ExponentMarker(section) == std::string_view::npos)
    return FloatToStr(value, settings);
  return WriteSection(section, d, settings, !ownNegative, pattern);
}

std::string FloatToStr(double value) {
  return FloatToStr(value, GlobalFormatSettings());
}

std::string FloatToStr(double value, const FormatSettings& settings) {
  if (!std::isfinite(value)) return NonFinite(value);
  // Catches -0.0 as well, which therefore shows no sign.
  if (value == 0.0) return "0";
  char buffer[64];
  // 14 places after the first digit make 15 significant digits, which hides binary noise: 0.1 +
  // 0.2 prints as 0.3 and not as 0.30000000000000004.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const Decimal d = ParseScientific(std::string_view(buffer, result.ptr - buffer));
  const int exponent = d.point - 1;
  // 1e14 is still written out and 1e15 becomes 1E15; at the small end 0.00001 is written out and
  // 0.000001 becomes 1E-6.
  if (exponent >= 15 || exponent < -5) return ScientificText(d, settings.DecimalSeparator);
  return FixedText(d, settings.DecimalSeparator);
}

std::optional<double> TryStrToFloat(std::string_view text) {
  return TryStrToFloat(text, GlobalFormatSettings());
}

std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& settings) {
  const std::string t = Trim(text);
  size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  const std::string_view intPart = ReadDigits(t, i);
  std::string_view fracPart;
  // Only the decimal separator is understood. With en-US settings "1,234.5" stops at the ',' and
  // is refused below, because text is left over.
  if (i < t.size() && t[i] == settings.DecimalSeparator) fracPart = ReadDigits(t, ++i);
  // Digits on one side of the separator are enough, so "5." and ".5" are numbers with a '.' as
  // separator, but "." is not. INF and NAN, which FloatToStr can write, are refused here too.
  if (intPart.empty() && fracPart.empty()) return std::nullopt;
  long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    const bool negativeExponent = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    const std::string_view expDigits = ReadDigits(t, i);
    if (expDigits.empty()) return std::nullopt;
    exponent = negativeExponent ? -ReadExponent(expDigits) : ReadExponent(expDigits);
  }
  if (i != t.size()) return std::nullopt;

  // from_chars knows neither the settings' separator nor a leading '+'.
  std::string plain = negative ? "-" : "";
  // from_chars gets a rebuilt text with a digit in front and a '.' as separator: "+.5" becomes
  // "0.5e0".
  plain += intPart.empty() ? "0" : std::string(intPart);
  if (!fracPart.empty()) plain += "." + std::string(fracPart);
  plain += "e" + std::to_string(exponent);
  double value = 0.0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // from_chars reports too large and too small in the same way. 1e400 is refused, while -1e-400 is
  // read as zero and keeps its sign.
  if (result.ec == std::errc::result_out_of_range) {
    if (DecimalMagnitude(intPart, fracPart, exponent) > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
  }
  if (result.ec != std::errc{}) return std::nullopt;
  return value;
}

double StrToFloat(std::string_view text) {
  return StrToFloat(text, GlobalFormatSettings());
}

double StrToFloat(std::string_view text, const FormatSettings& settings) {
  if (auto value = TryStrToFloat(text, settings)) return *value;
  throw EConvertError(ErrorText(ErrorCode::NotANumber, {std::string(text)}),
                      "'" + std::string(text) + "' is not a valid floating point value");
}

std::string IntToStr(int64_t value) {
  return std::to_string(value);
}

std::optional<int64_t> TryStrToInt(std::string_view text) {
  const std::string t = Trim(text);
  // from_chars takes a '-' but not a '+', and no sign after a sign.
  const size_t start = !t.empty() && t[0] == '+' ? 1 : 0;
  // Lets through a digit, or a '-' in first place. "+-5" is refused here, because from_chars would
  // start at the '-' and read -5.
  if (start < t.size() && !IsDigit(t[start]) && !(start == 0 && t[0] == '-')) return std::nullopt;
  int64_t value = 0;
  const auto result = std::from_chars(t.data() + start, t.data() + t.size(), value);
  // Refuses an empty text, a value beyond 64 bits and anything left over, as in "12a".
  if (result.ec != std::errc{} || result.ptr != t.data() + t.size()) return std::nullopt;
  return value;
}

int64_t StrToInt(std::string_view text) {
  if (auto value = TryStrToInt(text)) return *value;
  throw EConvertError(ErrorText(ErrorCode::NotAnInteger, {std::string(text)}),
                      "'" + std::string(text) + "' is not a valid integer value");
}

std::string Format(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    // "%%" prints one '%' and takes no argument.
    if (++i < pattern.size() && pattern[i] == '%') {
      out += '%';
      continue;
    }
    const bool leftAlign = i < pattern.size() && pattern[i] == '-';
    if (leftAlign) ++i;
    const size_t width = ReadCount(pattern, i);
    std::optional<size_t> precision;
    // A '.' without digits means a precision of 0, which prints nothing of the argument.
    if (i < pattern.size() && pattern[i] == '.') precision = ReadCount(pattern, ++i);
    // A pattern that ends inside a placeholder, another letter than s, or too few arguments raise
    // an error; arguments left over are ignored.
    if (i >= pattern.size() || (pattern[i] != 's' && pattern[i] != 'S') || next >= args.size())
      FormatError(pattern);
    std::string arg = args[next++];
    // Cut first, then padded: "%5.2s" with "abc" gives three blanks and "ab", and "%-5.2s" puts
    // the blanks behind. Lengths count bytes, not characters.
    if (precision && arg.size() > *precision) arg.resize(*precision);
    const size_t pad = width > arg.size() ? width - arg.size() : 0;
    out += leftAlign ? arg + std::string(pad, ' ') : std::string(pad, ' ') + arg;
  }
  return out;
}

}  // namespace rg
