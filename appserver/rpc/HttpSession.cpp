#include "appserver/rpc/HttpSession.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "appserver/rpc/HttpSocket.h"

namespace rg {
namespace {

constexpr size_t kReadChunk = 16u << 10;
// A connection that once carried a large request gives the memory back afterwards.
constexpr size_t kKeptBufferBytes = 1u << 20;
// How long a refused client gets to take in the refusal before the socket is closed.
constexpr std::chrono::milliseconds kRefusalLinger{1000};

std::string_view PathOf(std::string_view target) {
  return target.substr(0, target.find('?'));
}

}  // namespace

HttpSession::HttpSession(int fd, const HttpSessionLimits& limits, const HttpHandler& handler,
                         HttpCallGate& gate)
    : fd_(fd), limits_(limits), handler_(handler), gate_(gate) {}

void HttpSession::Run() {
  while (ServeOne()) {
  }
}

// False when the connection is to be closed.
bool HttpSession::ServeOne() {
  HttpRequestHead head;
  size_t bodyStart = 0;
  size_t length = 0;
  if (!ReadRequest(head, bodyStart, length)) return false;
  if (!gate_.Enter()) return false;
  const HttpResponse response = Answer(head, std::string_view(in_.data() + bodyStart, length));
  const bool keepAlive = head.keepAlive && !gate_.Stopping();
  const bool written = Write(response, keepAlive, head.minorVersion == 0, head.method != "HEAD");
  const bool stay = gate_.Leave() && written && keepAlive;
  Consume(bodyStart + length);
  return stay;
}

// Reads one whole request, or refuses it; false when the connection is done with.
bool HttpSession::ReadRequest(HttpRequestHead& head, size_t& bodyStart, size_t& length) {
  if (!ReadHead(bodyStart)) return false;
  const HttpHeadParse parsed = ParseRequestHead(std::string_view(in_.data(), bodyStart - 4));
  if (!parsed.Ok()) {
    Refuse(parsed.errorStatus, parsed.errorText);
    return false;
  }
  head = parsed.head;
  // Reading the body may move the buffer the head's views point into.
  head.method = method_.assign(head.method);
  head.target = target_.assign(head.target);
  if (!head.contentLength && head.method == "POST") {
    Refuse(411, "A POST needs a Content-Length");
    return false;
  }
  length = head.contentLength.value_or(0);
  if (length > limits_.maxBodyBytes) {
    Refuse(413, "The request body is longer than the " + std::to_string(limits_.maxBodyBytes) +
                    " bytes allowed");
    return false;
  }
  if (head.expectContinue && filled_ < bodyStart + length &&
      !SendAll(fd_, "HTTP/1.1 100 Continue\r\n\r\n", {}))
    return false;
  return ReadBody(bodyStart + length);
}

HttpResponse HttpSession::Answer(const HttpRequestHead& head, std::string_view body) {
  HttpResponse response;
  try {
    handler_(HttpRequest{head.method, PathOf(head.target), body}, response);
  } catch (...) {
    response = HttpResponse{500, "text/plain", "Internal server error", {}};
  }
  return response;
}

// A reply to HEAD announces the body's length but leaves the body out.
bool HttpSession::Write(const HttpResponse& response, bool keepAlive, bool http10, bool withBody) {
  FormatResponseHead(head_, response, keepAlive, http10);
  return SendAll(fd_, head_, withBody ? std::string_view(response.body) : std::string_view());
}

// The request cannot be framed, so nothing after it can be read either: answer and go.
void HttpSession::Refuse(int status, std::string_view text) {
  HttpResponse response{status, "text/plain", std::string(text), {}};
  if (Write(response, false, false, true))
    DrainBeforeClose(fd_, std::min(kRefusalLinger, limits_.idleTimeout));
}

// Sets where the body starts, just past the blank line. False when the connection is
// done with.
bool HttpSession::ReadHead(size_t& headEnd) {
  size_t searchFrom = 0;
  for (;;) {
    if (DropLeadingBlankLines()) searchFrom = 0;
    const std::string_view data(in_.data(), filled_);
    const size_t blank = data.find("\r\n\r\n", searchFrom);
    const size_t headBytes = blank == std::string_view::npos ? filled_ : blank + 4;
    if (headBytes > HttpSessionLimits::kMaxHeadBytes) {
      Refuse(431, "The request's headers are longer than " +
                      std::to_string(HttpSessionLimits::kMaxHeadBytes) + " bytes");
      return false;
    }
    if (blank != std::string_view::npos) {
      headEnd = blank + 4;
      return true;
    }
    searchFrom = filled_ - std::min<size_t>(filled_, 3);
    const size_t before = filled_;
    if (!Receive()) {
      // A client that went quiet half-way through a request is told why it is dropped;
      // one that merely stayed idle, or hung up, is not.
      if (timedOut_ && before > 0) Refuse(408, "The request did not arrive in time");
      return false;
    }
  }
}

bool HttpSession::ReadBody(size_t end) {
  if (in_.size() < end) in_.resize(end);
  while (filled_ < end) {
    const ssize_t n = ::recv(fd_, in_.data() + filled_, end - filled_, 0);
    if (n > 0) {
      filled_ += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Refuse(408, "The request body did not arrive in time");
      return false;
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// False when the client closed, the read timed out (timedOut_ set) or failed.
bool HttpSession::Receive() {
  if (in_.size() < filled_ + kReadChunk) in_.resize(filled_ + kReadChunk);
  for (;;) {
    const ssize_t n = ::recv(fd_, in_.data() + filled_, in_.size() - filled_, 0);
    if (n > 0) {
      filled_ += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    timedOut_ = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    return false;
  }
}

// Some clients end a POST body with an extra CRLF; a server ought to skip it.
bool HttpSession::DropLeadingBlankLines() {
  size_t skip = 0;
  while (filled_ - skip >= 2 && in_[skip] == '\r' && in_[skip + 1] == '\n') skip += 2;
  if (skip > 0) Consume(skip);
  return skip > 0;
}

void HttpSession::Consume(size_t bytes) {
  const size_t rest = filled_ - bytes;
  if (in_.size() > kKeptBufferBytes) {
    std::string kept(std::max(rest, kReadChunk), '\0');
    std::memcpy(kept.data(), in_.data() + bytes, rest);
    in_.swap(kept);
  } else if (rest > 0) {
    std::memmove(in_.data(), in_.data() + bytes, rest);
  }
  filled_ = rest;
}

}  // namespace rg
