#pragma once
// One client connection of the HTTP server, driven by whichever worker the event loop
// hands it to: it reads what has arrived without ever blocking, frames requests one after
// the other (pipelined ones included), answers each through the handler and writes each
// reply in one gathered write, or, when the client does not take it all, as the socket
// drains. Between two events it holds no thread, so an idle, a trickling or a slowly
// reading client costs a socket and its buffers, never a worker.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "appserver/rpc/HttpMessage.h"
#include "http/NetStream.h"

namespace rg {

struct HttpSessionLimits {
  static constexpr size_t kMaxHeadBytes = 64u << 10;
  // A body beyond this is answered 413 before any of it is read.
  size_t maxBodyBytes = 8u << 20;
  // A body beyond this is read only from a client `admitsLargeBody` lets in, judged by
  // the request's headers (the application server's: a token that names a live session);
  // the others are answered 401 before any of it is read, so that a client that has not
  // signed in cannot make the server hold many large bodies. None: every client.
  size_t maxOpenBodyBytes = 1u << 20;
  std::function<bool(const HttpHeaders& headers)> admitsLargeBody;
  // Silence allowed between two requests before the connection is closed.
  std::chrono::milliseconds idleTimeout{30000};
  // Time allowed for a whole request, head and body, from its first byte (from the
  // connect for a TLS handshake); also bounds writing a reply.
  std::chrono::milliseconds requestTimeout{10000};
};

class HttpSession {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Step { kWaitRead, kWaitWrite, kRequest, kClose };

  HttpSession(std::unique_ptr<NetStream> stream, const HttpSessionLimits& limits);

  int Fd() const { return stream_ ? stream_->Fd() : -1; }
  // Reads and frames what has arrived: a whole request in hand, the socket to wait for,
  // or the end of the connection (a refusal, if one was due, already written).
  Step Advance();
  // Answers the request in hand; the reply goes out as Advance goes on. Once the server
  // is stopping, a request not yet begun is answered 503 unprocessed, and a reply tells
  // the client the connection closes.
  void Answer(const HttpHandler& handler, const std::atomic<bool>& stopping);
  // Answers `status` to a client that is not served, without reading its request, and
  // lets it take the answer in before the connection closes.
  void TurnAway(int status, std::string_view text);
  // Past the deadline: a client that was half-way through a request is told so.
  void Expire();
  Clock::time_point Deadline() const { return deadline_; }
  void Close() { stream_.reset(); }

 private:
  enum class Framing { kMore, kRequest, kRefused };

  Framing Frame();
  Framing FrameHead();
  Step ReadMore();
  Step Drain();
  Step Flush();
  void Refuse(int status, std::string_view text,
              std::vector<std::pair<std::string, std::string>> headers = {});
  bool WriteRefusal(const HttpResponse& response);
  void DropLeadingBlankLines();
  void Consume(size_t bytes);
  void StartWaiting();

  std::unique_ptr<NetStream> stream_;
  const HttpSessionLimits& limits_;
  bool handshaken_ = false;
  bool draining_ = false;
  size_t drained_ = 0;
  std::string in_;  // received bytes, [0, filled_) valid; grows only as bytes arrive
  size_t filled_ = 0;
  size_t searchFrom_ = 0;  // where to look for the end of the head next
  size_t headEnd_ = 0;     // past the blank line once the head is in; 0 before
  size_t bodyLength_ = 0;
  bool http10_ = false;
  std::string replyHead_;  // reused between requests
  std::string replyBody_;
  size_t replySent_ = 0;
  bool replying_ = false;  // a reply is partly written
  bool closeAfterReply_ = false;
  Clock::time_point deadline_;
};

}  // namespace rg
