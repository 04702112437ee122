#pragma once
// What the host knows about the logged-in user and its settings. The host functions read
// it; whoever plays the host (the desktop, the scenario runner, a test) fills it in
// before a screen opens.
#include <map>
#include <string>
#include <vector>

#include "host/StandardMessages.h"
#include "platform/DateTime.h"

namespace rg {

class TForm;
class Ui;

struct HostSession {
  std::string FiliProc, Operador;
  // What the connections sign in with; held only in memory, never written anywhere.
  std::string Secret;
  // The processing date of a branch: its own entry when it has one, DataProc otherwise.
  TDateTime DataProc;
  std::map<std::string, TDateTime> DataProcByBranch;
  std::string WebURL;
  int WebPort = 0;
  // Edit masks and numbers of levels of the product tree codes and of the dish codes.
  std::string ProductMask, DishMask;
  int ProductLevels = 3, DishLevels = 2;
  std::map<std::string, std::string> Branches;  // code -> name
  // "key|text" lines of msgMensagensPadroes; the host's own unless the host replaces them.
  std::vector<std::string> StandardMessages = StandardMessageLines();
  Ui* ui = nullptr;
  TForm* MainForm = nullptr;  // owner of the busy animation
  int BusyDepth = 0;          // nested ActiveShowAvi calls still open
};

// The process's one session.
HostSession& Host();

// The session's Ui; raises Exception when none is installed, because a dialog that
// nobody can see would silently answer for the user.
Ui& HostUi();

}  // namespace rg
