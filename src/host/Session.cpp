#include "host/Session.h"

#include "platform/Errors.h"

namespace rg {

HostSession& Host() {
  static HostSession session;
  return session;
}

Ui& HostUi() {
  Ui* ui = Host().ui;
  if (ui == nullptr) throw Exception("No user interface is installed in the host session");
  return *ui;
}

}  // namespace rg
