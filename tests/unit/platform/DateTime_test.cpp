/*
 * Checks the conversion between calendar parts and TDateTime, a double that counts days from
 * 1899-12-30 and keeps the time of day in its fraction. Known values pin the scale, and a walk
 * over the whole calendar then shows that encoding and decoding undo each other. The remaining
 * tests cover refused input, negative day numbers and rounding at midnight.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "platform/Errors.h"

namespace rg {
namespace {

// Tuples compare year first, then month, then day, so the calendar walk can use < on them as date
// order.
auto Ymd(const DateParts& p) {
  return std::make_tuple(p.year, p.month, p.day);
}
auto Hnsz(const DateParts& p) {
  return std::make_tuple(p.hour, p.minute, p.second, p.millisecond);
}

// Days 2 and 61 for 1 January and 1 March 1900 leave 31 + 28 days between them, so 1900 has no 29
// February.
TEST(DateTimeTest, KnownDayNumbers) {
  struct Case {
    int y, m, d;
    double days;
  } cases[] = {
      {1899, 12, 30, 0},      {1900, 1, 1, 2},      {1900, 3, 1, 61},
      {2000, 1, 1, 36526},    {2024, 2, 29, 45351}, {2026, 12, 18, 46374},
      {1600, 2, 29, -109512}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).value, c.days) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(Ymd(DecodeDateTime(TDateTime(c.days))), std::make_tuple(c.y, c.m, c.d));
  }
}

// Every day of the calendar decodes to a date that encodes back to it, and each day's
// date comes strictly after the day before's: no day is skipped or doubled.
TEST(DateTimeTest, EveryDayRoundTripsInOrder) {
  // This is the day before 0001-01-01. It is only compared, never encoded, since year 0 is
  // refused.
  auto previous = std::make_tuple(0, 12, 31);
  for (long day = -693593; day <= 2958465; ++day) {
    const DateParts p = DecodeDateTime(TDateTime(static_cast<double>(day)));
    ASSERT_EQ(EncodeDate(p.year, p.month, p.day).value, static_cast<double>(day)) << day;
    ASSERT_LT(previous, Ymd(p)) << day;
    previous = Ymd(p);
  }
}

TEST(DateTimeTest, RefusesDaysAndTimesThatDoNotExist) {
  // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is accepted
  // below.
  for (auto [y, m, d] : {std::tuple{2026, 2, 29},
                         {1900, 2, 29},
                         {2026, 13, 1},
                         {2026, 4, 31},
                         {2026, 1, 0},
                         {0, 1, 1},
                         {10000, 1, 1}})
    EXPECT_THROW(EncodeDate(y, m, d), EConvertError) << y << "-" << m << "-" << d;
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  for (DateParts p :
       {DateParts{2026, 1, 1, 24}, DateParts{2026, 1, 1, 0, 60}, DateParts{2026, 1, 1, 0, 0, 60},
        DateParts{2026, 1, 1, 0, 0, 0, 1000}, DateParts{2026, 1, 1, -1}})
    EXPECT_THROW(EncodeDateTime(p), EConvertError) << p.hour << ":" << p.minute;
}

TEST(DateTimeTest, FractionIsTheTimeOfDay) {
  const DateParts p = DecodeDateTime(TDateTime(36526.125));
  EXPECT_EQ(Ymd(p), std::make_tuple(2000, 1, 1));
  EXPECT_EQ(Hnsz(p), std::make_tuple(3, 0, 0, 0));

  // One day is exactly 1.0, so adding it moves the date into the leap day, and the time must
  // survive to the millisecond.
  const TDateTime morning = EncodeDateTime({2024, 2, 28, 10, 30, 15, 123});
  const DateParts next = DecodeDateTime(morning + 1.0);
  EXPECT_EQ(Ymd(next), std::make_tuple(2024, 2, 29));
  EXPECT_EQ(Hnsz(next), std::make_tuple(10, 30, 15, 123));
  EXPECT_EQ(DateOf(morning), EncodeDate(2024, 2, 28));
  EXPECT_TRUE(HasTimeOfDay(morning));
  EXPECT_FALSE(HasTimeOfDay(DateOf(morning)));
}

TEST(DateTimeTest, DaysBeforeDayZeroCountTheirTimeForward) {
  // The whole part is day -1 and the fraction counts forward from its midnight, so 06:00 gives
  // -1.25 and not -0.75.
  const TDateTime value = EncodeDateTime({1899, 12, 29, 6});
  EXPECT_EQ(value.value, -1.25);
  EXPECT_EQ(Hnsz(DecodeDateTime(value)), std::make_tuple(6, 0, 0, 0));
  EXPECT_EQ(DateOf(value).value, -1.0);
}

// The values are 0.0000000001 of a day, about 9 microseconds, short of midnight. That rounds to
// 24:00, which must carry into the date. For negative values the carry still goes to the later
// day, from day -1 to day 0.
TEST(DateTimeTest, AFractionJustShortOfMidnightRoundsToTheNextDay) {
  struct Case {
    double value;
    int y, m, d;
  } cases[] = {
      {46374.9999999999, 2026, 12, 19},
      {-1.9999999999, 1899, 12, 30},  // 1899-12-29 23:59:59.99999
      {-0.9999999999, 1899, 12, 31},  // 1899-12-30 23:59:59.99999
  };
  for (const Case& c : cases) {
    const DateParts p = DecodeDateTime(TDateTime(c.value));
    EXPECT_EQ(Ymd(p), std::make_tuple(c.y, c.m, c.d)) << c.value;
    EXPECT_EQ(Hnsz(p), std::make_tuple(0, 0, 0, 0)) << c.value;
  }
}

TEST(DateTimeTest, DecodeRefusesValuesOutsideTheCalendar) {
  // NaN compares false with every bound, so a plain check for too small or too large would let it
  // pass. The last two values lie one day outside each end of the calendar.
  for (double v : {std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity(), 1e300, -1e300, -693594.0, 2958466.0})
    EXPECT_THROW(DecodeDateTime(TDateTime(v)), EConvertError) << v;
}

}  // namespace
}  // namespace rg
