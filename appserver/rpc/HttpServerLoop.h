#pragma once
// A small HTTP/1.1 server on plain sockets: an accept thread and one thread per client
// connection, each connection kept alive between requests. It exists for the latency
// of a remote call: a reply goes out in one send and a request costs the server two
// system calls, where general-purpose servers spend several more.
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "appserver/rpc/HttpMessage.h"
#include "appserver/rpc/HttpSession.h"

namespace rg {

struct HttpServerLoopOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;
  // Clients served at once; one more is answered 503 and let go.
  int maxConnections = 16;
  HttpSessionLimits limits;
};

class HttpServerLoop {
 public:
  HttpServerLoop(HttpServerLoopOptions options, HttpHandler handler);
  ~HttpServerLoop();
  HttpServerLoop(const HttpServerLoop&) = delete;
  HttpServerLoop& operator=(const HttpServerLoop&) = delete;

  // Listens and starts accepting; answers the port. Raises ETransportError.
  int Start();
  // Stops accepting, shuts idle connections at once, lets requests in progress be
  // answered and joins every thread. Idempotent; not to be called from a handler.
  void Stop();
  void Wait();
  bool Running() const;

 private:
  struct Connection;
  struct Lingering {
    int fd;
    std::chrono::steady_clock::time_point until;
  };

  void AcceptLoop();
  void AcceptOne();
  void Serve(Connection& connection);
  void Reject(int fd);
  void ServeLingering(const std::vector<int>& readable);
  int PollTimeout() const;
  void ReapFinished();
  void CloseWakePipe();

  HttpServerLoopOptions options_;
  HttpHandler handler_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::thread acceptThread_;
  std::mutex stopMutex_;  // one Stop at a time

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable stopped_;
  bool running_ = false;
  bool stopping_ = false;
  int live_ = 0;
  std::list<Connection> connections_;

  std::vector<Lingering> lingering_;  // refused clients; the accept thread's alone
};

}  // namespace rg
