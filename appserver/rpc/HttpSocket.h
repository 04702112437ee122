#pragma once
// The socket calls of the HTTP server, kept apart from the protocol.
#include <string>
#include <string_view>

namespace rg {

// A listening socket, non-blocking, on the first address `address` resolves to that
// can be bound. Port 0 lets the system pick. Raises ETransportError.
int OpenListener(const std::string& address, int port);
int LocalPort(int fd);

}  // namespace rg
