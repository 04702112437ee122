#pragma once
// Calls straight into a server linked into the same program: no JSON, no sockets. The
// desktop's embedded mode and the tests use it. It signs in and carries its session
// token exactly as the HTTP transport does, so the server checks both alike.
#include <memory>
#include <string>

#include "rpc/RemoteCall.h"
#include "rpc/RpcHandler.h"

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

// Stands between in-process transports and a server that may go before they do: a
// package's screens can hold connections until the process exits, after the program
// has stopped the server. Once closed, a call raises ETransportError, as one to a
// stopped server would, and a connection hanging up then does no harm.
class HandlerGate : public RpcHandler {
 public:
  explicit HandlerGate(RpcHandler& handler) : handler_(&handler) {}
  void Close() { handler_ = nullptr; }
  RemoteReply Handle(const std::string& token, const std::string& serverName,
                     const std::string& method, const std::vector<RemoteArg>& args) override;

 private:
  RpcHandler* handler_;
};

// An in-process transport that keeps the gate alive for as long as it lives.
std::unique_ptr<Transport> GatedTransport(std::shared_ptr<HandlerGate> gate);

}  // namespace rg
