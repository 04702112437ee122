#pragma once
// A message catalogue: lines of a key, a vertical bar and a text (the text may hold
// further bars). Keys are looked up without regard to letter case.
#include <string>
#include <string_view>
#include <vector>

#include "host/Ui.h"

namespace rg {

class TMessages {
 public:
  std::vector<std::string> Lines;

  // The text of the first line whose key matches; a key that is not there answers
  // itself, so a missing line still shows something a developer can trace.
  std::string Msg(std::string_view key) const;
  // Shows the text of `key` through the host's Ui and answers the button pressed.
  int ShowMsg(std::string_view key, MsgDlgType kind, int buttons, int helpContext = 0) const;
};

}  // namespace rg
