#include "http/HttpConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/LargeText.h"
#include "platform/Text.h"

namespace rg {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Raised inside an exchange and turned into HttpReply's failure where the exchange ends.
struct Failure {
  HttpFailure kind;
  std::string reason;
  // The request surely never reached the server, so sending it again is safe.
  bool nothingSent = false;
};

[[noreturn]] void Fail(HttpFailure kind, std::string reason, bool nothingSent = false) {
  throw Failure{kind, std::move(reason), nothingSent};
}

[[noreturn]] void Unreadable(std::string reason) {
  Fail(HttpFailure::kUnreadable, std::move(reason));
}

std::string ErrnoText(int error) {
  char buffer[128];
  // This is the GNU strerror_r, which returns the text and may leave buffer unused, so the return
  // value is what counts.
  return ::strerror_r(error, buffer, sizeof buffer);
}

std::string Millis(milliseconds d) {
  return std::to_string(d.count()) + " ms";
}

Clock::time_point DeadlineAfter(milliseconds timeout) {
  // A time-out meant as "forever" must not overflow the clock.
  return Clock::now() + std::min<milliseconds>(timeout, std::chrono::hours(24 * 365));
}

// Answers the connected socket, or -1 with `error` set (ETIMEDOUT when out of time).
int ConnectTo(const addrinfo& address, Clock::time_point deadline, int& error) {
  // Non-blocking, so connect returns at once and the deadline governs the wait.
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  int result = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
  if (result == EINPROGRESS) {
    socklen_t length = sizeof result;
    // Writable means the attempt has ended, not that it succeeded. SO_ERROR then replaces
    // EINPROGRESS in result, with 0 standing for a connection.
    if (!WaitForIo(fd, IoWait::kWrite, deadline))
      result = ETIMEDOUT;
    else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
      result = errno;
  }
  if (result != 0) {
    ::close(fd);
    error = result;
    return -1;
  }
  // Each request goes out in one write, so there is nothing for Nagle to coalesce.
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  return fd;
}

std::string HostHeader(const std::string& host, int port) {
  // A colon marks an IPv6 literal, which needs brackets to keep its colons apart from the port's:
  // "::1" with port 8080 gives "[::1]:8080".
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// A piece of the reply fit for an error message, whatever bytes it holds.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 60));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return out;
}

std::optional<size_t> ParseCount(std::string_view text) {
  size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone are accepted: "512" gives 512, while "", "-1", "12a" and a value too large for
  // size_t give nothing. from_chars stops quietly at the first non-digit, hence the check of the
  // end pointer.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  return value;
}

struct ReplyHead {
  int status = 0;
  std::optional<size_t> contentLength;
  bool keepAlive = true;
  bool retryAfter = false;
};

void ReadStatusLine(std::string_view line, ReplyHead& head) {
  // Works by fixed positions: in "HTTP/1.1 200 OK", index 7 is the minor version, 8 a space, 9 to
  // 11 the status and 12 a space. A line of exactly 12 characters has no space or reason phrase
  // after the status. The size is tested first to keep the indexing in range.
  const bool shaped = line.size() >= 12 && line.substr(0, 7) == "HTTP/1." && line[8] == ' ' &&
                      (line.size() == 12 || line[12] == ' ');
  const std::optional<size_t> status = shaped ? ParseCount(line.substr(9, 3)) : std::nullopt;
  if (!status) Unreadable("the reply is not HTTP: \"" + Printable(line) + "\"");
  head.status = static_cast<int>(*status);
  head.keepAlive = line[7] != '0';  // HTTP/1.0 closes unless it says otherwise
}

void ReadConnectionHeader(std::string_view value, ReplyHead& head) {
  // Takes the comma-separated tokens in turn, so a later one overrides an earlier one:
  // "keep-alive, close" ends with keepAlive false. Unknown tokens change nothing.
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view token = TrimSpaces(value.substr(0, comma));
    if (SameText(token, "close")) head.keepAlive = false;
    if (SameText(token, "keep-alive")) head.keepAlive = true;
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
}

void ReadHeaderLine(std::string_view line, ReplyHead& head) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0)
    Unreadable("the reply has a malformed header line \"" + Printable(line) + "\"");
  const std::string_view name = line.substr(0, colon);
  const std::string_view value = TrimSpaces(line.substr(colon + 1));
  if (SameText(name, "Content-Length")) {
    const std::optional<size_t> length = ParseCount(value);
    // A repeated Content-Length passes when it agrees with the first; two different values would
    // leave the end of the body undecided.
    if (!length || (head.contentLength && *head.contentLength != *length))
      Unreadable("the reply's Content-Length \"" + Printable(value) + "\" is not a valid length");
    head.contentLength = length;
  } else if (SameText(name, "Transfer-Encoding")) {
    // Refused outright, since chunk sizes would otherwise be taken for body bytes.
    Unreadable("the reply uses Transfer-Encoding \"" + Printable(value) +
               "\", which this client does not read");
  } else if (SameText(name, "Connection")) {
    ReadConnectionHeader(value, head);
  } else if (SameText(name, "Retry-After")) {
    head.retryAfter = true;
  }
}

