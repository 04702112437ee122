#include "tools/scenario/ScenarioStore.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"

namespace rg::scenario {
namespace {

constexpr std::string_view kPostgresPrefix = "postgresql:";

// The connection string of a PostgreSQL choice; empty for SQLite.
std::string ConnectionOf(const std::string& choice) {
  if (choice == kSqliteStore) return {};
  if (choice == kPostgresStore) {
    const char* dsn = std::getenv(kPostgresDsnVariable);
    if (dsn == nullptr || *dsn == '\0')
      throw std::invalid_argument(std::string("postgresql takes its connection from ") +
                                  kPostgresDsnVariable + ", which is not set");
    return dsn;
  }
  if (choice.starts_with(kPostgresPrefix) && choice.size() > kPostgresPrefix.size())
    return choice.substr(kPostgresPrefix.size());
  throw std::invalid_argument("\"" + choice + "\": use sqlite, postgresql or postgresql:CONNINFO");
}

// Scenarios of several folders may play at once against one server.
std::string UniqueSchema() {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  return "scenario_" + std::to_string(getpid()) + "_" + std::to_string(ticks);
}

}  // namespace

void CheckStoreChoice(const std::string& choice) {
  ConnectionOf(choice);
}

ScenarioStore::ScenarioStore(const std::string& choice) {
  const std::string connection = ConnectionOf(choice);
  if (connection.empty()) {
    database_ = std::make_unique<SqliteDatabase>(":memory:");
    return;
  }
  database_ = std::make_unique<PostgresDatabase>(connection);
  schema_ = UniqueSchema();
  // Every table the server creates, and every lookup of the host, lands in the schema.
  database_->ExecuteScript("CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_);
}

ScenarioStore::~ScenarioStore() {
  if (schema_.empty()) return;
  try {
    if (database_->InTransaction()) database_->Rollback();
    database_->ExecuteScript("DROP SCHEMA " + schema_ + " CASCADE");
  } catch (...) {
    // A schema left behind is harmless; a failure here must not hide the scenario's result.
  }
}

}  // namespace rg::scenario
