/*
 * Loads a small scenario into an in-memory SQLite database and reads it back with plain queries,
 * to pin which tables LoadTables creates and what it stores for columns a row does not name.
 */
#include "tools/scenario/ScenarioDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "db/SqliteDatabase.h"
#include "tools/scenario/ScenarioFile.h"

namespace rg::scenario {
namespace {

TEST(LoadTables, LookupTablesExistEmptyAndRowsFillOnlyWhatTheyName) {
  SqliteDatabase database(":memory:");
  const Scenario scenario = ParseScenario(R"({"database": {
      "PRODUTO": [{"CDARVPROD": "01.01.001", "CDPRODUTO": "10", "VRFATOCONV": 1.5,
                   "IDATIVO": "S"},
                  {"CDPRODUTO": "11", "DTCADASTRO": {"date": "2026-01-02"}}]}})"_json);
  LoadTables(database, scenario.database);

  // The scenario names neither TIPOPRAT nor PRATO, so these queries would fail if only the tables
  // it lists were created.
  EXPECT_EQ(database.Query("SELECT * FROM TIPOPRAT").RowCount(), 0u);
  EXPECT_EQ(database.Query("SELECT * FROM PRATO").Fields().size(), 4u);
  const DataPacket products = database.Query(
      "SELECT CDARVPROD, VRFATOCONV, IDATIVO, DTCADASTRO, NMPRODUTO FROM PRODUTO ORDER BY "
      "CDPRODUTO");
  ASSERT_EQ(products.RowCount(), 2u);
  // Neither row names NMPRODUTO, so it is null in both. The order by CDPRODUTO puts "10" first.
  EXPECT_EQ(products.RowAt(0),
            (Row{Variant("01.01.001"), Variant(1.5), Variant("S"), Variant(), Variant()}));
  EXPECT_EQ(products.RowAt(1),
            (Row{Variant(), Variant(), Variant(), Variant(EncodeDate(2026, 1, 2)), Variant()}));
}

}  // namespace
}  // namespace rg::scenario
