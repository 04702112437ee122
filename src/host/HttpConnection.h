#pragma once
// A minimal HTTP/1.1 client on one kept-alive TCP connection, for the remote-call
// transport. Every request goes out in a single send and the reply is read with poll:
// on loopback a round trip costs little more than its system calls, and general-purpose
// clients make several more of them. Only what our own server sends is understood:
// replies framed by Content-Length (or by closing the connection); chunked replies are
// refused. Not thread-safe.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace rg {

struct HttpReply {
  int status = 0;
  // Valid until the next request on the same connection.
  std::string_view body;
  // Why the exchange failed; empty when a reply was read.
  std::string error;

  bool Ok() const { return error.empty(); }
};

class HttpConnection {
 public:
  static constexpr size_t kMaxHeaderBytes = 64u << 10;
  static constexpr size_t kMaxBodyBytes = 256u << 20;

  // Nothing is opened until the first request.
  HttpConnection(std::string host, int port, std::chrono::milliseconds connectTimeout);
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // `timeout` bounds writing the request and reading the whole reply. A connection the
  // server closed while idle is reopened before sending; once the request may have
  // reached the server it is never sent again, since calls need not be idempotent.
  HttpReply Get(std::string_view path, std::chrono::milliseconds timeout);
  HttpReply Post(std::string_view path, std::string_view jsonBody,
                 std::chrono::milliseconds timeout);

  void Close();

 private:
  using Clock = std::chrono::steady_clock;

  HttpReply Exchange(Clock::time_point deadline);
  void EnsureOpen(Clock::time_point deadline);
  void Open(Clock::time_point deadline);
  bool IdleConnectionAlive() const;
  void SendRequest(Clock::time_point deadline);
  void ReadReply(Clock::time_point deadline, HttpReply& reply);
  size_t ReadHeaders(Clock::time_point deadline, size_t& filled);
  void ReadBody(Clock::time_point deadline, size_t bodyStart, size_t& filled, size_t length);
  size_t ReadBodyToEnd(Clock::time_point deadline, size_t bodyStart, size_t& filled);
  size_t Receive(Clock::time_point deadline, char* data, size_t size);
  void StartRequest(std::string_view method, std::string_view path);
  void ReleaseLargeBuffers();

  std::string host_;
  int port_;
  std::string hostHeader_;
  std::chrono::milliseconds connectTimeout_;
  std::chrono::milliseconds timeout_{0};  // of the exchange in progress, for messages
  int fd_ = -1;
  bool reused_ = false;  // the open connection already carried a reply
  std::string out_;      // the request, reused between calls
  std::string in_;       // the reply's headers and body, reused between calls
};

}  // namespace rg
