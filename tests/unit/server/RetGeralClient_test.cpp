// Each typed client function sends its method with the arguments in the server's order
// and the by-reference marks the screens rely on, and writes by-reference answers back.
#include "server/RetGeralClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "server/Answers.h"
#include "server/RemoteMethods.h"
#include "testsupport/ScriptedTransport.h"
#include "testsupport/Transcript.h"

namespace rg::srv {
namespace {

// The whole part counts days and the fraction is the time of day, so this is midnight and kDay +
// 1.0 is 2026-12-19.
constexpr TDateTime kDay(46374.0);  // 2026-12-18

// Replaces the network with a ScriptedTransport that writes each call into line as text and
// answers with reply. Tests run a client function, then compare line or set reply beforehand to
// see what comes back.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory is set before the connections are opened below, so both talk to the scripted
    // transport.
    SetTransportFactory([this](const TNetConnection&) {
      return std::make_unique<ScriptedTransport>([this](const std::string& server,
                                                        const std::string& method,
                                                        const std::vector<RemoteArg>& args) {
        // Each call overwrites the line, so it holds the latest call alone.
        line = CallLine(server, method, args);
        return reply;
      });
    });
    // Each connection is bound to one server module; the client functions check that binding, as
    // the wrong-module test shows.
    withdrawal.ServerName = std::string(kRetGeralModule);
    stock.ServerName = std::string(kEstoqueModule);
    withdrawal.SetConnected(true);
    stock.SetConnected(true);
  }
  // The factory captures this fixture, so it must not stay registered after the test ends.
  void TearDown() override { SetTransportFactory({}); }

  TNetConnection withdrawal{"netRetGeral"};
  TNetConnection stock{"netEstoque"};
  std::string line;
  RemoteReply reply;
};

// One client call and the text it must produce. In that text & marks a by-reference argument, @ a
// date, and quotes a string; numbers and booleans stand bare.
struct CallCase {
  const char* expected;
  // Both connections are passed to every case, and the lambda picks the one whose module owns the
  // method.
  std::function<void(TNetConnection& withdrawal, TNetConnection& stock)> call;
};

TEST_F(ClientTest, EveryMethodSendsItsArgumentsInOrder) {
  const CallCase cases[] = {
      {"call PLA08000.rdmRetGeral.MontaPrevReti(&\"0001\", &\"L1\", &@2026-12-18, \"OPER\", &2.5, "
       "&\"p4\", \"0002\", &\"CP1\", &\"p3\", true, false, true)",
       [](auto& w, auto&) {
         // By-reference arguments need named variables, because the client writes answers back
         // into them; the literals in the call are sent by value.
         std::string b = "0001", l = "L1", p4 = "p4", c = "CP1", p3 = "p3";
         TDateTime d = kDay;
         double n = 2.5;
         MontaPrevReti(w, b, l, d, "OPER", n, p4, "0002", c, p3, true, false, true);
       }},
      {"call PLA08000.rdmRetGeral.GetRetGeral(&\"0001\", &\"CP1\", &\"L1\", &@2026-12-18, &\"p3\", "
       "false)",
       [](auto& w, auto&) {
         std::string b = "0001", c = "CP1", l = "L1", p3 = "p3";
         TDateTime d = kDay;
         GetRetGeral(w, b, c, l, d, p3, false);
       }},
      {"call PLA08000.rdmRetGeral.Vd_PratoPratoGeral(&\"0001\", \"10\", &@2026-12-18)",
       [](auto& w, auto&) {
         std::string b = "0001";
         TDateTime d = kDay;
         Vd_PratoPratoGeral(w, b, "10", d);
       }},
      {"call PLA08000.rdmRetGeral.GetPosestDia(&\"0001\", &\"10\", &@2026-12-19, &\"\", &\" \", "
       "&\"L7\", &\"\")",
       [](auto& w, auto&) { GetPosestDia(w, "0001", "10", kDay + 1.0, "", " ", "L7", ""); }},
      {"call PLA08000.rdmRetGeral.Vd_Quantidade(\"0001\", &\"01\", &\"A1\", &\"L7\", &\"\", "
       "\"0001\", \"\", 0, \"10\", \"10\", 46375, 1.5, 1.5)",
       [](auto& w, auto&) {
         // The braced group is spread over the argument list and partly repeated: "0001" goes out
         // as arguments 1 and 6, "10" as 9 and 10, and 1.5 as 12 and 13. The day 46375 travels as
         // a plain number, hence no @ in the expected text.
         std::string s = "01", p = "A1", l = "L7", u;
         Vd_Quantidade(w, {"0001", "10", 46375, 1.5}, s, p, l, u);
       }},
      {"call PLA08000.rdmRetGeral.SetRetGeral(\"DEL\", \"\", \"0001\", \"\", @2026-12-18, \"10\", "
       "\"\", \"\", \"\", \"\", 0, 0, 0, 0, 0, \"DIH08000\", \"\", \"\", \"\", \"\")",
       [](auto& w, auto&) {
         // Text members left out of the initializer are sent as empty strings in their own
         // positions, so the call has 20 arguments even for a deletion. The five quantities and
         // values are set to 0 here and appear together as arguments 11 to 15.
         RetGeralWrite row{.operation = "DEL",
                           .cdFiliCpla = "0001",
                           .dtConsPlan = kDay,
                           .cdProduto = "10",
                           .qtPrevisReti = 0,
                           .qtExtraReti = 0,
                           .qtDevolvReti = 0,
                           .vrUniLancto = 0,
                           .qtRetirada = 0,
                           .program = "DIH08000"};
         SetRetGeral(w, row);
       }},
      {"call PLA08000.rdmRetGeral.Vd_RetGeral(&\"0001\", &\"L1\", &@2026-12-18, &0, true)",
       [](auto& w, auto&) {
         std::string b = "0001", l = "L1";
         TDateTime d = kDay;
         // A by-reference number is still marked when it is zero, so the text shows &0.
         double p6 = 0;
         Vd_RetGeral(w, b, l, d, p6, true);
       }},
      {"call PLA08000.rdmRetGeral.Ins_Reti_Rat(<packet 0 rows>, \"0002\", \"OPER\", &\"L1\", "
       "\"0001\", @2026-12-18)",
       [](auto& w, auto&) {
         std::string l = "L1";
         Ins_Reti_Rat(w, Variant(DataPacket()), "0002", "OPER", l, "0001", kDay);
       }},
      {"call PLA08000.rdmRetGeral.ProDelConsPlan(&\"L1\", &\"CP1\")",
       [](auto& w, auto&) {
         std::string l = "L1", c = "CP1";
         ProDelConsPlan(w, l, c);
       }},
      {"call PLA08000.rdmRetGeral.getServico(\"0001\", \"\", \"T\", \"OPER\", @2026-12-18)",
       [](auto& w, auto&) { getServicoList(w, "0001", "OPER", kDay); }},
      {"call PLA08000.rdmRetGeral.getServico(\"0001\", &\"00001\", \"\", \"OPER\", @2026-12-18)",
       [](auto& w, auto&) {
         // The same server method serves the list and the check. The list sends an empty code by
         // value with "T", while the check sends the code by reference with an empty third
         // argument.
         std::string code = "00001";
         getServicoCheck(w, "0001", code, "OPER", kDay);
       }},
      {"call PLA08000.rdmRetGeral.Vd_TipoPrato(\"0001\", \"001\", &46357, &\"02\", \"\")",
       [](auto& w, auto&) {
         // This day, 2026-12-01, is held in a double and not a TDateTime, so it is sent as &46357
         // without the date mark.
         double first = 46357;
         std::string code = "02";
         Vd_TipoPratoCheck(w, "0001", "001", first, code);
       }},
      {"call PLA08000.rdmRetGeral.Vd_Prato(\"0001\", \"001\", @2026-12-18, \"02\", \"\", \"T\")",
       [](auto& w, auto&) { Vd_PratoList(w, "0001", "001", kDay, "02"); }},
      {"call Est00000.rdmEstoque.GetParamEstoque(\"0001\", \"S\", \"10\")",
       [](auto&, auto& s) { GetParamEstoque(s, "0001"); }},
  };
  for (const CallCase& c : cases) {
    // Without this, a function that sent nothing would be compared with the previous case's call.
    line.clear();
    c.call(withdrawal, stock);
    EXPECT_EQ(line, c.expected);
  }
}

