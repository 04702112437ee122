/*
 * Joins the HTTP loop to an RpcHandler: the loop calls Serve, which times the request, lets Route
 * pick the answer by path and method, and writes the access line. For /rpc, Answer decodes the
 * body, passes the call through Dispatch and encodes the reply or the error. One HttpCallRecord
 * travels along and is filled in on the way, so that a failed call can be logged too.
 */
#include "appserver/rpc/HttpRpcServer.h"

#include <ctime>
#include <mutex>

#include "appserver/rpc/HttpServerLoop.h"
#include "platform/Errors.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/SessionProtocol.h"

namespace rg {
namespace {

HttpServerLoopOptions LoopOptions(const HttpRpcServerOptions& options, RpcHandler& handler) {
  HttpServerLoopOptions loop;
  loop.bindAddress = options.bindAddress;
  loop.port = options.port;
  loop.workers = options.threads;
  loop.maxConnections = options.maxConnections;
  loop.limits.maxBodyBytes = options.maxRequestBytes;
  // The decision rests on the headers alone, through the bearer token. The handler is held by
  // reference and must outlive the loop.
  loop.limits.admitsLargeBody = [&handler](const HttpHeaders& headers) {
    return handler.AdmitsLargeRequest(
        std::string(TokenOfBearer(HeaderOf(headers, kAuthorizationHeader))));
  };
  // A zero time-out would drop a client between its connect and its first request.
  loop.limits.idleTimeout =
      std::max<std::chrono::milliseconds>(options.keepAliveTimeout, std::chrono::seconds(1));
  loop.limits.requestTimeout =
      std::max<std::chrono::milliseconds>(options.requestTimeout, std::chrono::milliseconds(100));
  // Either file alone is enough to take the TLS path, so a half-filled setting does not end up
  // served as plain HTTP.
  if (!options.tls.certificateFile.empty() || !options.tls.keyFile.empty())
    loop.tls = TlsContext::ForServer(options.tls);
  return loop;
}

void MethodNotAllowed(HttpResponse& response, std::string_view allowed) {
  response.status = 405;
  response.body = "Method not allowed";
  response.allow = allowed;
}

}  // namespace

std::string FormatAccessLine(const HttpCallRecord& record) {
  const auto since = record.time.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // The broken-down time stops at whole seconds, so the milliseconds are worked out apart and
  // appended: 125 gives ".125Z". The duration is in microseconds, so 3200 prints as "3.2ms".
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char stamp[40];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  char tail[64];
  std::snprintf(tail, sizeof tail, ".%03dZ", static_cast<int>(millis));
  char took[32];
  std::snprintf(took, sizeof took, "%.1fms", static_cast<double>(record.duration.count()) / 1000.0);
  return std::string(stamp) + tail + " " + (record.caller.empty() ? "-" : record.caller) + " " +
         record.method + " " + took + " " + record.outcome;
}

struct HttpRpcServer::Impl {
  RpcHandler& handler;
  HttpRpcServerOptions options;
  std::mutex callMutex;
  // Declared last because its construction reads `options`, and because members are destroyed in
  // reverse: the loop goes before the mutex and options that its callback uses.
  HttpServerLoop loop;

  // The callback keeps `this`, so an Impl must not move; HttpRpcServer holds it by pointer.
  // `options` in the loop's arguments is the member, already filled, not the moved-from parameter.
  Impl(RpcHandler& h, HttpRpcServerOptions o)
      : handler(h),
        options(std::move(o)),
        loop(LoopOptions(options, h), [this](const HttpRequest& request, HttpResponse& response) {
          Serve(request, response);
        }) {}

