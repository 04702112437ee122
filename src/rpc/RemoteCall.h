#pragma once
// A remote call as it travels between the host's connections and the application
// server, whichever transport carries it.
#include <map>
#include <string>
#include <vector>

#include "platform/Variant.h"

namespace rg {

struct Credentials;  // rpc/SessionProtocol.h

// One argument as it travels: its value and whether the server may write it back.
struct RemoteArg {
  Variant value;
  bool byRef = false;
};

// What a call brings back: the result (a fault is Variant::Fault) and the new values of
// the by-reference arguments, by 1-based position.
struct RemoteReply {
  Variant result;
  std::map<int, Variant> refs;
  // On the server: the operator whose session made the call, for the access log. It is
  // not sent.
  std::string caller{};
  // On the server, for a caller that sends the reply on as text: the result already
  // written as typed JSON, in place of `result` (see RpcHandler::HandleForWire).
  std::string resultJson{};
};

// How calls reach a server: HTTP, straight into a server linked into the program, or a
// script. Expected failures (a fault) come back in the reply; a server that cannot be
// reached raises ETransportError with a clear message.
class Transport {
 public:
  virtual ~Transport() = default;
  virtual void Connect(const std::string& host, int port) = 0;
  virtual void Disconnect() = 0;
  // Opens a session that every later call carries, ended by Disconnect. A transport
  // whose server checks no sessions ignores it. Raises ENotSignedIn when refused.
  virtual void SignIn(const Credentials&) {}
  virtual RemoteReply Call(const std::string& serverName, const std::string& method,
                           const std::vector<RemoteArg>& args) = 0;
};

}  // namespace rg
