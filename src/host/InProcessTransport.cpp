#include "host/InProcessTransport.h"

#include "host/TransportTexts.h"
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
  if (!connected_) throw transport_text::NotConnected(serverName);
  return handler_.Handle(serverName, method, args);
}

}  // namespace rg
