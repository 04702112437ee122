#pragma once
// One client connection of the HTTP server: reads requests from it one after the other
// (pipelined ones included), answers each through the handler and writes each reply in
// one send, until the client closes, goes quiet for too long, sends something that
// cannot be framed, or the server stops.
#include <chrono>
#include <cstddef>
#include <string>

#include "appserver/rpc/HttpMessage.h"
#include "appserver/rpc/HttpRequestParser.h"

namespace rg {

struct HttpSessionLimits {
  static constexpr size_t kMaxHeadBytes = 64u << 10;
  size_t maxBodyBytes = 256u << 20;
  // Silence from the client, between requests or inside one, after which it is let go.
  std::chrono::milliseconds idleTimeout{5000};
};

// How a session and the server's Stop agree on when a connection may be shut down.
class HttpCallGate {
 public:
  virtual ~HttpCallGate() = default;
  // A whole request is in hand; false when the server is stopping and it is dropped.
  virtual bool Enter() = 0;
  // Whether the reply about to be written should tell the client to stay.
  virtual bool Stopping() = 0;
  // The reply is written; false when the connection must close.
  virtual bool Leave() = 0;
};

class HttpSession {
 public:
  HttpSession(int fd, const HttpSessionLimits& limits, const HttpHandler& handler,
              HttpCallGate& gate);
  // Returns when the connection is done with; the caller closes the socket.
  void Run();

 private:
  bool ServeOne();
  bool ReadRequest(HttpRequestHead& head, size_t& bodyStart, size_t& length);
  bool ReadHead(size_t& headEnd);
  bool ReadBody(size_t end);
  bool Receive();
  bool DropLeadingBlankLines();
  void Consume(size_t bytes);
  HttpResponse Answer(const HttpRequestHead& head, std::string_view body);
  bool Write(const HttpResponse& response, bool keepAlive, bool http10, bool withBody);
  void Refuse(int status, std::string_view text);

  int fd_;
  const HttpSessionLimits& limits_;
  const HttpHandler& handler_;
  HttpCallGate& gate_;
  std::string in_;  // received bytes, [0, filled_) valid; reused between requests
  size_t filled_ = 0;
  std::string method_, target_;  // the current request's, copied out of in_
  std::string head_;             // the reply's head, reused between requests
  bool timedOut_ = false;
};

}  // namespace rg
