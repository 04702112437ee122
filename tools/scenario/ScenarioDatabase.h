#pragma once
// The tables the host's lookups read, created in a database and filled from a scenario.
#include "sql/Database.h"
#include "tools/scenario/Scenario.h"

namespace rg::scenario {

// Creates PRODUTO, TIPOPRAT and PRATO with their columns, plus every further table or
// column the rows name, and inserts the rows with bound values; columns a row leaves
// out are null.
void LoadTables(Database& database, const TableRows& tables);

}  // namespace rg::scenario
