#pragma once
// What answers remote calls on the server side. The application server implements it;
// the in-process transport and the HTTP server both call through it, so a module
// behaves the same whether it is linked in or reached over the network.
#include <string>
#include <vector>

#include "rpc/RemoteCall.h"
#include "rpc/SessionProtocol.h"

namespace rg {

class RpcHandler {
 public:
  virtual ~RpcHandler() = default;
  // `token` is what the caller's sign-in answered, empty before one. Expected failures
  // (a method that raises, an unknown method) come back as a fault result; a handler
  // that checks sessions raises ENotSignedIn instead of answering a call it refuses.
  virtual RemoteReply Handle(const std::string& token, const std::string& serverName,
                             const std::string& method, const std::vector<RemoteArg>& args) = 0;
  // The same call for a caller that sends the reply on as JSON text (the HTTP server): a
  // large result may come back already written, in `resultJson`, so that it is never
  // held as values as well. By default, Handle.
  virtual RemoteReply HandleForWire(const std::string& token, const std::string& serverName,
                                    const std::string& method, const std::vector<RemoteArg>& args) {
    return Handle(token, serverName, method, args);
  }
  // Whether a call carrying `token` may send a large request, asked before its body is
  // read: by default every caller; a handler that checks sessions answers whether the
  // token names a live one.
  virtual bool AdmitsLargeRequest(const std::string& /*token*/) { return true; }
};

}  // namespace rg