  void Serve(const HttpRequest& request, HttpResponse& response);
  void Route(const HttpRequest& request, HttpResponse& response, HttpCallRecord& record);
  std::string Answer(const HttpRequest& request, HttpResponse& response, HttpCallRecord& record);
  RemoteReply Dispatch(const RpcRequest& request, std::string_view token);
};

void HttpRpcServer::Impl::Serve(const HttpRequest& request, HttpResponse& response) {
  HttpCallRecord record;
  record.time = std::chrono::system_clock::now();
  record.caller = "-";
  // Stands as the name in the log until Answer has decoded a call and puts the method's name
  // there.
  record.method = std::string(request.path);
  // The steady clock measures the duration, so setting the system clock during a call cannot
  // distort it.
  const auto started = std::chrono::steady_clock::now();
  Route(request, response, record);
  // Health checks come every few seconds from every client and balancer: only the
  // ones that fail are worth a line.
  if (!options.accessLog || (request.path != "/rpc" && response.status == 200)) return;
  record.duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  // Answer sets an outcome for calls; other requests, and /rpc with a wrong method, get one from
  // the status, such as "http 404".
  if (record.outcome.empty()) record.outcome = "http " + std::to_string(response.status);
  options.accessLog(FormatAccessLine(record));
}

void HttpRpcServer::Impl::Route(const HttpRequest& request, HttpResponse& response,
                                HttpCallRecord& record) {
  if (request.path == "/rpc") {
    if (request.method != "POST") return MethodNotAllowed(response, "POST");
    response.contentType = "application/json";
    response.body = Answer(request, response, record);
  } else if (request.path == "/health") {
    if (request.method != "GET" && request.method != "HEAD")
      return MethodNotAllowed(response, "GET, HEAD");
    response.body = "ok";
  } else {
    response.status = 404;
    response.body = "Not found";
  }
}

RemoteReply HttpRpcServer::Impl::Dispatch(const RpcRequest& request, std::string_view token) {
  // The lock covers the handler only and is released even when it raises. Decoding and encoding
  // happen outside it, so they still run side by side when calls are serialized.
  std::unique_lock lock(callMutex, std::defer_lock);
  if (options.serializeCalls) lock.lock();
  return handler.HandleForWire(std::string(token), request.serverName, request.method,
                               request.args);
}

// Errors become JSON-RPC error replies under HTTP status 200, except a missing sign-in, which
// answers 401.
std::string HttpRpcServer::Impl::Answer(const HttpRequest& http, HttpResponse& response,
                                        HttpCallRecord& record) {
  RpcRequest request;
  try {
    request = DecodeRequest(http.body);
  } catch (const RpcRequestError& e) {
    record.outcome = "error " + std::to_string(e.Code());
    // The request was not decoded, so the id to echo comes from the exception.
    return EncodeErrorReply(e.IdJson(), e.Code(), e.what());
  }
  const std::string name = WireMethodName(request.serverName, request.method);
  record.method = name;
  RemoteReply reply;
  try {
    reply = Dispatch(request, TokenOfBearer(http.Header(kAuthorizationHeader)));
  } catch (const ENotSignedIn& e) {
    // The body carries the same code as any other fault, so the status is what tells the client to
    // sign in.
    response.status = 401;
    record.outcome = "not signed in";
    return EncodeErrorReply(request.idJson, rpc_code::kServerFault, e.Message());
  } catch (const Exception& e) {
    record.outcome = "fault";
    return EncodeErrorReply(request.idJson, rpc_code::kServerFault, e.Message());
  } catch (const std::exception&) {
    record.outcome = "error " + std::to_string(rpc_code::kInternalError);
    // The exception's own text is neither sent nor logged; the client learns only which method
    // failed.
    return EncodeErrorReply(request.idJson, rpc_code::kInternalError, "Internal error in " + name);
  }
  // Known only from a reply, so a call that raised is logged with "-".
  if (!reply.caller.empty()) record.caller = reply.caller;
  try {
    // Read before the reply is moved into the encoder. If encoding then fails, the outcome is
    // replaced, though the handler has already run.
    record.outcome = reply.result.IsFault() ? "fault" : "ok";
    return EncodeReply(request.idJson, std::move(reply));
  } catch (const EJsonError& e) {
    record.outcome = "error " + std::to_string(rpc_code::kInternalError);
    return EncodeErrorReply(request.idJson, rpc_code::kInternalError,
                            "The answer of " + name + " cannot be sent: " + e.what());
  }
}

HttpRpcServer::HttpRpcServer(RpcHandler& handler, HttpRpcServerOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {}

HttpRpcServer::~HttpRpcServer() {
  // Stops the loop while Impl is still whole, since calls in progress use its members.
  Stop();
}

int HttpRpcServer::Start() {
  // Kept because a configured port of 0 lets the system choose. Stop does not reset it, so
  // Running, not Port, tells whether the server is serving.
  port_ = impl_->loop.Start();
  return port_;
}

void HttpRpcServer::Stop() {
  impl_->loop.Stop();
}

void HttpRpcServer::Wait() {
  impl_->loop.Wait();
}

bool HttpRpcServer::Running() const {
  return impl_->loop.Running();
}

}  // namespace rg
