/*
 * Runs a real HttpRpcServer on loopback and checks it from two sides: through TNetConnection and
 * HttpTransport, as calls that return Variants, and through RawClient, as bytes on a socket. The
 * fixture registers the methods, starts the server and then opens the connection on the port Start
 * returned; tests that need other options build their own server. On the raw side EchoCall and
 * Post make a request, Read cuts one reply off the stream and EchoedValue decodes it.
 */
#include "appserver/rpc/HttpRpcServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/tcp.h>

#include <future>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

#include "appserver/rpc/RpcRegistry.h"
#include "host/NetConnection.h"
#include "http/HttpTransport.h"
#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/TypedJson.h"
#include "rpc/RpcEnvelope.h"
#include "tests/unit/support/OpenSessions.h"
#include "tests/unit/support/RawHttp.h"

namespace rg {
namespace {

const std::string kServer = "PLA08000.rdmRetGeral";
// Bounds requests, not replies: LargeValuesArriveWhole gets back eight times as much.
constexpr size_t kMaxBody = 1u << 20;

DataPacket SamplePacket() {
  DataPacket packet({{"CDPRODUTO", FieldType::String, 10},
                     {"NRRETGERAL", FieldType::FixedString, 10},
                     {"QTRETIRADA", FieldType::Float, 0},
                     {"QTITENS", FieldType::Integer, 0},
                     {"IDATIVO", FieldType::Boolean, 0},
                     {"DTRETIRADA", FieldType::DateTime, 0}});
  packet.AddRow({Variant("01.01.001"), Variant("0000000001"), Variant(1.33334), Variant(3),
                 Variant(true), Variant(EncodeDateTime({2026, 12, 18, 10, 30, 0, 0}))});
  // The second row leaves the fixed string, the integer and the date empty and has accented text,
  // so a column that loses its empty value or its encoding makes the packets differ.
  packet.AddRow(
      {Variant("ARROZ ÇÃ"), Variant(), Variant(-2.0), Variant(), Variant(false), Variant()});
  return packet;
}

struct RawReply {
  int status = 0;  // 0: the server closed or fell silent before answering
  std::string head;
  std::string body;

  // A case-sensitive text search over the head. A leading "\r\n" in the argument ties it to the
  // start of a line.
  bool Says(const std::string& header) const { return head.find(header) != std::string::npos; }
};

// A bare client socket, for bytes no well-behaved client sends. Every wait gives up after
// a few seconds, so a server that hangs fails the test instead of hanging it.
class RawClient {
 public:
  // A refused connection is kept in connected_ rather than thrown, because the stop test connects
  // repeatedly until it is refused.
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    // Without this the system may hold back small sends and join them, and the test that sends a
    // request in pieces would no longer deliver pieces.
    int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  }
  ~RawClient() { Close(); }
  // A copy would hold the same descriptor and close it a second time.
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) { test::SendAll(fd_, bytes); }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second Close harmless, as when a test closes the client early and the destructor
    // follows.
    fd_ = -1;
  }

  // One reply; a reply to HEAD has no body whatever it announces.
  RawReply Read(bool headOnly = false) {
    RawReply reply;
    size_t end;
    // buffer_ may already hold this reply, received together with the one before it, so the socket
    // is read only while the blank line is missing.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!Fill()) return reply;
    // The four bytes of the blank line are kept, so a search such as "Content-Length: 2\r\n" also
    // matches the last header.
    reply.head = buffer_.substr(0, end + 4);
    // 16 is the length of "Content-Length: "; stoul then stops at the carriage return. A reply
    // without the header, such as an interim 100, counts as having no body.
    const size_t at = reply.head.find("Content-Length: ");
    const size_t length =
        headOnly || at == std::string::npos ? 0 : std::stoul(reply.head.substr(at + 16));
    while (buffer_.size() < end + 4 + length)
      if (!Fill()) return reply;
    reply.body = buffer_.substr(end + 4, length);
    // Removes just this reply; whatever follows is the start of the next one, which is how
    // pipelined replies are read one by one.
    buffer_.erase(0, end + 4 + length);
    // In "HTTP/1.1 200 OK" the code is the three characters from offset 9. It is set last, so a
    // reply cut short in its head or body still shows status 0.
    reply.status = std::stoi(reply.head.substr(9, 3));
    return reply;
  }

  // True when the server hangs up with nothing more to say.
  bool ServerClosed() { return !Fill() && buffer_.empty() && !timedOut_; }

 private:
  // Returns false on a time-out, on a close and on a socket error alike; timedOut_ tells the first
  // from the others. ServerClosed depends on that and calls Fill before it looks at the flag.
  bool Fill() {
    pollfd p{fd_, POLLIN, 0};
    // Five seconds leaves room for the fixture's one-second time-outs, so a server that keeps them
    // answers or closes well before the client gives up.
    timedOut_ = ::poll(&p, 1, 5000) == 0;
    if (timedOut_) return false;
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int fd_;
  bool connected_ = false;
  bool timedOut_ = false;
  // Bytes received but not yet handed out by Read. ServerClosed requires it to be empty, so an
  // unexpected extra reply fails the check.
  std::string buffer_;
};

