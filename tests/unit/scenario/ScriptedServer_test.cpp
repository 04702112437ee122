#include "tools/scenario/ScriptedServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {
namespace {

using nlohmann::json;
using Kind = ScriptedReply::Kind;

TEST(ParseReply, ShortAndLongFormsNormalise) {
  // A bare value is shorthand for an object holding just a result.
  const ScriptedReply shortForm = ParseReply(json("S"), "$");
  EXPECT_EQ(shortForm.kind, Kind::Result);
  EXPECT_EQ(shortForm.result, Variant("S"));

  // The keys of refs are argument positions written as text and counted from 1. They may have
  // gaps: here the first and third arguments get values and the second is not mentioned.
  const ScriptedReply longForm =
      ParseReply(R"({"result": 5, "refs": {"1": "0002", "3": {"date": "2026-12-19"}}})"_json, "$");
  EXPECT_EQ(longForm.result, Variant(5));
  EXPECT_EQ(longForm.refs.at(1), Variant("0002"));
  EXPECT_EQ(longForm.refs.at(3), Variant(EncodeDate(2026, 12, 19)));

  EXPECT_EQ(ParseReply(R"({"fault": "Parâmetro não cadastrado"})"_json, "$").fault,
            "Parâmetro não cadastrado");
  EXPECT_EQ(ParseReply(R"({"unreachable": true})"_json, "$").kind, Kind::Unreachable);

  // Tagged values are results, not reply objects.
  EXPECT_EQ(ParseReply(R"({"date": "2026-12-18"})"_json, "$").result,
            Variant(EncodeDate(2026, 12, 18)));
  const ScriptedReply layout = ParseReply(R"({"layout": "cdsTipoReti", "rows": [{}]})"_json, "$");
  EXPECT_EQ(layout.kind, Kind::Result);
  EXPECT_EQ(layout.result.AsPacket().RowCount(), 1u);
}

TEST(ParseReply, MalformedRepliesNameTheirPath) {
  // Position 0 is refused because the count starts at 1. When a reply has both fault and result,
  // the complaint falls on fault, so it is read as the result form with a key too many.
  const struct {
    const char* reply;
    const char* message;
  } cases[] = {
      {R"({"result": 1, "ref": {}})", "$.r.ref: unknown key"},
      {R"({"result": 1, "refs": {"0": 1}})", "$.r.refs.0: expected a 1-based"},
      {R"({"fault": 3})", "$.r.fault: expected the fault's text"},
      {R"({"unreachable": false})", "$.r.unreachable: expected true"},
      {R"({"fault": "x", "result": 1})", "$.r.fault: unknown key"},
  };
  for (const auto& c : cases)
    EXPECT_THAT([&] { ParseReply(json::parse(c.reply), "$.r"); },
                ::testing::ThrowsMessage<MalformedScenario>(::testing::StartsWith(c.message)))
        << c.reply;
}

class ScriptedServerTest : public ::testing::Test {
 protected:
  RemoteReply Call(const std::string& server, const std::string& method,
                   std::vector<RemoteArg> args = {}) {
    // The host and port are fixed, and the test for the unreachable server looks for them in the
    // error message.
    return scripted.Answer(server, method, args, "srv", 211);
  }

  // Declared before scripted, whose callback appends to it, so it is constructed first and
  // destroyed last.
  std::vector<std::string> lines;
  // The script covers the forms a method can have: a list of replies, a single value, and a reply
  // object standing alone.
  ScriptedServer scripted{ParseServerScript(R"({
      "PLA08000.rdmRetGeral": {"MontaPrevReti": [{"fault": "falhou"}, "S", "N"],
                               "ProDelLista": "",
                               "SetRetGeral": {"unreachable": true}},
      "Est00000.rdmEstoque": {"GetParamEstoque": 1}})"_json,
                                            "$.server"),
                          [this](const std::string& line) { lines.push_back(line); }};
};

TEST_F(ScriptedServerTest, ListIsAnsweredInOrderAndItsLastReplyRepeats) {
  // The three replies are used up as fault, S and N, and later calls stay at N. The loop spells
  // the method in lower case and still continues the same list, so case does not matter in method
  // names.
  EXPECT_EQ(Call("PLA08000.rdmRetGeral", "MontaPrevReti").result.FaultText(), "falhou");
  EXPECT_EQ(Call("PLA08000.rdmRetGeral", "MontaPrevReti").result, Variant("S"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Call("PLA08000.rdmRetGeral", "montaprevreti").result, Variant("N"));
  // A single reply behaves like a list of one and repeats from the first call on.
  EXPECT_EQ(Call("PLA08000.rdmRetGeral", "ProDelLista").result, Variant(""));
  EXPECT_EQ(Call("PLA08000.rdmRetGeral", "ProDelLista").result, Variant(""));
}

TEST_F(ScriptedServerTest, UnscriptedMethodsAndModulesAnswerAFault) {
  // A method without a script comes back as a fault in the result and does not raise, unlike an
  // unreachable server.
  EXPECT_EQ(Call("PLA08000.rdmRetGeral", "GetRetGeral").result.FaultText(), "not scripted");
  // The method is scripted, but for the other module.
  EXPECT_EQ(Call("PLA08000.rdmRetGeral", "GetParamEstoque").result.FaultText(), "not scripted");
}

TEST_F(ScriptedServerTest, UnreachableRaisesNamingTheAddressAndTheCallIsStillPrinted) {
  try {
    Call("PLA08000.rdmRetGeral", "SetRetGeral", {{Variant("INS"), false}});
    ADD_FAILURE() << "an unreachable server must raise";
  } catch (const ETransportError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::ServerUnreachable);
    EXPECT_THAT(e.Message(), ::testing::HasSubstr(" srv:211"));
  }
  // The exception leaves no reply to inspect, so this line shows that the call was written out
  // before the error was raised.
  EXPECT_THAT(lines, ::testing::ElementsAre("call PLA08000.rdmRetGeral.SetRetGeral(\"INS\")"));
}

TEST_F(ScriptedServerTest, CallLineMarksByReferenceArguments) {
  // The flag beside each value tells whether it is passed by reference, which the line marks with
  // &. Texts are quoted, dates begin with @ and numbers stand bare, so the third argument prints
  // as 2.5.
  Call("Est00000.rdmEstoque", "GetParamEstoque",
       {{Variant("0001"), true}, {Variant(EncodeDate(2026, 12, 18)), true}, {Variant(2.5), false}});
  EXPECT_THAT(lines, ::testing::ElementsAre(
                         "call Est00000.rdmEstoque.GetParamEstoque(&\"0001\", &@2026-12-18, 2.5)"));
}

}  // namespace
}  // namespace rg::scenario
