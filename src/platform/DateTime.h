#pragma once
// Date-time as days since 1899-12-30: the integral part is the day, the fraction the
// time of day, so adding 1.0 moves to the same time on the next day.
#include <compare>

namespace rg {

struct TDateTime {
  double value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double days) : value(days) {}

  constexpr TDateTime operator+(double days) const { return TDateTime(value + days); }
  constexpr TDateTime operator-(double days) const { return TDateTime(value - days); }
  constexpr double operator-(TDateTime other) const { return value - other.value; }
  constexpr auto operator<=>(const TDateTime&) const = default;
};

struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Raises EConvertError for a day that does not exist (2026-02-30) or a time out of range.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(const DateParts& parts);
DateParts DecodeDateTime(TDateTime value);
bool HasTimeOfDay(TDateTime value);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);
// The day alone (time of day dropped).
TDateTime DateOf(TDateTime value);

}  // namespace rg
