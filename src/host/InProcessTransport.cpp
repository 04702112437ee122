#include "host/InProcessTransport.h"

#include "platform/Errors.h"

namespace rg {

void InProcessTransport::Connect(const std::string&, int) {
  connected_ = true;
}

void InProcessTransport::Disconnect() {
  connected_ = false;
}

RemoteReply InProcessTransport::Call(const std::string& serverName, const std::string& method,
                                     const std::vector<RemoteArg>& args) {
  if (!connected_)
    throw ETransportError("Not connected to the application server (" + serverName + ")");
  return handler_.Handle(serverName, method, args);
}

}  // namespace rg
