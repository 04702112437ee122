#pragma once
// The demo database: one planned day of a central kitchen and a smaller satellite
// kitchen, with the products, dishes, services, parameters and stock that day needs.
#include <string_view>

#include "platform/DateTime.h"
#include "sql/Database.h"

namespace rg::app {

inline constexpr std::string_view kDemoBranch = "0001";
inline constexpr std::string_view kDemoOperator = "OPER";
// The default of the demo operator's secret wherever a demo is started (server, desktop,
// scenario runner): each takes it as an option, so a demo open to others gets its own.
inline constexpr std::string_view kDefaultDemoSecret = "retgeral-demo";
inline TDateTime DemoDay() {
  return EncodeDate(2026, 12, 18);
}

// Fills an empty database with the demo day in one transaction, and adds the demo
// operator with `demoSecret` and rights to both branches; a database that already holds
// branches is left alone, so seeding twice is harmless. Answers whether it seeded.
bool SeedDemo(Database& database, std::string_view demoSecret = kDefaultDemoSecret);

}  // namespace rg::app
