#pragma once
// Calls straight into a server linked into the same program: no JSON, no sockets. The
// desktop's embedded mode and the tests use it.
#include "host/NetConnection.h"
#include "host/RpcHandler.h"

namespace rg {

class InProcessTransport : public Transport {
 public:
  explicit InProcessTransport(RpcHandler& handler) : handler_(handler) {}

  void Connect(const std::string& host, int port) override;
  void Disconnect() override;
  RemoteReply Call(const std::string& serverName, const std::string& method,
                   const std::vector<RemoteArg>& args) override;

 private:
  RpcHandler& handler_;
  bool connected_ = false;
};

}  // namespace rg
