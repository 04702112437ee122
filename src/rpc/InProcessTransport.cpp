/*
 * Passes remote calls to an RpcHandler as plain function calls. SignIn stores the token that Call
 * then sends along, and Disconnect uses it up to end the session. A gate, itself a handler, can
 * sit in between and forwards calls until it is closed.
 */
#include "rpc/InProcessTransport.h"

#include "platform/Errors.h"
#include "rpc/SessionProtocol.h"

namespace rg {

void InProcessTransport::Connect(const std::string&, int) {
  connected_ = true;
}

void InProcessTransport::Disconnect() {
  connected_ = false;
  if (token_.empty()) return;
  const std::string token = std::move(token_);
  // A moved-from string has no guaranteed content; clearing it keeps a second Disconnect from
  // signing out again.
  token_.clear();
  try {
    handler_.Handle(token, std::string(kSessionModule), std::string(kSignOutMethod), {});
  } catch (const Exception&) {
    // A session that cannot be ended here expires on the server.
  }
}

void InProcessTransport::SignIn(const Credentials& credentials) {
  // Assigned only after the answer is read, so a sign-in that raises leaves the earlier token.
  token_ = TokenOfSignIn(handler_.Handle({}, std::string(kSessionModule),
                                         std::string(kSignInMethod), SignInArgs(credentials)));
}

RemoteReply InProcessTransport::Call(const std::string& serverName, const std::string& method,
                                     const std::vector<RemoteArg>& args) {
  if (!connected_) throw ETransportError(ErrorCode::NotConnected, serverName);
  return handler_.Handle(token_, serverName, method, args);
}

RemoteReply HandlerGate::Handle(const std::string& token, const std::string& serverName,
                                const std::string& method, const std::vector<RemoteArg>& args) {
  if (!handler_) throw ETransportError(ErrorText(ErrorCode::ServerStopped, {serverName}));
  return handler_->Handle(token, serverName, method, args);
}

namespace {

class GatedInProcessTransport : public InProcessTransport {
 public:
  // The base is initialised first, so it binds to the gate before the pointer is moved into gate_.
  explicit GatedInProcessTransport(std::shared_ptr<HandlerGate> gate)
      : InProcessTransport(*gate), gate_(std::move(gate)) {}

 private:
  std::shared_ptr<HandlerGate> gate_;
};

}  // namespace

std::unique_ptr<Transport> GatedTransport(std::shared_ptr<HandlerGate> gate) {
  return std::make_unique<GatedInProcessTransport>(std::move(gate));
}

}  // namespace rg
