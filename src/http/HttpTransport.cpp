#include "http/HttpTransport.h"

#include <random>
#include <thread>

#include "http/HttpConnection.h"
#include "http/SharedSessions.h"
#include "platform/Errors.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/SessionProtocol.h"

namespace rg {
namespace {

// A refused session comes with the server's own text, in the fault of the reply.
CodedText RefusalText(std::string_view body, int64_t id, const std::string& method) {
  // A body that does not decode, or decodes to something other than a fault, falls through to the
  // general text, so a garbled refusal is still reported as a refused session rather than as a
  // transport error.
  try {
    const RemoteReply refusal = DecodeReply(body, id, method);
    if (refusal.result.IsFault())
      return ErrorText(ErrorCode::ServerFault, {refusal.result.FaultText()});
  } catch (const ETransportError&) {
  }
  return ErrorText(ErrorCode::SessionGone);
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::shared_ptr<TlsContext> ClientTls(const HttpTransportOptions& options,
                                      const std::string& address) {
  if (!options.tls) return nullptr;
  try {
    return TlsContext::ForClient(options.tlsOptions);
  } catch (const ETransportError& e) {
    throw ETransportError(ErrorText(ErrorCode::SecureConnectionFailed, {address}), e.Message());
  }
}

// The user's words for a failed exchange; `what` names the request in the details.
ETransportError Failure(const HttpReply& reply, const std::string& address,
                        const std::string& what) {
  // The technical cause goes into the details, apart from the coded text, for example "GET
  // /health: " followed by the connection's error.
  const std::string details = what + ": " + reply.error;
  switch (reply.failure) {
    case HttpFailure::kUnreachable:
      return ETransportError(ErrorText(ErrorCode::ServerUnreachable, {address}), details);
    case HttpFailure::kTls:
      return ETransportError(ErrorText(ErrorCode::SecureConnectionFailed, {address}), details);
    case HttpFailure::kTimeout:
      return ETransportError(ErrorText(ErrorCode::NoAnswerInTime, {address}), details);
    case HttpFailure::kDropped:
      // The distinction matters to the caller: with nothingSent the request can be repeated
      // without acting twice, otherwise the server may have acted on it.
      return reply.nothingSent
                 ? ETransportError(ErrorText(ErrorCode::NotSent, {address}), details)
                 : ETransportError(ErrorText(ErrorCode::ConnectionDropped, {address}), details);
    case HttpFailure::kUnreadable:
    case HttpFailure::kNone:
      break;
  }
  return ETransportError(ErrorCode::AnswerUnreadable, address + ", " + details);
}

}  // namespace

struct HttpTransport::Impl {
  HttpConnection connection;
  std::string address;  // "host:port", for messages
  int64_t nextId = 1;
  std::string token;  // of the session the connection holds; empty before it signs in
  std::minstd_rand jitter{std::random_device{}()};

  // The address is built a second time for ClientTls because members are initialized in
  // declaration order: connection comes before address, which does not exist yet at that point.
  Impl(const std::string& host, int port, const HttpTransportOptions& options)
      : connection(host, port, options.connectTimeout,
                   ClientTls(options, host + ":" + std::to_string(port))),
        address(host + ":" + std::to_string(port)) {}

