/*
 * Checks that the elements of a JSON array can be cut out of a text as exact pieces of its source,
 * without decoding them. Two tables give a text and the pieces expected from it: one for an array
 * in a top-level member, one for an array inside a nested object. Each case runs again with more
 * white space in front, and the answer must stay the same.
 */
#include "platform/JsonElementSpans.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rg {
namespace {

using Elements = std::optional<std::vector<std::string>>;

struct Case {
  const char* name;
  std::string text;
  // No value means no usable array was found; an empty vector means the array is there and holds
  // nothing.
  Elements elements;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing parameter prints as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Longer than a 64-byte block, so at some shifts the run fills a whole block and its parity must
// carry across. With 81 the next quote is escaped; one more backslash makes 82, and the quote
// closes the string.
const std::string kBackslashes(81, '\\');  // odd: the last one escapes what follows

// Expected pieces keep inner spaces and escapes as written, but lose the white space around them.
const Case kCases[] = {
    {"Empty", R"({"result":[ ]})", std::vector<std::string>{}},
    {"NestedValuesAndSpaces",
     "\r\n{ \"id\" : 1 ,\t\"result\" :\n[ 1 ,\t{\"a\":[2,{\"b\":3}]} ,[[],[ ]], \"x\"\n] , "
     "\"refs\":{}}",
     std::vector<std::string>{"1", R"({"a":[2,{"b":3}]})", "[[],[ ]]", R"("x")"}},
    {"StringsHoldingStructure", R"({"result":["],[{}", "a\",b", "\\", "c\\\"]", "\u005d,"]})",
     std::vector<std::string>{R"("],[{}")", R"("a\",b")", R"("\\")", R"("c\\\"]")",
                              R"("\u005d,")"}},
    {"LongRunsOfBackslashes",
     R"({"result":[")" + kBackslashes + R"("]", ")" + kBackslashes + R"(\"]})",
     std::vector<std::string>{"\"" + kBackslashes + "\"]\"", "\"" + kBackslashes + "\\\""}},
    {"KeyOnlyAtTheTopLevel", R"({"id":"result","note":{"result":[9]},"result":[1]})",
     std::vector<std::string>{"1"}},
    {"FirstPlainKeyTaken", R"({"res\u0075lt":[9],"result":[1],"result":[2]})",
     std::vector<std::string>{"1"}},
    {"TextAfterTheArrayNotRead", R"({"result":[1]} [)", std::vector<std::string>{"1"}},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"result\":[1]}", std::vector<std::string>{"1"}},
    {"NotAnObject", R"([{"result":[1]}])", std::nullopt},
    {"NoMember", R"({"id":1,"note":{"result":[1]}})", std::nullopt},
    {"NotAnArray", R"({"result":{"a":[1]},"id":1})", std::nullopt},
    {"EndsInTheArray", R"({"result":[1,{"a":"]}"})", std::nullopt},
    {"EmptyElement", R"({"result":[1,,2]})", std::nullopt},
    {"NoText", "", std::nullopt},
};

class JsonElementSpansTest : public ::testing::TestWithParam<Case> {};

// The text is read in blocks of 64 bytes: shifted by every offset, each string, escape
// and bracket of a case falls on every place of a block, its edges included.
TEST_P(JsonElementSpansTest, FindsTheElementsAtEveryOffset) {
  const Case& c = GetParam();
  // 130 is two blocks and two bytes, so every position within a block comes up at least twice.
  for (size_t shift = 0; shift <= 130; ++shift) {
    // The spaces go after a byte order mark, which only the first bytes may be.
    std::string text = c.text;
    text.insert(c.text.starts_with("\xEF\xBB\xBF") ? 3 : 0, shift, ' ');
    // Made anew for each shift and left without a value when no spans come back, so one comparison
    // tells a refusal from an empty array.
    Elements found;
    if (const auto spans = ElementsOfMemberArray(text, "result"))
      found.emplace(spans->begin(), spans->end());
    ASSERT_EQ(found, c.elements) << "shifted by " << shift;
  }
}

// Case names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, JsonElementSpansTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The rows of a packet: the array two members deep, `rows` inside `packet`.
const Case kPacketCases[] = {
    {"Rows",
     R"({"packet":{"fields":[{"name":"rows"}],"rows":[ [1,"]"] ,[{"date":"x"}]],"rows":[]}})",
     std::vector<std::string>{R"([1,"]"])", R"([{"date":"x"}])"}},
    {"RowsOnlyInThePacket",
     R"({"rows":[9],"note":{"rows":[8]},"packet":{"note":{"rows":[7]},)"
     R"("rows":[1]}})",
     std::vector<std::string>{"1"}},
    {"PacketNotAnObject", R"({"packet":[{"rows":[1]}]})", std::nullopt},
    {"PacketClosesFirst", R"({"packet":{"fields":[]},"rows":[1]})", std::nullopt},
    {"RowsNotAnArray", R"({"packet":{"rows":{"a":[1]}}})", std::nullopt},
};

class PacketRowSpansTest : public ::testing::TestWithParam<Case> {};

TEST_P(PacketRowSpansTest, FindsTheRowsAtEveryOffset) {
  const Case& c = GetParam();
  for (size_t shift = 0; shift <= 130; ++shift) {
    // No packet case starts with a byte order mark, so the spaces can simply go first.
    const std::string text = std::string(shift, ' ') + c.text;
    Elements found;
    // The path runs from the outer member inwards: in RowsOnlyInThePacket the arrays holding 9, 8
    // and 7 lie on other paths, and only the 1 is found.
    if (const auto spans = ElementsOfArrayAt(text, {"packet", "rows"}))
      found.emplace(spans->begin(), spans->end());
    ASSERT_EQ(found, c.elements) << "shifted by " << shift;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PacketRowSpansTest, ::testing::ValuesIn(kPacketCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rg
