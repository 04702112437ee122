#pragma once
// Plays the host before a launch, as the back office does after its login: the
// logged-in values and settings into the session, the regional separators into the
// format settings, and a transport for every connection the screens open.
#include <memory>
#include <string>

#include "desktop/Settings.h"

namespace rg {
class Database;
class RpcHandler;
}  // namespace rg

namespace rg::desktop {

class QtUi;

// Where the screens' calls go: an application server over HTTP, or one linked in.
struct ServerTarget {
  RpcHandler* inProcess = nullptr;  // null: HTTP to the settings' host and port
  std::string secret;               // the operator's, kept in memory only
};

// The database of the host's own lookups: an SQLite file ("sqlite:" before it is
// optional) or a libpq connection string or URI ("postgresql:" before it is optional).
// Raises Exception for an SQLite file that is not there.
std::unique_ptr<Database> OpenHostDatabase(const std::string& address);

// "127.0.0.1:8211" into host and port; raises Exception naming the text when it is not.
std::pair<std::string, int> ParseServerAddress(const std::string& address);

// Installs everything; `database` (may be null) serves the host's lookups, and every
// remote call is waited for through `ui`. Undone by RemoveHost.
void InstallHost(const DesktopSettings& settings, const ServerTarget& target, QtUi& ui,
                 Database* database);
void RemoveHost();

}  // namespace rg::desktop
