/*
 * Checks which store choices are accepted, and that a PostgreSQL store isolates its tables and
 * removes them when it is destroyed. The second test needs a live server and skips itself when the
 * environment variable is unset or empty.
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
  // The near misses matter most: "postgresql:" lacks the connection text after the colon, and
  // sqlite takes no file name.
  for (const char* choice : {"mysql", "postgresql:", "sqlite:demo.db", ""}) {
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
  const auto schemas = [&observer] {
    // The backslash makes the underscore literal, since LIKE would otherwise let it match any
    // character.
    return observer
        .Query("SELECT COUNT(*) AS N FROM pg_namespace WHERE nspname LIKE 'scenario\\_%'")
        .RowAt(0)[0]
        .ToInt();
  };
  // Only the difference counts, so schemas that already exist do no harm unless some come or go
  // during the test.
  const auto before = schemas();
  {
    ScenarioStore store(kPostgresStore);
    store.Get().ExecuteScript("CREATE TABLE PROBE (N INTEGER)");
    EXPECT_EQ(schemas(), before + 1);
    // PostgreSQL folds the unquoted name PROBE to lower case, so the catalogue has to be searched
    // for probe.
    EXPECT_EQ(observer
                  .Query("SELECT COUNT(*) AS N FROM information_schema.tables"
                         " WHERE table_name = 'probe' AND table_schema = 'public'")
                  .RowAt(0)[0]
                  .ToInt(),
              0);
  }
  EXPECT_EQ(schemas(), before);
}

}  // namespace
}  // namespace rg::scenario
