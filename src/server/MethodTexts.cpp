#include "server/MethodTexts.h"

#include "server/RemoteMethods.h"

namespace rg::srv {

MethodText TextOfMethod(std::string_view method) {
  for (const RemoteMethod& m : kRemoteMethods)
    if (m.name == method) return {m.name, m.operation, m.writes};
  // Nothing is known of what an unlisted method does, so it is taken to change data.
  return {"", "Operação no servidor de aplicação", true};
}

}  // namespace rg::srv
