#include "host/Dispatcher.h"

#include <cstdio>
#include <exception>
#include <string>

#include "host/Session.h"
#include "host/Ui.h"
#include "platform/Errors.h"

namespace rg {
namespace {

void ShowUnhandled(const std::string& text) {
  if (Ui* ui = Host().ui) {
    ui->ShowException(text);
    return;
  }
  // A host without a Ui (a tool run before one is set up) still must not lose the error.
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

bool RunUserAction(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowUnhandled(e.what());
    return false;
  } catch (...) {
    ShowUnhandled("Unknown error");
    return false;
  }
}

}  // namespace rg
