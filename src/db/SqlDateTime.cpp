/*
 * Converts date-times to the text form the databases store and parses such text back. The parser
 * walks the text once from left to right: small readers share one position, each moves it past
 * what it accepted, and a false from one of them ends the parse with an empty result. Whatever
 * follows the date and time must look like a time zone.
 */
#include "db/SqlDateTime.h"

#include <cstdio>

#include "platform/Errors.h"

namespace rg {
namespace {

// Reads exactly `digits` decimal digits at `pos`.
bool ReadNumber(std::string_view text, size_t& pos, size_t digits, int& out) {
  if (pos + digits > text.size()) return false;
  int value = 0;
  for (size_t i = 0; i < digits; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // Position and result change only once all digits have matched, so a failed read leaves both as
  // they were.
  pos += digits;
  out = value;
  return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool ReadMilliseconds(std::string_view text, size_t& pos, int& ms) {
  if (pos >= text.size() || text[pos] != '.') return true;
  ++pos;
  int scale = 100;
  size_t start = pos;
  ms = 0;
  // The scale falls 100, 10, 1, 0, so ".25" gives 250 and ".123456" gives 123: digits past the
  // third are consumed but add nothing.
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, scale /= 10)
    ms += (text[pos] - '0') * scale;
  return pos > start;
}

bool ReadTime(std::string_view text, size_t& pos, DateParts& parts) {
  if (!ReadNumber(text, pos, 2, parts.hour) || !Expect(text, pos, ':') ||
      !ReadNumber(text, pos, 2, parts.minute))
    return false;
  // Seconds are optional, so "10:30" is a complete time.
  if (pos < text.size() && text[pos] == ':')
    return ReadNumber(text, ++pos, 2, parts.second) &&
           ReadMilliseconds(text, pos, parts.millisecond);
  return true;
}

// "Z", "+01", "-03:00", "+0530": PostgreSQL's timestamptz and ISO texts.
bool IsZone(std::string_view rest) {
  if (rest == "Z") return true;
  if (rest.empty() || (rest[0] != '+' && rest[0] != '-')) return false;
  for (char c : rest.substr(1))
    if ((c < '0' || c > '9') && c != ':') return false;
  // A sign needs at least two more characters: "+01" passes, "+1" does not.
  return rest.size() >= 3;
}

}  // namespace

std::string SqlDateTimeText(TDateTime value) {
  DateParts p = DecodeDateTime(value);
  char text[40];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
  if (HasTimeOfDay(value))
    n += std::snprintf(text + n, sizeof text - n, " %02d:%02d:%02d", p.hour, p.minute, p.second);
  if (p.millisecond != 0) std::snprintf(text + n, sizeof text - n, ".%03d", p.millisecond);
  return text;
}

std::optional<TDateTime> ParseSqlDateTime(std::string_view text) {
  DateParts parts;
  size_t pos = 0;
  if (!ReadNumber(text, pos, 4, parts.year) || !Expect(text, pos, '-') ||
      !ReadNumber(text, pos, 2, parts.month) || !Expect(text, pos, '-') ||
      !ReadNumber(text, pos, 2, parts.day))
    return std::nullopt;
  if (pos < text.size() && (text[pos] == ' ' || text[pos] == 'T')) {
    if (!ReadTime(text, ++pos, parts)) return std::nullopt;
  }
  if (pos < text.size() && !IsZone(text.substr(pos))) return std::nullopt;
  try {
    return EncodeDateTime(parts);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace rg
