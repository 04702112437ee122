#pragma once
// A transport whose every call is answered by a function: tests and the scenario runner
// script the server with it.
#include <functional>

#include "host/NetConnection.h"

namespace rg {

class ScriptedTransport : public Transport {
 public:
  using Script = std::function<RemoteReply(const std::string& serverName, const std::string& method,
                                           const std::vector<RemoteArg>& args)>;
  // Runs on Connect; may raise ETransportError to play a server that cannot be reached.
  using ConnectHook = std::function<void(const std::string& host, int port)>;

  explicit ScriptedTransport(Script script, ConnectHook onConnect = {})
      : script_(std::move(script)), onConnect_(std::move(onConnect)) {}

  void Connect(const std::string& host, int port) override;
  void Disconnect() override { connected_ = false; }
  RemoteReply Call(const std::string& serverName, const std::string& method,
                   const std::vector<RemoteArg>& args) override;

  bool IsConnected() const { return connected_; }

 private:
  Script script_;
  ConnectHook onConnect_;
  bool connected_ = false;
};

}  // namespace rg
