/*
 * Sets up the process-wide state the screens read: the session, the number separators, the
 * transport factory, the call waiter and the default database. InstallHost fills it from the
 * settings and a ServerTarget; RemoveHost closes the in-process gates and clears the session,
 * factory, waiter and database. OpenHostDatabase and ParseServerAddress turn address texts into
 * what the caller passes on. InstallHost only borrows the database, so the caller must keep it
 * alive while the host is installed.
 */
#include "desktop/HostSetup.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"
#include "desktop/QtUi.h"
#include "host/Query.h"
#include "host/Session.h"
#include "http/HttpTransport.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "rpc/InProcessTransport.h"

namespace rg::desktop {
namespace {

void SetSession(const DesktopSettings& settings, const std::string& secret, Ui& ui) {
  HostSession& host = Host();
  // Starting from an empty session keeps values of an earlier launch from carrying over; it also
  // wipes ui, which is why ui is set again below.
  host = HostSession{};
  host.FiliProc = settings.branch;
  host.Operador = settings.operatorCode;
  host.Secret = secret;
  host.DataProc = settings.processingDate;
  host.WebURL = settings.serverHost;
  host.WebPort = settings.serverPort;
  host.ProductMask = settings.productMask;
  host.DishMask = settings.dishMask;
  host.ProductLevels = settings.productLevels;
  host.DishLevels = settings.dishLevels;
  host.Branches = {{settings.branch, settings.branchName}};
  host.ui = &ui;
}

void SetRegionalSettings(const DesktopSettings& settings) {
  FormatSettings& format = GlobalFormatSettings();
  format = FormatSettings{};
  format.DecimalSeparator = settings.decimalSeparator;
  format.ThousandSeparator = settings.thousandSeparator;
}

// Every launch's: the screens may keep their connections past the launcher, until the
// process exits.
std::vector<std::shared_ptr<HandlerGate>>& InProcessGates() {
  static std::vector<std::shared_ptr<HandlerGate>> gates;
  return gates;
}

void InstallTransports(const DesktopSettings& settings, const ServerTarget& target) {
  if (RpcHandler* handler = target.inProcess) {
    auto gate = std::make_shared<HandlerGate>(*handler);
    InProcessGates().push_back(gate);
    // The factory keeps its own reference to the gate, so RemoveHost has to close the gate
    // explicitly; dropping the list entry would not end it.
    SetTransportFactory([gate](const TNetConnection&) { return GatedTransport(gate); });
    return;
  }
  HttpTransportOptions options;
  options.connectTimeout = std::chrono::milliseconds(settings.connectTimeoutMs);
  options.callTimeout = std::chrono::milliseconds(settings.callTimeoutMs);
  // The options are captured by value because the factory is called after this function has
  // returned.
  SetTransportFactory([options](const TNetConnection&) -> std::unique_ptr<Transport> {
    return std::make_unique<HttpTransport>(options);
  });
}

bool StartsWith(const std::string& text, std::string_view prefix) {
  // compare clips the length to the text, so a text shorter than the prefix is simply unequal.
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool LooksLikeConninfo(const std::string& address) {
  return StartsWith(address, "postgresql://") || StartsWith(address, "postgres://") ||
         address.find('=') != std::string::npos;
}

// The server's own words (with the password masked) are for support; the person checks
// the connection they gave.
std::unique_ptr<Database> ConnectPostgres(const std::string& conninfo) {
  try {
    return std::make_unique<PostgresDatabase>(conninfo);
  } catch (const EDatabaseError& e) {
    throw Exception(
        "O banco das pesquisas não pôde ser aberto. Verifique a conexão informada nas "
        "configurações; se o erro se repetir, informe o suporte com os detalhes desta mensagem.",
        e.DetailOrMessage());
  }
}

}  // namespace

std::unique_ptr<Database> OpenHostDatabase(const std::string& address) {
  const bool sqlite = StartsWith(address, "sqlite:");
  if (!sqlite && StartsWith(address, "postgresql:") && !StartsWith(address, "postgresql://")) {
    return ConnectPostgres(address.substr(11));
  }
  if (!sqlite && LooksLikeConninfo(address)) return ConnectPostgres(address);
  const std::string file = sqlite ? address.substr(7) : address;
  // SQLite would create an empty file and every lookup would then miss its tables.
  if (file.empty() || !std::filesystem::is_regular_file(file)) {
    throw Exception("O banco das consultas '" + file +
                    "' não existe: informe um arquivo SQLite ou uma conexão PostgreSQL "
                    "(\"dbname=... host=...\" ou postgresql://...)");
  }
  return std::make_unique<SqliteDatabase>(file);
}

std::pair<std::string, int> ParseServerAddress(const std::string& address) {
  const size_t colon = address.rfind(':');
  int port = 0;
  if (colon != std::string::npos && colon > 0) {
    const char* first = address.data() + colon + 1;
    const char* last = address.data() + address.size();
    const auto [end, error] = std::from_chars(first, last, port);
    if (error == std::errc() && end == last && port > 0 && port < 65536) {
      return {address.substr(0, colon), port};
    }
  }
  throw Exception("'" + address + "' não é um endereço de servidor: use ENDEREÇO:PORTA");
}

void InstallHost(const DesktopSettings& settings, const ServerTarget& target, QtUi& ui,
                 Database* database) {
  SetSession(settings, target.secret, ui);
  SetRegionalSettings(settings);
  InstallTransports(settings, target);
  // The waiter holds ui by reference, so RemoveHost must run before ui is destroyed.
  SetCallWaiter([&ui](const CallInProgress& call, const std::function<RemoteReply()>& exchange) {
    return ui.WaitForCall(call, exchange);
  });
  SetDefaultDatabase(database);
}

void RemoveHost() {
  SetCallWaiter({});
  for (const std::shared_ptr<HandlerGate>& gate : InProcessGates()) gate->Close();
  InProcessGates().clear();
  SetTransportFactory({});
  SetDefaultDatabase(nullptr);
  Host() = HostSession{};
}

}  // namespace rg::desktop
