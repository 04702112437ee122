#pragma once
// Serves an RpcHandler as JSON-RPC 2.0 over HTTP: POST /rpc for calls, GET /health for
// the client's connect check. Listens on loopback unless told otherwise.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "http/NetStream.h"
#include "rpc/RpcHandler.h"

namespace rg {

struct HttpRpcServerOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: the system picks a free port; Start answers which
  // Requests answered at once. A connection takes a worker only while a request of its
  // own is being read or answered, never while it is idle.
  int threads = 16;
  // Connections open at once; one more is answered 503 (not processed) and let go.
  int maxConnections = 1024;
  // How long a kept-alive client may stay silent between calls before its connection is
  // closed (the client reopens it on its next call); at least a second.
  std::chrono::seconds keepAliveTimeout{30};
  // How long a whole request, head and body, may take to arrive, however it trickles;
  // past it the client is answered 408. Also bounds writing a reply.
  std::chrono::milliseconds requestTimeout{10000};
  // A request body beyond this is answered 413 before any of it is read. A day's
  // generation of 5,000 rows, every text at its full width, is about 2.3 MiB, so one of
  // 100,000 rows needs some 46 MiB; the buffer grows only as bytes arrive.
  size_t maxRequestBytes = 64u << 20;
  // One call at a time through the handler, for modules whose storage is not
  // thread-safe.
  bool serializeCalls = true;
  // Both files given: the server speaks only TLS.
  TlsServerFiles tls;
  // Receives one line per call (see FormatAccessLine); none: no access log.
  std::function<void(const std::string& line)> accessLog;
};

// What the access log keeps of a call: never its arguments, a token or a secret.
struct HttpCallRecord {
  std::chrono::system_clock::time_point time;  // when the request was in hand
  std::string caller;                          // the operator, "-" when not known
  std::string method;  // "PLA08000.rdmRetGeral.MontaPrevReti", or the path of another request
  std::chrono::microseconds duration{0};
  std::string outcome;  // "ok", "fault", "error -32600", "http 404"
};

// "2026-12-18T10:30:00.125Z OPER PLA08000.rdmRetGeral.MontaPrevReti 3.2ms ok"
std::string FormatAccessLine(const HttpCallRecord& record);

class HttpRpcServer {
 public:
  explicit HttpRpcServer(RpcHandler& handler, HttpRpcServerOptions options = {});
  ~HttpRpcServer();
  HttpRpcServer(const HttpRpcServer&) = delete;
  HttpRpcServer& operator=(const HttpRpcServer&) = delete;

  // Binds and starts serving on a background thread; answers the port. Raises
  // ETransportError when the address cannot be bound.
  int Start();
  // Stops accepting, closes idle client connections at once, lets calls in progress
  // finish and send their replies, and joins every thread. Idempotent; not to be called
  // from inside a call.
  void Stop();
  // Blocks until the server stops (from another thread's Stop).
  void Wait();

  int Port() const { return port_; }
  bool Running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace rg