// Any extra header must end in "\r\n" itself, because the blank line is added right behind it. The
// length counts bytes, so accented text needs no special care.
std::string Post(const std::string& body, const std::string& extraHeaders = "") {
  return "POST /rpc HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + extraHeaders + "\r\n" + body;
}

std::string EchoCall(int64_t id, const std::string& text) {
  return EncodeRequest(id, kServer, "Echo", {{Variant(text)}});
}

Variant EchoedValue(const RawReply& reply, int64_t id) {
  return DecodeReply(reply.body, id, "Echo").result;
}

// A real server on a free loopback port, reached through a connection as a screen would.
class HttpRpcServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Changes its arguments in place in a way the caller can foresee: "0001" becomes "0002", 4
    // becomes 5, and adding 1.0 to the date moves it on by one day.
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
    AddOpenSessions(registry);
    port = server.Start();
    // Set before Open, so that the connection finds HttpTransport when it needs a transport.
    SetTransportFactory([](const TNetConnection&) { return std::make_unique<HttpTransport>(); });
    net.ServerName = kServer;
    net.Host = "127.0.0.1";
    net.Port = port;
    net.Open();
  }
  void TearDown() override {
    net.Close();
    server.Stop();
    // The factory is set through a free function and outlives the fixture, so it is cleared for
    // the tests that follow. The Stop above may be the second one: CallsAfterTheServerStopsRaise
    // has already stopped the server.
    SetTransportFactory({});
  }

  // One second is short enough to wait out in a test: the idle test sleeps 1.5 seconds to pass the
  // keep-alive limit, and half-sent requests get their 408 within RawClient's five-second wait.
  static HttpRpcServerOptions Options() {
    HttpRpcServerOptions options;
    options.keepAliveTimeout = std::chrono::seconds(1);
    options.requestTimeout = std::chrono::seconds(1);
    options.maxRequestBytes = kMaxBody;
    return options;
  }

  // Declared before the server, which is built with it, and therefore destroyed after it.
  RpcRegistry registry;
  HttpRpcServer server{registry, Options()};
  int port = 0;
  TNetConnection net{"netRetGeral"};
};

// Ref marks a variable that takes the value the method left in that argument; "OPER" is passed
// plainly and stays as it is.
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

// An exception inside a method, or a name nobody registered, comes back as a fault value and does
// not throw at the caller. A server that cannot be reached does throw, as
// CallsAfterTheServerStopsRaise checks.
TEST_F(HttpRpcServerTest, FaultsReachTheCallerAsFaultValues) {
  const Variant raised = net.AppServer().Call("SetRetGeral", {"INS"});
  ASSERT_TRUE(raised.IsFault());
  EXPECT_EQ(raised.FaultText(), "Registro alterado por outro usuário.");
  const Variant unknown = net.AppServer().Call("Nada", {});
  ASSERT_TRUE(unknown.IsFault());
  EXPECT_EQ(unknown.FaultText(),
            "O servidor de aplicação não tem a operação Nada de PLA08000.rdmRetGeral: ele é de "
            "outra versão do sistema. Atualize o servidor ou informe o suporte.");
}

