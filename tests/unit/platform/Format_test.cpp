/*
 * Pins down the conversions between numbers and text, the filling of text patterns and the
 * applying of input masks by comparing results with literal expectations. Number cases run either
 * as parameterised tests or as loops over local tables, and most failures print the input so the
 * row can be found. Two constant settings objects are shared: one with comma decimals, one with
 * dot decimals. Refusals are checked through the exception's code and through fragments of its
 * message, so the remaining wording can change freely.
 */
#include "platform/Format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Errors.h"

namespace rg {
namespace {

using ::testing::HasSubstr;

// The regional default (comma decimals, dot thousands) and the other common one.
const FormatSettings kComma{};
// The members are set by position, the decimal separator first and the thousands separator second.
// kComma above takes the defaults of FormatSettings instead, so changing those defaults changes
// what the comma expectations rest on.
const FormatSettings kDot{'.', ',', '/', ':', "dd/mm/yyyy", "hh:nn:ss"};

// One row carries the expected text for both settings, so a pattern cannot be added for one
// separator style alone.
struct FloatCase {
  const char* pattern;
  double value;
  const char* comma;
  const char* dot;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FloatCase. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const FloatCase& c, std::ostream* os) {
  *os << c.pattern << " " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

// Patterns are written with ',' for grouping and '.' for decimals whatever the settings; only the
// output changes. "#,##0.00000" with 1234.5 gives "1.234,50000" under kComma and "1,234.50000"
// under kDot.
TEST_P(FormatFloatTest, UnderBothSeparatorSettings) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(FormatFloat(c.pattern, c.value, kComma), c.comma) << c.pattern << " " << c.value;
  EXPECT_EQ(FormatFloat(c.pattern, c.value, kDot), c.dot) << c.pattern << " " << c.value;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        // The quantity patterns of the screens.
        FloatCase{"#,#####0.00000", 12.3456789, "12,34568", "12.34568"},
        FloatCase{"#,##0.00000", 1234.5, "1.234,50000", "1,234.50000"},
        FloatCase{"###0.00000", 1234.5, "1234,50000", "1234.50000"},
        FloatCase{"###0.00000", 0.5, "0,50000", "0.50000"},
        FloatCase{"#,#####0.00000", 1234567.891, "1.234.567,89100", "1,234,567.89100"},
        FloatCase{"##0.00000", 0, "0,00000", "0.00000"},
        FloatCase{"#,##0.00000", 0.1 + 0.2, "0,30000", "0.30000"},
        // Ties round away from zero on the decimal digits, not on the binary value.
        FloatCase{"0.00000", 0.000005, "0,00001", "0.00001"},
        FloatCase{"0.00000", 1.000005, "1,00001", "1.00001"},
        FloatCase{"0.00", 2.675, "2,68", "2.68"}, FloatCase{"0.00", 1.005, "1,01", "1.01"},
        FloatCase{"0.00", -1.005, "-1,01", "-1.01"}, FloatCase{"0", 534.5, "535", "535"},
        FloatCase{"0", 0.5, "1", "1"}, FloatCase{"0.00", 9.995, "10,00", "10.00"},
        FloatCase{"#,##0.00", 999999.995, "1.000.000,00", "1,000,000.00"},
        FloatCase{"0.00", 0.004, "0,00", "0.00"},
        // A negative that rounds to zero loses its sign.
        FloatCase{"0.00000", -0.000001, "0,00000", "0.00000"},
        FloatCase{"#,##0.00", -1234567.5, "-1.234.567,50", "-1,234,567.50"},
        // Beyond 18 integer digits the general format takes over, sections and all.
        FloatCase{"#,##0", 1e20, "1E20", "1E20"},
        FloatCase{"0.00;(0.00)", -1.5e19, "-1,5E19", "-1.5E19"},
        FloatCase{"0", 123456789012345678.0, "123456789012345680", "123456789012345680"},
        FloatCase{"0", 123456789, "123456789", "123456789"},
        FloatCase{"#,#,#,0", 1234567, "1.234.567", "1,234,567"},
        // '#' prints nothing where there is no digit, '0' always prints one.
        FloatCase{"#.##", 0.5, ",5", ".5"}, FloatCase{"0.##", 1, "1", "1"},
        FloatCase{"0.0#", 1.256, "1,26", "1.26"}, FloatCase{"0.0#", 1.5, "1,5", "1.5"},
        FloatCase{"000", 7, "007", "007"}, FloatCase{"0.00.0", 1.5, "1,500", "1.500"},
        // Sections, literals and the fall-backs.
        FloatCase{"0.00;(0.00);'zero'", -1.5, "(1,50)", "(1.50)"},
        FloatCase{"0.00;(0.00);'zero'", 0.001, "zero", "zero"},
        FloatCase{"0.00;(0.00);'zero'", 2, "2,00", "2.00"},
        FloatCase{"0.00;;'-'", -1.5, "-1,50", "-1.50"},
        FloatCase{"R$ #,##0.00", 1234.5, "R$ 1.234,50", "R$ 1,234.50"},
        FloatCase{"0.0 \"kg; net\"", 2, "2,0 kg; net", "2.0 kg; net"},
        FloatCase{"#,##0.00;;Zero", 0, "Zero", "Zero"}, FloatCase{"#.##", 0, "", ""},
        FloatCase{"0", -1234, "-1234", "-1234"},
        // Scientific sections: the placeholders before the exponent are the digits.
        FloatCase{"0.000E+00", 1234, "1,234E+03", "1.234E+03"},
        FloatCase{"0.000E+00", -1234, "-1,234E+03", "-1.234E+03"},
        FloatCase{"0.000E+00", 0.5, "5,000E-01", "5.000E-01"},
        FloatCase{"0.000E+00", 0, "0,000E+00", "0.000E+00"},
        FloatCase{"#.###E-0", 1234, "1,234E3", "1.234E3"},
        FloatCase{"#.###E-0", -1234, "-1,234E3", "-1.234E3"},
        FloatCase{"#.###E-0", 0.5, "5E-1", "5E-1"}, FloatCase{"#.###E-0", 0, "0E0", "0E0"},
        FloatCase{"00.00e+0", 1234, "12,34e+2", "12.34e+2"},
        FloatCase{"#,##0.0E+00", 1234567, "1234,6E+03", "1234.6E+03"},
        FloatCase{"0.00E+00", 9.996, "1,00E+01", "1.00E+01"},
        FloatCase{"0.0E+0000 'm'", 1.5e-300, "1,5E-0300 m", "1.5E-0300 m"},
        FloatCase{"0.0E+00;(0.0E+00);-", 0.00001, "1,0E-05", "1.0E-05"},
        FloatCase{"0.0E+00;(0.0E+00);-", -1e200, "(1,0E+200)", "(1.0E+200)"},
        FloatCase{"0.0 EUR", 2, "2,0 EUR", "2.0 EUR"}, FloatCase{"", 1.5, "1,5", "1.5"},
        FloatCase{"0.00", kNaN, "NAN", "NAN"}, FloatCase{"0.00", -kInf, "-INF", "-INF"}));

// A plain TEST can share this name because the parameterised tests register as
// "Patterns/FormatFloatTest", a different suite.
TEST(FormatFloatTest, RefusesAMalformedExponentNamingThePosition) {
  // Positions count from 1 over the whole pattern, not within a section. In "0;#E-x" the E is the
  // fourth character, and the value -1.5 selects that second section. A bad exponent is reported
  // at its E, while in "0.0E+00#" the exponent is complete and the placeholder after it, character
  // 8, is at fault. Four exponent digits are accepted in the table above; five are refused here.
  const std::pair<const char*, int> cases[] = {
      {"0.0E+", 4}, {"0.0E+00000", 4}, {"E+00", 1}, {"0.0E+00#", 8}, {"0;#E-x", 4}};
  for (const auto& [pattern, position] : cases) {
    try {
      FormatFloat(pattern, -1.5, kComma);
      // Records the failure without leaving the loop, so the remaining patterns still run. Without
      // this line a pattern that was wrongly accepted would pass unnoticed.
      ADD_FAILURE() << "no error for " << pattern;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::FormatPattern);
      EXPECT_THAT(e.Message(), HasSubstr("'" + std::string(pattern) + "'"));
      EXPECT_THAT(e.Message(), HasSubstr("at position " + std::to_string(position)));
    }
  }
}

