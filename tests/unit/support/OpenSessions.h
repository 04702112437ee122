#pragma once
// A session module that lets anyone in, for tests of the transports over a bare method
// table: connections sign in when they open, and the table checks no sessions.
#include "appserver/rpc/RpcRegistry.h"
#include "rpc/SessionProtocol.h"

namespace rg {

inline void AddOpenSessions(RpcRegistry& registry) {
  const std::string module(kSessionModule);
  registry.Add(module, std::string(kSignInMethod),
               [](std::vector<Variant>&) { return Variant("open-session"); });
  registry.Add(module, std::string(kSignOutMethod),
               [](std::vector<Variant>&) { return Variant(true); });
}

}  // namespace rg
