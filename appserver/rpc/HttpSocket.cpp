/*
 * Opens the server's listening TCP socket and tells which port it got. OpenListener resolves the
 * address and passes the results in turn to ListenOn, which answers a descriptor or leaves the
 * errno value that goes into the final exception. The caller owns the descriptor and can give it
 * to LocalPort, which is how a port picked by the system becomes known.
 */
#include "appserver/rpc/HttpSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Errors.h"

namespace rg {
namespace {

std::string ErrnoText(int error) {
  char buffer[128];
  // The GNU strerror_r returns the text and may leave the buffer untouched, so its result is used.
  return ::strerror_r(error, buffer, sizeof buffer);
}

// Answers the listening socket, or -1 with `error` set.
int ListenOn(const addrinfo& address, int& error) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  // Lets a restarted server take its port while old connections sit in TIME_WAIT. No
  // SO_REUSEPORT: a second server on the same port must fail, not share the clients.
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd, address.ai_addr, address.ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // Saved before close, which may overwrite errno.
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int OpenListener(const std::string& address, int port) {
  const std::string where = address + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // With AI_PASSIVE a null node means the wildcard address, so an empty address listens on all
  // interfaces.
  const char* node = address.empty() ? nullptr : address.c_str();
  if (const int rc = ::getaddrinfo(node, service.c_str(), &hints, &found); rc != 0)
    throw ETransportError(ErrorText(ErrorCode::CannotListen, {where, ::gai_strerror(rc)}));
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
  int error = 0;
  // The first address that can be bound wins; when none can, the last attempt's error is reported.
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next)
    if (const int fd = ListenOn(*a, error); fd >= 0) return fd;
  throw ETransportError(ErrorText(ErrorCode::CannotListen, {where, ErrnoText(error)}));
}

int LocalPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // 0 stands for failure, since a bound TCP socket has a nonzero port.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace rg
