/*
 * Checks how dates and times are printed and read as text under given FormatSettings. Printing
 * covers the settings' own short forms and free patterns in Brazilian and English settings, and
 * reading covers dates, dates with times and the ISO forms. The settings are passed in, so these
 * tests do not depend on the global ones. Refused input must raise EConvertError, in several cases
 * with the offending text in its message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg {
namespace {

const FormatSettings kDefault{};

// Builds the expected values through EncodeDateTime, so a date that does not exist raises an error
// here and does not turn into a wrong expectation.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  return EncodeDateTime({y, m, d, h, n, s, ms});
}

// DateTimeToStr leaves the time out when it is exactly midnight, so a pure date prints the same
// through both functions.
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

  // The slash and colon in a format stand for the separators of the settings, so "m/d/yy" prints
  // as 1-5-26 and "h:nn" as 9.07.
  FormatSettings us = kDefault;
  us.ShortDateFormat = "m/d/yy";
  us.DateSeparator = '-';
  us.LongTimeFormat = "h:nn";
  us.TimeSeparator = '.';
  EXPECT_EQ(DateTimeToStr(At(2026, 1, 5, 9, 7), us), "1-5-26 9.07");
}

// One pattern and value with the text expected under each of the two settings. The two texts
// differ where names, the settings' own formats or their half-day markers come in.
struct FormatDateTimeCase {
  const char* pattern;
  TDateTime value;
  const char* brazil;
  const char* english;
};

// Called by GoogleTest to show a failing case by its pattern rather than as raw bytes.
void PrintTo(const FormatDateTimeCase& c, std::ostream* os) {
  *os << '"' << c.pattern << "\" as " << c.brazil;
}

// Monday 2026-01-05 09:07:03.045 and Saturday 2026-06-13 15:04:05.
const TDateTime kMonday = At(2026, 1, 5, 9, 7, 3, 45);
// An afternoon time, so 15 and 3 tell the 24-hour clock from the 12-hour one. kMonday has
// one-digit fields instead, which show where zeros are padded.
const TDateTime kSaturday = At(2026, 6, 13, 15, 4, 5);

class FormatDateTimeTest : public ::testing::TestWithParam<FormatDateTimeCase> {};

TEST_P(FormatDateTimeTest, UnderBrazilianAndEnglishSettings) {
  const FormatDateTimeCase& c = GetParam();
  EXPECT_EQ(FormatDateTime(c.pattern, c.value, FormatSettingsFor("pt-BR")), c.brazil) << c.pattern;
  EXPECT_EQ(FormatDateTime(c.pattern, c.value, FormatSettingsFor("en-US")), c.english) << c.pattern;
}

// "mm" is the month in "yyyy-mm-dd" but the minutes after an hour, as in "hh:mm". The number of
// d's picks the form: day number up to two, names for three and four, the short date for five and
// the long date for six. An empty pattern acts like "c", which drops the time at midnight. On the
// 12-hour clock both midnight and noon print as 12.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTimeTest,
    ::testing::Values(
        FormatDateTimeCase{"yyyy-mm-dd hh:mm:ss.zzz", kMonday, "2026-01-05 09:07:03.045",
                           "2026-01-05 09:07:03.045"},
        FormatDateTimeCase{"d/m/yy h:n:s z", kMonday, "5/1/26 9:7:3 45", "5/1/26 9:7:3 45"},
        FormatDateTimeCase{"'dia' dd \"de\" mm", kMonday, "dia 05 de 01", "dia 05 de 01"},
        FormatDateTimeCase{"YYYYMMDD", kMonday, "20260105", "20260105"},
        // Names of the settings.
        FormatDateTimeCase{"ddd dddd", kMonday, "seg segunda-feira", "Mon Monday"},
        FormatDateTimeCase{"ddd dddd", kSaturday, "sáb sábado", "Sat Saturday"},
        FormatDateTimeCase{"dddd", At(1899, 12, 29, 6), "sexta-feira", "Friday"},
        FormatDateTimeCase{"mmm mmmm", kSaturday, "jun junho", "Jun June"},
        FormatDateTimeCase{"MMM", At(2026, 3, 1), "mar", "Mar"},
        // The settings' own formats.
        FormatDateTimeCase{"ddddd", kMonday, "05/01/2026", "1/5/2026"},
        FormatDateTimeCase{"dddddd", kMonday, "segunda-feira, 5 de janeiro de 2026",
                           "Monday, January 5, 2026"},
        FormatDateTimeCase{"c", kSaturday, "13/06/2026 15:04:05", "6/13/2026 3:04:05 PM"},
        FormatDateTimeCase{"c", At(2026, 6, 13), "13/06/2026", "6/13/2026"},
        FormatDateTimeCase{"", kMonday, "05/01/2026 09:07:03", "1/5/2026 9:07:03 AM"},
        FormatDateTimeCase{"t", kSaturday, "15:04", "3:04 PM"},
        FormatDateTimeCase{"tt", kSaturday, "15:04:05", "3:04:05 PM"},
        // Half-day markers: the hour before them counts 1 to 12.
        FormatDateTimeCase{"hh:nn am/pm", kSaturday, "03:04 pm", "03:04 pm"},
        FormatDateTimeCase{"h:nn AM/PM", kMonday, "9:07 AM", "9:07 AM"},
        FormatDateTimeCase{"h Am/pM", kSaturday, "3 pM", "3 pM"},
        FormatDateTimeCase{"h a/p", kSaturday, "3 p", "3 p"},
        FormatDateTimeCase{"h A/P", kMonday, "9 A", "9 A"},
        FormatDateTimeCase{"hhampm", kSaturday, "03PM", "03PM"},
        FormatDateTimeCase{"h am/pm", At(2026, 1, 5), "12 am", "12 am"},
        FormatDateTimeCase{"h am/pm", At(2026, 1, 5, 12, 30), "12 pm", "12 pm"},
        FormatDateTimeCase{"hh 'am/pm'", kSaturday, "15 am/pm", "15 am/pm"},
        FormatDateTimeCase{"\"The meeting is on \"dddd, mmmm d, yyyy\" at \"hh:mm AM/PM",
                           At(1995, 2, 15, 10, 30),
                           "The meeting is on quarta-feira, fevereiro 15, 1995 at 10:30 AM",
                           "The meeting is on Wednesday, February 15, 1995 at 10:30 AM"}));

TEST(FormatDateTimeTest, RefusesEraTokensAndOverlongRunsNamingThePosition) {
  // Positions count from 1 and name the start of the refused token, not the character where the
  // run gets too long: in "d ddddddd" the seven d's start at 3.
  const std::pair<const char*, int> cases[] = {{"dd e mm", 4},   {"gg yyyy", 1}, {"yyy", 1},
                                               {"d ddddddd", 3}, {"ss.zz", 4},   {"hhh", 1},
                                               {"mmmmm", 1},     {"y", 1},       {"ccc", 1}};
  for (const auto& [pattern, position] : cases) {
    try {
      FormatDateTime(pattern, kMonday, kDefault);
      // ADD_FAILURE records the failure and goes on, so the remaining patterns are still tried.
      ADD_FAILURE() << "no error for " << pattern;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::FormatPattern);
      EXPECT_THAT(e.Message(), ::testing::HasSubstr("'" + std::string(pattern) + "'"));
      EXPECT_THAT(e.Message(), ::testing::HasSubstr("at position " + std::to_string(position)));
    }
  }
  // "c" expands to the short date format, and "ddddd" stands for that same format, so expanding it
  // would never end. It has to be refused with an error.
  FormatSettings loop = kDefault;
  loop.ShortDateFormat = "ddddd";
  EXPECT_THROW(FormatDateTime("c", kMonday, loop), EConvertError);
  EXPECT_THROW(FormatSettingsFor("fr-FR"), EConvertError);
}

// Leading zeros may be left out, blanks around the text are ignored, and the two-digit year 26 is
// read as 2026.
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

  // The order of the fields and the separator both come from the settings. "12/18/2026" is valid
  // only with the month first, since there is no month 18.
  FormatSettings iso = kDefault;
  iso.ShortDateFormat = "yyyy-mm-dd";
  iso.DateSeparator = '-';
  EXPECT_EQ(StrToDate("2026-12-18", iso), At(2026, 12, 18));
  FormatSettings us = kDefault;
  us.ShortDateFormat = "mm/dd/yyyy";
  EXPECT_EQ(StrToDate("12/18/2026", us), At(2026, 12, 18));
}

TEST(DateTextTest, StrToDateRefusesWhatIsNoDay) {
  // Besides days that do not exist, the list has a wrong separator, a missing or empty part, a
  // time after the date, and days or years with too many digits.
  for (const char* text :
       {"32/13/2026", "29/02/2026", "29/02/1900", "00/12/2026", "18-12-2026", "18/12",
        "18/12/2026 10:30", "", "aa/bb/cccc", "18/12/20260", "1/1/0000", "118/12/2026", "18//2026"})
    EXPECT_THROW(StrToDate(text, kDefault), EConvertError) << text;
  // The loop above already requires this text to raise, so only the contents of the error are
  // checked here: the message quotes the text in double quotes, and the detail words it
  // separately.
  try {
    StrToDate("32/13/2026", kDefault);
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::NotADate);
    EXPECT_THAT(e.Message(), ::testing::HasSubstr("\"32/13/2026\""));
    EXPECT_EQ(e.Detail(), "'32/13/2026' is not a valid date");
  }
}

// Milliseconds may follow a point or a comma, and the two-digit year 49 becomes 2049.
TEST(DateTextTest, StrToDateTimeTakesAnOptionalTime) {
  struct Case {
    const char* text;
    TDateTime expected;
  } cases[] = {
      {"18/12/2026 10:30", At(2026, 12, 18, 10, 30)},
      {"18/12/2026  10:30:15", At(2026, 12, 18, 10, 30, 15)},
      {"18/12/2026", At(2026, 12, 18)},
      {"05/06/49 01:02:03.004", At(2049, 6, 5, 1, 2, 3, 4)},
      {"18/12/2026 10:30:15,250", At(2026, 12, 18, 10, 30, 15, 250)},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToDateTime(c.text, kDefault), c.expected) << c.text;
  // A time needs at least hours and minutes. Milliseconds need all three digits and must follow
  // the seconds, so "15.5" and "10:30.500" are both refused.
  for (const char* text :
       {"18/12/2026 25:00", "18/12/2026 10", "18/12/2026 10:60",
        "18/12/2026 10:30:", "18/12/2026 10:30:00 x", "10:30", "18/12/2026 10:30:15.5",
        "18/12/2026 10:30:15.1234", "18/12/2026 10:30.500", "18/12/2026 10:30:15."})
    EXPECT_THROW(StrToDateTime(text, kDefault), EConvertError) << text;
  EXPECT_THAT([] { StrToDateTime("18/12/2026 25:00", kDefault); },
              ::testing::ThrowsMessage<EConvertError>(
                  ::testing::StrEq("\"18/12/2026 25:00\" não é uma data e hora válida.")));
}

TEST(DateTextTest, DateTimeTextReadsBack) {
  // The quarter in the step moves the time on by six hours each round and is exact in a double, so
  // values can be compared for equality. The walk steps from -504.25 to 493. Values between -1 and
  // 0 would not read back, since -0.25 and 0.25 both mean 06:00 on 1899-12-30 and print the same
  // text.
  for (double day = -693593; day < 2958465; day += 997.25) {
    const TDateTime value(day);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(value, kDefault), kDefault), value) << day;
  }
}

// Each row is checked in both directions. The time is left out at midnight and the milliseconds
// when they are zero, but one millisecond past midnight brings back the full form.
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

// Accepted are a date alone, a date with T and full seconds, and that with three digits of
// milliseconds. Zone marks, blanks and shorter times are refused. "+026" has the width of a year
// but is not four digits.
TEST(IsoDateTest, ReadsOnlyTheExactForms) {
  for (const char* text :
       {"2026-12-18T10:30", "2026-12-18 10:30:00", "2026-13-01", "2026-02-29", "26-12-18",
        "2026-12-18T24:00:00", "2026-12-18T10:30:00.1", "2026-12-18Z", "", "0000-01-01",
        "2026-12-18T10:30:00+01:00", " 2026-12-18", "2026/12/18", "+026-12-18"})
    EXPECT_THROW(IsoToDateTime(text), EConvertError) << text;
  EXPECT_THAT([] { IsoToDateTime("2026-13-01"); },
              ::testing::ThrowsMessage<EConvertError>(::testing::HasSubstr("\"2026-13-01\"")));
}

}  // namespace
}  // namespace rg
