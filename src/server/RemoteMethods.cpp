#include "server/RemoteMethods.h"

#include <string>

#include "platform/Errors.h"

namespace rg::srv {

const RemoteMethod& FindRemoteMethod(std::string_view module, std::string_view name) {
  for (const RemoteMethod& m : kRemoteMethods)
    if (m.module == module && m.name == name) return m;
  throw EServerError("Unknown method " + std::string(name) + " of " + std::string(module));
}

}  // namespace rg::srv
