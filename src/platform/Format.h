#pragma once
// Text of numbers and dates under the regional settings the host sets once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace rg {

// The defaults are Brazil's; FormatSettingsFor gives the English (United States) ones.
struct FormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd/mm/yyyy";  // '/' is DateSeparator
  std::string LongTimeFormat = "hh:nn:ss";     // ':' is TimeSeparator
  std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // January first; days Sunday first.
  std::array<std::string, 12> ShortMonthNames{"jan", "fev", "mar", "abr", "mai", "jun",
                                              "jul", "ago", "set", "out", "nov", "dez"};
  std::array<std::string, 12> LongMonthNames{"janeiro",  "fevereiro", "março",    "abril",
                                             "maio",     "junho",     "julho",    "agosto",
                                             "setembro", "outubro",   "novembro", "dezembro"};
  std::array<std::string, 7> ShortDayNames{"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  std::array<std::string, 7> LongDayNames{"domingo",      "segunda-feira", "terça-feira",
                                          "quarta-feira", "quinta-feira",  "sexta-feira",
                                          "sábado"};
};

// "pt-BR" or "en-US" (case ignored); any other name raises EConvertError.
FormatSettings FormatSettingsFor(std::string_view locale);

// The one place the settings live; the host writes it at start-up.
FormatSettings& GlobalFormatSettings();

// Patterns of '#', '0', ',' (grouping anywhere turns it on) and '.' (the first one
// marks the decimals), optional ';' sections for negative and zero values (an empty
// section falls back to the first); other characters, and anything quoted, print as
// they are. Rounds half away from zero on the shortest decimal form of the value, so
// 2.675 with "0.00" gives 2.68. An empty pattern gives FloatToStr.
// "E+", "E-", "e+" or "e-" followed by one to four '0' switches to scientific notation:
// the placeholders before it are the significant digits, the integer ones stand before
// the point, and the '0's give the exponent's least digits; "E+" always signs the
// exponent, "E-" only when negative ("0.000E+00" gives "1.234E+03" for 1234). Without
// it, a value of more than 18 integer digits gets the general format ("1E20").
// A malformed exponent raises EConvertError naming the pattern and the position.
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

// Date and time tokens: d dd m mm yy yyyy, h hh n nn s ss z zzz; an 'm' or "mm" after
// an 'h' means minutes. ddd dddd and mmm mmmm are the settings' day and month names,
// ddddd and dddddd the short and long date formats, t and tt the short and long time
// formats, c the short date and, unless the time is exactly midnight, the long time
// (also what an empty pattern gives). am/pm, a/p (in the letter case written) and ampm
// (the settings' strings) mark the half of the day and put the h before them on a
// 12-hour clock. '/' and ':' print the settings' separators; quoted text is literal, as
// is any character that is no token. Era tokens (e, g) and runs of a letter longer than
// the tokens raise EConvertError naming the pattern and the position.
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
// A date, optionally followed by blanks and a time h:n, h:n:s or h:n:s.zzz (three digits
// of milliseconds after a '.' or the settings' decimal separator).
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
