#include "http/HttpTransport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "http/HttpConnection.h"
#include "platform/Errors.h"
#include "rpc/RpcEnvelope.h"
#include "tests/unit/support/RawHttp.h"

namespace rg {
namespace {

using test::CannedHttpServer;
using test::HttpResponse;

// Bounds how long a case waits when the server stays silent; servers that do answer have to do so
// over loopback within the same 300 ms.
HttpTransportOptions ShortTimeouts() {
  HttpTransportOptions options;
  options.connectTimeout = std::chrono::milliseconds(300);
  options.callTimeout = std::chrono::milliseconds(300);
  return options;
}

struct Raised {
  ErrorCode code = ErrorCode::None;  // None: nothing raised
  std::string message, detail;
};

// Runs the action and copies out what a transport error carried, so a test can check it after the
// exception is gone. Time-outs are caught here too. Other exceptions pass through and fail the
// test.
Raised ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ETransportError& e) {
    return {e.Code(), e.Message(), e.Detail()};
  }
  return {};
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HttpTransportTest, ADeadServerIsReportedOnConnect) {
  const int port = test::ClosedPort();
  HttpTransport transport(ShortTimeouts());
  const Raised error = ErrorOf([&] { transport.Connect("127.0.0.1", port); });
  EXPECT_EQ(error.code, ErrorCode::ServerUnreachable) << error.message;
  EXPECT_TRUE(Contains(error.message, "127.0.0.1:" + std::to_string(port))) << error.message;
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: the detail must begin with the request that failed and go on with the cause.
  EXPECT_EQ(error.detail.rfind("GET /health: ", 0), 0u)
      << "the reason is missing: " << error.detail;
}

// Only a service that answers the health check with something else than "unavailable"
// is not an application server.
TEST(HttpTransportTest, AHealthCheckThatFailsSaysWhy) {
  struct {
    int status;
    ErrorCode code;
  } cases[] = {
      {404, ErrorCode::NotAnApplicationServer},
      {503, ErrorCode::ServerUnavailable},
  };
  for (const auto& c : cases) {
    // The handler holds c by reference. That is sound because the server is created and destroyed
    // within one pass of the loop, while c still exists.
    CannedHttpServer server(
        [&c](const std::string&, const std::string&) { return HttpResponse(c.status, "no"); });
    HttpTransport transport(ShortTimeouts());
    const Raised error = ErrorOf([&] { transport.Connect("127.0.0.1", server.Port()); });
    EXPECT_EQ(error.code, c.code) << error.message;
    EXPECT_TRUE(Contains(error.message, "127.0.0.1:" + std::to_string(server.Port())))
        << error.message;
    // Compared whole: the detail gives the request and the status, and the "no" sent as the body
    // does not appear in it.
    EXPECT_EQ(error.detail, "GET /health: HTTP " + std::to_string(c.status));
  }
}

struct BadReply {
  const char* name;
  // An empty string is not the same as none: it makes the server close the connection without
  // sending a byte, which must be reported as a drop, while none must end in a time-out.
  std::optional<std::string> response;  // raw HTTP; none: the server stays silent
  const char* fragment;                 // of the detail
  // Rows name a code only when it differs from this default, which covers answers that arrived but
  // could not be understood.
  ErrorCode code = ErrorCode::AnswerUnreadable;
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const BadReply& c, std::ostream* os) {
  *os << c.name;
}

// Each row runs as a test with its own server and transport. Some rows depend on numbers:
// Truncated sends the 10 bytes of {"jsonrpc" out of a promised 500, and HugeHeaders pads with
// 70000 bytes against a limit of 65536. HugeBody announces 300000000 bytes and sends none, so it
// has to be refused on the header alone.
class MalformedReplyTest : public ::testing::TestWithParam<BadReply> {};

