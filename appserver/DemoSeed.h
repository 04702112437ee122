#pragma once
// The application server as a program links it in process over the demo day: what the
// desktop's embedded demo and the scenario runner start, and all they see of the server.
#include <memory>
#include <string_view>

#include "rpc/RpcHandler.h"
#include "sql/Database.h"

namespace rg::app {

// The default of the demo operator's secret wherever a demo is started (server, desktop,
// scenario runner): each takes it as an option, so a demo open to others gets its own.
inline constexpr std::string_view kDefaultDemoSecret = "retgeral-demo";

// Fills an empty database with the demo day in one transaction, and adds the demo
// operator with `demoSecret` and rights to both branches; a database that already holds
// branches is left alone, so seeding twice is harmless. Answers whether it seeded.
bool SeedDemo(Database& database, std::string_view demoSecret = kDefaultDemoSecret);

// The application server over `database`, with its tables created and the demo day
// seeded into it. The database is not owned and must outlive the server; the server's
// failures go to the standard error.
std::unique_ptr<RpcHandler> StartDemoServer(Database& database,
                                            std::string_view demoSecret = kDefaultDemoSecret);

}  // namespace rg::app