TEST_F(ClientTest, ByReferenceAnswersReplaceTheCallersVariables) {
  reply.result = Variant("");
  // Each pair is a 1-based argument position and its new value: position 1 is listKey and position
  // 2 is consKey, so "L1" becomes "L2" and "CP1" becomes "CP9".
  reply.refs = {{1, Variant("L2")}, {2, Variant("CP9")}};
  std::string listKey = "L1", consKey = "CP1";
  ProDelConsPlan(withdrawal, listKey, consKey);
  EXPECT_EQ(listKey, "L2");
  EXPECT_EQ(consKey, "CP9");
}

TEST_F(ClientTest, AMethodOnTheWrongModuleIsRefusedBeforeAnythingIsSent) {
  EXPECT_THROW(GetParamEstoque(withdrawal, "0001"), EServerError);
  // The scripted transport fills line on any call, so an empty line proves that the refusal came
  // before sending.
  EXPECT_TRUE(line.empty());
}

// The person reads that the answer was not understood and what to check; the method and
// the shape it had are in the detail, for support.
TEST(Answers, WrongShapesTellTheUserAndNameTheMethodInTheDetail) {
  // A string stands for an answer of the wrong type, and the one-element array for an answer that
  // is too short.
  const Variant text("no day");
  const Variant shortArray(VariantArray{Variant(DataPacket())});
  // Each check is paired with the exact detail it must give. Asking for element 1 requires two
  // elements, so the one-element array is reported as "has 1 elements, not 2"; an Integer in
  // element 0 passes the length check and fails on its type.
  const std::pair<std::function<void()>, std::string> wrong[] = {
      {[&] { ExpectArray(text, 2, "Vd_RetGeral"); },
       "The server's answer to Vd_RetGeral is a String, not an array"},
      {[&] { ExpectPacketElement(shortArray, 1, "GetRetGeral"); },
       "The server's answer to GetRetGeral has 1 elements, not 2"},
      {[&] { ExpectPacketElement(VariantArray{Variant(3)}, 0, "GetRetGeral"); },
       "The server's answer to GetRetGeral has a Integer as element 0, not a data packet"},
      {[&] { ExpectPacket(text, "Ins_Reti_Rat"); },
       "The server's answer to Ins_Reti_Rat is a String, not a data packet"},
  };
  // The exception is caught by hand because both its code and its detail are compared, and a check
  // that returns normally is recorded as a failure.
  for (const auto& [check, detail] : wrong) {
    try {
      check();
      ADD_FAILURE() << detail << ": no error";
    } catch (const EServerError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::UnexpectedAnswer);
      EXPECT_EQ(e.Detail(), detail);
    }
  }
  // The same short array is accepted at index 0, which shows that the checks reject the shape and
  // not the value as such.
  EXPECT_NO_THROW(ExpectPacketElement(shortArray, 0, "GetRetGeral"));
}

}  // namespace
}  // namespace rg::srv