TEST_P(MalformedReplyTest, IsATransportErrorNamingTheMethod) {
  const BadReply& c = GetParam();
  CannedHttpServer server(
      [&c](const std::string& path, const std::string&) -> std::optional<std::string> {
        // The health check has to succeed, otherwise Connect would raise and the bad reply would
        // never be requested.
        if (path == "/health") return HttpResponse(200, "ok");
        return c.response;
      });
  HttpTransport transport(ShortTimeouts());
  transport.Connect("127.0.0.1", server.Port());
  const Raised error =
      ErrorOf([&] { transport.Call("PLA08000.rdmRetGeral", "MontaPrevReti", {{Variant(1)}}); });
  // The user reads what failed; the method and the cause are details.
  EXPECT_EQ(error.code, c.code) << error.message;
  EXPECT_TRUE(Contains(error.detail, "MontaPrevReti")) << error.detail;
  EXPECT_FALSE(Contains(error.message, "MontaPrevReti")) << error.message;
  EXPECT_TRUE(Contains(error.detail, c.fragment)) << error.detail;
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
                 "MontaPrevReti: Parse error (code -32700)", ErrorCode::CallRefused},
        BadReply{"HttpStatus", HttpResponse(500, "{}"), "HTTP status 500", ErrorCode::CallRefused},
        BadReply{"Truncated",
                 std::string("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"jsonrpc\""),
                 "closed the connection after 10 of 500 body bytes", ErrorCode::ConnectionDropped},
        BadReply{"Silent", std::nullopt, "no complete reply within", ErrorCode::NoAnswerInTime},
        BadReply{"HangsUp", std::string(), "closed the connection without answering",
                 ErrorCode::ConnectionDropped},
        BadReply{"NotHttp", std::string("SSH-2.0-OpenSSH_9.2\r\n\r\n"), "not HTTP"},
        BadReply{"Chunked",
                 std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "2\r\n{}\r\n0\r\n\r\n"),
                 "Transfer-Encoding \"chunked\""},
        BadReply{"LengthNotANumber",
                 std::string("HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n{}"),
                 "Content-Length \"12abc\""},
        BadReply{"LengthsDisagree",
                 std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n"
                             "\r\n{}"),
                 "Content-Length \"3\""},
        BadReply{"HugeBody", std::string("HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n"),
                 "more than the 268435456 allowed"},
        BadReply{"HugeHeaders",
                 "HTTP/1.1 200 OK\r\nX-Padding: " + std::string(70000, 'a') + "\r\n\r\n",
                 "headers are longer than 65536"},
        BadReply{"HeaderWithoutColon", std::string("HTTP/1.1 200 OK\r\nContent-Length 2\r\n\r\n{}"),
                 "malformed header line"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct GoodReply {
  const char* name;
  std::string response;  // raw HTTP answering request 1 with result 1
};

void PrintTo(const GoodReply& c, std::ostream* os) {
  *os << c.name;
}

// The counterpart of the malformed replies: unusual but valid framing that must be accepted. The
// rows vary header case, blanks around a value, a status line without a reason, and a body whose
// end is marked only by the closing connection.
class ReplyFramingTest : public ::testing::TestWithParam<GoodReply> {};

TEST_P(ReplyFramingTest, IsRead) {
  // GetParam is a static member, so the handler can use it without capturing anything.
  CannedHttpServer server([](const std::string& path, const std::string&) {
    if (path == "/health") return HttpResponse(200, "ok");
    return GetParam().response;
  });
  HttpTransport transport(ShortTimeouts());
  transport.Connect("127.0.0.1", server.Port());
  // The canned bodies carry id 1, so they fit only the first call of a fresh transport; a second
  // call on the same one would need a different body.
  EXPECT_EQ(transport.Call("PLA08000.rdmRetGeral", "UsaLocalizacao", {}).result, Variant(1));
}

// The rows that send a Content-Length compute it from this text, so editing the body cannot leave
// the header wrong.
const std::string kResultOne = R"({"jsonrpc":"2.0","id":1,"result":1})";

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyFramingTest,
    ::testing::Values(
        GoodReply{"LowerCaseHeaders",
                  "HTTP/1.1 200 OK\r\ncontent-length:  " + std::to_string(kResultOne.size()) +
                      " \r\nconnection: CLOSE\r\n\r\n" + kResultOne},
        GoodReply{"NoReasonPhrase",
                  "HTTP/1.1 200\r\nContent-Length: " + std::to_string(kResultOne.size()) +
                      "\r\n\r\n" + kResultOne},
        GoodReply{"BodyUntilClose",
                  "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n" + kResultOne},
        // As when the server's word to send the body comes after the client gave up
        // waiting for it.
        GoodReply{"AfterALate100Continue",
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: " +
                      std::to_string(kResultOne.size()) + "\r\n\r\n" + kResultOne}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(HttpTransportTest, ServerFaultBecomesAFaultValue) {
  CannedHttpServer server([](const std::string& path, const std::string&) {
    if (path == "/health") return HttpResponse(200, "ok");
    return HttpResponse(
        200, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32000,"message":"Produto inativo."}})");
  });
  HttpTransport transport(ShortTimeouts());
  transport.Connect("127.0.0.1", server.Port());
  // Code -32000 with a message comes back as a value instead of an exception. The ProtocolError
  // row above shows the other side: -32700 raises CallRefused.
  const RemoteReply reply = transport.Call("PLA08000.rdmRetGeral", "getProdFili", {});
  // Stops the test here if the result is not a fault, since FaultText would raise a cast error on
  // any other kind.
  ASSERT_TRUE(reply.result.IsFault());
  EXPECT_EQ(reply.result.FaultText(), "Produto inativo.");
}