TEST_F(HttpRpcServerTest, PacketsAndDatesRoundTrip) {
  // The values are picked to show small losses: 0.1 has no exact binary form, and a time one
  // second before midnight would slip into the next day if rounded up.
  const Variant values[] = {Variant(SamplePacket()), Variant(EncodeDate(2026, 12, 18)),
                            Variant(EncodeDateTime({2026, 12, 18, 23, 59, 59, 0})),
                            VarArrayOf({Variant(), Variant(true), Variant(0.1), Variant("")})};
  for (const Variant& value : values)
    EXPECT_EQ(net.AppServer().Call("Echo", {value}), value) << EncodeTypedJson(value);
}

// The codes are those of JSON-RPC: -32700 for text that does not parse, -32600 for JSON that is no
// valid request, -32602 for bad parameters. In the last case the request itself is complete, but
// its packet argument has rows and no fields.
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
    // With exceptions turned off, an answer that is not JSON becomes a discarded value, so the
    // next check fails and shows the request instead of the test ending in a parse error.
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
  // The transport still holds the socket the server has dropped, so it has to connect again
  // without the caller noticing.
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
  // first stays alive to the end of the test and so keeps the port occupied while second tries to
  // take it.
  options.port = first.Start();
  HttpRpcServer second(registry, options);
  EXPECT_THROW(second.Start(), ETransportError);
}

TEST_F(HttpRpcServerTest, LargeValuesArriveWhole) {
  std::string big(8u << 20, 'x');
  // Puts a changing letter at every 4099th byte, a step that does not line up with power-of-two
  // buffers: 'a' at 0, 'r' at 4099 (4099 % 26 is 17). A piece lost, repeated or swapped then
  // changes the value.
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('a' + i % 26);
  // Added while the server is running, but between calls. The handler refers to the local string,
  // so it must not be called after this test returns.
  registry.Add(kServer, "Big", [&big](std::vector<Variant>&) { return Variant(big); });
  EXPECT_EQ(net.AppServer().Call("Big", {}), Variant(big));
  // A short call on the same connection shows that nothing of the large reply was left behind in
  // the stream.
  EXPECT_EQ(net.AppServer().Call("Echo", {"small"}), Variant("small"));
}

