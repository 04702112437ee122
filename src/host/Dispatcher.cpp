#include "host/Dispatcher.h"

#include <cstdio>
#include <exception>
#include <string>

#include "host/HostTexts.h"
#include "host/Session.h"
#include "host/Ui.h"
#include "platform/Errors.h"

namespace rg {
namespace {

void ShowUnhandled(const std::string& text, const std::string& detail) {
  if (Ui* ui = Host().ui) {
    ui->ShowException(text, detail);
    return;
  }
  // A host without a Ui (a tool run before one is set up) still must not lose the error.
  std::fprintf(stderr, "%s\n", text.c_str());
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
}

}  // namespace

bool RunUserAction(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const EAbort&) {
    return false;
  } catch (const Exception& e) {
    ShowUnhandled(e.Message(), e.Detail());
    return false;
  } catch (const std::exception& e) {
    // Not one of ours, so it carries no sentence for the user; what it says is kept for
    // whoever is asked to help.
    ShowUnhandled(std::string(TextOf(ErrorCode::InternalError)), e.what());
    return false;
  } catch (...) {
    ShowUnhandled(std::string(TextOf(ErrorCode::InternalError)), "");
    return false;
  }
}

}  // namespace rg