// `head` runs from the status line up to, not including, the blank line.
ReplyHead ParseHead(std::string_view head) {
  ReplyHead parsed;
  size_t lineEnd = head.find("\r\n");
  ReadStatusLine(head.substr(0, lineEnd), parsed);
  while (lineEnd != std::string_view::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    // On the last line lineEnd is npos; the count is then far larger than what remains, and substr
    // cuts it at the end of the head.
    ReadHeaderLine(head.substr(start, lineEnd - start), parsed);
  }
  return parsed;
}

bool HasNoBody(int status) {
  return status / 100 == 1 || status == 204 || status == 304;
}

}  // namespace

// hostHeader_ is built from the member host_ because the parameter has been moved from by then, so
// host_ must stay declared before it.
HttpConnection::HttpConnection(std::string host, int port, milliseconds connectTimeout,
                               std::shared_ptr<TlsContext> tls)
    : host_(std::move(host)),
      port_(port),
      hostHeader_(HostHeader(host_, port)),
      connectTimeout_(connectTimeout),
      tls_(std::move(tls)) {}

HttpConnection::~HttpConnection() {
  Close();
}

void HttpConnection::Close() {
  // Leaves in_ alone, so the body of a reply just read outlives its connection.
  stream_.reset();
}

// One large answer must not pin its memory for as long as the screen stays connected.
void HttpConnection::ReleaseLargeBuffers() {
  constexpr size_t kKeptBytes = 1u << 20;
  for (std::string* buffer : {&in_, &out_})
    if (buffer->capacity() > kKeptBytes) std::string().swap(*buffer);
}

// Writes the request line and the headers GET and POST share, but not the closing blank line, so
// the caller can still add headers.
void HttpConnection::StartRequest(std::string_view method, std::string_view path) {
  ReleaseLargeBuffers();
  out_.clear();
  out_.append(method).append(" ").append(path).append(" HTTP/1.1\r\nHost: ");
  out_.append(hostHeader_).append("\r\nConnection: keep-alive\r\n");
  if (!authorization_.empty()) out_.append("Authorization: ").append(authorization_).append("\r\n");
}

HttpReply HttpConnection::Get(std::string_view path, milliseconds timeout) {
  StartRequest("GET", path);
  out_.append("\r\n");
  bodyStart_ = std::string::npos;
  timeout_ = timeout;
  return Exchange(DeadlineAfter(timeout));
}

// A large body waits for the server's word that it will read it: a server that refuses
// the request on its head (a session gone, a body too long) answers at once, and the body
// is never sent into a connection the server is closing, where the answer would be lost.
HttpReply HttpConnection::Post(std::string_view path, std::string_view jsonBody,
                               milliseconds timeout) {
  StartRequest("POST", path);
  const bool ask = jsonBody.size() > kAskBeforeSendingBytes;
  if (ask) out_.append("Expect: 100-continue\r\n");
  out_.append("Content-Type: application/json\r\nContent-Length: ");
  out_.append(std::to_string(jsonBody.size())).append("\r\n\r\n");
  bodyStart_ = ask ? out_.size() : std::string::npos;
  out_.append(jsonBody);
  timeout_ = timeout;
  return Exchange(DeadlineAfter(timeout));
}

HttpReply HttpConnection::Exchange(Clock::time_point deadline) {
  HttpReply reply;
  try {
    EnsureOpen(deadline);
    size_t answered = 0;  // bytes of the reply read before the body went
    try {
      answered = SendRequest(deadline);
    } catch (const Failure& failure) {
      if (!failure.nothingSent || !reused_) throw;
      // The server dropped the idle connection after the check but before the write.
      Close();
      EnsureOpen(deadline);
      answered = SendRequest(deadline);
    }
    ReadReply(deadline, reply, answered);
    // The server answered without the body: the connection is out of step.
    if (answered > 0) Close();
  } catch (const Failure& failure) {
    Close();
    reply = HttpReply{};
    reply.failure = failure.kind;
    reply.nothingSent = failure.nothingSent;
    reply.error = failure.reason;
  }
  return reply;
}

