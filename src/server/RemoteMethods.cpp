#include "server/RemoteMethods.h"

#include <string>

#include "platform/Errors.h"

namespace rg::srv {

const RemoteMethod& FindRemoteMethod(std::string_view module, std::string_view name) {
  for (const RemoteMethod& m : kRemoteMethods)
    if (m.module == module && m.name == name) return m;
  // Only a slip of this program asks for a method outside the list.
  throw EServerError(ErrorCode::InternalError,
                     "Unknown method " + std::string(name) + " of " + std::string(module));
}

}  // namespace rg::srv