// Holds the comma form only; the dot settings are covered by the round trip further down.
struct FloatToStrCase {
  double value;
  const char* comma;
};

void PrintTo(const FloatToStrCase& c, std::ostream* os) {
  *os << c.value;
}

class FloatToStrTest : public ::testing::TestWithParam<FloatToStrCase> {};

TEST_P(FloatToStrTest, GeneralFormat) {
  EXPECT_EQ(FloatToStr(GetParam().value, kComma), GetParam().comma);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    ::testing::Values(
        FloatToStrCase{0, "0"}, FloatToStrCase{-0.0, "0"}, FloatToStrCase{100, "100"},
        FloatToStrCase{1.5, "1,5"}, FloatToStrCase{-2.25, "-2,25"},
        FloatToStrCase{0.1 + 0.2, "0,3"}, FloatToStrCase{2.0 / 3, "0,666666666666667"},
        FloatToStrCase{123456789012345, "123456789012345"}, FloatToStrCase{1e15, "1E15"},
        FloatToStrCase{1234567890123456789.0, "1,23456789012346E18"},
        FloatToStrCase{0.00001, "0,00001"}, FloatToStrCase{0.0000123, "0,0000123"},
        FloatToStrCase{0.000001, "1E-6"}, FloatToStrCase{-1.5e-7, "-1,5E-7"},
        FloatToStrCase{kNaN, "NAN"}, FloatToStrCase{kInf, "INF"}, FloatToStrCase{-kInf, "-INF"}));

