#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

#include "platform/JsonEvents.h"
#include "tests/unit/support/IgnoredJsonEvents.h"
#include "tests/unit/support/LibraryJsonEvents.h"

namespace rg {
namespace {

// The events as one line of text: numbers keep their kind, doubles their exact bits.
struct EventLog final : JsonEvents {
  // Grows with each event and is never cleared, so every reading needs a fresh EventLog.
  std::string log;

  void Put(const std::string& event) { log += (log.empty() ? "" : " ") + event; }
  void Null() override { Put("null"); }
  void Boolean(bool value) override { Put(value ? "true" : "false"); }
  void Integer(int64_t value) override { Put("i" + std::to_string(value)); }
  void Unsigned(uint64_t value) override { Put("u" + std::to_string(value)); }
  void Float(double value) override {
    char text[64];
    std::snprintf(text, sizeof text, "d%a", value);
    Put(text);
  }
  void String(std::string_view value) override { Put("s<" + std::string(value) + ">"); }
  void StartObject() override { Put("{"); }
  void Key(std::string_view key) override { Put("k<" + std::string(key) + ">"); }
  void EndObject() override { Put("}"); }
  void StartArray() override { Put("["); }
  void EndArray() override { Put("]"); }
};

// The log of a text, ending in "!" when the text is not JSON.
std::string Events(std::string_view text) {
  EventLog log;
  // Events delivered before the fault stay in the log: "[1,2" gives "[ i1 i2 !". This is how the
  // cases fix the place where reading stops.
  if (!ReadJsonEvents(text, log)) log.Put("!");
  return log.log;
}

std::string LibraryLog(std::string_view text) {
  EventLog log;
  if (!test::LibraryReadJsonEvents(text, log)) log.Put("!");
  return log.log;
}

// The texts are std::string rather than character pointers because some contain NUL bytes. A row
// clears asTheLibrary only where the two parsers are meant to differ.
struct Case {
  const char* name;
  std::string text;
  std::string events;
  bool asTheLibrary = true;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class JsonParserTest : public ::testing::TestWithParam<Case> {};

// Each case also goes through the library parser, which must give the same events, and
// the same ones before a fault.
TEST_P(JsonParserTest, GivesTheEventsOfTheLibraryParser) {
  const Case& c = GetParam();
  EXPECT_EQ(Events(c.text), c.events);
  if (c.asTheLibrary) {
    EXPECT_EQ(LibraryLog(c.text), c.events);
  }
}

const Case kCases[] = {
    // Structure and white space.
    {"EmptyContainers", " {} [] ", "{ } !"},
    {"Nested", "{\"a\":[1,{\"b\":null}],\"\":true}", "{ k<a> [ i1 { k<b> null } ] k<> true }"},
    {"SpaceEverywhere", " \t\r\n[ 1 , \"x\" ]\n", "[ i1 s<x> ]"},
    {"ByteOrderMark", "\xEF\xBB\xBF[false]", "[ false ]"},
    {"HalfAByteOrderMark", "\xEF\xBB[]", "!"},
    {"DuplicateKeysPassOn", R"({"a":1,"a":2})", "{ k<a> i1 k<a> i2 }"},
    // Numbers: whole numbers that fit 64 bits are integers, the rest doubles.
    {"Integers", "[0,-0,42,-7]", "[ i0 i0 i42 i-7 ]"},
    {"Int64Bounds", "[9223372036854775807,-9223372036854775808]",
     "[ i9223372036854775807 i-9223372036854775808 ]"},
    {"AboveInt64", "18446744073709551615", "u18446744073709551615"},
    {"AboveUint64", "18446744073709551616", "d0x1p+64"},
    {"BelowInt64", "-9223372036854775809", "d-0x1p+63"},
    {"NegativeZeroDouble", "-0.0", "d-0x0p+0"},
    {"Exponents", "[1e2,1E+2,25e-1,0.5e0]", "[ d0x1.9p+6 d0x1.9p+6 d0x1.4p+1 d0x1p-1 ]"},
    {"ShortestRoundTrip", "0.1", "d0x1.999999999999ap-4"},
    // Decimals whose digits fit a double and those that do not, on each side of 2^53
    // and of 22 digits after the point, all rounded as strtod rounds them.
    {"DecimalsRoundAsStrtod",
     "[12.625,-1234.5678,900719925474099.1,9007199254740991.5,0.0000000000000000000001,"
     "0.00000000000000000000001]",
     "[ d0x1.94p+3 d-0x1.34a456d5cfaadp+10 d0x1.9999999999999p+49 d0x1p+53 "
     "d0x1.e392010175ee6p-74 d0x1.82db34012b251p-77 ]"},
    {"Denormal", "4.9406564584124654e-324", "d0x0.0000000000001p-1022"},
    {"UnderflowsToZero", "[1e-400,-1e-400,0.000e-99999999999]", "[ d0x0p+0 d-0x0p+0 d0x0p+0 ]"},
    {"Overflows", "[1e309", "[ !"},
    {"LongWholeNumberOverflows", "1" + std::string(400, '0'), "!"},
    {"HugeExponentOfZero", "0e99999999999999999999", "d0x0p+0"},
    {"LeadingZero", "[01]", "[ i0 !"},
    {"BareMinus", "[-]", "[ !"},
    {"PlusSign", "+1", "!"},
    {"NoFractionDigits", "1.", "!"},
    {"NoExponentDigits", "1e+", "!"},
    {"LeadingPoint", ".5", "!"},
    // Strings.
    {"Escapes", R"("\"\\\/\b\f\n\r\t")", "s<\"\\/\b\f\n\r\t>"},
    {"UnicodeEscapes", R"(["\u00e7\u00C7","\u20AC","\u0000"])",
     std::string("[ s<çÇ> s<€> s<") + '\0' + "> ]"},
    {"SurrogatePair", R"("\ud83d\ude00")", "s<😀>"},
    {"LoneHighSurrogate", R"("\ud83d")", "!"},
    {"HighSurrogateThenOther", R"("\ud83d\u0041")", "!"},
    {"LoneLowSurrogate", R"("\ude00")", "!"},
    {"ShortUnicodeEscape", R"("\u12")", "!"},
    {"UnknownEscape", R"("\x41")", "!"},
    {"Utf8Text", "\"açúcar € 😀\"", "s<açúcar € 😀>"},
    {"DeleteIsPlain", "\"\x7f\"", "s<\x7f>"},
    {"ControlCharacter", "\"a\tb\"", "!"},
    {"OverlongUtf8", "\"\xC0\xAF\"", "!"},
    {"EncodedSurrogate", "\"\xED\xA0\x80\"", "!"},
    {"AboveU10FFFF", "\"\xF4\x90\x80\x80\"", "!"},
    {"TruncatedUtf8", "\"\xE2\x82\"", "!"},
    {"StrayContinuation", "\"\x80\"", "!"},
    {"NulInsideText", std::string("[\"a\0b\"]", 7), "[ !"},
    // Long strings are scanned eight bytes at a time: what ends a plain run must be
    // found anywhere in a block, and a string with an escape is no view of the text.
    {"SpecialsPastEightBytes",
     "[\"abcdefghij\\\"klmnopq\\u0041rs\",\"0123456789éxyz\",{\"key\\u0021 with space\":"
     "\"abcdefghi\x01\"}]",
     "[ s<abcdefghij\"klmnopqArs> s<0123456789éxyz> { k<key! with space> !"},
    // Truncated input and what follows the value.
    {"Empty", "", "!"},
    {"OnlySpace", "  ", "!"},
    {"UnclosedArray", "[1,2", "[ i1 i2 !"},
    {"UnclosedString", "[\"abc", "[ !"},
    {"TrailingComma", "[1,]", "[ i1 !"},
    {"MissingColon", R"({"a" 1})", "{ k<a> !"},
    {"KeyNotText", "{1:2}", "{ !"},
    {"CutLiteral", "[tru", "[ !"},
    {"MisspeltLiteral", "nul1", "!"},
    {"TrailingGarbage", "[1]x", "[ i1 ] !"},
    // The library took a NUL for the end of the text and ignored whatever followed.
    {"TrailingNul", std::string("null\0[", 6), "null !", false},
    {"WrongCloser", "[1}", "[ i1 !"},
};

// The row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JsonParserTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Nesting is followed on the heap: a depth no value has must not exhaust the stack.
TEST(JsonParserDepthTest, FollowsNestingOfAnyDepth) {
  constexpr size_t kDepth = 1'000'000;
  struct Depth final : IgnoredJsonEvents {
    size_t now = 0, most = 0;
    void StartArray() override { most = std::max(most, ++now); }
    void EndArray() override { --now; }
  } depth;
  const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_TRUE(ReadJsonEvents(text, depth));
  EXPECT_EQ(depth.most, kDepth);
  EXPECT_EQ(depth.now, 0u);
  EXPECT_FALSE(ReadJsonEvents(text.substr(0, text.size() - 1), depth));
}

}  // namespace
}  // namespace rg
