#include "appserver/rpc/HttpSession.h"

#include <algorithm>
#include <cstring>

namespace rg {
namespace {

constexpr size_t kReadChunk = 16u << 10;
// A connection that once carried a large request gives the memory back afterwards.
constexpr size_t kKeptBufferBytes = 1u << 20;
// How long, and how much, a refused client may still send while it takes in the refusal;
// closing with unread bytes would reset the connection and could lose the refusal.
constexpr std::chrono::milliseconds kRefusalLinger{1000};
constexpr size_t kMaxDrainedBytes = 256u << 10;
// A refusal or an interim answer is a few hundred bytes; a client that cannot take them
// at once is not waited for long.
constexpr std::chrono::milliseconds kShortWrite{200};

std::string_view PathOf(std::string_view target) {
  return target.substr(0, target.find('?'));
}

}  // namespace

HttpSession::HttpSession(std::unique_ptr<NetStream> stream, const HttpSessionLimits& limits)
    : stream_(std::move(stream)), limits_(limits) {
  // A TLS handshake is part of the first request's time; plain TCP has none to wait for.
  const IoResult first = stream_->Handshake();
  handshaken_ = first.wait == IoWait::kNone && !first.Failed() && !first.closed;
  deadline_ = Clock::now() + (handshaken_ ? limits_.idleTimeout : limits_.requestTimeout);
}

HttpSession::Step HttpSession::Advance() {
  if (!stream_) return Step::kClose;
  if (draining_) return Drain();
  if (replying_) {
    if (const Step step = Flush(); step != Step::kRequest) return step;
  }
  if (!handshaken_) {
    const IoResult result = stream_->Handshake();
    if (result.Failed() || result.closed) return Step::kClose;
    if (result.wait != IoWait::kNone)
      return result.wait == IoWait::kRead ? Step::kWaitRead : Step::kWaitWrite;
    handshaken_ = true;
  }
  for (;;) {
    switch (Frame()) {
      case Framing::kRequest:
        return Step::kRequest;
      case Framing::kRefused:
        return draining_ ? Drain() : Step::kClose;
      case Framing::kMore:
        break;
    }
    if (const Step step = ReadMore(); step != Step::kRequest) return step;
  }
}

// kRequest here means "read something, frame again".
HttpSession::Step HttpSession::ReadMore() {
  const size_t need = headEnd_ == 0 ? kReadChunk : headEnd_ + bodyLength_ - filled_;
  const size_t want = std::min(need, std::max(kReadChunk, filled_));
  if (in_.size() < filled_ + want) in_.resize(filled_ + want);
  const IoResult result = stream_->Read(in_.data() + filled_, want);
  if (result.Progress()) {
    if (filled_ == 0) deadline_ = Clock::now() + limits_.requestTimeout;
    filled_ += result.bytes;
    return Step::kRequest;
  }
  if (result.wait == IoWait::kRead) return Step::kWaitRead;
  if (result.wait == IoWait::kWrite) return Step::kWaitWrite;
  return Step::kClose;  // the client hung up or the connection failed
}

HttpSession::Framing HttpSession::Frame() {
  if (headEnd_ == 0) {
    if (const Framing head = FrameHead(); head != Framing::kRequest) return head;
  }
  return filled_ >= headEnd_ + bodyLength_ ? Framing::kRequest : Framing::kMore;
}

// Once the head is in: checks it and learns the body's length, before any of the body
// is read, so that a request that is refused costs nothing more.
HttpSession::Framing HttpSession::FrameHead() {
  DropLeadingBlankLines();
  const std::string_view data(in_.data(), filled_);
  const size_t blank = data.find("\r\n\r\n", searchFrom_);
  const size_t headBytes = blank == std::string_view::npos ? filled_ : blank + 4;
  if (headBytes > HttpSessionLimits::kMaxHeadBytes) {
    Refuse(431, "The request's headers are longer than " +
                    std::to_string(HttpSessionLimits::kMaxHeadBytes) + " bytes");
    return Framing::kRefused;
  }
  if (blank == std::string_view::npos) {
    searchFrom_ = filled_ - std::min<size_t>(filled_, 3);
    return Framing::kMore;
  }
  const HttpHeadParse parsed = ParseRequestHead(data.substr(0, blank));
  if (!parsed.Ok()) {
    Refuse(parsed.errorStatus, parsed.errorText);
    return Framing::kRefused;
  }
  if (!parsed.head.contentLength && parsed.head.method == "POST") {
    Refuse(411, "A POST needs a Content-Length");
    return Framing::kRefused;
  }
  const size_t length = parsed.head.contentLength.value_or(0);
  if (length > limits_.maxBodyBytes) {
    Refuse(413, "The request body is longer than the " + std::to_string(limits_.maxBodyBytes) +
                    " bytes allowed");
    return Framing::kRefused;
  }
  if (length > limits_.maxOpenBodyBytes && limits_.admitsLargeBody &&
      !limits_.admitsLargeBody(parsed.head.headers)) {
    Refuse(401, "A request body longer than " + std::to_string(limits_.maxOpenBodyBytes) +
                    " bytes needs a session");
    return Framing::kRefused;
  }
  headEnd_ = blank + 4;
  bodyLength_ = length;
  http10_ = parsed.head.minorVersion == 0;
  // A client already sending its body has stopped waiting for the word to send it.
  if (parsed.head.expectContinue && filled_ == headEnd_ && bodyLength_ > 0) {
    size_t sent = 0;
    if (!WriteAllBefore(*stream_, "HTTP/1.1 100 Continue\r\n\r\n", {}, Clock::now() + kShortWrite,
                        sent)
             .empty())
      return Framing::kRefused;
  }
  return Framing::kRequest;
}

void HttpSession::Answer(const HttpHandler& handler, const std::atomic<bool>& stopping) {
  // The buffer no longer moves, so the head's views may point into it now.
  const HttpHeadParse parsed = ParseRequestHead(std::string_view(in_.data(), headEnd_ - 4));
  const HttpRequestHead& head = parsed.head;
  HttpResponse response;
  if (stopping) {
    response = HttpResponse{503,
                            "text/plain",
                            "The server is stopping; the request was not processed",
                            {},
                            {{"Retry-After", "1"}}};
  } else {
    try {
      handler(HttpRequest{head.method, PathOf(head.target),
                          std::string_view(in_.data() + headEnd_, bodyLength_), head.headers},
              response);
    } catch (...) {
      response = HttpResponse{500, "text/plain", "Internal server error", {}, {}};
    }
  }
  const bool keepAlive = head.keepAlive && !stopping.load();
  FormatResponseHead(replyHead_, response, keepAlive, http10_);
  // A reply to HEAD announces the body's length but leaves the body out.
  if (head.method == "HEAD")
    replyBody_.clear();
  else
    replyBody_ = std::move(response.body);
  replySent_ = 0;
  replying_ = true;
  closeAfterReply_ = !keepAlive;
  Consume(headEnd_ + bodyLength_);
  headEnd_ = 0;
  bodyLength_ = 0;
  searchFrom_ = 0;
  deadline_ = Clock::now() + limits_.requestTimeout;
}

// Writes what the socket takes of the reply in progress; once it is all out, the next
// request may be framed.
HttpSession::Step HttpSession::Flush() {
  const size_t total = replyHead_.size() + replyBody_.size();
  while (replySent_ < total) {
    const size_t inHead = std::min(replySent_, replyHead_.size());
    const IoResult result =
        stream_->Write(std::string_view(replyHead_).substr(inHead),
                       std::string_view(replyBody_).substr(replySent_ - inHead));
    if (result.Failed()) return Step::kClose;
    if (!result.Progress())
      return result.wait == IoWait::kRead ? Step::kWaitRead : Step::kWaitWrite;
    replySent_ += result.bytes;
  }
  replying_ = false;
  // A large reply does not keep its memory while the connection idles.
  if (replyBody_.capacity() > kKeptBufferBytes) std::string().swap(replyBody_);
  if (closeAfterReply_) return Step::kClose;
  StartWaiting();
  // Nothing in hand: waiting spares a read that would only say there is nothing yet.
  if (filled_ == 0 && !stream_->HoldsUnread()) return Step::kWaitRead;
  return Step::kRequest;
}

void HttpSession::StartWaiting() {
  // Bytes already in hand are the next request under way.
  deadline_ = Clock::now() + (filled_ > 0 ? limits_.requestTimeout : limits_.idleTimeout);
}

// A refusal is small and the connection closes after it, so it is written at once.
bool HttpSession::WriteRefusal(const HttpResponse& response) {
  FormatResponseHead(replyHead_, response, false, http10_);
  size_t sent = 0;
  return WriteAllBefore(*stream_, replyHead_, response.body, Clock::now() + kShortWrite, sent)
      .empty();
}

// The request cannot be framed, so nothing after it can be read either: answer and go.
void HttpSession::Refuse(int status, std::string_view text,
                         std::vector<std::pair<std::string, std::string>> headers) {
  const HttpResponse response{status, "text/plain", std::string(text), {}, std::move(headers)};
  if (!WriteRefusal(response)) return;
  stream_->ShutdownWrite();
  draining_ = true;
  deadline_ = Clock::now() + std::min(kRefusalLinger, limits_.idleTimeout);
}

void HttpSession::TurnAway(int status, std::string_view text) {
  if (!handshaken_) {
    Close();  // no HTTP can be spoken before the TLS handshake
    return;
  }
  Refuse(status, text, {{"Retry-After", "1"}});
  if (!draining_) Close();
}

void HttpSession::Expire() {
  if (stream_ && !draining_ && !replying_ && handshaken_ && filled_ > 0) {
    const HttpResponse response{408, "text/plain", "The request did not arrive in time", {}, {}};
    FormatResponseHead(replyHead_, response, false, http10_);
    stream_->Write(replyHead_, response.body);  // one try: the client is not waited for
  }
  Close();
}

// Whatever a refused client still sends is read and thrown away, up to a bound.
HttpSession::Step HttpSession::Drain() {
  char sink[4096];
  for (;;) {
    const IoResult result = stream_->Read(sink, sizeof sink);
    if (result.Progress()) {
      drained_ += result.bytes;
      if (drained_ > kMaxDrainedBytes) return Step::kClose;
      continue;
    }
    if (result.wait == IoWait::kRead) return Step::kWaitRead;
    if (result.wait == IoWait::kWrite) return Step::kWaitWrite;
    return Step::kClose;
  }
}

// Some clients end a POST body with an extra CRLF; a server ought to skip it.
void HttpSession::DropLeadingBlankLines() {
  size_t skip = 0;
  while (filled_ - skip >= 2 && in_[skip] == '\r' && in_[skip + 1] == '\n') skip += 2;
  if (skip > 0) {
    Consume(skip);
    searchFrom_ = 0;
  }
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