// What the server answers to each request, and whether it keeps the connection: it
// does unless the request could not be framed, since then nothing after it can be.
TEST_F(HttpRpcServerTest, RoutesAndRefusalsReachTheWire) {
  // The two 431 cases differ in that the second never ends its head: the limit has to act on what
  // has arrived, without waiting for the blank line. The 413 case likewise sends no body, so the
  // declared length alone must be enough.
  struct {
    std::string request;
    int status;
    bool closes;
  } cases[] = {
      {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", 200, false},
      {"GET /health?probe=1 HTTP/1.1\r\n\r\n", 200, false},
      {"\r\nGET /health HTTP/1.1\r\n\r\n", 200, false},
      {"GET /nothing HTTP/1.1\r\n\r\n", 404, false},
      {"GET /rpc HTTP/1.1\r\n\r\n", 405, false},
      {"POST /health HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 405, false},
      {"POST /rpc HTTP/1.1\r\n\r\n", 411, true},
      {"POST /rpc HTTP/1.1\r\nContent-Length: 1000000000000\r\n\r\n", 413, true},
      {"POST /rpc HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 501, true},
      {"GET /health HTTP/1.1\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", 431, true},
      {"GET /health HTTP/1.1\r\nX: " + std::string(70000, 'a'), 431, true},
      {"GET /health HTTP/3.0\r\n\r\n", 505, true},
      {"hello\r\n\r\n", 400, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.request.substr(0, 40);
    // A fresh connection for each case, since some of them end with the server closing it.
    RawClient client(port);
    client.Send(c.request);
    const RawReply reply = client.Read();
    EXPECT_EQ(reply.status, c.status) << shown;
    EXPECT_FALSE(reply.body.empty()) << shown;
    EXPECT_EQ(reply.Says("\r\nAllow: "), c.status == 405) << shown;
    if (c.closes) {
      EXPECT_TRUE(reply.Says("\r\nConnection: close\r\n")) << shown;
      EXPECT_TRUE(client.ServerClosed()) << shown;
    } else {
      // A second request on the same socket proves that the connection was kept and that the first
      // was consumed entirely. After the POST to /health, unread "{}" would become the start of
      // this request line.
      client.Send("GET /health HTTP/1.1\r\n\r\n");
      EXPECT_EQ(client.Read().body, "ok") << shown;
    }
  }
}

TEST_F(HttpRpcServerTest, HeadAnnouncesTheBodyWithoutSendingIt) {
  RawClient client(port);
  client.Send("HEAD /health HTTP/1.1\r\n\r\nGET /health HTTP/1.1\r\n\r\n");
  // Read has to be told that this answers a HEAD: the announced length of 2 would otherwise make
  // it take the first two bytes of the next reply as a body.
  const RawReply head = client.Read(true);
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.Says("Content-Length: 2\r\n"));
  EXPECT_EQ(client.Read().body, "ok");
}

TEST_F(HttpRpcServerTest, ABodyAtTheLimitIsReadAndOneByteMoreIsRefused) {
  // Valid JSON that is not a request: the server had to read all of it to say so.
  const std::string atLimit = std::string(kMaxBody - 2, ' ') + "[]";
  // The body is kMaxBody - 2 spaces plus "[]", exactly 1048576 bytes. Leading blanks are legal
  // JSON, so the parser gets as far as the brackets.
  RawClient client(port);
  client.Send(Post(atLimit));
  const RawReply reply = client.Read();
  // A JSON-RPC error travels in an ordinary 200 reply; the refusal is in the body.
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("-32600"), std::string::npos) << reply.body;

  RawClient over(port);
  over.Send(Post(atLimit + " "));
  EXPECT_EQ(over.Read().status, 413);
  EXPECT_TRUE(over.ServerClosed());
}

TEST_F(HttpRpcServerTest, PipelinedRequestsAreAnsweredInOrderUntilTheClientSaysClose) {
  RawClient client(port);
  client.Send(Post(EchoCall(1, "a")) + "GET /health HTTP/1.1\r\n\r\n" +
              Post(EchoCall(2, "b"), "Connection: close\r\n") + "GET /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(EchoedValue(client.Read(), 1), Variant("a"));
  EXPECT_EQ(client.Read().body, "ok");
  const RawReply last = client.Read();
  EXPECT_EQ(EchoedValue(last, 2), Variant("b"));
  EXPECT_TRUE(last.Says("Connection: close"));
  // The fourth request, sent after the one that asked to close, must go unanswered: a reply to it
  // would still be in the buffer and fail this check.
  EXPECT_TRUE(client.ServerClosed());
}

TEST_F(HttpRpcServerTest, Http10ClosesUnlessAskedToKeepTheConnection) {
  RawClient kept(port);
  kept.Send("GET /health HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  EXPECT_TRUE(kept.Read().Says("Connection: keep-alive"));
  // Keeping the connection is decided request by request: this one does not ask for it, so the
  // server answers and then closes.
  kept.Send("GET /health HTTP/1.0\r\n\r\n");
  EXPECT_EQ(kept.Read().body, "ok");
  EXPECT_TRUE(kept.ServerClosed());
}

TEST_F(HttpRpcServerTest, ARequestArrivingInPiecesIsAnsweredOnce) {
  RawClient client(port);
  const std::string request = Post(EchoCall(7, "pieces"));
  // Cut inside the blank line that ends the head, with a pause so that the server most
  // likely reads the two parts apart.
  const size_t blank = request.find("\r\n\r\n");
  // The cut moves from before the blank line (0) to just after it (4), where the whole head
  // arrives first and the body alone comes late. The replies share one connection, so a second
  // answer to any piece would upset the next read.
  for (size_t cut = blank; cut <= blank + 4; ++cut) {
    client.Send(request.substr(0, cut));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client.Send(request.substr(cut));
    EXPECT_EQ(EchoedValue(client.Read(), 7), Variant("pieces")) << cut - blank;
  }
  for (char byte : request) client.Send(std::string(1, byte));
  EXPECT_EQ(EchoedValue(client.Read(), 7), Variant("pieces"));

  // A client that waits to hear it may send the body is told so.
  const std::string body = EchoCall(8, "later");
  const std::string expecting = Post(body, "Expect: 100-continue\r\n");
  // Sends the head without the body. The interim 100 is a reply of its own with no body, so the
  // first Read returns it and a later one gets the real answer.
  client.Send(expecting.substr(0, expecting.size() - body.size()));
  EXPECT_EQ(client.Read().status, 100);
  client.Send(body);
  EXPECT_EQ(EchoedValue(client.Read(), 8), Variant("later"));
}

TEST_F(HttpRpcServerTest, AClientSilentHalfwayThroughARequestIsLetGo) {
  // Both clients are started before either is read, so their one-second limits run side by side.
  // The first stops in the middle of a header name, the second after 3 of its 10 body bytes.
  RawClient inHead(port), inBody(port);
  inHead.Send("POST /rpc HTTP/1.1\r\nContent-");
  inBody.Send("POST /rpc HTTP/1.1\r\nContent-Length: 10\r\n\r\n[1,");
  for (RawClient* client : {&inHead, &inBody}) {
    EXPECT_EQ(client->Read().status, 408);
    EXPECT_TRUE(client->ServerClosed());
  }
}

TEST_F(HttpRpcServerTest, GarbageAndHalfRequestsLeaveTheServerServing) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(13);
  for (int i = 0; i < 40; ++i) {
    std::string bytes(random() % 3000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Half of the inputs get a blank line, so they are judged as finished heads; the others may
    // remain unfinished until the client hangs up.
    if (i % 2 == 0) bytes += "\r\n\r\n";
    RawClient client(port);
    client.Send(bytes);
    // Waits for an answer only on inputs that were given a blank line; the remaining clients
    // disconnect without reading, which the server must also survive.
    if (i % 4 == 0) client.Read();
  }
  for (const std::string& half :
       {std::string("POST /rpc HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"jsonrpc\""),
        std::string("POST /rpc HTTP/1.1\r\nContent-Length: 100"), std::string("GET")}) {
    // The client is destroyed at the end of this pass, so the server sees the connection drop in
    // the body, in a header or in the method.
    RawClient client(port);
    client.Send(half);
  }
  EXPECT_EQ(net.AppServer().Call("Echo", {"still here"}), Variant("still here"));
}

TEST(HttpRpcServerLimitTest, ClientsBeyondTheConnectionLimitAreToldTheServerIsBusy) {
  RpcRegistry registry;
  HttpRpcServerOptions options;
  options.maxConnections = 2;
  HttpRpcServer server(registry, options);
  const int port = server.Start();
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(std::make_unique<RawClient>(port));
    held.back()->Send("GET /health HTTP/1.1\r\n\r\n");
    // Having an answer proves that this client occupies a place before the crowd arrives; a mere
    // connect could still be waiting to be accepted.
    ASSERT_EQ(held.back()->Read().status, 200);
  }
  // A crowd beyond the limit, some of them hanging up at once, changes nothing.
  for (int i = 0; i < 30; ++i) {
    RawClient extra(port);
    extra.Send("GET /health HTTP/1.1\r\n\r\n");
    // Ten of the thirty leave without reading; the other twenty must get a full 503 reply and then
    // a close.
    if (i % 3 == 0) continue;
    const RawReply reply = extra.Read();
    EXPECT_EQ(reply.status, 503);
    EXPECT_TRUE(reply.Says("\r\nRetry-After: "));
    EXPECT_TRUE(extra.ServerClosed());
  }
  // A client that already has a place is still served after the crowd has been refused.
  held.front()->Send("GET /health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(held.front()->Read().status, 200);

  // A freed place takes the next client; when it is free is up to the scheduler.
  held.pop_back();
  int status = 0;
  // Bounded, so a place that is never given back fails the check below instead of looping forever.
  // Any status other than 200, including 0 for no answer, leads to another try.
  for (int attempt = 0; attempt < 500 && status != 200; ++attempt) {
    RawClient next(port);
    next.Send("GET /health HTTP/1.1\r\n\r\n");
    status = next.Read().status;
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 200);
}

// One line a call: who, what, how long and how it ended; never what the call carried.
TEST(HttpRpcServerAccessLogTest, LogsEachCallWithoutItsArguments) {
  RpcRegistry registry;
  registry.Add(kServer, "Echo", [](std::vector<Variant>& args) { return args.at(0); });
  registry.Add(kServer, "SetRetGeral", [](std::vector<Variant>&) -> Variant {
    throw EDatabaseError("Registro alterado por outro usuário.");
  });
  std::mutex mutex;
  std::vector<std::string> lines;
  HttpRpcServerOptions options;
  // Runs on the server's threads, hence the lock around the list.
  options.accessLog = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  };
  HttpRpcServer server(registry, options);
  const int port = server.Start();
  test::RawPost(port, EchoCall(1, "segredo-do-operador"));
  test::RawPost(port, EncodeRequest(2, kServer, "SetRetGeral", {{Variant("segredo")}}));
  test::RawPost(port, "not json");
  RawClient health(port);
  health.Send("GET /health HTTP/1.1\r\n\r\nGET /nada HTTP/1.1\r\n\r\n");
  health.Read();
  health.Read();
  // Stopping first means no call is left to add a line, so the list is read below without the
  // lock.
  server.Stop();

  // Matches a UTC time with milliseconds, the called name, a duration with one decimal and the
  // outcome, as in "2026-12-18T10:30:00.000Z - /nada 0.2ms http 404".
  const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z - (\S+) \d+\.\dms (.+))");
  // Five requests but four lines: the successful health probe is not logged. A body that does not
  // parse names no method, so its path stands in for it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PLA08000.rdmRetGeral.Echo", "ok"},
      {"PLA08000.rdmRetGeral.SetRetGeral", "fault"},
      {"/rpc", "error -32700"},
      {"/nada", "http 404"},
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, shape)) << lines[i];
    EXPECT_EQ(match[1], expected[i].first) << lines[i];
    EXPECT_EQ(match[2], expected[i].second) << lines[i];
    EXPECT_EQ(lines[i].find("segredo"), std::string::npos) << lines[i];
  }
}

