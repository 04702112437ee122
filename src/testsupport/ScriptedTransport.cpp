/*
 * Answers remote calls from a function the caller supplies, and refuses them while the transport
 * is not connected.
 */
#include "testsupport/ScriptedTransport.h"

#include "platform/Errors.h"

namespace rg {

void ScriptedTransport::Connect(const std::string& host, int port) {
  if (onConnect_) onConnect_(host, port);
  // Set only after the hook returns, so a hook that throws leaves the state as it was.
  connected_ = true;
}

RemoteReply ScriptedTransport::Call(const std::string& serverName, const std::string& method,
                                    const std::vector<RemoteArg>& args) {
  if (!connected_) throw ETransportError(ErrorCode::NotConnected, serverName);
  if (!script_) throw ETransportError(ErrorText(ErrorCode::NoScriptAnswers, {serverName, method}));
  return script_(serverName, method, args);
}

}  // namespace rg
