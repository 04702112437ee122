#pragma once
// Remote calls as JSON-RPC 2.0 over HTTP (POST /rpc) on one kept-alive connection.
// Not thread-safe: each connection of a screen owns its transport and calls it from the
// user-interface thread.
#include <chrono>
#include <cstdint>
#include <memory>

#include "host/NetConnection.h"

namespace rg {

struct HttpTransportOptions {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds callTimeout{60000};
  // Ask GET /health on Connect, so a dead server is reported when the screen connects
  // rather than on its first call.
  bool checkOnConnect = true;
};

class HttpTransport : public Transport {
 public:
  explicit HttpTransport(HttpTransportOptions options = {});
  ~HttpTransport() override;

  void Connect(const std::string& host, int port) override;
  void Disconnect() override;
  RemoteReply Call(const std::string& serverName, const std::string& method,
                   const std::vector<RemoteArg>& args) override;

 private:
  struct Impl;
  HttpTransportOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rg
