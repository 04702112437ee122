/*
 * Holds the parallel decode of an RPC reply to the sequential one, which serves as the reference.
 * Each body in the table goes through DecodeInOrder, DecodeReply and DecodeInParallel; Outcome
 * flattens the first two to one line of text, so that values, faults and errors can all be
 * compared as strings. The attempt in parallel may decline a body by giving an empty optional, and
 * the table says for which bodies it must. A last test repeats the comparison on a body of real
 * size, built by encoding a known reply.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/TypedJson.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/RpcReplyDecode.h"

namespace rg {
namespace {

using reply_decode::DecodeInOrder;
using reply_decode::DecodeInParallel;

// Elements of this size and more count as large here, so that small bodies take the
// parallel path.
constexpr size_t kLarge = 16;

// What a decode gave, as one line: the values exactly, or the error with its code.
std::string Outcome(const std::function<RemoteReply()>& decode) {
  try {
    const RemoteReply reply = decode();
    // A fault the server reports comes back as a value inside the reply, not as an exception. The
    // line ends here, so refs that came beside a fault take no part in the comparison.
    if (reply.result.IsFault()) return "fault: " + reply.result.FaultText();
    std::string text = "result: " + EncodeTypedJson(reply.result);
    for (const auto& [position, value] : reply.refs)
      text += " ref " + std::to_string(position) + ": " + EncodeTypedJson(value);
    return text;
  } catch (const Exception& e) {
    // The type's name is implementation-defined text. It serves to tell two error types apart
    // within one run, so the table's expected parts quote the message or the code instead.
    return std::string(typeid(e).name()) + " " + std::to_string(static_cast<int>(e.Code())) + " " +
           e.Message() + " / " + e.Detail();
  }
}

// The second row's text is `],"[`: a search for the end of an element that counted brackets inside
// strings, or took the escaped quote for the closing one, would cut the packet in the wrong place.
const std::string kPacket =
    R"({"packet":{"fields":[{"name":"CD","type":"string","size":10},{"name":"QT","type":"float"}],)"
    R"("rows":[["10",2.5],["],\"[",null]]}})";
// The third row has one value for two fields. As the second element of a result, its error must be
// placed at $.result[1].packet.rows[2], counted from 0 in the whole reply and not in the element
// alone.
const std::string kRowTooShort =
    R"({"packet":{"fields":[{"name":"CD","type":"string","size":10},{"name":"QT","type":"float"}],)"
    R"("rows":[["10",2.5],["11",1],["12"]]}})";
const std::string kTexts =
    R"(["],[{", "a\"b,", "c\\", "d\\\"]", "\u00e9\u005d\ud83d\ude00", "\\\\\"}", ""])";
const std::string kSpaced =
    " [ { \"date\" : \"2026-12-18\" } ,\n\t[ [ 1 , -2.5e3 , true ] , { \"packet\" : "
    "{ \"rows\" : [ ] , \"fields\" : [ ] } } ] ] ";
// Its 130 characters make it a large element. In the reply it lies two levels deeper still, inside
// the object and the result array.
const std::string kTooDeep = std::string(65, '[') + std::string(65, ']');

std::string Reply(const std::string& members) {
  return "{" + members + "}";
}

// Two large texts as the result, after `members`.
std::string TwoTexts(const std::string& members = R"("id":9)") {
  // The comma after `members` is always written, so they must not be empty or end in one.
  // NotJsonAroundTheElements passes `"id":9,` on purpose, to get two commas in a row.
  return Reply(members + R"(,"result":[)" + kTexts + "," + kTexts + "]");
}

struct Case {
  const char* name;
  std::string body;
  std::string outcome;  // a part of it
  bool inParallel;      // whether the attempt answers, without the sequential decode
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. A
// failure then shows the name instead of the whole body.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// The strings above must stay defined before this table, which copies them while it is
// initialised. False in the last column does not mean an error: OneLargeElement decodes well, but
// has a single element of kLarge or more. When result is given twice the last one counts, also
// when its key is spelt with an escape. In FaultAndNotJson the bad date comes first, yet the
// broken JSON after it decides the error.
const Case kCases[] = {
    {"Packets",
     Reply(R"("jsonrpc":"2.0","id":9,"result":[)" + kPacket + R"(,"small",)" + kPacket +
           R"(,3],"refs":{"1":"0002"})"),
     R"(ref 1: "0002")", true},
    {"StringsHoldingStructure", TwoTexts(), R"("d\\\"]")", true},
    {"NestedAndSpaced", " \r\n{ \"id\" : 9 ,\t\"result\" :\n[" + kSpaced + "," + kSpaced + "] } ",
     "result: [[", true},
    {"ByteOrderMark", "\xEF\xBB\xBF" + TwoTexts(), "result: [[", true},
    {"FaultBesideAResult", TwoTexts(R"("id":9,"error":{"code":-32000,"message":"Dia fechado."})"),
     "fault: Dia fechado.", true},
    {"FaultWithoutAResult",
     Reply(R"("id":9,"error":{"code":-32000,"message":"Dia fechado."},"refs":{"1":[)" + kTexts +
           "]}"),
     "fault: Dia fechado.", false},
    {"RefusedCall", TwoTexts(R"("id":9,"error":{"code":-32600,"message":"Invalid"})"),
     "(code -32600)", false},
    {"AnotherId", TwoTexts(R"("id":8)"), "it answers request 8, not 9", false},
    {"ResultGivenTwice", TwoTexts(R"("id":9,"result":[1])"), "result: [[", false},
    {"ResultGivenAgain",
     Reply(R"("id":9,"result":[)" + kTexts + "," + kTexts + R"(],"result":[null,null])"),
     "result: [null,null]", false},
    {"ResultGivenAgainEscaped",
     Reply(R"("id":9,"result":[)" + kTexts + "," + kTexts + R"(],"res\u0075lt":[null,null])"),
     "result: [null,null]", false},
    {"OneLargeElement", Reply(R"("id":9,"result":[)" + kTexts + ",1]"), "result: [[", false},
    {"NotAnObject", "[" + TwoTexts() + "]", "it is not a JSON object", false},
    {"RefsNotAnObject", TwoTexts(R"("refs":[1],"id":9)"), "refs is not an object", false},
    {"Truncated", TwoTexts().substr(0, TwoTexts().size() - 20), "it is not JSON", false},
    {"NotJsonInALargeElement", Reply(R"("id":9,"result":[)" + kTexts + R"(,["a" "b","cccccccc"]])"),
     "it is not JSON", false},
    {"NotJsonAroundTheElements", TwoTexts(R"("id":9,)"), "it is not JSON", false},
    {"TextAfterTheBody", TwoTexts() + " {", "it is not JSON", false},
    {"EmptyElement", Reply(R"("id":9,"result":[)" + kTexts + ",," + kTexts + "]"), "it is not JSON",
     false},
    {"ByteOrderMarkBeforeAnElement",
     Reply(R"("id":9,"result":[)" + kTexts + ",\xEF\xBB\xBF" + kTexts + "]"), "it is not JSON",
     false},
    {"FaultInALargeElement", Reply(R"("id":9,"result":[)" + kTexts + "," + kRowTooShort + "]"),
     "$.result[1].packet.rows[2]", false},
    {"FaultInASmallElement",
     Reply(R"("id":9,"result":[)" + kTexts + R"(,{"date":"x"},)" + kTexts + "]"),
     "$.result[1].date", false},
    {"FaultAndNotJson",
     Reply(R"("id":9,"result":[{"date" : "2026-13-40"},)" + kTexts + R"(],"refs":{"1":)"),
     "it is not JSON", false},
    {"NestedTooDeeply", Reply(R"("id":9,"result":[)" + kTexts + "," + kTooDeep + "]"),
     "nested too deeply", false},
};

class ParallelReplyTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParallelReplyTest, AnswersWhatTheSequentialDecodeAnswers) {
  const Case& c = GetParam();
  const std::string inOrder = Outcome([&] { return DecodeInOrder(c.body, 9, "M").reply; });
  // Pins the reference itself: without this, two decodes that were wrong in the same way would
  // pass the comparison below.
  EXPECT_NE(inOrder.find(c.outcome), std::string::npos) << inOrder;
  EXPECT_EQ(Outcome([&] { return reply_decode::DecodeReply(c.body, 9, "M", kLarge); }), inOrder);
  // Equal outcomes do not tell which path gave them: a DecodeReply that fell back every time would
  // pass the line above. This one fails when a body changes path.
  EXPECT_EQ(DecodeInParallel(c.body, 9, "M", kLarge).has_value(), c.inParallel);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParallelReplyTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The threshold the client uses: an answer of two packets of a few MB each is decoded
// in parallel, and to the values sent.
TEST(LargeReplyTest, IsDecodedInParallel) {
  DataPacket packet({{"NMPRODUTO", FieldType::String, 60}});
  // A row takes at least 30 bytes: 25 of fixed text, a digit or more, two quotes and two brackets.
  // The division drops at most 29 bytes, which the commas and the packet's field list make up for,
  // so each packet reaches the threshold.
  const size_t rows = reply_decode::kLargeElementBytes / 30;
  packet.Reserve(rows);
  for (size_t r = 0; r < rows; ++r)
    packet.AddRow({Variant("ARROZ TIPO 1 PACOTE 5 KG " + std::to_string(r))});
  // A small element stands between the two large ones, so the order of the values is tested as
  // well.
  const RemoteReply sent{VarArrayOf({Variant(packet), "", Variant(packet)}), {{2, Variant(4)}}};
  const std::string body = EncodeReply("9", sent);

  const RemoteReply got = DecodeReply(body, 9, "MontaPrevReti");
  EXPECT_EQ(got.result, sent.result);
  EXPECT_EQ(got.refs, sent.refs);
  EXPECT_TRUE(
      DecodeInParallel(body, 9, "MontaPrevReti", reply_decode::kLargeElementBytes).has_value());
}

}  // namespace
}  // namespace rg
