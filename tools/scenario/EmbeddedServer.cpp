#include "tools/scenario/EmbeddedServer.h"

#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {

void RefuseEmbeddedServer() {
  throw MalformedScenario("$.server.embedded", "the embedded application server is not built yet");
}

}  // namespace rg::scenario
