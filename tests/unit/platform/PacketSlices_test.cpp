#include "platform/PacketSlices.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/JsonEvents.h"
#include "platform/TypedJson.h"
#include "platform/TypedJsonReader.h"

namespace rg {
namespace {

const std::string kPath = "$.result[0]";
constexpr int kDepth = 1;
// A row a slice, up to four slices: a packet of a few rows is cut as a large one is.
constexpr RowSlicing kSmallSlices{1, 4};

// What the whole reader makes of a text, as one line: the value exactly, or the fault.
std::string WholeOutcome(std::string_view text) {
  TypedJsonReader reader(kPath, kDepth);
  if (!ReadJsonEvents(text, reader)) return "not JSON";
  try {
    return EncodeTypedJson(reader.Take());
  } catch (const EJsonError& e) {
    return e.what();
  }
}

const std::string kFields =
    R"("fields":[{"name":"CD","type":"string","size":10},{"name":"DT","type":"datetime"},)"
    R"({"name":"QT","type":"float"}])";

std::string Packet(const std::string& rows, const std::string& fields = kFields) {
  return R"({"packet":{)" + fields + R"(,"rows":[)" + rows + "]}}";
}

// Eight good rows: texts with brackets and escapes, dates, nulls, numbers of each kind.
const std::string kRows = R"(["10",{"date":"2026-12-18"},2.5],["],[\"{",null,-1],)"
                          R"(["\\\"]",{"date":"2026-12-18T10:30:00"},1e300],[null,null,null],)"
                          R"(["\u005d\u00e9",null,0],[ "a" , null , 3 ],)"
                          "\n[\"b\",null,18446744073709551615],[\"c\",null,-0.0]";

struct Case {
  const char* name;
  std::string text;
  bool inSlices;        // whether the slices answer, or the text goes back whole
  std::string outcome;  // a part of the whole reader's
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const Case kCases[] = {
    {"GoodRows", Packet(kRows), true, R"("2026-12-18T10:30:00")"},
    {"Spaced", " {\n\"packet\" : { " + kFields + " ,\t\"rows\" : [ " + kRows + " ] } } ", true,
     R"(["c",null,-0.0])"},
    {"RowsBeforeFields", R"({"packet":{"rows":[)" + kRows + "]," + kFields + "}}", true,
     R"("rows":[["10")"},
    {"OtherPacketMembersPassedOver",
     R"({"packet":{"note":{"rows":[[1]]},)" + kFields + R"(,"rows":[)" + kRows + R"(],"x":[]}})",
     true, R"("rows":[["10")"},
    {"RowTooShortInALateSlice", Packet(kRows + R"(,["d",null])"), false,
     "$.result[0].packet.rows[8]"},
    {"RowTooShortBeforeFields", R"({"packet":{"rows":[)" + kRows + R"(,[1]],)" + kFields + "}}",
     false, "$.result[0].packet.rows[8]"},
    {"NonJsonByteInALateRow", Packet(kRows + R"(,["d",null,1x])"), false, "not JSON"},
    {"ByteOrderMarkBeforeALateRow", Packet(kRows + ",\xEF\xBB\xBF[\"d\",null,1]"), false,
     "not JSON"},
    {"NestedValuesInRows", Packet(kRows + R"(,[[1,[2,{"date":"2026-01-02"}]],null,[]])"), true,
     R"([[1,[2,{"date":"2026-01-02"}]],null,[]])"},
    {"NestedTooDeeply",
     Packet(kRows + ",[" + std::string(63, '[') + std::string(63, ']') + ",1,2]"), false,
     "nested too deeply"},
    {"BadDateInALateRow", Packet(kRows + R"(,["d",{"date":"2026-13-40"},1])"), false,
     "$.result[0].packet.rows[8][1].date"},
    {"RowsGivenTwice", R"({"packet":{)" + kFields + R"(,"rows":[)" + kRows + R"(],"rows":[]}})",
     false, "given twice"},
    {"RowsGivenTwiceEscaped",
     R"({"packet":{)" + kFields + R"(,"r\u006fws":[],"rows":[)" + kRows + "]}}", false,
     "given twice"},
    {"SecondMemberBesidePacket",
     R"({"packet":{)" + kFields + R"(,"rows":[)" + kRows + R"(]},"date":"2026-12-18"})", false,
     "an object must be"},
    {"NoFields", R"({"packet":{"rows":[)" + kRows + "]}}", false, "a packet needs fields"},
    {"OneRow", Packet(R"(["10",null,1])"), false, R"(["10",null,1])"},
    {"NotAPacket", "[" + kRows + "]", false, R"([["10")"},
};

class PacketSlicesTest : public ::testing::TestWithParam<Case> {};

// Whether the slices answer or leave the text to the whole reader, the caller ends up
// with what the whole reader gives.
TEST_P(PacketSlicesTest, AnswersWhatTheWholeReaderDoes) {
  const Case& c = GetParam();
  const std::string whole = WholeOutcome(c.text);
  EXPECT_NE(whole.find(c.outcome), std::string::npos) << whole;
  const std::optional<Variant> sliced = DecodePacketInSlices(c.text, kPath, kDepth, kSmallSlices);
  ASSERT_EQ(sliced.has_value(), c.inSlices) << whole;
  if (sliced) {
    EXPECT_EQ(EncodeTypedJson(*sliced), whole);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PacketSlicesTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A slice's reader starts at its first row's index and depth: a fault in it reads as the
// whole reader's, though the caller never shows it.
TEST(PacketRowsReaderTest, FaultsAsTheWholeReaderAtTheSameRow) {
  const std::string rows[] = {R"(["d",null])",
                              "[" + std::string(63, '[') + std::string(63, ']') + ",1,2]",
                              R"(["d",{"date":"x"},1])", R"(["d",null,1,2])"};
  for (const std::string& row : rows) {
    const std::string whole = WholeOutcome(Packet(kRows + "," + row));
    TypedJsonReader slice = TypedJsonReader::OfPacketRows(
        kPath, kDepth, DecodeTypedJson(Packet(kRows)).AsPacket().Fields(), 8);
    ASSERT_TRUE(ReadJsonEvents("[" + row + "]", slice));
    EXPECT_FALSE(slice.TakeRows());
    try {
      slice.Take();
      ADD_FAILURE() << row;
    } catch (const EJsonError& e) {
      EXPECT_EQ(e.what(), whole);
    }
  }
}

}  // namespace
}  // namespace rg
