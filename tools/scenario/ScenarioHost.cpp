#include "tools/scenario/ScenarioHost.h"

#include "host/NetConnection.h"
#include "host/Query.h"
#include "host/Session.h"
#include "platform/Format.h"
#include "rpc/InProcessTransport.h"
#include "testsupport/ScriptedTransport.h"
#include "testsupport/Transcript.h"
#include "tools/scenario/EmbeddedServer.h"
#include "tools/scenario/ScenarioDatabase.h"
#include "tools/scenario/ScenarioStore.h"
#include "tools/scenario/ScriptedServer.h"

namespace rg::scenario {
namespace {

void SetSession(const HostValues& values, Ui& ui) {
  HostSession& host = Host();
  host = HostSession{};
  host.FiliProc = values.filiProc;
  host.Operador = values.operador;
  host.DataProc = values.dataProc;
  host.DataProcByBranch = values.dataProcByBranch;
  host.WebURL = kScriptedServerHost;
  host.WebPort = kScriptedServerPort;
  host.ProductMask = values.productMask;
  host.DishMask = values.dishMask;
  host.ProductLevels = values.productLevels;
  host.DishLevels = values.dishLevels;
  host.Branches = values.branches;
  // The scenario's messages are the whole standard catalogue, not additions to it.
  host.StandardMessages.clear();
  for (const auto& [key, text] : values.messages) host.StandardMessages.push_back(key + "|" + text);
  host.ui = &ui;
}

void SetRegionalSettings(const HostValues& values) {
  FormatSettings& settings = GlobalFormatSettings();
  settings = FormatSettings{};
  settings.DecimalSeparator = values.decimalSeparator;
  settings.ThousandSeparator = values.thousandSeparator;
}

void SetAnswers(const UiAnswers& answers, ScriptedUi& ui) {
  ui.Confirmations.assign(answers.confirmations.begin(), answers.confirmations.end());
  ui.Picks.assign(answers.picks.begin(), answers.picks.end());
  ui.Locations.assign(answers.locations.begin(), answers.locations.end());
}

// Each connection gets its own transport that remembers where it was told to connect,
// so an unreachable reply can name the address a person would check.
void InstallTransports(std::shared_ptr<ScriptedServer> server) {
  SetTransportFactory([server](const TNetConnection&) -> std::unique_ptr<Transport> {
    auto address = std::make_shared<std::pair<std::string, int>>();
    return std::make_unique<ScriptedTransport>(
        [server, address](const std::string& serverName, const std::string& method,
                          const std::vector<RemoteArg>& args) {
          return server->Answer(serverName, method, args, address->first, address->second);
        },
        [address](const std::string& host, int port) {
          *address = {host, port};
        });
  });
}

// Every connection reaches the one server linked into the runner.
void InstallEmbeddedTransports(std::shared_ptr<HandlerGate> gate) {
  SetTransportFactory(
      [gate](const TNetConnection&) -> std::unique_ptr<Transport> { return GatedTransport(gate); });
}

void TraceQueries(TranscriptOutput& transcript) {
  SetQueryTrace([&transcript](const TADOIBQuery& query) {
    std::map<std::string, std::string> params;
    for (const auto& [name, value] : query.Params()) params[name] = value.ToString();
    transcript.Line(QueryLine(query.Name(), params));
  });
}

}  // namespace

ScenarioHost::ScenarioHost(const Scenario& scenario, TranscriptOutput& transcript,
                           const std::string& demoStore)
    : ui_(transcript.Sink()) {
  // A scripted server's tables are the scenario's own and small: they stay in memory.
  database_ = std::make_unique<ScenarioStore>(scenario.embeddedServer ? demoStore : kSqliteStore);
  HostValues host = scenario.host;
  if (scenario.embeddedServer) {
    // The demo's first branch, operator and planned day are the host values' defaults.
    embedded_ = std::make_unique<EmbeddedServer>(database_->Get(), transcript.Sink());
    for (const auto& [code, name] : embedded_->Branches()) host.branches.emplace(code, name);
    gate_ = std::make_shared<HandlerGate>(*embedded_);
    InstallEmbeddedTransports(gate_);
  } else {
    LoadTables(database_->Get(), scenario.database);
    server_ = std::make_shared<ScriptedServer>(scenario.server, transcript.Sink());
    InstallTransports(server_);
  }
  SetDefaultDatabase(&database_->Get());
  SetSession(host, ui_);
  if (embedded_) Host().Secret = embedded_->DemoSecret();
  SetRegionalSettings(host);
  SetAnswers(scenario.ui, ui_);
  TraceQueries(transcript);
}

ScenarioHost::~ScenarioHost() {
  // Connections the package still holds sign out when it unloads, after the server,
  // the database and the transcript are gone.
  if (gate_) gate_->Close();
  SetQueryTrace({});
  SetTransportFactory({});
  SetDefaultDatabase(nullptr);
  Host() = HostSession{};
}

}  // namespace rg::scenario