// The host tells a person "no answer in time" only when the server took the call and
// kept silent; a server that hung up or answered nonsense failed in another way.
TEST(HttpTransportTest, OnlyAnAnswerThatNeverCameIsATimeOut) {
  const struct {
    const char* name;
    std::optional<std::string> response;
    bool timeOut;
  } cases[] = {
      {"Silent", std::nullopt, true},
      {"CutShort", std::string("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{"), false},
      {"HangsUp", std::string(), false},
      {"Garbage", HttpResponse(200, "<html>oops</html>"), false},
  };
  for (const auto& c : cases) {
    CannedHttpServer server(
        [&c](const std::string& path, const std::string&) -> std::optional<std::string> {
          if (path == "/health") return HttpResponse(200, "ok");
          return c.response;
        });
    HttpTransport transport(ShortTimeouts());
    transport.Connect("127.0.0.1", server.Port());
    bool timedOut = false;
    // The narrower type is caught first. With the handlers swapped, the general one would take the
    // time-outs as well and timedOut would stay false.
    try {
      transport.Call("PLA08000.rdmRetGeral", "GetRetGeral", {});
    } catch (const ETransportTimeout&) {
      timedOut = true;
    } catch (const ETransportError&) {
    }
    EXPECT_EQ(timedOut, c.timeOut) << c.name;
  }
}

TEST(HttpTransportTest, CallBeforeConnectRaises) {
  HttpTransport transport;
  EXPECT_THROW(transport.Call("PLA08000.rdmRetGeral", "UsaLocalizacao", {}), ETransportError);
}

