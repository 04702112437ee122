#pragma once
// Text of numbers and dates under the regional settings the host sets once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace rg {

struct FormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";  // d, dd, m, mm, yy, yyyy; '/' is DateSeparator
  std::string LongTimeFormat = "hh:nn:ss";     // h, hh, n, nn, s, ss; ':' is TimeSeparator
};

// The one place the settings live; the host writes it at start-up.
FormatSettings& GlobalFormatSettings();

// Patterns of '#', '0', ',' (grouping anywhere turns it on) and '.' (the first one
// marks the decimals), optional ';' sections for negative and zero values (an empty
// section falls back to the first); other characters, and anything quoted, print as
// they are. Rounds half away from zero on the shortest decimal form of the value, so
// 2.675 with "0.00" gives 2.68. An empty pattern gives FloatToStr.
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings);

// General format: up to 15 significant digits, no trailing zeros; scientific ("1E-6",
// "1.5E20") below 0.00001 or beyond 15 integer digits; "NAN", "INF", "-INF".
std::string FloatToStr(double value);
std::string FloatToStr(double value, const FormatSettings& settings);

// Optional sign, digits, one decimal separator of the settings, optional exponent;
// blanks around are ignored. Raises EConvertError naming the text.
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, const FormatSettings& settings);
std::optional<double> TryStrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& settings);

std::string IntToStr(int64_t value);
// Optional sign and decimal digits, blanks around ignored.
int64_t StrToInt(std::string_view text);  // EConvertError naming the text
std::optional<int64_t> TryStrToInt(std::string_view text);

// Date and time tokens: d dd m mm yy yyyy, h hh n nn s ss z zzz; an 'm' right after an
// 'h' means minutes. '/' and ':' print the settings' separators; quoted text is literal.
std::string FormatDateTime(std::string_view pattern, TDateTime value);
std::string FormatDateTime(std::string_view pattern, TDateTime value,
                           const FormatSettings& settings);

std::string DateToStr(TDateTime value);
std::string DateToStr(TDateTime value, const FormatSettings& settings);
std::string TimeToStr(TDateTime value);
std::string TimeToStr(TDateTime value, const FormatSettings& settings);
// The date, then a blank and the time unless the time of day is exactly zero.
std::string DateTimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value, const FormatSettings& settings);

// Day, month and year in the order of ShortDateFormat, split by DateSeparator; a year
// of one or two digits lands within 50 years of the current one. Raises EConvertError
// naming the text.
TDateTime StrToDate(std::string_view text);
TDateTime StrToDate(std::string_view text, const FormatSettings& settings);
// A date, optionally followed by blanks and a time h:n or h:n:s.
TDateTime StrToDateTime(std::string_view text);
TDateTime StrToDateTime(std::string_view text, const FormatSettings& settings);

// ISO forms used by the typed JSON: "2026-12-18" and "2026-12-18T10:30:00".
std::string DateTimeToIso(TDateTime value);
TDateTime IsoToDateTime(std::string_view text);  // EConvertError naming the text

// Replaces each %s in order; "%%" is a literal %. A width pads on the left ("%8s", or
// on the right with "%-8s") and a precision cuts ("%.3s"). Raises EConvertError for
// any other specifier and when the pattern asks for more arguments than given.
std::string Format(std::string_view pattern, const std::vector<std::string>& args);

// Applies an edit mask "mask;save-literals;blank" to a value as the edit box shows it;
// the two trailing fields are optional (literals saved, blank '_').
// Mask characters: '9' '0' '#' a digit, 'a' 'A' a letter or digit, 'l' 'L' a letter,
// 'c' 'C' any character; '>' upper-cases what follows, '<' lower-cases, "<>" stops
// either; '\' makes the next character literal; '!' is ignored; anything else is a
// literal.
// With save-literals 0 the value holds only the data characters and the literals are
// put in between; with 1 the value holds the literals too, in their places. The value's
// characters are placed, not checked; missing ones show as the blank character.
std::string FormatMaskText(std::string_view mask, std::string_view value);

}  // namespace rg
