#include "host/HttpTransport.h"

#include <httplib.h>

#include "host/RpcEnvelope.h"
#include "platform/Errors.h"

namespace rg {
namespace {

template <typename Rep, typename Period>
std::pair<time_t, time_t> SecondsAndMicros(std::chrono::duration<Rep, Period> d) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(d).count();
  return {static_cast<time_t>(micros / 1000000), static_cast<time_t>(micros % 1000000)};
}

}  // namespace

struct HttpTransport::Impl {
  httplib::Client client;
  std::string address;  // "host:port", for messages
  int64_t nextId = 1;

  Impl(const std::string& host, int port)
      : client(host, port), address(host + ":" + std::to_string(port)) {}

  void SetReadTimeout(std::chrono::milliseconds timeout) {
    auto [sec, usec] = SecondsAndMicros(timeout);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
  }
};

HttpTransport::HttpTransport(HttpTransportOptions options) : options_(options) {}

HttpTransport::~HttpTransport() = default;

void HttpTransport::Connect(const std::string& host, int port) {
  auto impl = std::make_unique<Impl>(host, port);
  auto [sec, usec] = SecondsAndMicros(options_.connectTimeout);
  impl->client.set_connection_timeout(sec, usec);
  impl->client.set_keep_alive(true);
  impl->client.set_tcp_nodelay(true);
  // Compressing on loopback or a LAN costs more than it saves for the answers we send.
  impl->client.set_decompress(false);
  if (options_.checkOnConnect) {
    impl->SetReadTimeout(options_.connectTimeout);
    httplib::Result res = impl->client.Get("/health");
    if (!res)
      throw ETransportError("Cannot reach the application server at " + impl->address + " (" +
                            httplib::to_string(res.error()) + ")");
    if (res->status != 200)
      throw ETransportError("The service at " + impl->address +
                            " is not an application server (GET /health answered HTTP " +
                            std::to_string(res->status) + ")");
  }
  impl->SetReadTimeout(options_.callTimeout);
  impl_ = std::move(impl);
}

void HttpTransport::Disconnect() {
  if (impl_) impl_->client.stop();
  impl_.reset();
}

RemoteReply HttpTransport::Call(const std::string& serverName, const std::string& method,
                                const std::vector<RemoteArg>& args) {
  if (!impl_) throw ETransportError("Not connected to the application server (" + serverName + ")");
  const int64_t id = impl_->nextId++;
  const std::string body = EncodeRequest(id, serverName, method, args);
  httplib::Result res = impl_->client.Post("/rpc", body, "application/json");
  if (!res)
    throw ETransportError("The application server at " + impl_->address + " did not answer " +
                          method + " (" + httplib::to_string(res.error()) + ")");
  if (res->status != 200)
    throw ETransportError("The application server at " + impl_->address + " answered " + method +
                          " with HTTP status " + std::to_string(res->status));
  return DecodeReply(res->body, id, method);
}

}  // namespace rg
