#include "appserver/rpc/HttpServerLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "appserver/rpc/HttpSocket.h"
#include "platform/Errors.h"

namespace rg {
namespace {

using Clock = std::chrono::steady_clock;

// Refused clients are few; past this many the oldest is simply closed.
constexpr size_t kMaxLingering = 64;
constexpr std::chrono::milliseconds kRejectLinger{1000};

}  // namespace

// Whether a connection may be shut down under its worker is decided under the loop's
// mutex: only between requests, never while one is being answered.
struct HttpServerLoop::Connection : HttpCallGate {
  Connection(HttpServerLoop& owner, int socket) : loop(owner), fd(socket) {}

  bool Enter() override {
    std::lock_guard lock(loop.mutex_);
    inCall = !loop.stopping_;
    return inCall;
  }
  bool Stopping() override {
    std::lock_guard lock(loop.mutex_);
    return loop.stopping_;
  }
  bool Leave() override {
    std::lock_guard lock(loop.mutex_);
    inCall = false;
    return !loop.stopping_;
  }

  HttpServerLoop& loop;
  int fd;
  std::thread thread;
  bool inCall = false;
  bool done = false;
};

HttpServerLoop::HttpServerLoop(HttpServerLoopOptions options, HttpHandler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {}

HttpServerLoop::~HttpServerLoop() {
  Stop();
}

int HttpServerLoop::Start() {
  std::lock_guard stopLock(stopMutex_);
  if (acceptThread_.joinable()) return LocalPort(listener_);
  listener_ = OpenListener(options_.bindAddress, options_.port);
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(listener_);
    listener_ = -1;
    throw ETransportError("Cannot start the HTTP server: no pipe for its accept thread");
  }
  {
    std::lock_guard lock(mutex_);
    running_ = true;
    stopping_ = false;
  }
  // Listening already, so a client may connect before the thread is scheduled.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return LocalPort(listener_);
}

void HttpServerLoop::Stop() {
  std::lock_guard stopLock(stopMutex_);
  if (!acceptThread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // A worker blocked reading an idle connection wakes to end of file.
    for (Connection& c : connections_)
      if (!c.done && !c.inCall) ::shutdown(c.fd, SHUT_RDWR);
  }
  const char byte = 0;
  while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
  }
  acceptThread_.join();
  ::close(listener_);
  listener_ = -1;
  CloseWakePipe();
  // No thread adds connections now; workers only touch their own entry's flags.
  for (Connection& c : connections_) c.thread.join();
  connections_.clear();
  {
    std::lock_guard lock(mutex_);
    live_ = 0;
    running_ = false;
  }
  stopped_.notify_all();
}

void HttpServerLoop::Wait() {
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [this] { return !running_; });
}

bool HttpServerLoop::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void HttpServerLoop::CloseWakePipe() {
  for (int& fd : wake_) {
    ::close(fd);
    fd = -1;
  }
}

void HttpServerLoop::AcceptLoop() {
  std::vector<pollfd> polled;
  std::vector<int> readable;
  for (;;) {
    polled.assign({{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}});
    for (const Lingering& l : lingering_) polled.push_back({l.fd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), PollTimeout()) < 0) {
      if (errno == EINTR || errno == ENOMEM) continue;
      break;
    }
    if (polled[0].revents != 0) break;
    readable.clear();
    for (size_t i = 2; i < polled.size(); ++i)
      if (polled[i].revents != 0) readable.push_back(polled[i].fd);
    ServeLingering(readable);
    if (polled[1].revents != 0) AcceptOne();
  }
  for (const Lingering& l : lingering_) ::close(l.fd);
  lingering_.clear();
}

void HttpServerLoop::AcceptOne() {
  const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    // Out of descriptors or memory the listener stays readable; pausing keeps the
    // thread from spinning until some connection closes.
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return;
  }
  ReapFinished();
  PrepareConnection(fd, options_.limits.idleTimeout);
  std::unique_lock lock(mutex_);
  if (stopping_ || live_ >= std::max(1, options_.maxConnections)) {
    lock.unlock();
    Reject(fd);
    return;
  }
  Connection& connection = connections_.emplace_back(*this, fd);
  try {
    connection.thread = std::thread([this, &connection] { Serve(connection); });
    ++live_;
  } catch (const std::system_error&) {
    connections_.pop_back();
    lock.unlock();
    Reject(fd);
  }
}

void HttpServerLoop::Serve(Connection& connection) {
  try {
    HttpSession(connection.fd, options_.limits, handler_, connection).Run();
  } catch (...) {
    // Out of memory for a request's buffer: this client is dropped, the others go on.
  }
  std::lock_guard lock(mutex_);
  ::close(connection.fd);
  connection.done = true;
  --live_;
}

void HttpServerLoop::ReapFinished() {
  std::list<Connection> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      const auto next = std::next(it);
      if (it->done) finished.splice(finished.end(), connections_, it);
      it = next;
    }
  }
  for (Connection& c : finished) c.thread.join();
}

// Every worker is taken: the client hears so instead of waiting in the backlog.
void HttpServerLoop::Reject(int fd) {
  const HttpResponse response{503, "text/plain", "The server is busy; try again later", {}};
  std::string head;
  FormatResponseHead(head, response, false, false);
  // What the client sent already is read first, or closing would reset the connection.
  char sink[4096];
  for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
  }
  SendAll(fd, head, response.body);
  ::shutdown(fd, SHUT_WR);
  if (lingering_.size() >= kMaxLingering) {
    ::close(lingering_.front().fd);
    lingering_.erase(lingering_.begin());
  }
  lingering_.push_back({fd, Clock::now() + kRejectLinger});
}

// Refused clients are read until they hang up or their time is over, then closed.
void HttpServerLoop::ServeLingering(const std::vector<int>& readable) {
  const auto now = Clock::now();
  char sink[4096];
  std::erase_if(lingering_, [&](const Lingering& l) {
    bool finished = l.until <= now;
    if (!finished && std::find(readable.begin(), readable.end(), l.fd) != readable.end()) {
      const ssize_t n = ::recv(l.fd, sink, sizeof sink, MSG_DONTWAIT);
      finished = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    }
    if (finished) ::close(l.fd);
    return finished;
  });
}

int HttpServerLoop::PollTimeout() const {
  if (lingering_.empty()) return -1;
  const auto until =
      std::min_element(lingering_.begin(), lingering_.end(), [](const auto& a, const auto& b) {
        return a.until < b.until;
      })->until;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

}  // namespace rg
