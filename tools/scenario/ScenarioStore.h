#pragma once
// The database a scenario plays over, its own for the scenario's lifetime: a fresh
// in-memory SQLite database, or a schema of its own on a PostgreSQL server, dropped again
// when the scenario ends.
#include <memory>
#include <string>

#include "sql/Database.h"

namespace rg::scenario {

// The runner's `--database` values: "sqlite", "postgresql" (the connection string taken
// from RETGERAL_PG_DSN) or "postgresql:CONNINFO".
inline constexpr const char* kSqliteStore = "sqlite";
inline constexpr const char* kPostgresStore = "postgresql";
inline constexpr const char* kPostgresDsnVariable = "RETGERAL_PG_DSN";

// Raises std::invalid_argument, naming what is accepted, for another value, and for
// "postgresql" when RETGERAL_PG_DSN is not set.
void CheckStoreChoice(const std::string& choice);

class ScenarioStore {
 public:
  explicit ScenarioStore(const std::string& choice);
  ~ScenarioStore();
  ScenarioStore(const ScenarioStore&) = delete;
  ScenarioStore& operator=(const ScenarioStore&) = delete;

  Database& Get() { return *database_; }

 private:
  std::unique_ptr<Database> database_;
  std::string schema_;  // empty on SQLite
};

}  // namespace rg::scenario
