/*
 * Builds the application server first, because its constructor creates the tables that SeedDemo
 * then fills.
 */
#include "appserver/DemoSeed.h"

#include "appserver/ApplicationServer.h"

namespace rg::app {

std::unique_ptr<RpcHandler> StartDemoServer(Database& database, std::string_view demoSecret) {
  auto server = std::make_unique<ApplicationServer>(database);
  SeedDemo(database, demoSecret);
  return server;
}

}  // namespace rg::app
