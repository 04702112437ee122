#include "appserver/rpc/HttpRpcServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "host/RpcEnvelope.h"
#include "platform/Errors.h"

namespace rg {

struct HttpRpcServer::Impl {
  RpcHandler& handler;
  HttpRpcServerOptions options;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::mutex callMutex;
  std::mutex stateMutex;
  std::condition_variable stateChanged;
  bool finished = true;

  Impl(RpcHandler& h, HttpRpcServerOptions o) : handler(h), options(std::move(o)) {}

  std::string Answer(const std::string& body);
  RemoteReply Dispatch(const RpcRequest& request);
  void Configure();
  void MarkFinished();
};

RemoteReply HttpRpcServer::Impl::Dispatch(const RpcRequest& request) {
  std::unique_lock lock(callMutex, std::defer_lock);
  if (options.serializeCalls) lock.lock();
  return handler.Handle(request.serverName, request.method, request.args);
}

std::string HttpRpcServer::Impl::Answer(const std::string& body) {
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

void HttpRpcServer::Impl::Configure() {
  server = std::make_unique<httplib::Server>();
  const size_t threads = static_cast<size_t>(std::max(1, options.threads));
  server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server->set_tcp_nodelay(true);
  // The library's default also sets SO_REUSEPORT, which lets a second server bind the
  // same port and silently share the clients; a taken port must be an error instead.
  server->set_socket_options([](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // The library's default closes a connection after five requests, which would cost a
  // new TCP handshake every few calls of a screen.
  server->set_keep_alive_max_count(std::numeric_limits<int>::max());
  server->set_keep_alive_timeout(options.keepAliveTimeout.count());
  server->set_payload_max_length(options.maxRequestBytes);
  server->Post("/rpc", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content(Answer(req.body), "application/json");
  });
  server->Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok", "text/plain");
  });
  server->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("Internal server error", "text/plain");
      });
}

void HttpRpcServer::Impl::MarkFinished() {
  {
    std::lock_guard lock(stateMutex);
    finished = true;
  }
  stateChanged.notify_all();
}

HttpRpcServer::HttpRpcServer(RpcHandler& handler, HttpRpcServerOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {}

HttpRpcServer::~HttpRpcServer() {
  Stop();
}

int HttpRpcServer::Start() {
  if (impl_->thread.joinable()) return port_;
  impl_->Configure();
  const std::string& address = impl_->options.bindAddress;
  const int wanted = impl_->options.port;
  const int port = wanted == 0 ? impl_->server->bind_to_any_port(address)
                               : (impl_->server->bind_to_port(address, wanted) ? wanted : -1);
  if (port <= 0)
    throw ETransportError("Cannot listen on " + address + ":" + std::to_string(wanted));
  port_ = port;
  impl_->finished = false;
  // Bound and listening already, so a client may connect before the thread is scheduled.
  impl_->thread = std::thread([impl = impl_.get()] {
    impl->server->listen_after_bind();
    impl->MarkFinished();
  });
  return port_;
}

void HttpRpcServer::Stop() {
  if (!impl_->thread.joinable()) return;
  // stop() does nothing until the accept loop runs, so keep asking until it has ended.
  std::unique_lock lock(impl_->stateMutex);
  while (!impl_->finished) {
    impl_->server->stop();
    impl_->stateChanged.wait_for(lock, std::chrono::milliseconds(5));
  }
  lock.unlock();
  impl_->thread.join();
}

void HttpRpcServer::Wait() {
  std::unique_lock lock(impl_->stateMutex);
  impl_->stateChanged.wait(lock, [this] { return impl_->finished; });
}

bool HttpRpcServer::Running() const {
  std::lock_guard lock(impl_->stateMutex);
  return !impl_->finished;
}

}  // namespace rg
