// Connections that try to starve the server, and TLS, against a real server on loopback.
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "appserver/rpc/HttpRpcServer.h"
#include "appserver/rpc/RpcRegistry.h"
#include "http/HttpTransport.h"
#include "platform/Errors.h"
#include "rpc/RpcEnvelope.h"
#include "tests/unit/support/ProcessStatus.h"
#include "tests/unit/support/RawHttp.h"
#include "tests/unit/support/TestCertificate.h"

namespace rg {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const std::string kServer = "PLA08000.rdmRetGeral";

void AddEcho(RpcRegistry& registry) {
  registry.Add(kServer, "Echo", [](std::vector<Variant>& args) { return args.at(0); });
}

Variant Echo(HttpTransport& transport, const Variant& value) {
  return transport.Call(kServer, "Echo", {{value}}).result;
}

int ConnectTo(int port, int receiveBuffer = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("cannot connect");
  return fd;
}

// The status the server answers on `fd`, 0 when it says nothing within `wait`.
int StatusWithin(int fd, milliseconds wait) {
  std::string data;
  const auto deadline = Clock::now() + wait;
  char chunk[4096];
  while (data.size() < 12) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return 0;
    data.append(chunk, static_cast<size_t>(n));
  }
  return std::stoi(data.substr(9, 3));
}

// Sixteen clients trickling a request head a byte a second, sixteen declaring a body far
// over the limit, sixteen declaring one at the limit and sending a byte of it, and eight
// asking for a large reply they never read: with fewer workers than hostile clients, an
// ordinary client is still answered at once, the oversized bodies are refused before
// they are sent, the others are let go at the request deadline, and the server grows by
// far less than 200 MB.
// ThreadSanitizer makes every call several times slower and every byte cost more; the
// bounds are the plain build's.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerCost = 3;
#else
constexpr int kSanitizerCost = 1;
#endif

TEST(HttpHostileClientsTest, StarveNobodyAndCostLittleMemory) {
  // Sixteen bodies at the limit would take half a gigabyte if buffers were sized by what
  // a request declares rather than by what has arrived.
  constexpr size_t kLimit = 32u << 20;
  constexpr milliseconds kRequestTimeout{1500};
  RpcRegistry registry;
  AddEcho(registry);
  registry.Add(kServer, "Big",
               [](std::vector<Variant>&) { return Variant(std::string(4u << 20, 'x')); });
  HttpRpcServerOptions options;
  options.threads = 4;
  options.requestTimeout = kRequestTimeout;
  options.maxRequestBytes = kLimit;
  HttpRpcServer server(registry, options);
  const int port = server.Start();
  HttpTransportOptions clientOptions;
  clientOptions.callTimeout = std::chrono::seconds(5);
  HttpTransport client(clientOptions);
  client.Connect("127.0.0.1", port);
  const long residentBefore = StatusKilobytes("VmRSS");

  std::vector<int> trickling, oversized, atLimit, notReading;
  for (int i = 0; i < 8; ++i) {
    notReading.push_back(ConnectTo(port, 4096));
    const std::string call = EncodeRequest(1, kServer, "Big", {});
    test::SendAll(notReading.back(), "POST /rpc HTTP/1.1\r\nContent-Length: " +
                                         std::to_string(call.size()) + "\r\n\r\n" + call);
  }
  for (int i = 0; i < 16; ++i) {
    trickling.push_back(ConnectTo(port));
    test::SendAll(trickling.back(), "P");
    oversized.push_back(ConnectTo(port));
    test::SendAll(oversized.back(), "POST /rpc HTTP/1.1\r\nContent-Length: 268435456\r\n\r\n{");
    atLimit.push_back(ConnectTo(port));
    test::SendAll(atLimit.back(),
                  "POST /rpc HTTP/1.1\r\nContent-Length: " + std::to_string(kLimit) + "\r\n\r\n{");
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    const std::string head = "OST /rpc HTTP/1.1\r\nHost: x\r\n";
    for (size_t at = 0; at < head.size() && !done; ++at) {
      for (int fd : trickling) test::SendAll(fd, head.substr(at, 1));
      for (int slept = 0; slept < 10 && !done; ++slept)
        std::this_thread::sleep_for(milliseconds(100));
    }
  });

  milliseconds slowest{0};
  long residentMost = residentBefore;
  int calls = 0;
  for (const auto until = Clock::now() + kRequestTimeout + milliseconds(1000); Clock::now() < until;
       ++calls) {
    const auto started = Clock::now();
    EXPECT_EQ(Echo(client, Variant(calls)), Variant(calls));
    slowest = std::max(slowest, std::chrono::duration_cast<milliseconds>(Clock::now() - started));
    residentMost = std::max(residentMost, StatusKilobytes("VmRSS"));
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_LT(slowest, milliseconds(1000) * kSanitizerCost) << "over " << calls << " calls";

  for (int fd : oversized) EXPECT_EQ(StatusWithin(fd, milliseconds(100)), 413);
  // Past their deadline by now.
  for (int fd : trickling) EXPECT_EQ(StatusWithin(fd, milliseconds(1000)), 408);
  for (int fd : atLimit) EXPECT_EQ(StatusWithin(fd, milliseconds(1000)), 408);
  EXPECT_LT(residentMost - residentBefore, 200 * 1024 * kSanitizerCost);

  done = true;
  trickle.join();
  for (const auto* group : {&trickling, &oversized, &atLimit, &notReading})
    for (int fd : *group) ::close(fd);
}

