#pragma once
// A byte stream over a connected, non-blocking socket: plain TCP, or TLS on top of it.
// The HTTP client and the server read and write through it alike and wait on the socket
// themselves, so that one event loop or one deadline covers both kinds the same way.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace rg {

enum class IoWait { kNone, kRead, kWrite };

struct IoResult {
  size_t bytes = 0;
  // With no bytes: what the socket must become ready for before the call is retried.
  IoWait wait = IoWait::kNone;
  bool closed = false;  // the peer ended the stream in order
  std::string error;    // the stream failed; what the system or the TLS library said

  bool Progress() const { return bytes > 0; }
  bool Failed() const { return !error.empty(); }
};

class NetStream {
 public:
  virtual ~NetStream();  // closes the socket
  NetStream(const NetStream&) = delete;
  NetStream& operator=(const NetStream&) = delete;

  int Fd() const { return fd_; }
  // Until it answers neither a wait nor an error, nothing else may be called. Plain TCP
  // has nothing to agree on.
  virtual IoResult Handshake() { return {}; }
  virtual IoResult Read(char* data, size_t size) = 0;
  // Bytes of `head` first, then of `body`; as much as the socket takes now.
  virtual IoResult Write(std::string_view head, std::string_view body) = 0;
  // Whether a connection left idle is still usable: not ended by the peer and holding no
  // bytes nobody asked for.
  virtual bool IdleAlive() = 0;
  // Tells the peer nothing more will be written; reading stays possible.
  virtual void ShutdownWrite() = 0;
  // Whether bytes already taken off the socket wait to be read, which no readiness of
  // the socket would announce.
  virtual bool HoldsUnread() const { return false; }

 protected:
  explicit NetStream(int fd) : fd_(fd) {}

 private:
  int fd_;
};

std::unique_ptr<NetStream> PlainStream(int fd);

struct TlsServerFiles {
  std::string certificateFile;  // PEM, the chain the server presents
  std::string keyFile;          // PEM, its private key
};

struct TlsClientOptions {
  // PEM file of the authorities to trust; empty: the system's.
  std::string caFile;
  // Off only for a test or a server one knows: the peer is then not authenticated.
  bool verifyPeer = true;
};

// A TLS configuration, shared by every connection made with it. Raises ETransportError
// when the files cannot be read or do not match.
class TlsContext {
 public:
  static std::shared_ptr<TlsContext> ForServer(const TlsServerFiles& files);
  static std::shared_ptr<TlsContext> ForClient(const TlsClientOptions& options);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  // Takes the socket; `peerName` (client side) is the host name or address to check the
  // server's certificate against.
  std::unique_ptr<NetStream> Wrap(int fd, const std::string& peerName = {}) const;

 private:
  struct Impl;
  explicit TlsContext(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

using IoClock = std::chrono::steady_clock;

// Waits until the socket is ready for `wait`; false when the deadline passed first.
bool WaitForIo(int fd, IoWait wait, IoClock::time_point deadline);

// Runs the handshake to its end; answers the failure, empty on success.
std::string HandshakeBefore(NetStream& stream, IoClock::time_point deadline);

// Writes all of `head` and `body`, waiting as the stream asks. Answers the failure
// ("timed out" when the deadline passed), empty on success; `sent` tells how far it got.
std::string WriteAllBefore(NetStream& stream, std::string_view head, std::string_view body,
                           IoClock::time_point deadline, size_t& sent);

}  // namespace rg
