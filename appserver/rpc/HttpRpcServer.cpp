#include "appserver/rpc/HttpRpcServer.h"

#include <mutex>

#include "appserver/rpc/HttpServerLoop.h"
#include "host/RpcEnvelope.h"
#include "platform/Errors.h"

namespace rg {
namespace {

HttpServerLoopOptions LoopOptions(const HttpRpcServerOptions& options) {
  HttpServerLoopOptions loop;
  loop.bindAddress = options.bindAddress;
  loop.port = options.port;
  loop.maxConnections = options.threads;
  loop.limits.maxBodyBytes = options.maxRequestBytes;
  // A zero time-out would drop a client between its connect and its first request.
  loop.limits.idleTimeout =
      std::max<std::chrono::milliseconds>(options.keepAliveTimeout, std::chrono::seconds(1));
  return loop;
}

void MethodNotAllowed(HttpResponse& response, std::string_view allowed) {
  response.status = 405;
  response.body = "Method not allowed";
  response.allow = allowed;
}

}  // namespace

struct HttpRpcServer::Impl {
  RpcHandler& handler;
  HttpRpcServerOptions options;
  std::mutex callMutex;
  HttpServerLoop loop;

  Impl(RpcHandler& h, HttpRpcServerOptions o)
      : handler(h),
        options(std::move(o)),
        loop(LoopOptions(options), [this](const HttpRequest& request, HttpResponse& response) {
          Route(request, response);
        }) {}

  void Route(const HttpRequest& request, HttpResponse& response);
  std::string Answer(std::string_view body);
  RemoteReply Dispatch(const RpcRequest& request);
};

void HttpRpcServer::Impl::Route(const HttpRequest& request, HttpResponse& response) {
  if (request.path == "/rpc") {
    if (request.method != "POST") return MethodNotAllowed(response, "POST");
    response.contentType = "application/json";
    response.body = Answer(request.body);
  } else if (request.path == "/health") {
    if (request.method != "GET" && request.method != "HEAD")
      return MethodNotAllowed(response, "GET, HEAD");
    response.body = "ok";
  } else {
    response.status = 404;
    response.body = "Not found";
  }
}

RemoteReply HttpRpcServer::Impl::Dispatch(const RpcRequest& request) {
  std::unique_lock lock(callMutex, std::defer_lock);
  if (options.serializeCalls) lock.lock();
  return handler.Handle(request.serverName, request.method, request.args);
}

std::string HttpRpcServer::Impl::Answer(std::string_view body) {
  RpcRequest request;
  try {
    request = DecodeRequest(body);
  } catch (const RpcRequestError& e) {
    return EncodeErrorReply(e.IdJson(), e.Code(), e.what());
  }
  const std::string name = WireMethodName(request.serverName, request.method);
  RemoteReply reply;
  try {
    reply = Dispatch(request);
  } catch (const Exception& e) {
    return EncodeErrorReply(request.idJson, rpc_code::kServerFault, e.Message());
  } catch (const std::exception&) {
    return EncodeErrorReply(request.idJson, rpc_code::kInternalError, "Internal error in " + name);
  }
  try {
    return EncodeReply(request.idJson, reply);
  } catch (const EJsonError& e) {
    return EncodeErrorReply(request.idJson, rpc_code::kInternalError,
                            "The answer of " + name + " cannot be sent: " + e.what());
  }
}

HttpRpcServer::HttpRpcServer(RpcHandler& handler, HttpRpcServerOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {}

HttpRpcServer::~HttpRpcServer() {
  Stop();
}

int HttpRpcServer::Start() {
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
