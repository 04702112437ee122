// The dispatch table: every listed method answers, nothing else does, and arguments are
// counted.
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

using DispatchTest = ServerTest;
RETGERAL_BOTH_DATABASES(DispatchTest);

TEST_P(DispatchTest, EveryListedMethodHasABody) {
  for (const srv::RemoteMethod& m : srv::kRemoteMethods) {
    const std::vector<Variant> nulls(static_cast<size_t>(m.arity));
    const RemoteReply reply = Call(m.name, nulls);
    if (reply.result.IsFault()) {
      EXPECT_EQ(reply.result.FaultText().find("não tem a operação"), std::string::npos) << m.name;
    }
  }
}

// Only a caller of another version gets either wrong: the person reads what to have
// done, with the operation named, since a fault carries no detail across the wire.
TEST_P(DispatchTest, UnlistedMethodsAndWrongArgumentCountsAreFaults) {
  EXPECT_EQ(FaultOf("UsaLocalizacao", {"0001", "extra"}),
            "O servidor de aplicação recebeu a operação UsaLocalizacao com 2 valores em vez de 1: "
            "ele é de outra versão do sistema. Atualize o servidor ou informe o suporte.");
  const RemoteReply unknown = Call("GetParamEstoque", {"0001", "S", "10"});
  EXPECT_FALSE(unknown.result.IsFault());
  const std::string unlisted = FaultOf("DropEverything", {});
  EXPECT_EQ(unlisted.rfind("O servidor de aplicação não tem a operação DropEverything de ", 0), 0u)
      << unlisted;
}

// The database's own text and the statement stay in the server's log; the caller reads
// where to find them.
TEST_P(DispatchTest, DatabaseFailuresAreLoggedUnderAnIdTheCallerReads) {
  OpenDemoDay();
  Db().ExecuteScript("DROP TABLE TIPORETI");
  const std::string fault =
      FaultOf("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false});
  const std::string prefix = "Falha no servidor de aplicação (ocorrência ";
  ASSERT_EQ(fault.rfind(prefix, 0), 0u) << fault;
  const std::string id = fault.substr(prefix.size(), fault.find(')') - prefix.size());
  for (const char* hidden : {"TIPORETI", "SELECT", "table", "relation"})
    EXPECT_EQ(fault.find(hidden), std::string::npos) << fault;
  const std::string logged = log.str();
  EXPECT_NE(logged.find("fault " + id + " in GetRetGeral: "), std::string::npos) << logged;
  EXPECT_NE(logged.find("TIPORETI"), std::string::npos) << logged;
}

}  // namespace
}  // namespace rg::app