// Text and reader must be given the same settings, so the whole sweep runs once for each. The
// exponents stay inside the double range even after the largest mantissa is applied.
TEST(FloatToStrTest, ReadsBackThroughStrToFloatAcrossMagnitudes) {
  for (const FormatSettings* settings : {&kComma, &kDot}) {
    for (int exponent = -300; exponent <= 300; exponent += 7) {
      for (double mantissa : {1.0, -1.23456789012345, 9.87654321098765, 5.5}) {
        const double value = mantissa * std::pow(10.0, exponent);
        const std::string text = FloatToStr(value, *settings);
        const double back = StrToFloat(text, *settings);
        // Fifteen digits do not restore every double exactly, so the tolerance is relative.
        // Rounding at the fifteenth digit costs at most 5e-15 of the value. A fixed tolerance
        // would accept anything near 1e-300 and almost nothing near 1e295.
        EXPECT_NEAR(back, value, std::fabs(value) * 1e-14) << text;
      }
    }
  }
}

struct ReadCase {
  const char* text;
  double value;
};

// The quotes make leading and trailing white space visible in a failure report.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class StrToFloatAccepts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StrToFloatAccepts, UnderCommaSettings) {
  EXPECT_DOUBLE_EQ(StrToFloat(GetParam().text, kComma), GetParam().value) << GetParam().text;
}

// Surrounding white space, including tabs and line ends, is ignored, and digits on one side of the
// separator are enough. A magnitude too small for a double reads as 0, whereas one too large is
// among the rejected texts below. Length alone is no reason to refuse: the long run of leading
// zeros still reads as 1.5.
INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatAccepts,
                         ::testing::Values(ReadCase{"1,5", 1.5}, ReadCase{" -2,25 ", -2.25},
                                           ReadCase{"+3", 3}, ReadCase{",5", 0.5},
                                           ReadCase{"5,", 5}, ReadCase{"0", 0},
                                           ReadCase{"\t7\n", 7}, ReadCase{"1e3", 1000},
                                           ReadCase{"1,5E-2", 0.015}, ReadCase{"1E+2", 100},
                                           ReadCase{"1e-400", 0},
                                           ReadCase{"000000000000000000000000000001,5", 1.5}));

class StrToFloatRejects : public ::testing::TestWithParam<const char*> {};

// The two entry points must agree: whatever yields no value from one must raise from the other.
TEST_P(StrToFloatRejects, UnderCommaSettings) {
  EXPECT_EQ(TryStrToFloat(GetParam(), kComma), std::nullopt) << GetParam();
  EXPECT_THROW(StrToFloat(GetParam(), kComma), EConvertError) << GetParam();
}

// Thousands separators are not read back, so "1.234,5" is refused although FormatFloat can write
// such text. Hexadecimal, "nan" and "inf", which C's strtod takes, are refused too. The last text
// has an exponent too long for a 64-bit integer and must be rejected rather than wrapped round.
INSTANTIATE_TEST_SUITE_P(Texts, StrToFloatRejects,
                         ::testing::Values("", " ", "abc", "1.5", "1.234,5", "1,2,3", "--1", "+-1",
                                           "1e", "1e+", "e5", ",", "-", "1 2", "R$ 1", "1e400",
                                           "0x10", "nan", "inf", "1,5e2,5",
                                           "1e99999999999999999999"));

