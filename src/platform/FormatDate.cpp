// Date and time text under the regional settings, and the strict ISO form of the wire.
#include <chrono>
#include <cmath>

#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace rg {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string Padded(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// One token of a date pattern: `run` repeats of the same letter, case ignored.
void WriteToken(char letter, size_t run, bool minuteContext, const DateParts& p,
                const FormatSettings& s, std::string& out) {
  const size_t width = run >= 2 ? 2 : 1;
  switch (letter) {
    case 'd':
      out += Padded(p.day, width);
      break;
    case 'm':
      out += Padded(minuteContext ? p.minute : p.month, width);
      break;
    case 'y':
      out += run <= 2 ? Padded(p.year % 100, 2) : Padded(p.year, 4);
      break;
    case 'h':
      out += Padded(p.hour, width);
      break;
    case 'n':
      out += Padded(p.minute, width);
      break;
    case 's':
      out += Padded(p.second, width);
      break;
    case 'z':
      out += Padded(p.millisecond, run >= 3 ? 3 : 1);
      break;
    case '/':
      out.append(run, s.DateSeparator);
      break;
    case ':':
      out.append(run, s.TimeSeparator);
      break;
    default:
      out.append(run, letter);
      break;
  }
}

std::string Invalid(std::string_view text, const char* what) {
  return "'" + std::string(text) + "' is not a valid " + what;
}

// Reads 1 to `maxDigits` digits.
std::optional<int> ReadNumber(std::string_view text, size_t& i, size_t maxDigits) {
  const size_t start = i;
  int value = 0;
  while (i < text.size() && IsDigit(text[i]) && i - start < maxDigits)
    value = value * 10 + (text[i++] - '0');
  if (i == start || (i < text.size() && IsDigit(text[i]))) return std::nullopt;
  return value;
}

bool Expect(std::string_view text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

int CurrentYear() {
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return static_cast<int>(std::chrono::year_month_day(today).year());
}

// A two-digit year lands within 50 years of the current one, as the platform does.
int ExpandYear(int year) {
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
  return order.size() == 3 ? order : "dmy";
}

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
    if (order[field] == 'y') p.year = i - start <= 2 ? ExpandYear(*number) : *number;
  }
  return p;
}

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
  }
  return true;
}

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
  if (i != t.size()) return std::nullopt;
  return Encode(*parts);
}

// The three ISO lengths share one shape, in which 'd' stands for a digit.
bool MatchesIso(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.ddd";
  if (text.size() != 10 && text.size() != 19 && text.size() != 23) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (kShape[i] == 'd' ? !IsDigit(text[i]) : text[i] != kShape[i]) return false;
  return true;
}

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
  const DateParts parts = DecodeDateTime(value);
  std::string out;
  char lastToken = 0;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '"' || c == '\'') {
      const size_t end = pattern.find(c, i + 1);
      out += pattern.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
      i = end == std::string_view::npos ? pattern.size() : end + 1;
      continue;
    }
    const char letter = Lower(c);
    size_t run = 1;
    while (i + run < pattern.size() && Lower(pattern[i + run]) == letter) ++run;
    WriteToken(letter, run, lastToken == 'h', parts, settings, out);
    if (letter >= 'a' && letter <= 'z') lastToken = letter;
    i += run;
  }
  return out;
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
  std::string text = DateToStr(value, settings);
  if (value.value != std::trunc(value.value)) text += " " + TimeToStr(value, settings);
  return text;
}

TDateTime StrToDate(std::string_view text) {
  return StrToDate(text, GlobalFormatSettings());
}

TDateTime StrToDate(std::string_view text, const FormatSettings& settings) {
  if (auto value = ParseDateTime(text, settings, false)) return *value;
  throw EConvertError(Invalid(text, "date"));
}

TDateTime StrToDateTime(std::string_view text) {
  return StrToDateTime(text, GlobalFormatSettings());
}

TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings) {
  if (auto value = ParseDateTime(text, settings, true)) return *value;
  throw EConvertError(Invalid(text, "date and time"));
}

std::string DateTimeToIso(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  std::string text = Padded(p.year, 4) + "-" + Padded(p.month, 2) + "-" + Padded(p.day, 2);
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0) return text;
  text += "T" + Padded(p.hour, 2) + ":" + Padded(p.minute, 2) + ":" + Padded(p.second, 2);
  if (p.millisecond != 0) text += "." + Padded(p.millisecond, 3);
  return text;
}

TDateTime IsoToDateTime(std::string_view text) {
  std::optional<TDateTime> value;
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
  if (!value) throw EConvertError(Invalid(text, "ISO date"));
  return *value;
}

}  // namespace rg
