/*
 * Carries remote calls over one HTTP connection held in Impl, which exists only between a
 * successful Connect and Disconnect. Call encodes the request, posts it and decodes the answer. A
 * failed exchange or a status other than 200 is raised as ETransportError before any decoding.
 */
#include "host/HttpTransport.h"

#include "host/HttpConnection.h"
#include "host/RpcEnvelope.h"
#include "platform/Errors.h"

namespace rg {

struct HttpTransport::Impl {
  HttpConnection connection;
  std::string address;  // "host:port", for messages
  // Numbering restarts at 1 with each Connect; a call that fails still uses up its number.
  int64_t nextId = 1;

  Impl(const std::string& host, int port, std::chrono::milliseconds connectTimeout)
      : connection(host, port, connectTimeout), address(host + ":" + std::to_string(port)) {}
};

HttpTransport::HttpTransport(HttpTransportOptions options) : options_(options) {}

// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// delete it.
HttpTransport::~HttpTransport() = default;

void HttpTransport::Connect(const std::string& host, int port) {
  auto impl = std::make_unique<Impl>(host, port, options_.connectTimeout);
  if (options_.checkOnConnect) {
    const HttpReply reply = impl->connection.Get("/health", options_.connectTimeout);
    if (!reply.Ok())
      throw ETransportError("Cannot reach the application server at " + impl->address + " (" +
                            reply.error + ")");
    if (reply.status != 200)
      throw ETransportError("The service at " + impl->address +
                            " is not an application server (GET /health answered HTTP " +
                            std::to_string(reply.status) + ")");
  }
  // Installed only after the check has passed, so a Connect that raises leaves the previous
  // connection in place.
  impl_ = std::move(impl);
}

void HttpTransport::Disconnect() {
  impl_.reset();
}

RemoteReply HttpTransport::Call(const std::string& serverName, const std::string& method,
                                const std::vector<RemoteArg>& args) {
  if (!impl_) throw ETransportError("Not connected to the application server (" + serverName + ")");
  const int64_t id = impl_->nextId++;
  const HttpReply reply = impl_->connection.Post(
      "/rpc", EncodeRequest(id, serverName, method, args), options_.callTimeout);
  if (!reply.Ok())
    throw ETransportError("The application server at " + impl_->address + " did not answer " +
                          method + " (" + reply.error + ")");
  if (reply.status != 200)
    throw ETransportError("The application server at " + impl_->address + " answered " + method +
                          " with HTTP status " + std::to_string(reply.status));
  // The body is a view that the connection's next request invalidates, so it is decoded before
  // returning.
  return DecodeReply(reply.body, id, method);
}

}  // namespace rg