// Stop runs on its own thread so that a stop that waits for the client fails the test
// rather than hanging it; the client then lets go so that the stop can end.
void ExpectStopsPromptly(HttpRpcServer& server, RawClient& idle) {
  // The future from std::async waits in its destructor, so Stop has finished when this function
  // returns and the caller may check Running. That is also why the client must be closed first
  // when the stop is late.
  auto stopped = std::async(std::launch::async, [&server] { server.Stop(); });
  const bool prompt = stopped.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!prompt) idle.Close();
  EXPECT_TRUE(prompt) << "Stop waited for an idle connection";
}

TEST(HttpRpcServerStopTest, IdleConnectionsAreClosedAtOnce) {
  RpcRegistry registry;
  HttpRpcServerOptions options;
  // An hour is far beyond the thirty seconds allowed, so a stop that waits for the keep-alive
  // limit cannot pass.
  options.keepAliveTimeout = std::chrono::hours(1);
  HttpRpcServer server(registry, options);
  RawClient idle(server.Start());
  idle.Send("GET /health HTTP/1.1\r\n\r\n");
  ASSERT_EQ(idle.Read().status, 200);
  // Wait has to return once the server is stopped; if it did not, the join below would block.
  std::thread waiter([&server] { server.Wait(); });
  ExpectStopsPromptly(server, idle);
  waiter.join();
  EXPECT_FALSE(server.Running());
  EXPECT_TRUE(idle.ServerClosed());
}

