#pragma once
// A small HTTP/1.1 server on an epoll event loop: a pool of workers waits on one epoll
// set, and a worker is taken only while a connection has bytes to read or a request to
// answer. An idle kept-alive client, or one trickling its request, holds no thread; a
// timer thread lets go of those past their deadline. Each connection is armed one-shot,
// so exactly one worker owns it at a time, and a request is answered by the worker that
// read its last byte: no hand-over between threads on a call's path.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "appserver/rpc/HttpMessage.h"
#include "appserver/rpc/HttpSession.h"
#include "http/NetStream.h"

namespace rg {

struct HttpServerLoopOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;
  // Requests answered at once.
  int workers = 16;
  // Connections open at once; one more is answered 503 and let go.
  int maxConnections = 1024;
  HttpSessionLimits limits;
  std::shared_ptr<TlsContext> tls;  // none: plain HTTP
};

class HttpServerLoop {
 public:
  HttpServerLoop(HttpServerLoopOptions options, HttpHandler handler);
  ~HttpServerLoop();
  HttpServerLoop(const HttpServerLoop&) = delete;
  HttpServerLoop& operator=(const HttpServerLoop&) = delete;

  // Listens and starts the workers; answers the port. Raises ETransportError.
  int Start();
  // Stops accepting, lets requests in progress be answered, closes every connection and
  // joins every thread. Idempotent; not to be called from a handler.
  void Stop();
  void Wait();
  bool Running() const;

 private:
  struct Entry;

  void Work();
  void Drive(Entry& entry);
  bool Arm(Entry& entry, uint32_t events);
  void Close(Entry& entry);
  void AcceptAll();
  void Admit(int fd);
  std::shared_ptr<Entry> Find(uint64_t id);
  void Erase(uint64_t id);
  void Time();
  void ExpireOverdue();
  void Release();

  HttpServerLoopOptions options_;
  HttpHandler handler_;
  int epoll_ = -1;
  int wake_ = -1;           // an eventfd that, once written, stays readable and wakes every worker
  std::mutex acceptMutex_;  // guards listener_ against Stop closing it under an accept
  int listener_ = -1;
  std::vector<std::thread> workers_;
  std::thread timer_;
  std::mutex stopMutex_;  // one Start or Stop at a time
  std::atomic<bool> stopping_{false};

  std::mutex tableMutex_;  // guards what follows
  std::unordered_map<uint64_t, std::shared_ptr<Entry>> entries_;
  uint64_t nextId_ = 2;
  size_t turnedAway_ = 0;

  mutable std::mutex stateMutex_;  // guards running_, and the timer's sleep
  std::condition_variable stateChanged_;
  bool running_ = false;
};

}  // namespace rg