  // Sends through `send` until the server takes the request or says no more than that it
  // is busy; answers the last reply and how many times the server was busy.
  template <typename Send>
  HttpReply UntilNotBusy(const HttpTransportOptions& options, milliseconds timeout, Send&& send,
                         int& busy);
};

template <typename Send>
HttpReply HttpTransport::Impl::UntilNotBusy(const HttpTransportOptions& options,
                                            milliseconds timeout, Send&& send, int& busy) {
  // A time-out meant as "forever" must not overflow the clock.
  const auto deadline =
      Clock::now() + std::min<milliseconds>(timeout, std::chrono::hours(24 * 365));
  // With the defaults of 100 ms and 4 retries the pauses are 100-150, 200-300, 400-600 and
  // 800-1200 ms; a fifth busy answer is returned with busy at 5.
  milliseconds wait = options.busyBackoff;
  busy = 0;
  for (;;) {
    HttpReply reply = send(timeout);
    // Failures return at once too, because after them the server may have acted on the request;
    // notProcessed is the one ground for sending again.
    if (!reply.Ok() || !reply.notProcessed) return reply;
    ++busy;
    // Spread out, so that clients turned away together do not all come back together.
    const milliseconds pause = wait + milliseconds(jitter() % (wait.count() / 2 + 1));
    // The pause is weighed before sleeping: if it would reach the deadline, the busy reply is
    // returned now instead of after a useless wait.
    if (busy > options.busyRetries || Clock::now() + pause >= deadline) return reply;
    std::this_thread::sleep_for(pause);
    // The next attempt gets what is left of the whole allowance, not a fresh time-out, so retries
    // do not stretch the call.
    timeout = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    wait *= 2;
  }
}

HttpTransport::HttpTransport(HttpTransportOptions options) : options_(options) {}

// A transport let go without Disconnect leaves its session to expire, as it always did,
// but no longer holds it for others.
HttpTransport::~HttpTransport() {
  if (impl_ && !impl_->token.empty()) SharedSessions::Leave(impl_->token);
}

void HttpTransport::Connect(const std::string& host, int port) {
  auto impl = std::make_unique<Impl>(host, port, options_);
  if (options_.checkOnConnect) {
    int busy = 0;
    const HttpReply reply = impl->UntilNotBusy(
        options_, options_.connectTimeout,
        [&impl](milliseconds timeout) { return impl->connection.Get("/health", timeout); }, busy);
    if (!reply.Ok()) throw Failure(reply, impl->address, "GET /health");
    if (reply.notProcessed)
      throw ETransportError(ErrorText(ErrorCode::ServerBusy, {impl->address}),
                            "GET /health: HTTP 503, " + std::to_string(busy) + " tentativas");
    if (reply.status == 503)
      throw ETransportError(ErrorText(ErrorCode::ServerUnavailable, {impl->address}),
                            "GET /health: HTTP 503");
    if (reply.status != 200)
      throw ETransportError(ErrorText(ErrorCode::NotAnApplicationServer, {impl->address}),
                            "GET /health: HTTP " + std::to_string(reply.status));
  }
  LetGoOfSession();  // connecting again starts afresh
  impl_ = std::move(impl);
}

void HttpTransport::Disconnect() {
  LetGoOfSession();
  impl_.reset();
}

void HttpTransport::SignIn(const Credentials& credentials) {
  if (!impl_) throw ETransportError(ErrorCode::NotConnected, std::string(kSessionModule));
  LetGoOfSession();  // a second sign-in replaces the session, it does not add one
  const std::string token = SharedSessions::Join(impl_->address, credentials, [&] {
    return TokenOfSignIn(
        Call(std::string(kSessionModule), std::string(kSignInMethod), SignInArgs(credentials)));
  });
  impl_->connection.SetAuthorization(BearerValue(token));
  impl_->token = token;
}

void HttpTransport::LetGoOfSession() {
  if (!impl_ || impl_->token.empty()) return;
  if (SharedSessions::Leave(impl_->token)) {
    try {
      Call(std::string(kSessionModule), std::string(kSignOutMethod), {});
    } catch (const Exception&) {
      // A session that cannot be ended here expires on the server.
    }
  }
  impl_->token.clear();
  impl_->connection.SetAuthorization("");
}

RemoteReply HttpTransport::Call(const std::string& serverName, const std::string& method,
                                const std::vector<RemoteArg>& args) {
  if (!impl_) throw ETransportError(ErrorCode::NotConnected, serverName);
  const int64_t id = impl_->nextId++;
  const std::string request = EncodeRequest(id, serverName, method, args);
  int busy = 0;
  const HttpReply reply = impl_->UntilNotBusy(
      options_, options_.callTimeout,
      [this, &request](milliseconds timeout) {
        return impl_->connection.Post("/rpc", request, timeout);
      },
      busy);
  if (!reply.Ok()) {
    const ETransportError failure = Failure(reply, impl_->address, method);
    // The one failure after which the server may still be working on the call.
    if (reply.failure == HttpFailure::kTimeout)
      throw ETransportTimeout(failure.CodedMessage(), failure.Detail());
    throw failure;
  }
  if (reply.notProcessed)
    throw ETransportError(ErrorText(ErrorCode::ServerBusy, {impl_->address}),
                          method + ": HTTP 503, " + std::to_string(busy) + " tentativas");
  if (reply.status == 401) {
    // Connections signing in later must not take a session the server has let go.
    if (!impl_->token.empty()) SharedSessions::Forget(impl_->token);
    throw ENotSignedIn(RefusalText(reply.body, id, method));
  }
  if (reply.status == 503)
    throw ETransportError(ErrorText(ErrorCode::ServerUnavailable, {impl_->address}),
                          method + ": HTTP status 503");
  if (reply.status != 200)
    throw ETransportError(
        ErrorCode::CallRefused,
        impl_->address + ", " + method + ": HTTP status " + std::to_string(reply.status));
  RemoteReply decoded = DecodeReply(reply.body, id, method);
  // A day's answer is 50 MB of text; the screen loads its values into its record sets next.
  impl_->connection.ReleaseLargeBuffers();
  return decoded;
}

}  // namespace rg
