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
// marks the decimals), optional ';' sections for negative and zero values. Rounds half
// away from zero on the decimal digits of the value.
std::string FormatFloat(std::string_view pattern, double value);
std::string FormatFloat(std::string_view pattern, double value, const FormatSettings& settings);

// General format: up to 15 significant digits, no trailing zeros.
std::string FloatToStr(double value);
std::string FloatToStr(double value, const FormatSettings& settings);

// Optional sign, digits, one decimal separator of the settings, optional exponent;
// blanks around are ignored. Raises EConvertError naming the text.
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, const FormatSettings& settings);
std::optional<double> TryStrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text, const FormatSettings& settings);

std::string IntToStr(int64_t value);
int64_t StrToInt(std::string_view text);  // EConvertError naming the text

std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
// The date, then a blank and the time unless the time of day is exactly zero.
std::string DateTimeToStr(TDateTime value);
TDateTime StrToDate(std::string_view text);      // EConvertError naming the text
TDateTime StrToDateTime(std::string_view text);  // date, optionally followed by a time

// ISO forms used by the typed JSON: "2026-12-18" and "2026-12-18T10:30:00".
std::string DateTimeToIso(TDateTime value);
TDateTime IsoToDateTime(std::string_view text);  // EConvertError naming the text

// Replaces each %s in order; "%%" is a literal %. Raises EConvertError when the pattern
// asks for more arguments than given.
std::string Format(std::string_view pattern, const std::vector<std::string>& args);

// Applies an edit mask ("mask;save-literals;blank") to a value as the edit box shows it.
std::string FormatMaskText(std::string_view mask, std::string_view value);

}  // namespace rg
