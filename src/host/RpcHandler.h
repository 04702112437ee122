#pragma once
// What answers remote calls on the server side. The application server's registry
// implements it; the in-process transport and the HTTP server both call through it, so
// a module behaves the same whether it is linked in or reached over the network.
#include <string>
#include <vector>

#include "host/NetConnection.h"

namespace rg {

class RpcHandler {
 public:
  virtual ~RpcHandler() = default;
  // Expected failures (a method that raises, an unknown method) come back as a fault
  // result, not as an exception.
  virtual RemoteReply Handle(const std::string& serverName, const std::string& method,
                             const std::vector<RemoteArg>& args) = 0;
};

}  // namespace rg