TEST(HttpRpcServerStopTest, ACallInProgressFinishesAndIsAnswered) {
  RpcRegistry registry;
  // entered tells the test that the call is running, and release holds it there. The future is
  // shared because the handler must be copyable, and set_value allows one call to Slow.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  registry.Add(kServer, "Slow", [&entered, released](std::vector<Variant>&) {
    entered.set_value();
    released.wait();
    return Variant("done");
  });
  HttpRpcServer server(registry);
  const int port = server.Start();
  RawClient caller(port);
  caller.Send(Post(EncodeRequest(1, kServer, "Slow", {})));
  // Stop must not begin before the handler is running, or there would be no call in progress to
  // wait for.
  entered.get_future().wait();

  auto stopped = std::async(std::launch::async, [&server] { server.Stop(); });
  // Once new clients are turned away the stop is under way, waiting on the call.
  for (int attempt = 0; attempt < 1000 && RawClient(port).Connected(); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Released after the probing above, so the stop and the call overlap. The caller must then still
  // get its full reply, marked as the last on this connection.
  release.set_value();
  const RawReply reply = caller.Read();
  stopped.wait();
  EXPECT_EQ(DecodeReply(reply.body, 1, "Slow").result, Variant("done"));
  EXPECT_TRUE(reply.Says("Connection: close"));
  EXPECT_TRUE(caller.ServerClosed());
}

}  // namespace
}  // namespace rg
