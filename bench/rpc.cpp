// Round trip of a small remote call: over HTTP on loopback, against the floor of a bare
// TCP ping-pong of the same number of bytes, and straight into a linked-in server.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "appserver/rpc/HttpRpcServer.h"
#include "appserver/rpc/RpcRegistry.h"
#include "http/HttpTransport.h"
#include "rpc/InProcessTransport.h"
#include "rpc/RpcEnvelope.h"
#include "tests/unit/support/TestCertificate.h"

namespace rg {
namespace {

const std::string kServer = "PLA08000.rdmRetGeral";

void AddSmallMethod(RpcRegistry& registry) {
  registry.Add(kServer, "Vd_Quantidade", [](std::vector<Variant>& args) {
    args[0] = Variant("0002");
    return Variant("S");
  });
}

const std::vector<RemoteArg>& SmallArgs() {
  static const std::vector<RemoteArg> args = {
      {Variant("0001"), true}, {Variant("01.01.001"), false}, {Variant(12.5), false}};
  return args;
}

void BM_HttpTransport(benchmark::State& state) {
  RpcRegistry registry;
  AddSmallMethod(registry);
  HttpRpcServer server(registry);
  const int port = server.Start();
  HttpTransport transport;
  transport.Connect("127.0.0.1", port);
  for (auto _ : state)
    benchmark::DoNotOptimize(transport.Call(kServer, "Vd_Quantidade", SmallArgs()));
  transport.Disconnect();
}
BENCHMARK(BM_HttpTransport)->UseRealTime();

// The same call over TLS on a kept connection: what encryption adds once the handshake
// is behind.
void BM_HttpsTransport(benchmark::State& state) {
  RpcRegistry registry;
  AddSmallMethod(registry);
  const test::TestCertificate certificate;
  HttpRpcServerOptions options;
  options.tls = {certificate.CertificateFile(), certificate.KeyFile()};
  HttpRpcServer server(registry, options);
  const int port = server.Start();
  HttpTransportOptions clientOptions;
  clientOptions.tls = true;
  clientOptions.tlsOptions.caFile = certificate.CertificateFile();
  HttpTransport transport(clientOptions);
  transport.Connect("127.0.0.1", port);
  for (auto _ : state)
    benchmark::DoNotOptimize(transport.Call(kServer, "Vd_Quantidade", SmallArgs()));
  transport.Disconnect();
}
BENCHMARK(BM_HttpsTransport)->UseRealTime();

void BM_InProcessTransport(benchmark::State& state) {
  RpcRegistry registry;
  AddSmallMethod(registry);
  InProcessTransport transport(registry);
  transport.Connect({}, 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(transport.Call(kServer, "Vd_Quantidade", SmallArgs()));
}
BENCHMARK(BM_InProcessTransport);

// The JSON work of one HTTP call without the network: what the wire format itself costs.
void BM_EnvelopeOnly(benchmark::State& state) {
  RpcRegistry registry;
  AddSmallMethod(registry);
  int64_t id = 0;
  for (auto _ : state) {
    const std::string request = EncodeRequest(++id, kServer, "Vd_Quantidade", SmallArgs());
    const RpcRequest decoded = DecodeRequest(request);
    const std::string reply = EncodeReply(
        decoded.idJson, registry.Handle({}, decoded.serverName, decoded.method, decoded.args));
    benchmark::DoNotOptimize(DecodeReply(reply, id, "Vd_Quantidade"));
  }
}
BENCHMARK(BM_EnvelopeOnly);

// The floor: a blocking loopback TCP pair with TCP_NODELAY, one side writing a request of
// the HTTP call's size, the other answering a canned reply of its size.
int Check(int result, const char* what) {
  if (result < 0) throw std::runtime_error(what);
  return result;
}

void NoDelay(int fd) {
  int yes = 1;
  Check(::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes), "TCP_NODELAY");
}

bool ReadExactly(int fd, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::recv(fd, buffer + got, size - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size())
    sent += static_cast<size_t>(
        Check(static_cast<int>(::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL)),
              "send"));
}

// The same bytes the HTTP transport exchanges for the small call, as header and body.
struct Message {
  std::string header, body;
  size_t Size() const { return header.size() + body.size(); }
};

Message HttpRequestBytes() {
  const std::string body = EncodeRequest(1, kServer, "Vd_Quantidade", SmallArgs());
  return {
      "POST /rpc HTTP/1.1\r\nHost: 127.0.0.1:40000\r\nConnection: keep-alive\r\n"
      "Content-Type: application/json\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n",
      body};
}

Message HttpReplyBytes() {
  const std::string body = EncodeReply("1", {Variant("S"), {{1, Variant("0002")}}});
  return {
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nKeep-Alive: timeout=5, "
      "max=2147483647\r\nConnection: Keep-Alive\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n",
      body};
}

// Sends a message in one write, or, split, header and body in two writes, so that the
// client may wake twice per reply.
void SendMessage(int fd, const Message& m, bool split) {
  if (split) {
    WriteAll(fd, m.header);
    WriteAll(fd, m.body);
  } else {
    WriteAll(fd, m.header + m.body);
  }
}

// Arg 0: the floor, one write per message. Arg 1: each reply in two writes, with no HTTP
// work at all: what a server that wrote head and body apart would pay for it alone.
void BM_TcpPingPongFloor(benchmark::State& state) {
  const bool split = state.range(0) != 0;
  const Message request = HttpRequestBytes();
  const Message reply = HttpReplyBytes();
  const int listener = Check(::socket(AF_INET, SOCK_STREAM, 0), "socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  Check(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len), "bind");
  Check(::listen(listener, 1), "listen");
  Check(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), "getsockname");

  std::thread echo([&] {
    const int fd = Check(::accept(listener, nullptr, nullptr), "accept");
    NoDelay(fd);
    std::string buffer(request.Size(), '\0');
    while (ReadExactly(fd, buffer.data(), buffer.size())) SendMessage(fd, reply, split);
    ::close(fd);
  });
  const int client = Check(::socket(AF_INET, SOCK_STREAM, 0), "socket");
  Check(::connect(client, reinterpret_cast<sockaddr*>(&addr), len), "connect");
  NoDelay(client);
  std::string buffer(reply.Size(), '\0');
  for (auto _ : state) {
    SendMessage(client, request, false);
    if (!ReadExactly(client, buffer.data(), buffer.size())) state.SkipWithError("echo died");
  }
  ::close(client);
  echo.join();
  ::close(listener);
  state.counters["request_bytes"] = static_cast<double>(request.Size());
  state.counters["reply_bytes"] = static_cast<double>(reply.Size());
}
BENCHMARK(BM_TcpPingPongFloor)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace rg

BENCHMARK_MAIN();
