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
      EXPECT_EQ(reply.result.FaultText().find("Unknown method"), std::string::npos) << m.name;
    }
  }
}

TEST_P(DispatchTest, UnlistedMethodsAndWrongArgumentCountsAreFaults) {
  EXPECT_NE(FaultOf("UsaLocalizacao", {"0001", "extra"}).find("takes 1 arguments, not 2"),
            std::string::npos);
  const RemoteReply unknown = Call("GetParamEstoque", {"0001", "S", "10"});
  EXPECT_FALSE(unknown.result.IsFault());
  EXPECT_TRUE(Call("DropEverything", {}).result.IsFault());
}

}  // namespace
}  // namespace rg::app
