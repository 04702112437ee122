#pragma once
// Calls straight into a server linked into the same program: no JSON, no sockets. The
// desktop's embedded mode and the tests use it. It signs in and carries its session
// token exactly as the HTTP transport does, so the server checks both alike.
#include <string>

#include "host/NetConnection.h"
#include "host/RpcHandler.h"

namespace rg {

class InProcessTransport : public Transport {
 public:
  explicit InProcessTransport(RpcHandler& handler) : handler_(handler) {}

  void Connect(const std::string& host, int port) override;
  // Ends the session, if one was opened.
  void Disconnect() override;
  void SignIn(const Credentials& credentials) override;
  RemoteReply Call(const std::string& serverName, const std::string& method,
                   const std::vector<RemoteArg>& args) override;

 private:
  RpcHandler& handler_;
  bool connected_ = false;
  std::string token_;
};

}  // namespace rg
