#pragma once
// A remote call's arguments from their values, the by-reference ones named by their
// 1-based positions, as the client marks them.
#include <set>
#include <vector>

#include "rpc/RemoteCall.h"

namespace rg {

inline std::vector<RemoteArg> RemoteArgs(const std::vector<Variant>& values,
                                         const std::set<int>& byRef = {}) {
  std::vector<RemoteArg> args;
  for (size_t i = 0; i < values.size(); ++i)
    args.push_back({values[i], byRef.count(static_cast<int>(i + 1)) > 0});
  return args;
}

}  // namespace rg
