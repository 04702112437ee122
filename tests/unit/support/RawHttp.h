#pragma once
// Bare-socket HTTP for tests that must send or answer bytes no well-behaved HTTP library
// would: garbage bodies, truncated replies, silence.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace rg::test {

// Port 0, left by the zeroed address, lets the system choose a free port, which getsockname then
// reports through port. The caller owns the returned descriptor.
inline int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 8) != 0)
    throw std::runtime_error("cannot listen on loopback");
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// A port on which nothing listens: bound once, then closed.
inline int ClosedPort() {
  int port = 0;
  ::close(ListenOnLoopback(port));
  return port;
}

// send may take only part of the bytes, so it is repeated from where it stopped. MSG_NOSIGNAL
// turns a vanished peer into an error return instead of a SIGPIPE that would end the test process;
// the rest is then dropped silently.
inline void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

// Reads a request's headers into `data`; answers where they end, or npos when the peer
// went away first.
inline size_t ReadHead(int fd, std::string& data) {
  char buffer[4096];
  size_t headerEnd;
  while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::string::npos;
    data.append(buffer, static_cast<size_t>(n));
  }
  return headerEnd;
}

// Reads the Content-Length body of the request whose headers `data` holds; false when the
// peer went away.
inline bool ReadBody(int fd, const std::string& data, size_t headerEnd, std::string& path,
                     std::string& body) {
  char buffer[4096];
  const size_t space = data.find(' ');
  path = data.substr(space + 1, data.find(' ', space + 1) - space - 1);
  size_t length = 0;
  for (const char* name : {"Content-Length:", "content-length:"})
    if (size_t at = data.find(name); at != std::string::npos && at < headerEnd)
      length = std::stoul(data.substr(at + 15));
  body = data.substr(headerEnd + 4);
  while (body.size() < length) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    body.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Reads one request (headers and a Content-Length body); false when the peer went away.
inline bool ReadRequest(int fd, std::string& path, std::string& body) {
  std::string data;
  const size_t headerEnd = ReadHead(fd, data);
  return headerEnd != std::string::npos && ReadBody(fd, data, headerEnd, path, body);
}

// Content-Length is computed from the body, so a test that wants a truncated reply must cut or
// build the bytes itself.
inline std::string HttpResponse(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Answers every request with the raw bytes the function returns, then hangs up; an
// empty optional keeps the connection open and silent until the server is destroyed.
class CannedHttpServer {
 public:
  using Answer =
      std::function<std::optional<std::string>(const std::string& path, const std::string& body)>;
  // Listening starts before the thread does, so Port() is valid and connections can queue as soon
  // as the constructor returns.
  explicit CannedHttpServer(Answer answer) : answer_(std::move(answer)) {
    listener_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~CannedHttpServer() {
    // The thread must see the flag and finish before the listener it polls is closed.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  // The short 20 ms timeout lets the loop notice stop_ even when no connection arrives.
  bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (!stop_)
      if (::poll(&p, 1, 20) > 0) return true;
    return false;
  }
  void Serve() {
    while (WaitReadable(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      std::string path, body;
      if (fd >= 0 && ReadRequest(fd, path, body)) {
        // Connections are served one at a time, so a silent answer also keeps later ones waiting
        // until the server is destroyed.
        if (std::optional<std::string> reply = answer_(path, body))
          SendAll(fd, *reply);
        else
          while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fd >= 0) ::close(fd);
    }
  }

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sends the bytes as they stand and answers all the server sends back until it closes.
inline std::string RawSend(int port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect");
  }
  SendAll(fd, bytes);
  std::string response;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
    response.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return response;
}

// Posts raw bytes to /rpc and answers the whole response, head and body.
inline std::string RawExchange(int port, const std::string& body,
                               const std::string& extraHeaders = "") {
  return RawSend(port,
                 "POST /rpc HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
                 "Content-Length: " +
                     std::to_string(body.size()) + "\r\n" + extraHeaders +
                     "Connection: close\r\n\r\n" + body);
}

// Posts raw bytes to /rpc and answers the response body.
inline std::string RawPost(int port, const std::string& body) {
  const std::string response = RawExchange(port, body);
  const size_t headerEnd = response.find("\r\n\r\n");
  return headerEnd == std::string::npos ? response : response.substr(headerEnd + 4);
}

}  // namespace rg::test
