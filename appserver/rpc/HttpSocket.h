#pragma once
// The socket calls of the HTTP server, kept apart from the protocol.
#include <chrono>
#include <string>
#include <string_view>

namespace rg {

// A listening socket, non-blocking, on the first address `address` resolves to that
// can be bound. Port 0 lets the system pick. Raises ETransportError.
int OpenListener(const std::string& address, int port);
int LocalPort(int fd);

// For an accepted connection: no Nagle delay, and `timeout` on every blocking read
// and write, which is how idle and stalled clients are let go.
void PrepareConnection(int fd, std::chrono::milliseconds timeout);

// Writes both pieces as one message, so that a small reply leaves in one segment and
// the client wakes once. False when the peer is gone or the write timed out.
bool SendAll(int fd, std::string_view head, std::string_view body);

// Half-closes and reads whatever the client still sends, for up to `limit`: closing
// with unread bytes would reset the connection and the client could lose the refusal
// it was just sent. The caller closes the socket afterwards.
void DrainBeforeClose(int fd, std::chrono::milliseconds limit);

}  // namespace rg
