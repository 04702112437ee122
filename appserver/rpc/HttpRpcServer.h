#pragma once
// Serves an RpcHandler as JSON-RPC 2.0 over HTTP: POST /rpc for calls, GET /health for
// the client's connect check. Listens on loopback unless told otherwise.
#include <chrono>
#include <memory>
#include <string>

#include "host/RpcHandler.h"

namespace rg {

struct HttpRpcServerOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: the system picks a free port; Start answers which
  // Each kept-alive client connection holds one worker thread while it is open; a
  // client beyond this many is answered 503 and let go.
  int threads = 16;
  // How long a client may stay silent, idle between calls or stalled inside one, before
  // its connection (and its worker) is let go; at least a second.
  std::chrono::seconds keepAliveTimeout{5};
  // A request body beyond this is answered 413.
  size_t maxRequestBytes = 256u << 20;
  // One call at a time through the handler, for modules whose storage is not
  // thread-safe.
  bool serializeCalls = true;
};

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