// A kept-alive connection the server has closed (its keep-alive time-out) reads as end
// of file; bytes nobody asked for mean it is out of step. Either way it is not used.
void HttpConnection::EnsureOpen(Clock::time_point deadline) {
  if (stream_ && !stream_->IdleAlive()) Close();
  // The connect time-out can shorten the time allowed for opening but not extend the request's
  // deadline: with 30 s left and a 5 s connect time-out, opening gets 5 s.
  if (!stream_) Open(std::min(deadline, DeadlineAfter(connectTimeout_)));
}

void HttpConnection::Open(Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port_);
  if (const int rc = ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found); rc != 0)
    Fail(HttpFailure::kUnreachable, "cannot resolve " + host_ + ": " + ::gai_strerror(rc), true);
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  int error = 0;
  int fd = -1;
  // Tries the resolved addresses in order until one connects. They share one deadline, and the
  // error kept for the message is that of the last attempt.
  for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next)
    fd = ConnectTo(*a, deadline, error);
  if (fd < 0)
    Fail(HttpFailure::kUnreachable,
         error == ETIMEDOUT ? "no connection within " + Millis(std::min(connectTimeout_, timeout_))
                            : ErrnoText(error),
         true);
  // Stays false until a whole reply has been read, which keeps Exchange from retrying on a fresh
  // connection.
  reused_ = false;
  if (!tls_) {
    stream_ = PlainStream(fd);
    return;
  }
  stream_ = tls_->Wrap(fd, host_);
  // The handshake finishes before any of the request is written, so a refusal can be reported with
  // nothingSent true.
  if (const std::string refusal = HandshakeBefore(*stream_, deadline); !refusal.empty()) {
    Close();
    Fail(HttpFailure::kTls, "TLS: " + refusal, true);
  }
}

size_t HttpConnection::SendRequest(Clock::time_point deadline) {
  const std::string_view request(out_);
  if (bodyStart_ == std::string::npos) {
    Write(deadline, request, true);
    return 0;
  }
  Write(deadline, request.substr(0, bodyStart_), true);
  if (const size_t answered = AwaitContinue(deadline); answered > 0) return answered;
  Write(deadline, request.substr(bodyStart_), false);
  return 0;
}

void HttpConnection::Write(Clock::time_point deadline, std::string_view bytes, bool first) {
  size_t sent = 0;
  const std::string error = WriteAllBefore(*stream_, bytes, {}, deadline, sent);
  if (error == "timed out")
    Fail(HttpFailure::kTimeout, "the request could not be written within " + Millis(timeout_));
  if (!error.empty())
    Fail(HttpFailure::kDropped, "cannot send the request: " + error, first && sent == 0);
}

// Waits a moment for "100 Continue" or an answer before the body: answers how much of the
// server's final reply has been read (0 when the body is to be sent). A server or proxy
// that stays silent is not waited for past the moment.
size_t HttpConnection::AwaitContinue(Clock::time_point deadline) {
  size_t filled = 0;
  size_t headEnd = 0;
  try {
    headEnd = ReadHeaders(std::min(deadline, Clock::now() + kContinueWait), filled);
  } catch (const Failure& failure) {
    if (failure.kind == HttpFailure::kTimeout && filled == 0) return 0;
    // A server that drops the connection now never had the body, so it cannot have acted
    // on the request: its keep-alive time-out struck as the headers went.
    if (failure.kind == HttpFailure::kDropped && filled == 0)
      Fail(failure.kind, failure.reason, true);
    throw;
  }
  ReplyHead head = ParseHead(std::string_view(in_.data(), headEnd - 4));
  if (head.status >= 200) return filled;
  if (filled > headEnd) Unreadable("the server sent more than its interim answer before the body");
  return 0;
}

