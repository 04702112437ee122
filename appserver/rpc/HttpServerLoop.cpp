#include "appserver/rpc/HttpServerLoop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "appserver/rpc/HttpSocket.h"
#include "platform/Errors.h"

namespace rg {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kWakeId = 0;
constexpr uint64_t kListenerId = 1;
// Clients turned away are given a moment to read why; past this many at once the next
// ones are simply closed.
constexpr size_t kMaxTurnedAway = 64;
// How often the timer looks for connections past their deadline.
constexpr std::chrono::milliseconds kTimerTick{100};

}  // namespace

// Owned by exactly one party at a time: the epoll set while armed, a worker while busy,
// the timer while it expires it. Claims and hand-backs are made under the mutex.
struct HttpServerLoop::Entry {
  enum class State { kArmed, kBusy, kClosed };

  Entry(uint64_t key, HttpSession s) : id(key), session(std::move(s)) {}

  std::mutex mutex;
  State state = State::kBusy;
  const uint64_t id;
  HttpSession session;
  bool turnedAway = false;
};

HttpServerLoop::HttpServerLoop(HttpServerLoopOptions options, HttpHandler handler)
    : options_(std::move(options)), handler_(std::move(handler)) {}

HttpServerLoop::~HttpServerLoop() {
  Stop();
}

int HttpServerLoop::Start() {
  std::lock_guard stopLock(stopMutex_);
  if (!workers_.empty()) return LocalPort(listener_);
  listener_ = OpenListener(options_.bindAddress, options_.port);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event wake{EPOLLIN, {.u64 = kWakeId}};
  epoll_event listen{EPOLLIN | EPOLLONESHOT, {.u64 = kListenerId}};
  if (epoll_ < 0 || wake_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &wake) != 0 ||
      ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &listen) != 0) {
    Release();
    throw ETransportError(ErrorCode::NoEventLoop);
  }
  stopping_ = false;
  {
    std::lock_guard lock(stateMutex_);
    running_ = true;
  }
  // Listening already, so a client may connect before the threads are scheduled.
  const int port = LocalPort(listener_);
  for (int i = 0; i < std::max(1, options_.workers); ++i) workers_.emplace_back([this] { Work(); });
  timer_ = std::thread([this] { Time(); });
  return port;
}

void HttpServerLoop::Stop() {
  std::lock_guard stopLock(stopMutex_);
  if (workers_.empty()) return;
  stopping_ = true;
  {
    std::lock_guard lock(acceptMutex_);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    ::close(listener_);
    listener_ = -1;
  }
  const uint64_t one = 1;
  while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(stateMutex_);  // the timer checks stopping_ under it
  }
  stateChanged_.notify_all();
  // Workers finish what they hold (a call in progress is answered) and leave.
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  timer_.join();
  {
    std::lock_guard lock(tableMutex_);
    entries_.clear();  // closes every connection left
    turnedAway_ = 0;
  }
  Release();
  {
    std::lock_guard lock(stateMutex_);
    running_ = false;
  }
  stateChanged_.notify_all();
}

