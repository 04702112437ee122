#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg {
namespace {

const FormatSettings kDefault{};

TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return EncodeDateTime({y, m, d, h, n, s, ms});
}

TEST(DateTextTest, PrintsUnderTheSettings) {
  struct Case {
    TDateTime value;
    const char* date;
    const char* dateTime;
  } cases[] = {
      {At(2026, 12, 18), "18/12/2026", "18/12/2026"},
      {At(2026, 12, 18, 10, 30), "18/12/2026", "18/12/2026 10:30:00"},
      {TDateTime(0), "30/12/1899", "30/12/1899"},
      {TDateTime(36526.125), "01/01/2000", "01/01/2000 03:00:00"},
      {At(2024, 2, 29, 23, 59, 59), "29/02/2024", "29/02/2024 23:59:59"},
      {At(1, 1, 1), "01/01/0001", "01/01/0001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateToStr(c.value, kDefault), c.date);
    EXPECT_EQ(DateTimeToStr(c.value, kDefault), c.dateTime);
  }
  EXPECT_EQ(TimeToStr(TDateTime(0.5), kDefault), "12:00:00");

  FormatSettings us = kDefault;
  us.ShortDateFormat = "m/d/yy";
  us.DateSeparator = '-';
  us.LongTimeFormat = "h:nn";
  us.TimeSeparator = '.';
  EXPECT_EQ(DateTimeToStr(At(2026, 1, 5, 9, 7), us), "1-5-26 9.07");
}

TEST(DateTextTest, FormatDateTimeTokens) {
  const TDateTime value = At(2026, 1, 5, 9, 7, 3, 45);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:mm:ss.zzz", value, kDefault), "2026-01-05 09:07:03.045");
  EXPECT_EQ(FormatDateTime("d/m/yy h:n:s z", value, kDefault), "5/1/26 9:7:3 45");
  EXPECT_EQ(FormatDateTime("'dia' dd \"de\" mm", value, kDefault), "dia 05 de 01");
  EXPECT_EQ(FormatDateTime("YYYYMMDD", value, kDefault), "20260105");
}

TEST(DateTextTest, StrToDateReadsTheShortDateOrder) {
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"18/12/2026", At(2026, 12, 18)}, {"1/2/2024", At(2024, 2, 1)},
      {"29/02/2024", At(2024, 2, 29)},  {" 18/12/2026 ", At(2026, 12, 18)},
      {"18/12/26", At(2026, 12, 18)},   {"30/12/1899", TDateTime(0)},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToDate(c.text, kDefault), c.expected) << c.text;

  FormatSettings iso = kDefault;
  iso.ShortDateFormat = "yyyy-mm-dd";
  iso.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2026-12-18", iso), At(2026, 12, 18));
  FormatSettings us = kDefault;
  us.ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(StrToDate("12/18/2026", us), At(2026, 12, 18));
}

TEST(DateTextTest, StrToDateRefusesWhatIsNoDay) {
  for (const char* text :
       {"32/13/2026", "29/02/2026", "29/02/1900", "00/12/2026", "18-12-2026", "18/12",
        "18/12/2026 10:30", "", "aa/bb/cccc", "18/12/20260", "1/1/0000", "118/12/2026", "18//2026"})
    EXPECT_THROW(StrToDate(text, kDefault), EConvertError) << text;
  try {
    StrToDate("32/13/2026", kDefault);
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'32/13/2026' is not a valid date");
  }
}

TEST(DateTextTest, StrToDateTimeTakesAnOptionalTime) {
  EXPECT_EQ(StrToDateTime("18/12/2026 10:30", kDefault), At(2026, 12, 18, 10, 30));
  EXPECT_EQ(StrToDateTime("18/12/2026  10:30:15", kDefault), At(2026, 12, 18, 10, 30, 15));
  EXPECT_EQ(StrToDateTime("18/12/2026", kDefault), At(2026, 12, 18));
  for (const char* text : {"18/12/2026 25:00", "18/12/2026 10", "18/12/2026 10:60",
                           "18/12/2026 10:30:", "18/12/2026 10:30:00 x", "10:30"})
    EXPECT_THROW(StrToDateTime(text, kDefault), EConvertError) << text;
  EXPECT_THAT([] { StrToDateTime("18/12/2026 25:00", kDefault); },
              ::testing::ThrowsMessage<EConvertError>(
                  ::testing::StrEq("'18/12/2026 25:00' is not a valid date and time")));
}

TEST(DateTextTest, DateTimeTextReadsBack) {
  for (double day = -693593; day < 2958465; day += 997.25) {
    const TDateTime value(day);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value, kDefault), kDefault), value) << day;
  }
}

TEST(IsoDateTest, BothWays) {
  struct Case {
    TDateTime value;
    const char* iso;
  } cases[] = {
      {At(2026, 12, 18), "2026-12-18"},
      {At(2026, 12, 18, 10, 30), "2026-12-18T10:30:00"},
      {At(2026, 12, 18, 10, 30, 0, 123), "2026-12-18T10:30:00.123"},
      {At(2026, 12, 18, 0, 0, 0, 1), "2026-12-18T00:00:00.001"},
      {TDateTime(0), "1899-12-30"},
      {At(1899, 12, 29, 6), "1899-12-29T06:00:00"},
      {At(1, 1, 1), "0001-01-01"},
      {At(9999, 12, 31, 23, 59, 59, 999), "9999-12-31T23:59:59.999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTimeToIso(c.value), c.iso);
    EXPECT_EQ(IsoToDateTime(c.iso), c.value) << c.iso;
  }
}

TEST(IsoDateTest, ReadsOnlyTheExactForms) {
  for (const char* text :
       {"2026-12-18T10:30", "2026-12-18 10:30:00", "2026-13-01", "2026-02-29", "26-12-18",
        "2026-12-18T24:00:00", "2026-12-18T10:30:00.1", "2026-12-18Z", "", "0000-01-01",
        "2026-12-18T10:30:00+01:00", " 2026-12-18", "2026/12/18", "+026-12-18"})
    EXPECT_THROW(IsoToDateTime(text), EConvertError) << text;
  EXPECT_THAT([] { IsoToDateTime("2026-13-01"); },
              ::testing::ThrowsMessage<EConvertError>(::testing::HasSubstr("'2026-13-01'")));
}

}  // namespace
}  // namespace rg
