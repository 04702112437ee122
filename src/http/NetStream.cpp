/*
 * Implements the plain TCP stream and the waiting loops that drive any NetStream. Each stream call
 * makes one attempt and reports bytes, a wait, an orderly close or an error; the loops poll for
 * the reported wait and try again until done or past the deadline. A handshake must finish before
 * data is written.
 */
#include "http/NetStream.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace rg {
namespace {

// This relies on the strerror_r that returns a pointer to the text, which need not lie in buffer;
// hence the returned value is used.
std::string ErrnoText(int error) {
  char buffer[128];
  return ::strerror_r(error, buffer, sizeof buffer);
}

// Must directly follow the system call, since errno is read here. An interrupted call counts as a
// wait, so the caller polls and retries it.
IoResult FromSystemCall(ssize_t n, IoWait wouldBlock) {
  IoResult result;
  if (n > 0) {
    result.bytes = static_cast<size_t>(n);
  } else if (n == 0) {
    result.closed = true;
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    result.wait = wouldBlock;
  } else {
    result.error = ErrnoText(errno);
  }
  return result;
}

class Plain : public NetStream {
 public:
  explicit Plain(int fd) : NetStream(fd) {}

  IoResult Read(char* data, size_t size) override {
    return FromSystemCall(::recv(Fd(), data, size, 0), IoWait::kRead);
  }

  // One gathered send, so that a small message leaves in one segment.
  IoResult Write(std::string_view head, std::string_view body) override {
    iovec pieces[2] = {{const_cast<char*>(head.data()), head.size()},
                       {const_cast<char*>(body.data()), body.size()}};
    msghdr message{};
    // An empty head is skipped by starting at the second piece; an empty body is dropped by the
    // count alone.
    message.msg_iov = head.empty() ? pieces + 1 : pieces;
    message.msg_iovlen = (head.empty() ? 0 : 1) + (body.empty() ? 0 : 1);
    if (message.msg_iovlen == 0) return {};
    const ssize_t n = ::sendmsg(Fd(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    IoResult result = FromSystemCall(n, IoWait::kWrite);
    result.closed = false;  // a send of some bytes never answers 0
    return result;
  }

  bool IdleAlive() override {
    char byte;
    // Peeking leaves the byte in place. A result of 0 means the peer closed, and 1 means
    // unrequested data; just "would block" counts as alive.
    const ssize_t n = ::recv(Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }

  void ShutdownWrite() override { ::shutdown(Fd(), SHUT_WR); }
};

int MillisLeft(IoClock::time_point deadline) {
  // Rounded up, so 0.4 ms left becomes 1 rather than 0, which would end the wait early. A past
  // deadline gives 0, since a negative value would make poll wait forever.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - IoClock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

}  // namespace

NetStream::~NetStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<NetStream> PlainStream(int fd) {
  return std::make_unique<Plain>(fd);
}

// A failing poll answers true, so that the stream call that follows reports the error.
bool WaitForIo(int fd, IoWait wait, IoClock::time_point deadline) {
  pollfd p{fd, static_cast<short>(wait == IoWait::kWrite ? POLLOUT : POLLIN), 0};
  for (;;) {
    // The time left is computed anew on each pass, so interruptions do not extend the deadline.
    const int n = ::poll(&p, 1, MillisLeft(deadline));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return true;
  }
}

std::string HandshakeBefore(NetStream& stream, IoClock::time_point deadline) {
  for (;;) {
    const IoResult result = stream.Handshake();
    if (result.Failed()) return result.error;
    if (result.closed) return "the peer closed the connection during the TLS handshake";
    if (result.wait == IoWait::kNone) return {};
    if (!WaitForIo(stream.Fd(), result.wait, deadline)) return "timed out";
  }
}

std::string WriteAllBefore(NetStream& stream, std::string_view head, std::string_view body,
                           IoClock::time_point deadline, size_t& sent) {
  sent = 0;
  const size_t total = head.size() + body.size();
  while (sent < total) {
    // With a head of 100 bytes, a body of 50 and 120 sent, inHead is 100: the head is used up and
    // the body resumes at 20.
    const size_t inHead = std::min(sent, head.size());
    const IoResult result =
        stream.Write(head.substr(inHead), body.substr(std::min(sent - inHead, body.size())));
    if (result.Failed()) return result.error;
    if (result.Progress()) {
      // sent grows with each partial write and keeps its value on failure. The deadline is
      // consulted only when a write makes no progress.
      sent += result.bytes;
    } else if (!WaitForIo(stream.Fd(), result.wait == IoWait::kNone ? IoWait::kWrite : result.wait,
                          deadline)) {
      return "timed out";
    }
  }
  return {};
}

}  // namespace rg
