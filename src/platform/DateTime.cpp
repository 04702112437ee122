/*
 * Converts between calendar dates with a time of day and a single count of days in which
 * 1899-12-30 is zero. Encoding checks the parts, counts the days from 1970 and shifts that count
 * to the 1899 base; decoding splits the number into day and milliseconds and goes the other way.
 * HasTimeOfDay and DayOfWeek build on decoding, so they share its rounding to the millisecond and
 * its range check.
 */
#include "platform/DateTime.h"

#include <cmath>

#include "platform/Errors.h"

namespace rg {
namespace {

// Negative because the base lies before 1970: subtracting it turns a 1970 count into a TDateTime
// value (1970-01-01 gives 0 + 25569), adding it turns one back.
constexpr long kDaysFrom1970To1899_12_30 = -25569;
constexpr double kMillisPerDay = 86400000.0;
constexpr double kFirstDay = -693593.0;  // 0001-01-01
constexpr double kLastDay = 2958465.0;   // 9999-12-31

// Howard Hinnant's civil-date algorithms, counting days from 1970-01-01.
long DaysFromCivil(int y, int m, int d) {
  // The year is taken to begin in March, which puts the leap day at its end; January and February
  // thus belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is lowered first to round down: -1 gives
  // era -1, not 0.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Days since 1 March. The fraction 153/5 reproduces the run of 31 and 30 day months: April,
  // month 1, starts at day 31 and May, month 2, at day 61.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes out the leap days so that 365 divides evenly into years 0 to 399. On the last day of an
  // era, 146096, the corrected 145999 gives 399, where the plain division would give 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the array; EncodeDate tests it before it calls this.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    throw EConvertError(
        ErrorText(ErrorCode::NoSuchDate,
                  {std::to_string(day), std::to_string(month), std::to_string(year)}),
        "Invalid date: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
            std::to_string(day));
  }
  return TDateTime(
      static_cast<double>(DaysFromCivil(year, month, day) - kDaysFrom1970To1899_12_30));
}

TDateTime EncodeDateTime(const DateParts& p) {
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59 ||
      p.millisecond < 0 || p.millisecond > 999) {
    // The time is checked before the date, so when both are wrong the time is the one reported.
    const std::string time =
        std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" + std::to_string(p.second);
    throw EConvertError(ErrorText(ErrorCode::NoSuchTime, {time}), "Invalid time: " + time);
  }
  const double day = EncodeDate(p.year, p.month, p.day).value;
  // For 06:00 this is 21600000, a quarter of a day: on day 2 the result is 2.25, on day -1 it is
  // -1.25.
  const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
  // Days before 1899-12-30 carry the time of day as a positive fraction of a negative number.
  return TDateTime(day >= 0 ? day + ms / kMillisPerDay : day - ms / kMillisPerDay);
}

// The range test is negated so that NaN, which fails every comparison, is refused too. The bounds
// reach almost a day further out because the fraction points away from zero: -693593.75 is still
// the first day, at 18:00.
DateParts DecodeDateTime(TDateTime value) {
  // Outside years 1 to 9999 the day number no longer fits the calendar (or a long).
  if (!(value.value > kFirstDay - 1 && value.value < kLastDay + 1))
    throw EConvertError(ErrorCode::DateOutOfRange,
                        "Invalid date-time value: it lies outside the years 1 to 9999");
  DateParts p;
  // Truncation, not floor: -1.25 is day -1 at 06:00, and floor would make it day -2.
  const double whole = std::trunc(value.value);
  // Rounding absorbs the error of binary fractions, which truncation could turn into a time one
  // millisecond early.
  long long ms = std::llround(std::fabs(value.value - whole) * kMillisPerDay);
  long day = static_cast<long>(whole);
  if (ms >= static_cast<long long>(kMillisPerDay)) {  // rounded up to the next midnight
    // The fraction counts forward in time on either side of day zero, so the next
    // midnight is always the following calendar day.
    ms = 0;
    ++day;
  }
  CivilFromDays(day + kDaysFrom1970To1899_12_30, p.year, p.month, p.day);
  p.millisecond = static_cast<int>(ms % 1000);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.minute = static_cast<int>(ms / 60000 % 60);
  // Needs no modulo: after the carry above, ms is below one day and the hour at most 23.
  p.hour = static_cast<int>(ms / 3600000);
  return p;
}

bool HasTimeOfDay(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  return p.hour != 0 || p.minute != 0 || p.second != 0 || p.millisecond != 0;
}

int DayOfWeek(TDateTime value) {
  const DateParts p = DecodeDateTime(value);
  // Encoding the decoded date again gives the day after the carry, so a value that rounds up to
  // midnight counts as the next day.
  const long day = static_cast<long>(EncodeDate(p.year, p.month, p.day).value);
  // The remainder of a negative day is negative, from -6 to 0; adding 13 makes it positive and
  // sets the phase. Day 0 gives 13 % 7 + 1 = 7, Saturday; day -1 gives 12 % 7 + 1 = 6, Friday.
  return static_cast<int>((day % 7 + 13) % 7) + 1;  // day 0, 1899-12-30, was a Saturday
}

TDateTime DateOf(TDateTime value) {
  // Cuts toward zero, which keeps the day on both sides of day zero: -1.25 becomes -1. Unlike
  // DecodeDateTime it neither rounds to the millisecond nor checks the range.
  return TDateTime(std::trunc(value.value));
}

}  // namespace rg
