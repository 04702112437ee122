/*
 * Runs HttpTransport against small local servers that return prepared raw HTTP, or nothing at all.
 * Connect asks for /health first and accepts the server only on a good answer; after that, Call
 * posts JSON-RPC requests and must match the reply to the request's id. Broken replies have to
 * surface as ETransportError with a text that names the cause, while an error reported by the
 * server application comes back as a fault value in the result.
 */
#include "host/HttpTransport.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "tests/unit/support/RawHttp.h"

namespace rg {
namespace {

using test::CannedHttpServer;
using test::HttpResponse;

// Short limits keep the cases that wait for a timeout quick; the silent server costs about 300 ms.
HttpTransportOptions ShortTimeouts() {
  HttpTransportOptions options;
  options.connectTimeout = std::chrono::milliseconds(300);
  options.callTimeout = std::chrono::milliseconds(300);
  return options;
}

// Turns the expected exception into its text. Other exception types pass through and fail the
// test, and the placeholder returned when nothing was raised contains none of the fragments
// searched for.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ETransportError& e) {
    return e.what();
  }
  return "(no ETransportError)";
}

TEST(HttpTransportTest, ADeadServerIsReportedOnConnect) {
  const int port = test::ClosedPort();
  HttpTransport transport(ShortTimeouts());
  const std::string error = ErrorOf([&] { transport.Connect("127.0.0.1", port); });
  EXPECT_NE(error.find("Cannot reach the application server at 127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << error;
  // The address is followed by the reason in parentheses, so its opening bracket is enough to show
  // that a reason was given.
  EXPECT_NE(error.find(" ("), std::string::npos) << "the reason is missing: " << error;
}

TEST(HttpTransportTest, AServiceWithoutHealthIsNotAnApplicationServer) {
  CannedHttpServer server(
      [](const std::string&, const std::string&) { return HttpResponse(404, "no such page"); });
  HttpTransport transport(ShortTimeouts());
  const std::string error = ErrorOf([&] { transport.Connect("127.0.0.1", server.Port()); });
  EXPECT_NE(error.find("not an application server"), std::string::npos) << error;
}

// One broken reply and a piece of the error text it must cause. The truncated case, for example,
// announces 500 bytes but sends only 10, so the transport has to give up on the body and report
// that the method did not answer.
struct BadReply {
  const char* name;
  std::optional<std::string> response;  // raw HTTP; none: the server stays silent
  const char* fragment;
};

class MalformedReplyTest : public ::testing::TestWithParam<BadReply> {};

TEST_P(MalformedReplyTest, IsATransportErrorNamingTheMethod) {
  const BadReply& c = GetParam();
  CannedHttpServer server(
      [&c](const std::string& path, const std::string&) -> std::optional<std::string> {
        // Health must succeed, or Connect would raise and the broken reply would never be reached.
        if (path == "/health") return HttpResponse(200, "ok");
        // An empty optional sends nothing, which leaves the call to run into its timeout.
        return c.response;
      });
  HttpTransport transport(ShortTimeouts());
  transport.Connect("127.0.0.1", server.Port());
  const std::string error =
      ErrorOf([&] { transport.Call("PLA08000.rdmRetGeral", "MontaPrevReti", {{Variant(1)}}); });
  // The method name is required whatever went wrong, so that a message can be traced to its call.
  EXPECT_NE(error.find("MontaPrevReti"), std::string::npos) << error;
  EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
}

// The transport's first call carries id 1.
INSTANTIATE_TEST_SUITE_P(
    Replies, MalformedReplyTest,
    ::testing::Values(
        BadReply{"Garbage", HttpResponse(200, "<html>oops</html>"), "not JSON"},
        BadReply{"ShortJson", HttpResponse(200, R"({"jsonrpc":"2.0","id":1,"res)"), "not JSON"},
        BadReply{"NotAnObject", HttpResponse(200, "[1,2]"), "not a JSON object"},
        BadReply{"WrongId", HttpResponse(200, R"({"jsonrpc":"2.0","id":7,"result":1})"),
                 "answers request 7, not 1"},
        BadReply{"NoId", HttpResponse(200, R"({"jsonrpc":"2.0","result":1})"), "(none)"},
        BadReply{"Empty", HttpResponse(200, R"({"jsonrpc":"2.0","id":1})"),
                 "neither result nor error"},
        BadReply{"BadDate",
                 HttpResponse(200, R"({"jsonrpc":"2.0","id":1,"result":{"date":"2026-02-30"}})"),
                 "$.result.date"},
        BadReply{"BadRefKey",
                 HttpResponse(200, R"({"jsonrpc":"2.0","id":1,"result":1,"refs":{"x":2}})"),
                 "refs key \"x\""},
        BadReply{"ErrorWithoutMessage",
                 HttpResponse(200, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000}})"),
                 "no message"},
        BadReply{"ProtocolError",
                 HttpResponse(200, R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,)"
                                   R"("message":"Parse error"}})"),
                 "refused MontaPrevReti: Parse error (code -32700)"},
        BadReply{"HttpStatus", HttpResponse(500, "{}"), "HTTP status 500"},
        BadReply{"Truncated",
                 std::string("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"jsonrpc\""),
                 "did not answer"},
        BadReply{"Silent", std::nullopt, "did not answer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpTransportTest, ServerFaultBecomesAFaultValue) {
  CannedHttpServer server([](const std::string& path, const std::string&) {
    if (path == "/health") return HttpResponse(200, "ok");
    // This error answers request 1 with code -32000 and a message, so it is the application's own
    // refusal. The case above with a null id and code -32700 is a protocol failure and raises
    // instead.
    return HttpResponse(
        200, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"Produto inativo."}})");
  });
  HttpTransport transport(ShortTimeouts());
  transport.Connect("127.0.0.1", server.Port());
  const RemoteReply reply = transport.Call("PLA08000.rdmRetGeral", "getProdFili", {});
  // ASSERT stops here if there is no fault, because the next line reads the fault's text.
  ASSERT_TRUE(reply.result.IsFault());
  EXPECT_EQ(reply.result.FaultText(), "Produto inativo.");
}

TEST(HttpTransportTest, CallBeforeConnectRaises) {
  HttpTransport transport;
  EXPECT_THROW(transport.Call("PLA08000.rdmRetGeral", "UsaLocalizacao", {}), ETransportError);
}

}  // namespace
}  // namespace rg
