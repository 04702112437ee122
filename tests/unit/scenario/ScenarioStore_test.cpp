/*
 * Tests which store choices a scenario may name, and that a PostgreSQL store lives in a schema of
 * its own for as long as its object does. The second test needs a server named by an environment
 * variable and is skipped without one. It watches the store through a separate connection, which
 * is still open once the store is destroyed.
 */
#include "tools/scenario/ScenarioStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "db/PostgresDatabase.h"

namespace rg::scenario {
namespace {

using ::testing::HasSubstr;

TEST(ScenarioStore, ChoicesOutsideTheThreeFormsAreRefusedNamingThem) {
  for (const char* choice : {"mysql", "postgresql:", "sqlite:demo.db", ""}) {
    // Caught by hand because the message is checked too. ADD_FAILURE does not stop the test, so
    // the remaining choices are still tried.
    try {
      CheckStoreChoice(choice);
      ADD_FAILURE() << choice << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_THAT(e.what(), HasSubstr("use sqlite, postgresql or postgresql:CONNINFO")) << choice;
    }
  }
  EXPECT_NO_THROW(CheckStoreChoice("sqlite"));
  EXPECT_NO_THROW(CheckStoreChoice("postgresql:dbname=x"));
}

// What one scenario stores stays in its own schema and goes with it.
TEST(ScenarioStore, APostgresStoreKeepsItsTablesToItselfAndDropsThem) {
  const char* dsn = std::getenv(kPostgresDsnVariable);
  if (!dsn || !*dsn) GTEST_SKIP() << "RETGERAL_PG_DSN is not set; no PostgreSQL to test";
  PostgresDatabase observer(dsn);
  // Other tests make and drop stores of their own meanwhile: only this store's schema is
  // looked at.
  const auto exists = [&observer](const std::string& schema) {
    return observer
               .Query("SELECT COUNT(*) AS N FROM pg_namespace WHERE nspname = :S", {{"S", schema}})
               .RowAt(0)[0]
               .ToInt() > 0;
  };
  // Declared outside the block, since the name is needed after the store is gone.
  std::string schema;
  {
    ScenarioStore store(kPostgresStore);
    store.Get().ExecuteScript("CREATE TABLE PROBE (N INTEGER)");
    // current_schema() is where an unqualified CREATE TABLE puts its table, so this is the schema
    // that holds PROBE.
    schema = store.Get().Query("SELECT current_schema() AS S").RowAt(0)[0].ToString();
    EXPECT_EQ(schema.rfind("scenario_", 0), 0u) << schema;
    EXPECT_TRUE(exists(schema));
    // PostgreSQL folds unquoted names to lower case, so the table created as PROBE is listed as
    // probe.
    EXPECT_EQ(observer
                  .Query("SELECT COUNT(*) AS N FROM information_schema.tables"
                         " WHERE table_name = 'probe' AND table_schema = 'public'")
                  .RowAt(0)[0]
                  .ToInt(),
              0);
  }
  // The block's end destroyed the store, and its schema must have gone with it, PROBE included.
  EXPECT_FALSE(exists(schema));
}

}  // namespace
}  // namespace rg::scenario
