// Date and time text under the regional settings, and the strict ISO form of the wire.
#include <chrono>
#include <cmath>

#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/PatternError.h"
#include "platform/Text.h"

namespace rg {
namespace {

// Folds ASCII letters alone, so the bytes of accented UTF-8 text pass through unchanged and the
// result doesn't depend on the C locale.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Pads with zeros but never cuts: width 2 turns 5 into "05", and width 1 leaves 18 as "18". This
// is why "d" and "dd" can share one call.
std::string Padded(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// `at` must not be beyond the end of `text`, because the unsigned subtraction would wrap round and
// let the substr through to throw.
bool StartsWithText(std::string_view text, size_t at, std::string_view word) {
  return text.size() - at >= word.size() && SameText(text.substr(at, word.size()), word);
}

// A pattern's nested formats (c, ddddd, t, ...) may name each other; a loop is refused.
constexpr int kMostNestedFormats = 4;

// Renders one value. Write walks the pattern and hands each run of equal letters to Token, which
// appends the text and calls Write again for tokens that stand for a whole format of the settings.
// The value is decoded once, in the constructor, and the settings are held by reference, so they
// must outlive the writer.
class DateWriter {
 public:
  DateWriter(TDateTime value, const FormatSettings& settings)
      : value_(value), parts_(DecodeDateTime(value)), settings_(settings) {}

  std::string Write(std::string_view pattern, int depth = 0) {
    // The caller's pattern runs at depth 0 and each nested format one deeper, so a ShortDateFormat
    // of "ddddd", which names itself, stops at depth 5 instead of exhausting the stack. The error
    // names the nested pattern reached, not the caller's.
    if (depth > kMostNestedFormats)
      RaisePatternError(pattern, 0, "the settings' formats name each other in a loop");
    std::string out;
    // The last letter seen, lower-cased, which decides whether an 'm' is minutes or a month.
    // Quoted text and punctuation leave it alone, so the "mm" of "hh:mm" still follows an 'h'. It
    // is local to this call, so an 'h' outside a nested format has no effect inside it.
    char lastLetter = 0;
    for (size_t i = 0; i < pattern.size();) {
      const char c = pattern[i];
      if (c == '"' || c == '\'') {
        // A quote that is not closed makes the rest of the pattern literal. Two quotes in a row
        // print nothing.
        const size_t end = pattern.find(c, i + 1);
        out += pattern.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
        i = end == std::string_view::npos ? pattern.size() : end + 1;
        continue;
      }
      // Must come before the run is measured, otherwise the 'm' of "am/pm" would be read as a
      // month and its '/' as the date separator.
      if (const size_t marker = HalfDayMarker(pattern, i)) {
        out += HalfDayText(pattern.substr(i, marker));
        i += marker;
        // Ends the reach of an earlier 'h': in "hh am/pm mm" the "mm" is the month.
        lastLetter = 'a';
        continue;
      }
      const char letter = Lower(c);
      size_t run = 1;
      while (i + run < pattern.size() && Lower(pattern[i + run]) == letter) ++run;
      Token(pattern, i, letter, run, lastLetter == 'h', depth, out);
      if (letter >= 'a' && letter <= 'z') lastLetter = letter;
      i += run;
    }
    return out;
  }

 private:
  // The length of an am/pm, a/p or ampm marker at `at`, or 0.
  static size_t HalfDayMarker(std::string_view pattern, size_t at) {
    for (std::string_view marker : {"am/pm", "ampm", "a/p"})
      if (StartsWithText(pattern, at, marker)) return marker.size();
    return 0;
  }

  // Whether an am/pm marker follows `at` outside quoted text.
  static bool TwelveHourClock(std::string_view pattern, size_t at) {
    // Quotes are tracked here as in Write, so a quoted "am/pm" doesn't switch the clock. The scan
    // starts at the hour token, so a marker standing before the 'h' leaves that hour on the
    // 24-hour clock.
    char quote = 0;
    for (size_t i = at; i < pattern.size(); ++i) {
      const char c = pattern[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (HalfDayMarker(pattern, i)) {
        return true;
      }
    }
    return false;
  }

  bool Morning() const { return parts_.hour < 12; }

  std::string HalfDayText(std::string_view marker) const {
    // The marker's length tells which one it is: 5 is "am/pm", 3 is "a/p" and 4 is "ampm". The
    // first two are cut from the pattern itself, which keeps the letter case written there:
    // "AM/PM" prints "AM" or "PM".
    if (marker.size() == 5) return std::string(marker.substr(Morning() ? 0 : 3, 2));
    if (marker.size() == 3) return std::string(1, marker[Morning() ? 0 : 2]);
    return Morning() ? settings_.TimeAMString : settings_.TimePMString;
  }

  std::string DateAndTime(int depth) {
    std::string text = Write(settings_.ShortDateFormat, depth + 1);
    // Tests the fraction of the raw value rather than the decoded parts. A whole number is
    // midnight and gets the date alone.
    if (value_.value != std::trunc(value_.value))
      text += " " + Write(settings_.LongTimeFormat, depth + 1);
    return text;
  }

  int Hour(std::string_view pattern, size_t at) const {
    if (!TwelveHourClock(pattern, at)) return parts_.hour;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    return parts_.hour % 12 == 0 ? 12 : parts_.hour % 12;
  }

  // `letter` is already lower-cased, while `run` counts the characters at `at` in either case, so
  // "DD" and "dd" are the same token. `afterHour` matters to 'm' alone. A run that is no valid
  // token raises through `refuse`.
  void Token(std::string_view pattern, size_t at, char letter, size_t run, bool afterHour,
             int depth, std::string& out) {
    const auto refuse = [&](const char* what) { RaisePatternError(pattern, at, what); };
    const auto tooLong = [&](size_t longest) {
      if (run > longest) refuse("a run of the same letter longer than any token");
    };
    const size_t width = run >= 2 ? 2 : 1;
    switch (letter) {
      case 'c':
        tooLong(1);
        out += DateAndTime(depth);
        return;
      case 'd':
        tooLong(6);
        if (run <= 2) out += Padded(parts_.day, width);
        // DayOfWeek counts from 1 for Sunday, and the name arrays start at index 0 with Sunday.
        if (run == 3) out += settings_.ShortDayNames[DayOfWeek(value_) - 1];
        if (run == 4) out += settings_.LongDayNames[DayOfWeek(value_) - 1];
        if (run == 5) out += Write(settings_.ShortDateFormat, depth + 1);
        if (run == 6) out += Write(settings_.LongDateFormat, depth + 1);
        return;
      case 'm':
        tooLong(4);
        // Only one or two letters can mean minutes; "mmm" and "mmmm" are month names even after an
        // 'h'.
        if (run <= 2) out += Padded(afterHour ? parts_.minute : parts_.month, width);
        if (run == 3) out += settings_.ShortMonthNames[parts_.month - 1];
        if (run == 4) out += settings_.LongMonthNames[parts_.month - 1];
        return;
      case 'y':
        if (run != 2 && run != 4) refuse("a year is yy or yyyy");
        out += run == 2 ? Padded(parts_.year % 100, 2) : Padded(parts_.year, 4);
        return;
      case 'h':
        tooLong(2);
        out += Padded(Hour(pattern, at), width);
        return;
      case 'n':
        tooLong(2);
        out += Padded(parts_.minute, width);
        return;
      case 's':
        tooLong(2);
        out += Padded(parts_.second, width);
        return;
      case 'z':
        if (run != 1 && run != 3) refuse("milliseconds are z or zzz");
        // The run is the width: 7 milliseconds print as "7" with z and "007" with zzz.
        out += Padded(parts_.millisecond, run);
        return;
      case 't':
        tooLong(2);
        out += Write(run == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, depth + 1);
        return;
      case 'e':
      // Even a single 'e' or 'g' is refused, so words holding these letters must be quoted in a
      // pattern, as the ' de ' of the default LongDateFormat is.
      case 'g':
        refuse("era tokens are not supported");
        return;
      case '/':
        // Separators are repeated as often as they are written, so "//" prints two.
        out.append(run, settings_.DateSeparator);
        return;
      case ':':
        out.append(run, settings_.TimeSeparator);
        return;
      default:
        // Copied from the pattern rather than built from `letter`, which has lost its case.
        out += pattern.substr(at, run);
        return;
    }
  }

  TDateTime value_;
  DateParts parts_;
  const FormatSettings& settings_;
};

// `kind` names the value for support.
EConvertError Invalid(std::string_view text, ErrorCode code, const char* kind) {
  return EConvertError(ErrorText(code, {std::string(text)}),
                       "'" + std::string(text) + "' is not a valid " + kind);
}

// Reads 1 to `maxDigits` digits.
std::optional<int> ReadNumber(std::string_view text, size_t& i, size_t maxDigits) {
  const size_t start = i;
  int value = 0;
  while (i < text.size() && IsDigit(text[i]) && i - start < maxDigits)
    value = value * 10 + (text[i++] - '0');
  // A further digit is a failure, not a place to stop: "123" read with at most 2 digits gives
  // nothing instead of 12 with a 3 left over. At most 4 digits are asked for in this file, so the
  // int can't overflow.
  if (i == start || (i < text.size() && IsDigit(text[i]))) return std::nullopt;
  return value;
}

// Leaves `i` where it was on a mismatch, which lets ReadTime use it to probe for optional parts.
bool Expect(std::string_view text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

int CurrentYear() {
  // The system clock is read without a time zone, so this is the year in UTC.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

// A two-digit year lands within 50 years of the current one, as the platform does.
int ExpandYear(int year) {
  // The window is the 100 years starting at `base`. If the current year is 2026, base is 1976 and
  // the century added is 1900: 80 gives 1980, while 30 gives 1930, which lies before base and
  // becomes 2030.
  const int base = CurrentYear() - 50;
  year += base / 100 * 100;
  return year < base ? year + 100 : year;
}

// The order day, month and year take in the pattern: "dd/mm/yyyy" gives "dmy".
std::string FieldOrder(std::string_view pattern) {
  std::string order;
  for (char c : pattern) {
    const char l = Lower(c);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == std::string::npos) order += l;
  }
  // A pattern lacking one of the three fields can't give an order, so day, month, year is assumed.
  // ReadDate relies on exactly three letters.
  return order.size() == 3 ? order : "dmy";
}

// Checks the shape of the text only; whether the day exists in that month is left to Encode. `i`
// ends just past the date, so the caller can see what follows.
std::optional<DateParts> ReadDate(std::string_view text, size_t& i, const FormatSettings& s) {
  DateParts p;
  const std::string order = FieldOrder(s.ShortDateFormat);
  for (size_t field = 0; field < 3; ++field) {
    if (field > 0 && !Expect(text, i, s.DateSeparator)) return std::nullopt;
    const size_t start = i;
    const auto number = ReadNumber(text, i, order[field] == 'y' ? 4 : 2);
    if (!number) return std::nullopt;
    if (order[field] == 'd') p.day = *number;
    if (order[field] == 'm') p.month = *number;
    // The number of digits typed decides, not the value: "26" is expanded to a full year, but
    // "0026" stays year 26.
    if (order[field] == 'y') p.year = i - start <= 2 ? ExpandYear(*number) : *number;
  }
  return p;
}

// Hour and minute are required. Once a second time separator has been read, seconds are too, so
// "10:30:" fails. On failure `p` may be partly filled, and the caller drops it.
bool ReadTime(std::string_view text, size_t& i, const FormatSettings& s, DateParts& p) {
  const auto hour = ReadNumber(text, i, 2);
  if (!hour || !Expect(text, i, s.TimeSeparator)) return false;
  const auto minute = ReadNumber(text, i, 2);
  if (!minute) return false;
  p.hour = *hour;
  p.minute = *minute;
  if (Expect(text, i, s.TimeSeparator)) {
    const auto second = ReadNumber(text, i, 2);
    if (!second) return false;
    p.second = *second;
    if (Expect(text, i, '.') || Expect(text, i, s.DecimalSeparator)) {
      // Exactly three digits: ".5" could mean 5 or 500 milliseconds.
      const size_t start = i;
      const auto millisecond = ReadNumber(text, i, 3);
      if (!millisecond || i - start != 3) return false;
      p.millisecond = *millisecond;
    }
  }
  return true;
}

// Turns the exception for impossible parts into an empty result, so the public functions can raise
// one error that names the whole text.
std::optional<TDateTime> Encode(const DateParts& p) {
  try {
    return EncodeDateTime(p);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

std::optional<TDateTime> ParseDateTime(std::string_view text, const FormatSettings& s,
                                       bool allowTime) {
  const std::string t = Trim(text);
  size_t i = 0;
  auto parts = ReadDate(t, i, s);
  if (!parts) return std::nullopt;
  if (allowTime && i < t.size() && t[i] == ' ') {
    while (i < t.size() && t[i] == ' ') ++i;
    if (!ReadTime(t, i, s, *parts)) return std::nullopt;
  }
  // Everything must be consumed. This is also what makes StrToDate refuse "18/12/2026 10:30",
  // since without `allowTime` the reading stops at the blank.
  if (i != t.size()) return std::nullopt;
  return Encode(*parts);
}

// The three ISO lengths share one shape, in which 'd' stands for a digit.
bool MatchesIso(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.ddd";
  // Besides picking the three forms (date, with time, with milliseconds), this keeps the index
  // below within kShape, which has 23 characters.
  if (text.size() != 10 && text.size() != 19 && text.size() != 23) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (kShape[i] == 'd' ? !IsDigit(text[i]) : text[i] != kShape[i]) return false;
  return true;
}

// Checks nothing itself: the range must lie within the text and hold digits, which MatchesIso has
// established before the calls.
int DigitsAt(std::string_view text, size_t start, size_t count) {
  int value = 0;
  for (size_t i = start; i < start + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

std::string FormatDateTime(std::string_view pattern, TDateTime value) {
  return FormatDateTime(pattern, value, GlobalFormatSettings());
}

std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings) {
  return DateWriter(value, settings).Write(pattern.empty() ? "c" : pattern);
}

std::string DateToStr(TDateTime value) {
  return DateToStr(value, GlobalFormatSettings());
}

std::string DateToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::string TimeToStr(TDateTime value) {
  return TimeToStr(value, GlobalFormatSettings());
}

std::string TimeToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

std::string DateTimeToStr(TDateTime value) {
  return DateTimeToStr(value, GlobalFormatSettings());
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

TDateTime StrToDate(std::string_view text) {
  return StrToDate(text, GlobalFormatSettings());
}

TDateTime StrToDate(std::string_view text, const FormatSettings& settings) {
  // The parser is shared with StrToDateTime, where the time is optional, so a date alone is
  // accepted by both.
  if (auto value = ParseDateTime(text, settings, false)) return *value;
  throw Invalid(text, ErrorCode::NotADate, "date");
}

TDateTime StrToDateTime(std::string_view text) {
  return StrToDateTime(text, GlobalFormatSettings());
}

TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings) {
  if (auto value = ParseDateTime(text, settings, true)) return *value;
  throw Invalid(text, ErrorCode::NotADateTime, "date and time");
}

std::string DateTimeToIso(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  std::string text = Padded(p.year, 4) + "-" + Padded(p.month, 2) + "-" + Padded(p.day, 2);
  // Midnight gives the 10-character form, and milliseconds appear only when they are not zero. The
  // three possible lengths are the ones MatchesIso accepts.
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) return text;
  text += "T" + Padded(p.hour, 2) + ":" + Padded(p.minute, 2) + ":" + Padded(p.second, 2);
  if (p.millisecond != 0) text += "." + Padded(p.millisecond, 3);
  return text;
}

TDateTime IsoToDateTime(std::string_view text) {
  std::optional<TDateTime> value;
  // Strict: blanks around the text, a lower-case 't' or a zone suffix don't match. The fixed
  // offsets below depend on this check having passed. Both a wrong shape and parts that Encode
  // refuses leave `value` empty and end in the same error.
  if (MatchesIso(text)) {
    DateParts p;
    p.year = DigitsAt(text, 0, 4);
    p.month = DigitsAt(text, 5, 2);
    p.day = DigitsAt(text, 8, 2);
    if (text.size() > 10) {
      p.hour = DigitsAt(text, 11, 2);
      p.minute = DigitsAt(text, 14, 2);
      p.second = DigitsAt(text, 17, 2);
    }
    if (text.size() > 19) p.millisecond = DigitsAt(text, 20, 3);
    value = Encode(p);
  }
  if (!value) throw Invalid(text, ErrorCode::NotAnIsoDate, "ISO date");
  return *value;
}

}  // namespace rg
