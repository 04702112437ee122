#pragma once
// The server's tables, one script for SQLite and PostgreSQL alike.
#include "sql/Database.h"

namespace rg::app {

// Creates every table that is missing; existing tables and their rows stay as they are.
void EnsureSchema(Database& database);

}  // namespace rg::app