size_t HttpConnection::Receive(Clock::time_point deadline, char* data, size_t size) {
  for (;;) {
    const IoResult result = stream_->Read(data, size);
    // Zero bytes with closed set is the end of the stream. Callers judge it: an error inside
    // headers or a counted body, the normal end of a body without a length.
    if (result.Progress() || result.closed) return result.bytes;
    if (result.Failed()) Fail(HttpFailure::kDropped, "cannot read the reply: " + result.error);
    if (!WaitForIo(stream_->Fd(), result.wait, deadline))
      Fail(HttpFailure::kTimeout, "no complete reply within " + Millis(timeout_));
  }
}

void HttpConnection::ReadReply(Clock::time_point deadline, HttpReply& reply, size_t filled) {
  size_t bodyStart = ReadHeaders(deadline, filled);
  ReplyHead head = ParseHead(std::string_view(in_.data(), bodyStart - 4));
  // An interim answer (a "100 Continue" that came after the body went) precedes the reply.
  while (head.status >= 100 && head.status < 200) {
    std::memmove(in_.data(), in_.data() + bodyStart, filled - bodyStart);
    filled -= bodyStart;
    bodyStart = ReadHeaders(deadline, filled);
    head = ParseHead(std::string_view(in_.data(), bodyStart - 4));
  }
  size_t length = 0;
  if (HasNoBody(head.status)) {
    // Nothing follows the headers, whatever they announce.
  } else if (head.contentLength) {
    length = *head.contentLength;
    if (length > kMaxBodyBytes)
      Unreadable("the reply announces " + std::to_string(length) + " bytes, more than the " +
                 std::to_string(kMaxBodyBytes) + " allowed");
    ReadBody(deadline, bodyStart, filled, length);
  } else {
    // Without a length the body runs to the end of the connection.
    length = ReadBodyToEnd(deadline, bodyStart, filled);
    head.keepAlive = false;
  }
  // Bytes past the reply belong to no request of ours; the framing cannot be trusted.
  if (filled > bodyStart + length) head.keepAlive = false;
  reply.status = head.status;
  reply.notProcessed = head.status == 503 && head.retryAfter;
  reply.body = std::string_view(in_.data() + bodyStart, length);
  if (head.keepAlive)
    reused_ = true;
  else
    Close();
}

// Answers where the body starts; `filled` is how much of in_ has been read, which may
// already include some of the body.
size_t HttpConnection::ReadHeaders(Clock::time_point deadline, size_t& filled) {
  constexpr size_t kChunk = 16u << 10;
  size_t searchFrom = 0;
  for (;;) {
    // What was read already may hold the whole head.
    const size_t end = std::string_view(in_.data(), filled).find("\r\n\r\n", searchFrom);
    const size_t headerBytes = end == std::string_view::npos ? filled : end + 4;
    if (headerBytes > kMaxHeaderBytes)
      Unreadable("the reply's headers are longer than " + std::to_string(kMaxHeaderBytes) +
                 " bytes");
    if (end != std::string_view::npos) return end + 4;
    searchFrom = filled - std::min<size_t>(filled, 3);
    if (in_.size() < filled + kChunk) in_.resize(filled + kChunk);
    const size_t n = Receive(deadline, in_.data() + filled, in_.size() - filled);
    if (n == 0)
      Fail(HttpFailure::kDropped,
           filled == 0 ? "the server closed the connection without answering"
                       : "the server closed the connection in the middle of the reply's headers");
    filled += n;
  }
}

void HttpConnection::ReadBody(Clock::time_point deadline, size_t bodyStart, size_t& filled,
                              size_t length) {
  const size_t end = bodyStart + length;
  if (in_.size() < end) {
    ReserveLargeText(in_, end);
    in_.resize(end);
  }
  while (filled < end) {
    const size_t n = Receive(deadline, in_.data() + filled, end - filled);
    if (n == 0)
      Fail(HttpFailure::kDropped, "the server closed the connection after " +
                                      std::to_string(filled - bodyStart) + " of " +
                                      std::to_string(length) + " body bytes");
    filled += n;
  }
}

size_t HttpConnection::ReadBodyToEnd(Clock::time_point deadline, size_t bodyStart, size_t& filled) {
  for (;;) {
    // Doubling works because ReadHeaders has already made in_ at least one chunk long.
    if (filled == in_.size()) in_.resize(in_.size() * 2);
    const size_t n = Receive(deadline, in_.data() + filled, in_.size() - filled);
    if (n == 0) return filled - bodyStart;
    filled += n;
    if (filled - bodyStart > kMaxBodyBytes)
      Unreadable("the reply is longer than the " + std::to_string(kMaxBodyBytes) +
                 " bytes allowed");
  }
}

}  // namespace rg
