// TLS over a non-blocking socket with OpenSSL. The socket is reached through a BIO of our
// own that sends with MSG_NOSIGNAL: a peer that hangs up must not raise SIGPIPE in a
// program (the desktop, a test) that never asked to ignore it.
#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "http/NetStream.h"
#include "platform/Errors.h"

namespace rg {
namespace {

// Takes everything off OpenSSL's per-thread error queue, oldest first, so one failure that left
// two entries reads "first; second". The queue is empty afterwards: a second call for the same
// failure would only give "unknown TLS error".
std::string LibraryErrors() {
  std::string text;
  while (const unsigned long code = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text.empty() ? "unknown TLS error" : text;
}

// The descriptor number itself is kept in the BIO's data pointer. The pointer leads to no memory,
// so it is never dereferenced or freed.
int SocketOf(BIO* bio) {
  return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

int BioWrite(BIO* bio, const char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::send(SocketOf(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL);
  // The retry flag is what makes SSL_get_error answer WANT_WRITE. Without it a full send buffer or
  // an interrupted call would come out as a broken connection.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
    BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int BioRead(BIO* bio, char* data, int size) {
  BIO_clear_retry_flags(bio);
  const ssize_t n = ::recv(SocketOf(bio), data, static_cast<size_t>(size), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return static_cast<int>(n);
}

// OpenSSL flushes its BIO during the handshake and takes 0 for failure. BioWrite buffers nothing,
// so a flush has no work to do and reports success; other commands get 0, for not supported.
long BioControl(BIO*, int command, long, void*) {
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio) {
  // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
  BIO_set_init(bio, 1);
  return 1;
}

// The method table is built once, on the first call, and shared by the BIO of each stream. It has
// to outlive them all, so it is kept until the program ends.
const BIO_METHOD* SocketMethod() {
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "rg-socket");
    BIO_meth_set_write(m, BioWrite);
    BIO_meth_set_read(m, BioRead);
    BIO_meth_set_ctrl(m, BioControl);
    BIO_meth_set_create(m, BioCreate);
    return m;
  }();
  return method;
}

class Tls : public NetStream {
 public:
  // Takes over `ssl`. The one BIO serves both directions, and SSL_set_bio then takes a single
  // reference, so SSL_free in the destructor releases the BIO as well. The BIO has no destroy
  // callback, so releasing it leaves the descriptor open.
  Tls(int fd, SSL* ssl) : NetStream(fd), ssl_(ssl) {
    BIO* bio = BIO_new(SocketMethod());
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    SSL_set_bio(ssl_, bio, bio);
  }
  ~Tls() override { SSL_free(ssl_); }

  IoResult Handshake() override {
    // Outcome reads the error queue and errno after the call. Both are cleared first, or a
    // leftover from earlier work on this thread would be taken for the result of this handshake.
    ERR_clear_error();
    errno = 0;
    // A finished handshake moves no application data, hence 0 bytes. It shows as a result with no
    // error, no wait and `closed` not set.
    return Outcome(SSL_do_handshake(ssl_), 0);
  }

  IoResult Read(char* data, size_t size) override {
    ERR_clear_error();
    errno = 0;
    // SSL_read counts in int, so a larger buffer is filled over several calls.
    const int n = SSL_read(ssl_, data, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    return Outcome(n, n);
  }

  // One record for a small message, which the peer then decrypts in one go.
  IoResult Write(std::string_view head, std::string_view body) override {
    // 16 KiB is the most plaintext one TLS record holds. A head of 200 bytes and a body of 1000 go
    // out together as 1200; with a body of 16384 the sum is 16584, so only the head is sent by
    // this call. The caller advances by the bytes reported, which may end inside either part, and
    // calls again with what is left.
    constexpr size_t kJoinedBytes = 16u << 10;
    std::string_view piece = head.empty() ? body : head;
    if (!head.empty() && !body.empty() && head.size() + body.size() <= kJoinedBytes) {
      joined_.assign(head).append(body);
      piece = joined_;
    }
    // SSL_write has no defined behaviour for zero bytes, so an empty message returns before
    // reaching it.
    if (piece.empty()) return {};
    ERR_clear_error();
    errno = 0;
    const int n =
        SSL_write(ssl_, piece.data(), static_cast<int>(std::min<size_t>(piece.size(), INT_MAX)));
    IoResult result = Outcome(n, n);
    // A writer has no use for an orderly end of stream. When the peer has closed and nothing was
    // sent, the result becomes an error, so that the caller does not try for ever.
    result.closed = false;
    if (!result.Progress() && !result.Failed() && result.wait == IoWait::kNone)
      result.error = "the connection was closed while writing";
    return result;
  }

  // Tells whether a connection kept for reuse can carry another exchange. The peek takes nothing
  // from the socket and does not block: no bytes waiting means alive, 0 means the peer has closed.
  // After a false answer the stream must not be read on, since the SSL_read below may have taken a
  // byte of data.
  bool IdleAlive() override {
    char byte;
    const ssize_t peeked = ::recv(Fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (peeked < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (peeked == 0) return false;
    // Bytes are waiting: a session ticket is fine to take in, data or an alert is not.
    ERR_clear_error();
    const int n = SSL_read(ssl_, &byte, 1);
    // WANT_READ means OpenSSL consumed whole records that held no application data and now waits
    // for more. Data gives n = 1, and a closing alert gives another error code, so both count as
    // not alive.
    return n <= 0 && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
  }

  // OpenSSL may already have taken bytes off the socket that the caller has not read. Polling the
  // descriptor would not show them, so ask here before waiting.
  bool HoldsUnread() const override { return SSL_has_pending(ssl_) == 1; }

  void ShutdownWrite() override {
    ERR_clear_error();
    // The TLS closing alert must go out before the socket's write side is shut, as nothing can be
    // sent after that. The read side stays open for what the peer still sends.
    SSL_shutdown(ssl_);
    ::shutdown(Fd(), SHUT_WR);
  }

 private:
  // Turns the return code of an SSL call into a result. Call it straight after that call: anything
  // in between may change errno or the error queue. `bytes` is used only when `rc` is positive.
  IoResult Outcome(int rc, int bytes) {
    IoResult result;
    if (rc > 0) {
      result.bytes = static_cast<size_t>(bytes);
      return result;
    }
    switch (SSL_get_error(ssl_, rc)) {
      case SSL_ERROR_NONE:
        break;
      case SSL_ERROR_WANT_READ:
        result.wait = IoWait::kRead;
        break;
      case SSL_ERROR_WANT_WRITE:
        result.wait = IoWait::kWrite;
        break;
      // The peer sent its closing alert, so the stream ended in good order.
      case SSL_ERROR_ZERO_RETURN:
        result.closed = true;
        break;
      case SSL_ERROR_SYSCALL:
        // An end of file on the socket sets no errno, which is why the callers zero it first.
        // Otherwise an entry in the queue says more than errno and is preferred.
        if (ERR_peek_error() == 0 && errno == 0) {
          result.closed = true;  // the peer hung up without saying goodbye
        } else {
          result.error = ERR_peek_error() != 0 ? LibraryErrors() : std::strerror(errno);
        }
        break;
      // Protocol failures end here, among them a certificate the verification refused.
      default:
        result.error = LibraryErrors();
    }
    return result;
  }

  SSL* ssl_;
  // A member, so its memory is reused from one small message to the next.
  std::string joined_;
};

// inet_pton accepts only a complete numeric address, so a host name fails both attempts. The
// buffer has the size of the longer IPv6 form and its content is not used.
bool IsIpAddress(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

struct TlsContext::Impl {
  SSL_CTX* ctx = nullptr;
  bool server = false;
  // SSL_CTX_free accepts null, so this also works when SSL_CTX_new failed. When a later step of
  // the set-up throws, the context is released here too.
  ~Impl() { SSL_CTX_free(ctx); }
};

TlsContext::TlsContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TlsContext::~TlsContext() = default;

std::shared_ptr<TlsContext> TlsContext::ForServer(const TlsServerFiles& files) {
  auto impl = std::make_unique<Impl>();
  impl->server = true;
  impl->ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX* ctx = impl->ctx;
  if (ctx == nullptr)
    throw ETransportError(ErrorText(ErrorCode::TlsSetupFailed, {LibraryErrors()}));
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // Partial writes let SSL_write report progress after each record. The moving buffer lets a retry
  // come from another address, which happens when Write fills `joined_` again or the caller's data
  // has moved.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The file is PEM with the server's own certificate first, followed by the intermediates that
  // lead to the root.
  if (SSL_CTX_use_certificate_chain_file(ctx, files.certificateFile.c_str()) != 1)
    throw ETransportError(
        ErrorText(ErrorCode::TlsCertificateUnreadable, {files.certificateFile, LibraryErrors()}));
  if (SSL_CTX_use_PrivateKey_file(ctx, files.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    throw ETransportError(ErrorText(ErrorCode::TlsKeyUnreadable, {files.keyFile, LibraryErrors()}));
  if (SSL_CTX_check_private_key(ctx) != 1)
    throw ETransportError(
        ErrorText(ErrorCode::TlsKeyMismatch, {files.keyFile, files.certificateFile}));
  return std::shared_ptr<TlsContext>(new TlsContext(std::move(impl)));
}

std::shared_ptr<TlsContext> TlsContext::ForClient(const TlsClientOptions& options) {
  auto impl = std::make_unique<Impl>();
  impl->ctx = SSL_CTX_new(TLS_client_method());
  SSL_CTX* ctx = impl->ctx;
  if (ctx == nullptr)
    throw ETransportError(ErrorText(ErrorCode::TlsSetupFailed, {LibraryErrors()}));
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // A named file replaces the system's authorities: with `caFile` set, the default paths are not
  // loaded.
  const bool loaded = options.caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx) == 1
                                             : SSL_CTX_load_verify_locations(
                                                   ctx, options.caFile.c_str(), nullptr) == 1;
  if (!loaded)
    throw ETransportError(ErrorText(
        ErrorCode::TlsAuthoritiesUnreadable,
        {options.caFile.empty() ? std::string("of the system") : options.caFile, LibraryErrors()}));
  // With SSL_VERIFY_PEER a certificate that fails the check ends the handshake. With
  // SSL_VERIFY_NONE the handshake goes on whatever the check finds, and the names set in Wrap then
  // stop nothing.
  SSL_CTX_set_verify(ctx, options.verifyPeer ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
  return std::shared_ptr<TlsContext>(new TlsContext(std::move(impl)));
}

// Prepares the stream but exchanges nothing; the caller still has to run Handshake until it
// completes. SSL_new holds its own reference to the context, so a stream may outlive the
// TlsContext it came from.
std::unique_ptr<NetStream> TlsContext::Wrap(int fd, const std::string& peerName) const {
  SSL* ssl = SSL_new(impl_->ctx);
  if (ssl == nullptr)
    throw ETransportError(ErrorText(ErrorCode::TlsSetupFailed, {LibraryErrors()}));
  auto stream = std::make_unique<Tls>(fd, ssl);
  if (impl_->server) {
    SSL_set_accept_state(ssl);
  } else {
    SSL_set_connect_state(ssl);
    if (IsIpAddress(peerName)) {
      // A numeric address is compared with the address entries of the certificate. It is not
      // announced to the server, because the server name extension carries host names only.
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), peerName.c_str());
    } else if (!peerName.empty()) {
      // What SSL_set_tlsext_host_name expands to, without its C cast.
      SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
               const_cast<char*>(peerName.c_str()));
      // The extension above lets the server choose which certificate to present; this makes the
      // verification compare that certificate with the name. An empty `peerName` sets neither.
      SSL_set1_host(ssl, peerName.c_str());
    }
  }
  return stream;
}

}  // namespace rg
