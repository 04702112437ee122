#pragma once
// A minimal HTTP/1.1 client on one kept-alive TCP connection, for the remote-call
// transport. Every request goes out in a single send and the reply is read with poll:
// on loopback a round trip costs little more than its system calls, and general-purpose
// clients make several more of them. Only what our own server sends is understood:
// replies framed by Content-Length (or by closing the connection); chunked replies are
// refused. Not thread-safe.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "http/NetStream.h"

namespace rg {

// Why an exchange got no usable reply.
enum class HttpFailure {
  kNone,
  kUnreachable,  // no connection: the name, the address or the port
  kTls,          // connected, but no secure connection could be agreed
  kTimeout,      // no whole reply in time
  kDropped,      // the connection ended before the whole reply
  kUnreadable,   // what came back is not an HTTP reply this client reads
};

struct HttpReply {
  int status = 0;
  // Valid until the next request on the same connection.
  std::string_view body;
  // A 503 with Retry-After: the server says it did not process the request.
  bool notProcessed = false;
  HttpFailure failure = HttpFailure::kNone;
  // With a failure: the request surely never reached the server.
  bool nothingSent = false;
  // With a failure: the technical cause, for the details of a message.
  std::string error;

  bool Ok() const { return failure == HttpFailure::kNone; }
};

class HttpConnection {
 public:
  static constexpr size_t kMaxHeaderBytes = 64u << 10;
  static constexpr size_t kMaxBodyBytes = 256u << 20;
  // A body beyond this is sent only once the server has said it will read it.
  static constexpr size_t kAskBeforeSendingBytes = 1u << 20;
  static constexpr std::chrono::milliseconds kContinueWait{1000};

  // Nothing is opened until the first request. With `tls`, every connection is a TLS
  // one, the server's certificate checked against `host`.
  HttpConnection(std::string host, int port, std::chrono::milliseconds connectTimeout,
                 std::shared_ptr<TlsContext> tls = nullptr);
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
  // Lets go of a large reply's buffer once its body has been read, so that the memory
  // is free again before the caller builds on what it read. The body is then gone.
  void ReleaseLargeBuffers();

  // A header line every later request carries ("Authorization: Bearer ..."); empty for
  // none. Kept in memory only.
  void SetAuthorization(std::string value) { authorization_ = std::move(value); }

 private:
  using Clock = std::chrono::steady_clock;

  HttpReply Exchange(Clock::time_point deadline);
  void EnsureOpen(Clock::time_point deadline);
  void Open(Clock::time_point deadline);
  size_t SendRequest(Clock::time_point deadline);
  void Write(Clock::time_point deadline, std::string_view bytes, bool first);
  size_t AwaitContinue(Clock::time_point deadline);
  void ReadReply(Clock::time_point deadline, HttpReply& reply, size_t filled);
  size_t ReadHeaders(Clock::time_point deadline, size_t& filled);
  void ReadBody(Clock::time_point deadline, size_t bodyStart, size_t& filled, size_t length);
  size_t ReadBodyToEnd(Clock::time_point deadline, size_t bodyStart, size_t& filled);
  size_t Receive(Clock::time_point deadline, char* data, size_t size);
  void StartRequest(std::string_view method, std::string_view path);

  std::string host_;
  int port_;
  std::string hostHeader_;
  std::string authorization_;
  std::chrono::milliseconds connectTimeout_;
  std::chrono::milliseconds timeout_{0};  // of the exchange in progress, for messages
  std::shared_ptr<TlsContext> tls_;
  std::unique_ptr<NetStream> stream_;
  bool reused_ = false;                   // the open connection already carried a reply
  std::string out_;                       // the request, reused between calls
  size_t bodyStart_ = std::string::npos;  // in out_, when the body waits for "100 Continue"
  std::string in_;                        // the reply's headers and body, reused between calls
};

}  // namespace rg