void HttpServerLoop::Release() {
  for (int* fd : {&listener_, &epoll_, &wake_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void HttpServerLoop::Wait() {
  std::unique_lock lock(stateMutex_);
  stateChanged_.wait(lock, [this] { return !running_; });
}

bool HttpServerLoop::Running() const {
  std::lock_guard lock(stateMutex_);
  return running_;
}

void HttpServerLoop::Work() {
  while (!stopping_) {
    epoll_event event{};
    const int n = ::epoll_wait(epoll_, &event, 1, -1);
    if (n < 0 && errno != EINTR) return;
    if (n <= 0 || event.data.u64 == kWakeId) continue;
    if (event.data.u64 == kListenerId) {
      AcceptAll();
      continue;
    }
    const std::shared_ptr<Entry> entry = Find(event.data.u64);
    if (!entry) continue;
    {
      std::lock_guard lock(entry->mutex);
      if (entry->state != Entry::State::kArmed) continue;
      entry->state = Entry::State::kBusy;
    }
    try {
      Drive(*entry);
    } catch (...) {
      // Out of memory for a request's buffer: this client is dropped, the others go on.
      Close(*entry);
    }
  }
}

void HttpServerLoop::Drive(Entry& entry) {
  for (;;) {
    switch (entry.session.Advance()) {
      case HttpSession::Step::kWaitRead:
        if (!Arm(entry, EPOLLIN)) Close(entry);
        return;
      case HttpSession::Step::kWaitWrite:
        if (!Arm(entry, EPOLLOUT)) Close(entry);
        return;
      case HttpSession::Step::kClose:
        return Close(entry);
      case HttpSession::Step::kRequest:
        entry.session.Answer(handler_, stopping_);
        break;
    }
  }
}

bool HttpServerLoop::Arm(Entry& entry, uint32_t events) {
  std::lock_guard lock(entry.mutex);
  epoll_event event{events | EPOLLONESHOT, {.u64 = entry.id}};
  entry.state = Entry::State::kArmed;
  if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, entry.session.Fd(), &event) == 0) return true;
  entry.state = Entry::State::kBusy;
  return false;
}

void HttpServerLoop::Close(Entry& entry) {
  {
    std::lock_guard lock(entry.mutex);
    if (entry.state == Entry::State::kClosed) return;
    entry.state = Entry::State::kClosed;
    if (entry.session.Fd() >= 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, entry.session.Fd(), nullptr);
    entry.session.Close();
  }
  Erase(entry.id);
}

std::shared_ptr<HttpServerLoop::Entry> HttpServerLoop::Find(uint64_t id) {
  std::lock_guard lock(tableMutex_);
  const auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second;
}

void HttpServerLoop::Erase(uint64_t id) {
  std::lock_guard lock(tableMutex_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (it->second->turnedAway) --turnedAway_;
  entries_.erase(it);
}

void HttpServerLoop::AcceptAll() {
  std::lock_guard lock(acceptMutex_);
  if (listener_ < 0) return;
  // A bounded batch, so that one worker does not stay here while the others idle.
  for (int i = 0; i < 64; ++i) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory the listener stays readable; pausing keeps the
      // workers from spinning until some connection closes.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      break;
    }
    Admit(fd);
  }
  epoll_event listen{EPOLLIN | EPOLLONESHOT, {.u64 = kListenerId}};
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listener_, &listen);
}

void HttpServerLoop::Admit(int fd) {
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  std::shared_ptr<Entry> entry;
  try {
    std::unique_ptr<NetStream> stream = options_.tls ? options_.tls->Wrap(fd) : PlainStream(fd);
    fd = -1;  // the stream owns it now
    bool full = false;
    uint64_t id = 0;
    {
      std::lock_guard lock(tableMutex_);
      full = entries_.size() - turnedAway_ >=
             static_cast<size_t>(std::max(1, options_.maxConnections));
      if (full && turnedAway_ >= kMaxTurnedAway) return;  // the stream closes as it goes
      id = nextId_++;
    }
    entry = std::make_shared<Entry>(id, HttpSession(std::move(stream), options_.limits));
    if (full) {
      entry->session.TurnAway(503, "The server is busy; the request was not processed");
      if (entry->session.Fd() < 0) return;
      entry->turnedAway = true;
    }
    std::lock_guard lock(tableMutex_);
    entries_.emplace(entry->id, entry);
    if (entry->turnedAway) ++turnedAway_;
  } catch (const std::exception&) {
    if (fd >= 0) ::close(fd);
    return;
  }
  std::lock_guard lock(entry->mutex);
  epoll_event event{EPOLLIN | EPOLLONESHOT, {.u64 = entry->id}};
  entry->state = Entry::State::kArmed;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, entry->session.Fd(), &event) != 0) {
    entry->state = Entry::State::kClosed;
    entry->session.Close();
    Erase(entry->id);
  }
}

void HttpServerLoop::Time() {
  std::unique_lock lock(stateMutex_);
  while (!stopping_) {
    stateChanged_.wait_for(lock, kTimerTick, [this] { return stopping_.load(); });
    if (stopping_) return;
    lock.unlock();
    ExpireOverdue();
    lock.lock();
  }
}

// Only armed connections are looked at: one a worker holds is making progress, and a
// call in progress is never cut short.
void HttpServerLoop::ExpireOverdue() {
  std::vector<std::shared_ptr<Entry>> all;
  {
    std::lock_guard lock(tableMutex_);
    all.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) all.push_back(entry);
  }
  const auto now = Clock::now();
  for (const std::shared_ptr<Entry>& entry : all) {
    {
      std::lock_guard lock(entry->mutex);
      if (entry->state != Entry::State::kArmed || entry->session.Deadline() > now) continue;
      entry->state = Entry::State::kClosed;
      ::epoll_ctl(epoll_, EPOLL_CTL_DEL, entry->session.Fd(), nullptr);
      entry->session.Expire();
    }
    Erase(entry->id);
  }
}

}  // namespace rg