// Serves one kept-alive connection at a time, as the application server does, answering
// /rpc with the first argument echoed back; counts what reaches it so that tests can
// tell a reused connection from a new one and a retried request from a single one.
class KeepAliveServer {
 public:
  explicit KeepAliveServer(int family = AF_INET) {
    listener_ = Listen(family);
    if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~KeepAliveServer() {
    stop_ = true;
    if (const int fd = current_; fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  bool Listening() const { return listener_ >= 0; }
  int Port() const { return port_; }
  int Connections() const { return connections_; }
  int Calls() const { return calls_; }
  // The next call is received, then the connection is dropped without an answer.
  void HangUpOnNextCall() { hangUp_ = true; }
  // The connection is dropped as soon as the next request's headers arrive, before its
  // body, as a keep-alive time-out striking then would.
  void HangUpAtNextHead() { hangUpAtHead_ = true; }
  // The next `times` calls are answered 503, saying they were not processed or not.
  void BeBusy(int times, bool sayNotProcessed) {
    busy_ = times;
    sayNotProcessed_ = sayNotProcessed;
  }
  // Closes the open connection as a keep-alive time-out would, and waits until it is.
  void DropIdleConnection() {
    const int closedBefore = closed_;
    if (const int fd = current_; fd >= 0) ::shutdown(fd, SHUT_RDWR);
    while (closed_ == closedBefore) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  int Listen(int family) {
    const int fd = ::socket(family, SOCK_STREAM, 0);
    sockaddr_storage addr{};
    socklen_t len = family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    addr.ss_family = static_cast<sa_family_t>(family);
    if (family == AF_INET6)
      reinterpret_cast<sockaddr_in6&>(addr).sin6_addr = in6addr_loopback;
    else
      reinterpret_cast<sockaddr_in&>(addr).sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* sa = reinterpret_cast<sockaddr*>(&addr);
    if (fd < 0 || ::bind(fd, sa, len) != 0 || ::listen(fd, 8) != 0) {
      if (fd >= 0) ::close(fd);
      return -1;
    }
    ::getsockname(fd, sa, &len);
    port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port
                                     : reinterpret_cast<sockaddr_in&>(addr).sin_port);
    return fd;
  }
  void Serve() {
    pollfd p{listener_, POLLIN, 0};
    while (!stop_) {
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      ++connections_;
      current_ = fd;
      for (;;) {
        std::string head, path, body;
        const size_t headerEnd = test::ReadHead(fd, head);
        if (headerEnd == std::string::npos || hangUpAtHead_.exchange(false) ||
            !test::ReadBody(fd, head, headerEnd, path, body) || !Answer(fd, path, body))
          break;
      }
      current_ = -1;
      ::close(fd);
      ++closed_;
    }
  }
  bool Answer(int fd, const std::string& path, const std::string& body) {
    if (path == "/health") {
      test::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
      return true;
    }
    ++calls_;
    if (hangUp_.exchange(false)) return false;
    if (busy_ > 0) {
      --busy_;
      test::SendAll(fd, std::string("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n") +
                            (sayNotProcessed_ ? "Retry-After: 1\r\n" : "") + "\r\nbusy");
      return true;
    }
    const RpcRequest request = DecodeRequest(body);
    const std::string reply =
        EncodeReply(request.idJson, RemoteReply{request.args.at(0).value, {}});
    test::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) +
                          "\r\n\r\n" + reply);
    return true;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false}, hangUp_{false}, hangUpAtHead_{false}, sayNotProcessed_{false};
  std::atomic<int> busy_{0};
  std::atomic<int> connections_{0}, calls_{0}, closed_{0}, current_{-1};
  std::thread thread_;
};

Variant Echo(HttpTransport& transport, const Variant& value) {
  return transport.Call("PLA08000.rdmRetGeral", "Echo", {{value}}).result;
}

// A transport already connected to a keep-alive server of its own.
struct KeptAlive {
  explicit KeptAlive(HttpTransportOptions options = ShortTimeouts())
      : transport(std::move(options)) {
    transport.Connect("127.0.0.1", server.Port());
  }
  // Declared before the transport, so it is listening when the constructor body connects, and it
  // is destroyed after the transport has gone.
  KeepAliveServer server;
  HttpTransport transport;
};

TEST(HttpTransportKeepAliveTest, CallsShareOneConnection) {
  KeptAlive link;
  for (const char* text : {"a", "b", "c"})
    EXPECT_EQ(Echo(link.transport, Variant(text)), Variant(text));
  // The health check made by Connect is part of this count, so one connection carried four
  // requests: the check and three calls.
  EXPECT_EQ(link.server.Connections(), 1);
}

TEST(HttpTransportKeepAliveTest, AConnectionDroppedWhileIdleIsReopenedWithoutResending) {
  KeptAlive link;
  link.server.DropIdleConnection();
  EXPECT_EQ(Echo(link.transport, Variant("x")), Variant("x"));
  // One connection from Connect and one reopened for the call. The single call counted shows that
  // the request was not sent twice.
  EXPECT_EQ(link.server.Connections(), 2);
  EXPECT_EQ(link.server.Calls(), 1);
}

// A large call asks before its body goes; a server that dropped the connection then never
// had the body, so the call goes out again on a new connection.
TEST(HttpTransportKeepAliveTest, ALargeCallDroppedBeforeItsBodyWentIsSentAgain) {
  KeptAlive link(HttpTransportOptions{});
  EXPECT_EQ(Echo(link.transport, Variant("first")), Variant("first"));
  link.server.HangUpAtNextHead();
  const std::string big(HttpConnection::kAskBeforeSendingBytes * 2, 'x');
  EXPECT_EQ(Echo(link.transport, Variant(big)), Variant(big));
  EXPECT_EQ(link.server.Connections(), 2);
  EXPECT_EQ(link.server.Calls(), 2);
}

// The server may have acted on a call it never answered, so it must not be sent again.
TEST(HttpTransportKeepAliveTest, ACallTheServerReceivedIsNeverRetried) {
  KeptAlive link;
  link.server.HangUpOnNextCall();
  const Raised error = ErrorOf([&] { Echo(link.transport, Variant("INS")); });
  EXPECT_EQ(error.code, ErrorCode::ConnectionDropped) << error.message;
  EXPECT_EQ(error.detail.rfind("Echo: ", 0), 0u) << error.detail;
  EXPECT_EQ(link.server.Calls(), 1);
  // The next call goes out on a new connection.
  EXPECT_EQ(Echo(link.transport, Variant("y")), Variant("y"));
}

// Larger than the socket buffers, so the request goes out in pieces and the reply is
// read in many.
TEST(HttpTransportKeepAliveTest, LargeRequestsAndRepliesArriveWhole) {
  // Uses the default options instead of the 300 ms ones, which leaves the large transfer its time.
  KeptAlive link(HttpTransportOptions{});
  std::string big(8u << 20, 'x');
  // Changes a letter every 4099 bytes, so pieces that are lost, repeated or swapped show up in the
  // comparison. The letter follows the offset: position 0 becomes 'a', and position 4099 becomes
  // 'r', because 4099 % 26 is 17.
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(Echo(link.transport, Variant(big)), Variant(big));
  // A small call on the same transport shows that no bytes of the large reply were left over to be
  // read as the next one.
  EXPECT_EQ(Echo(link.transport, Variant("small")), Variant("small"));
}

TEST(HttpTransportKeepAliveTest, HostNamesAndIpv6AddressesResolve) {
  KeepAliveServer v4;
  HttpTransport byName(ShortTimeouts());
  byName.Connect("localhost", v4.Port());
  EXPECT_EQ(Echo(byName, Variant("v4")), Variant("v4"));

  KeepAliveServer v6(AF_INET6);
  // Skips only the IPv6 half; the lookup by name has already been checked by now.
  if (!v6.Listening()) GTEST_SKIP() << "no IPv6 loopback here";
  HttpTransport byAddress(ShortTimeouts());
  byAddress.Connect("::1", v6.Port());
  EXPECT_EQ(Echo(byAddress, Variant("v6")), Variant("v6"));
}

// A busy server is asked again only when it says it did not process the call, and only a
// few times; a plain 503 may come from anything and is not repeated.
TEST(HttpTransportBusyTest, RetriesAreBoundedAndOnlyForUnprocessedCalls) {
  // With three retries allowed, a call is sent at most four times. Busy twice gives two refusals
  // and one success, so 3 calls; busy 50 times gives the first try and three retries, so 4.
  // Without the header the first refusal is final.
  struct {
    int busyTimes;
    bool sayNotProcessed;
    int expectedCalls;
    ErrorCode failure;  // None: the call succeeds
  } cases[] = {
      {2, true, 3, ErrorCode::None},
      {50, true, 4, ErrorCode::ServerBusy},
      {1, false, 1, ErrorCode::ServerUnavailable},
  };
  for (const auto& c : cases) {
    HttpTransportOptions options = ShortTimeouts();
    // Long enough that the retries with their 5 ms back-off run out before the call does;
    // otherwise a time-out could hide the ServerBusy result.
    options.callTimeout = std::chrono::seconds(5);
    options.busyRetries = 3;
    options.busyBackoff = std::chrono::milliseconds(5);
    KeptAlive link(options);
    link.server.BeBusy(c.busyTimes, c.sayNotProcessed);
    // The inner check runs only if the call returns. When the call raises, it is skipped and the
    // code is compared below.
    const Raised error =
        ErrorOf([&] { EXPECT_EQ(Echo(link.transport, Variant("x")), Variant("x")); });
    EXPECT_EQ(error.code, c.failure) << error.message;
    EXPECT_EQ(link.server.Calls(), c.expectedCalls) << c.busyTimes;
  }
}

}  // namespace
}  // namespace rg
