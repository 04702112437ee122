#pragma once
// The host as a scenario sets it up: logged-in values and regional settings, a private
// in-memory database, scripted dialog answers and a scripted (or embedded) application
// server, all reporting to the transcript. Everything installed is removed again on destruction.
#include <memory>
#include <string>

#include "testsupport/ScriptedUi.h"
#include "tools/scenario/Scenario.h"
#include "tools/scenario/TranscriptOutput.h"

namespace rg {
class HandlerGate;
}  // namespace rg

namespace rg::scenario {

class EmbeddedServer;
class ScriptedServer;
class ScenarioStore;

class ScenarioHost {
 public:
  // With an embedded server the database holds the demo day instead of the scenario's
  // tables, and every call goes to the application server over it; `demoStore` (a
  // ScenarioStore choice) says which database that is.
  ScenarioHost(const Scenario& scenario, TranscriptOutput& transcript,
               const std::string& demoStore);
  ~ScenarioHost();
  ScenarioHost(const ScenarioHost&) = delete;
  ScenarioHost& operator=(const ScenarioHost&) = delete;

  ScriptedUi& Ui() { return ui_; }

 private:
  std::unique_ptr<ScenarioStore> database_;
  ScriptedUi ui_;
  std::shared_ptr<ScriptedServer> server_;
  std::unique_ptr<EmbeddedServer> embedded_;
  std::shared_ptr<HandlerGate> gate_;
};

// The address the scripted connections are given, as the host's WebURL and WebPort.
inline constexpr const char* kScriptedServerHost = "localhost";
inline constexpr int kScriptedServerPort = 8080;

}  // namespace rg::scenario