// More kept-alive clients than workers, all calling at once: every call is answered,
// none is turned away busy.
TEST(HttpManyClientsTest, MoreClientsThanWorkersAreAllServed) {
  RpcRegistry registry;
  AddEcho(registry);
  HttpRpcServerOptions options;
  options.threads = 4;
  HttpRpcServer server(registry, options);
  const int port = server.Start();
  std::atomic<int> answered{0}, failed{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 32; ++c) {
    clients.emplace_back([&, c] {
      try {
        HttpTransport transport;
        transport.Connect("127.0.0.1", port);
        for (int i = 0; i < 20; ++i) {
          const Variant sent(c * 100 + i);
          (Echo(transport, sent) == sent ? answered : failed)++;
        }
      } catch (const ETransportError&) {
        ++failed;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(answered, 32 * 20);
  EXPECT_EQ(failed, 0);
}

class HttpTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddEcho(registry);
    HttpRpcServerOptions options;
    options.tls = {certificate.CertificateFile(), certificate.KeyFile()};
    server = std::make_unique<HttpRpcServer>(registry, options);
    port = server->Start();
  }

  HttpTransportOptions Tls(const std::string& caFile) const {
    HttpTransportOptions options;
    options.connectTimeout = milliseconds(2000);
    options.tls = true;
    options.tlsOptions.caFile = caFile;
    return options;
  }

  test::TestCertificate certificate;
  RpcRegistry registry;
  std::unique_ptr<HttpRpcServer> server;
  int port = 0;
};

TEST_F(HttpTlsTest, CallsRoundTripOverTls) {
  HttpTransport transport(Tls(certificate.CertificateFile()));
  transport.Connect("127.0.0.1", port);
  // Larger than a TLS record and the socket buffers, so both ends write in pieces.
  std::string big(3u << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(Echo(transport, Variant(big)), Variant(big));
  EXPECT_EQ(Echo(transport, Variant("small")), Variant("small"));
}

// A server the client cannot authenticate is refused before anything is sent, and a
// client that does not speak TLS gets nothing from a server that does.
TEST_F(HttpTlsTest, UntrustedServersAndPlainClientsAreRefused) {
  struct {
    const char* name;
    std::string host;
    bool trustTheCertificate;
  } cases[] = {
      {"unknown authority", "127.0.0.1", false},
      {"another name", "localhost", true},
  };
  for (const auto& c : cases) {
    HttpTransport transport(Tls(c.trustTheCertificate ? certificate.CertificateFile() : ""));
    try {
      transport.Connect(c.host, port);
      ADD_FAILURE() << c.name << ": connected";
    } catch (const ETransportError& e) {
      EXPECT_EQ(e.Code(), ErrorCode::SecureConnectionFailed) << c.name << ": " << e.what();
    }
  }
  HttpTransportOptions plain;
  plain.connectTimeout = milliseconds(2000);
  HttpTransport transport(plain);
  EXPECT_THROW(transport.Connect("127.0.0.1", port), ETransportError);
  // The server is still there for those that speak TLS.
  HttpTransport trusted(Tls(certificate.CertificateFile()));
  trusted.Connect("127.0.0.1", port);
  EXPECT_EQ(Echo(trusted, Variant("ok")), Variant("ok"));
}

}  // namespace
}  // namespace rg
