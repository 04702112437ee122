/*
 * Hands each call directly to the linked handler, passing along the session token that SignIn
 * obtained. Connect only sets a flag, and Call refuses to run without it.
 */
#include "host/InProcessTransport.h"

#include "host/SessionProtocol.h"
#include "host/TransportTexts.h"
#include "platform/Errors.h"

namespace rg {

void InProcessTransport::Connect(const std::string&, int) {
  connected_ = true;
}

void InProcessTransport::Disconnect() {
  connected_ = false;
  if (token_.empty()) return;
  const std::string token = std::move(token_);
  // The member is emptied before the sign-out call, so no token is left behind even when that call
  // raises.
  token_.clear();
  try {
    handler_.Handle(token, std::string(kSessionModule), std::string(kSignOutMethod), {});
  } catch (const Exception&) {
    // A session that cannot be ended here expires on the server.
  }
}

void InProcessTransport::SignIn(const Credentials& credentials) {
  // Signing in passes an empty token, as no session exists yet.
  token_ = TokenOfSignIn(handler_.Handle({}, std::string(kSessionModule),
                                         std::string(kSignInMethod), SignInArgs(credentials)));
}

RemoteReply InProcessTransport::Call(const std::string& serverName, const std::string& method,
                                     const std::vector<RemoteArg>& args) {
  if (!connected_) throw transport_text::NotConnected(serverName);
  return handler_.Handle(token_, serverName, method, args);
}

}  // namespace rg
