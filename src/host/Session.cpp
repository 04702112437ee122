/*
 * Creates the process's one session on first use and refuses a missing Ui.
 */
#include "host/Session.h"

#include "platform/Errors.h"

namespace rg {

HostSession& Host() {
  static HostSession session;
  return session;
}

Ui& HostUi() {
  Ui* ui = Host().ui;
  if (ui == nullptr) throw Exception(ErrorCode::NoUserInterface);
  return *ui;
}

}  // namespace rg