TEST(StrToFloatTest, UsesTheSettingsSeparatorAndNamesTheText) {
  EXPECT_DOUBLE_EQ(StrToFloat("1.5", kDot), 1.5);
  // The configured separator replaces the comma; it is not accepted in addition to it.
  EXPECT_EQ(TryStrToFloat("1,5", kDot), std::nullopt);
  try {
    StrToFloat("abc", kComma);
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::NotANumber);
    EXPECT_THAT(e.Message(), HasSubstr("\"abc\""));
    // Detail is compared in full and quotes the text with single quotes, while Message is only
    // searched for the text in double quotes.
    EXPECT_EQ(e.Detail(), "'abc' is not a valid floating point value");
  }
}

// The largest 64-bit value is accepted and the next one, 9223372036854775808, is refused instead
// of wrapping or being clamped. White space may surround the number but not separate the sign from
// its digits. Whole numbers in exponent form, such as "1e3", are refused as well.
TEST(StrToIntTest, AcceptsSignedDecimalsOnly) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt(" -7 "), -7);
  EXPECT_EQ(StrToInt("+3"), 3);
  EXPECT_EQ(StrToInt("9223372036854775807"), INT64_MAX);
  for (const char* text :
       {"", "x", "1,5", "1.5", "9223372036854775808", "1e3", "- 1", "+-1", "--1", "+", "12a"})
    EXPECT_EQ(TryStrToInt(text), std::nullopt) << text;
  try {
    StrToInt("x");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::NotAnInteger);
    EXPECT_THAT(e.Message(), HasSubstr("\"x\""));
    EXPECT_EQ(e.Detail(), "'x' is not a valid integer value");
  }
  EXPECT_EQ(IntToStr(-1234567), "-1234567");
}

// A width pads on the left, or on the right after '-': "ab" in "%5s" gets three spaces in front. A
// precision cuts, so "%.2s" keeps "ab" of "abcd". "%%" uses up no argument, and surplus arguments
// are ignored.
TEST(FormatTest, ReplacesTextArgumentsInOrder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"%s", {"a"}, "a"},
      {"Produto %s sem estoque em %s", {"10", "18/12"}, "Produto 10 sem estoque em 18/12"},
      {"100%%", {}, "100%"},
      {"[%5s]", {"ab"}, "[   ab]"},
      {"[%-5s]", {"ab"}, "[ab   ]"},
      {"[%.2s]", {"abcd"}, "[ab]"},
      {"no arguments", {"unused"}, "no arguments"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.pattern, c.args), c.expected) << c.pattern;
}

// Covers too few arguments, a specifier other than s, and patterns that end before their specifier
// is complete. All of them raise the same code, with the whole pattern quoted in the message.
TEST(FormatTest, RefusesMissingArgumentsAndOtherSpecifiers) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"%s %s", {"a"}}, {"%d", {"1"}}, {"50%", {}}, {"%5", {"a"}}, {"%-", {"a"}}};
  for (const auto& [pattern, args] : cases) {
    try {
      Format(pattern, args);
      ADD_FAILURE() << "no error for " << pattern;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::FormatMismatch);
      EXPECT_THAT(e.Message(), HasSubstr("'" + std::string(pattern) + "'"));
    }
  }
}

// A mask has three parts split by semicolons: the picture, a flag, and the character shown for
// unfilled places, '_' when left empty. Flag 0 means the value comes without the literals, so
// "0102" under "99.99.999;0;_" gives "01.02.___"; flag 1 means it already contains them. '>' and
// '<' force upper and lower case until the next such mark, and "<>" ends the forcing. A backslash
// makes the next character a literal, even a semicolon. An empty mask gives empty text whatever
// the value.
TEST(FormatMaskTextTest, AppliesMasks) {
  struct Case {
    const char* mask;
    const char* value;
    const char* expected;
  } cases[] = {
      {">aaaa;0; ", "ab12", "AB12"},
      {">aaaa;0; ", "ab", "AB  "},
      {">aaaa;0;", "ab", "AB__"},
      {"99.99.999;0;_", "0102003", "01.02.003"},
      {"99.99.999;0;_", "0102", "01.02.___"},
      {"99.99.999;1;_", "01.02.003", "01.02.003"},
      {"99-99", "12-34", "12-34"},  // literals are saved unless the mask says otherwise
      {"<LL;0;_", "AB", "ab"},
      {">l<ll;0;_", "aBC", "Abc"},
      {">l<>ll;0;_", "aBC", "ABC"},
      {"!\\(99\\)0000-0000;0;_", "1132345678", "(11)3234-5678"},
      {"\\;99;0;*", "7", ";7*"},
      {"", "abc", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMaskText(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

}  // namespace
}  // namespace rg
