/*
 * Exercises the table that maps a server name and method name to a function and answers calls with
 * a RemoteReply. The fixture registers three operations on one server: one that rewrites its
 * arguments, one that raises a database error and one that fails by an ordinary exception. Tests
 * call Handle directly, except the last, which goes through TNetConnection and an in-process
 * transport to the same registry. The failure callback given to the registry collects its reports
 * in `slips`, which the fault test counts.
 */
#include "appserver/rpc/RpcRegistry.h"

#include <gtest/gtest.h>

#include "host/NetConnection.h"
#include "platform/Errors.h"
#include "rpc/InProcessTransport.h"
#include "tests/unit/support/OpenSessions.h"

namespace rg {
namespace {

const std::string kServer = "PLA08000.rdmRetGeral";

class RpcRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writes to both arguments, so a test can tell which changes the registry passes back and
    // which it drops.
    registry.Add(kServer, "Vd_Quantidade", [](std::vector<Variant>& args) {
      args.at(0) = Variant("0002");
      args.at(1) = Variant("changed but by value");
      return Variant("S");
    });
    registry.Add(kServer, "SetRetGeral", [](std::vector<Variant>&) -> Variant {
      throw EDatabaseError("Registro alterado por outro usuário.");
    });
    registry.Add(kServer, "GetRetGeral",
                 [](std::vector<Variant>& args) { return Variant(args.at(7)); });
  }
  std::vector<std::string> slips;
  RpcRegistry registry{[this](const std::string& method, const std::exception& failure) {
    slips.push_back(method + ": " + failure.what());
    return std::string("Falha registrada sob a ocorrência 1.");
  }};
};

TEST_F(RpcRegistryTest, OnlyByReferencePositionsComeBack) {
  const RemoteReply reply = registry.Handle({}, kServer, "Vd_Quantidade",
                                            {{Variant("0001"), true}, {Variant("x"), false}});
  EXPECT_EQ(reply.result, Variant("S"));
  // Keys of refs count from 1: the key 1 holds what the function wrote to args.at(0). The second
  // argument was changed too, but it was passed by value and so is absent.
  EXPECT_EQ(reply.refs, (std::map<int, Variant>{{1, Variant("0002")}}));
}

TEST_F(RpcRegistryTest, NamesMatchWithoutRegardToCase) {
  EXPECT_TRUE(registry.Has("pla08000.RDMRETGERAL", "vd_quantidade"));
  EXPECT_EQ(
      registry.Handle({}, "pla08000.rdmretgeral", "VD_QUANTIDADE", {{Variant("1")}, {Variant("2")}})
          .result,
      Variant("S"));
}

TEST_F(RpcRegistryTest, FailuresAnswerFaults) {
  struct {
    std::string server, method, fault;
  } cases[] = {
      {kServer, "SetRetGeral", "Registro alterado por outro usuário."},
      {kServer, "Nada",
       "O servidor de aplicação não tem a operação Nada de PLA08000.rdmRetGeral: ele é de outra "
       "versão do sistema. Atualize o servidor ou informe o suporte."},
      {"Est00000.rdmEstoque", "SetRetGeral",
       "O servidor de aplicação não tem a operação SetRetGeral de Est00000.rdmEstoque"},
      // A slip of the module itself, std::out_of_range from args.at(7): the caller reads
      // the report's text, and the report has what support needs.
      {kServer, "GetRetGeral", "Falha registrada sob a ocorrência 1."},
  };
  for (const auto& c : cases) {
    const RemoteReply reply = registry.Handle({}, c.server, c.method, {{Variant(1), true}});
    ASSERT_TRUE(reply.result.IsFault()) << c.method;
    // Compares only as many characters as the case gives, so a case may state just the beginning
    // of a long message.
    EXPECT_EQ(reply.result.FaultText().substr(0, c.fault.size()), c.fault);
    EXPECT_TRUE(reply.refs.empty()) << c.method;
  }
  // Four faults but one report: a database error and an unknown operation answer with their own
  // text and do not reach the callback.
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(slips[0].rfind("GetRetGeral: ", 0), 0u) << slips[0];
}

TEST_F(RpcRegistryTest, ConnectionCallsInProcess) {
  AddOpenSessions(registry);
  SetTransportFactory(
      [this](const TNetConnection&) { return std::make_unique<InProcessTransport>(registry); });
  TNetConnection net("netRetGeral");
  net.ServerName = kServer;
  net.Open();
  std::string branch = "0001";
  EXPECT_EQ(net.AppServer().Call("Vd_Quantidade", {Ref(branch), "x"}), Variant("S"));
  EXPECT_EQ(branch, "0002");
  net.Close();
  // The factory's lambda captures this fixture, so it must be taken out before the fixture is
  // destroyed.
  SetTransportFactory({});
}

}  // namespace
}  // namespace rg
