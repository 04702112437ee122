#include "testsupport/ScriptedTransport.h"

#include "platform/Errors.h"
#include "rpc/TransportTexts.h"

namespace rg {

void ScriptedTransport::Connect(const std::string& host, int port) {
  if (onConnect_) onConnect_(host, port);
  connected_ = true;
}

RemoteReply ScriptedTransport::Call(const std::string& serverName, const std::string& method,
                                    const std::vector<RemoteArg>& args) {
  if (!connected_) throw transport_text::NotConnected(serverName);
  if (!script_) throw ETransportError("No script answers " + serverName + "." + method);
  return script_(serverName, method, args);
}

}  // namespace rg
