#include "appserver/rpc/HttpRpcServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "appserver/rpc/RpcRegistry.h"
#include "host/HttpTransport.h"
#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/TypedJson.h"
#include "tests/unit/support/RawHttp.h"

namespace rg {
namespace {

const std::string kServer = "PLA08000.rdmRetGeral";

DataPacket SamplePacket() {
  DataPacket packet({{"CDPRODUTO", FieldType::String, 10},
                     {"NRRETGERAL", FieldType::FixedString, 10},
                     {"QTRETIRADA", FieldType::Float, 0},
                     {"QTITENS", FieldType::Integer, 0},
                     {"IDATIVO", FieldType::Boolean, 0},
                     {"DTRETIRADA", FieldType::DateTime, 0}});
  packet.AddRow({Variant("01.01.001"), Variant("0000000001"), Variant(1.33334), Variant(3),
                 Variant(true), Variant(EncodeDateTime({2026, 12, 18, 10, 30, 0, 0}))});
  packet.AddRow(
      {Variant("ARROZ ÇÃ"), Variant(), Variant(-2.0), Variant(), Variant(false), Variant()});
  return packet;
}

// A real server on a free loopback port, reached through a connection as a screen would.
class HttpRpcServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.Add(kServer, "MontaPrevReti", [](std::vector<Variant>& args) {
      args.at(0) = Variant("0002");
      args.at(1) = Variant(args.at(1).ToDouble() + 1);
      args.at(2) = Variant(args.at(2).ToDateTime() + 1.0);
      return VarArrayOf({Variant(SamplePacket()), Variant("OK")});
    });
    registry.Add(kServer, "SetRetGeral", [](std::vector<Variant>&) -> Variant {
      throw EDatabaseError("Registro alterado por outro usuário.");
    });
    registry.Add(kServer, "Echo", [](std::vector<Variant>& args) { return args.at(0); });
    port = server.Start();
    SetTransportFactory([](const TNetConnection&) { return std::make_unique<HttpTransport>(); });
    net.ServerName = kServer;
    net.Host = "127.0.0.1";
    net.Port = port;
    net.Open();
  }
  void TearDown() override {
    net.Close();
    server.Stop();
    SetTransportFactory({});
  }

  static HttpRpcServerOptions Options() {
    HttpRpcServerOptions options;
    options.keepAliveTimeout = std::chrono::seconds(1);
    return options;
  }

  RpcRegistry registry;
  HttpRpcServer server{registry, Options()};
  int port = 0;
  TNetConnection net{"netRetGeral"};
};

TEST_F(HttpRpcServerTest, ByReferenceValuesComeBack) {
  std::string branch = "0001";
  double number = 4;
  TDateTime day = EncodeDate(2026, 12, 18);
  const Variant result =
      net.AppServer().Call("MontaPrevReti", {Ref(branch), Ref(number), Ref(day), "OPER"});
  EXPECT_EQ(branch, "0002");
  EXPECT_EQ(number, 5.0);
  EXPECT_EQ(day, EncodeDate(2026, 12, 19));
  ASSERT_TRUE(result.IsArray());
  EXPECT_EQ(result[0].AsPacket(), SamplePacket());
  EXPECT_EQ(result[1], Variant("OK"));
}

TEST_F(HttpRpcServerTest, FaultsReachTheCallerAsFaultValues) {
  const Variant raised = net.AppServer().Call("SetRetGeral", {"INS"});
  ASSERT_TRUE(raised.IsFault());
  EXPECT_EQ(raised.FaultText(), "Registro alterado por outro usuário.");
  const Variant unknown = net.AppServer().Call("Nada", {});
  ASSERT_TRUE(unknown.IsFault());
  EXPECT_EQ(unknown.FaultText(), "Unknown method Nada of PLA08000.rdmRetGeral");
}

TEST_F(HttpRpcServerTest, PacketsAndDatesRoundTrip) {
  const Variant values[] = {Variant(SamplePacket()), Variant(EncodeDate(2026, 12, 18)),
                            Variant(EncodeDateTime({2026, 12, 18, 23, 59, 59, 0})),
                            VarArrayOf({Variant(), Variant(true), Variant(0.1), Variant("")})};
  for (const Variant& value : values)
    EXPECT_EQ(net.AppServer().Call("Echo", {value}), value) << EncodeTypedJson(value);
}

TEST_F(HttpRpcServerTest, MalformedRequestsAnswerJsonRpcErrors) {
  struct {
    std::string body;
    int code;
  } cases[] = {
      {"{\"jsonrpc\":\"2.0\",", -32700},
      {"", -32700},
      {"[]", -32600},
      {R"({"jsonrpc":"2.0","id":3,"method":"Echo"})", -32600},
      {R"({"jsonrpc":"2.0","id":3,"method":"S.C.M","params":[{"packet":{"rows":[]}}]})", -32602},
  };
  for (const auto& c : cases) {
    const nlohmann::json reply = nlohmann::json::parse(test::RawPost(port, c.body), nullptr, false);
    ASSERT_TRUE(reply.is_object()) << c.body;
    EXPECT_EQ(reply["error"]["code"], c.code) << c.body;
    EXPECT_TRUE(reply["error"]["message"].is_string()) << c.body;
  }
  // The server is still there for well-formed calls.
  EXPECT_EQ(net.AppServer().Call("Echo", {"x"}), Variant("x"));
}

TEST_F(HttpRpcServerTest, AConnectionTheServerClosedWhileIdleIsReopened) {
  EXPECT_EQ(net.AppServer().Call("Echo", {"x"}), Variant("x"));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the keep-alive time-out
  EXPECT_EQ(net.AppServer().Call("Echo", {"y"}), Variant("y"));
}

TEST_F(HttpRpcServerTest, CallsAfterTheServerStopsRaise) {
  server.Stop();
  EXPECT_FALSE(server.Running());
  EXPECT_THROW(net.AppServer().Call("Echo", {"x"}), ETransportError);
}

TEST(HttpRpcServerStartTest, ATakenPortIsAClearError) {
  RpcRegistry registry;
  HttpRpcServer first(registry);
  HttpRpcServerOptions options;
  options.port = first.Start();
  HttpRpcServer second(registry, options);
  EXPECT_THROW(second.Start(), ETransportError);
}

}  // namespace
}  // namespace rg
