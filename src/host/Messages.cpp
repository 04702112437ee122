#include "host/Messages.h"

#include "host/Session.h"
#include "platform/Text.h"

namespace rg {

// A catalogue holds a hundred lines or so, read on a user's action: a scan costs
// nothing worth an index that would have to follow every change of Lines.
std::string TMessages::Msg(std::string_view key) const {
  for (const std::string& line : Lines) {
    const size_t bar = line.find('|');
    if (bar == std::string::npos) continue;
    if (SameText(std::string_view(line).substr(0, bar), key)) return line.substr(bar + 1);
  }
  return std::string(key);
}

int TMessages::ShowMsg(std::string_view key, MsgDlgType kind, int buttons,
                       int /*helpContext*/) const {
  return HostUi().MessageDlg(Msg(key), kind, buttons);
}

}  // namespace rg
