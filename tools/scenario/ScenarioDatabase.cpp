/*
 * Builds a scenario's tables in three passes: gather the columns, create the tables, insert the
 * rows. Gathering goes through every row before the first CREATE, so a column that only a later
 * row names is already part of its table. Values travel as bound parameters, but table and column
 * names are written into the SQL text, so they must be plain identifiers by the time they reach
 * LoadTables.
 */
#include "tools/scenario/ScenarioDatabase.h"

#include <algorithm>

#include "platform/Text.h"

namespace rg::scenario {
namespace {

struct Column {
  std::string name;
  std::string type;
};
using Schema = std::map<std::string, std::vector<Column>>;

Schema LookupTables() {
  return {
      {"PRODUTO",
       {{"CDARVPROD", "TEXT"},
        {"CDPRODUTO", "TEXT"},
        {"CDPRODESTO", "TEXT"},
        {"NMPRODUTO", "TEXT"},
        {"SGUNIDADE", "TEXT"},
        {"VRFATOCONV", "REAL"},
        {"CDNVPRODUTO", "TEXT"}}},
      {"TIPOPRAT", {{"CDTIPOPRAT", "TEXT"}, {"NMTIPOPRAT", "TEXT"}}},
      {"PRATO",
       {{"CDPRATO", "TEXT"}, {"CDFILAUXPRAT", "TEXT"}, {"NMPRATO", "TEXT"}, {"CDNVPRATO", "TEXT"}}},
  };
}

// A column only the scenario names takes its type from the value given, so the
// database answers it with the same kind of value.
std::string DeclaredType(const Variant& value) {
  switch (value.Type()) {
    case VarType::Integer:
      return "INTEGER";
    case VarType::Double:
      return "REAL";
    case VarType::Boolean:
      return "BOOLEAN";
    case VarType::DateTime:
      return "DATETIME";
    // Null also ends up here, so a column whose first value is null is declared TEXT.
    default:
      return "TEXT";
  }
}

// The first declaration of a column wins: if one row gives 1 and a later one 1.5, the column stays
// INTEGER. The same rule keeps the fixed types of the lookup tables, whatever the rows hold.
void AddColumns(std::vector<Column>& columns, const TableRow& row) {
  for (const auto& [name, value] : row) {
    const bool known = std::any_of(columns.begin(), columns.end(),
                                   [&](const Column& c) { return SameText(c.name, name); });
    if (!known) columns.push_back({name, DeclaredType(value)});
  }
}

std::string CreateStatement(const std::string& table, const std::vector<Column>& columns) {
  std::string sql = "CREATE TABLE " + table + " (";
  for (size_t i = 0; i < columns.size(); ++i)
    sql += (i ? ", " : "") + columns[i].name + " " + columns[i].type;
  return sql + ")";
}

void InsertRow(Database& database, const std::string& table, const TableRow& row) {
  // With no columns to list, the general form would end in empty parentheses, which SQLite and
  // PostgreSQL reject.
  if (row.empty()) {
    database.Execute("INSERT INTO " + table + " DEFAULT VALUES");
    return;
  }
  std::string names, values;
  SqlParams params;
  // A row with A and B gives the names "A, B" and the values ":A, :B"; the parameter keys carry no
  // colon.
  for (const auto& [name, value] : row) {
    names += (names.empty() ? "" : ", ") + name;
    values += (values.empty() ? ":" : ", :") + name;
    params[name] = value;
  }
  database.Execute("INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")", params);
}

}  // namespace

void LoadTables(Database& database, const TableRows& tables) {
  Schema schema = LookupTables();
  // A table listed without rows never reaches schema[table], so it adds nothing to create.
  for (const auto& [table, rows] : tables)
    for (const TableRow& row : rows) AddColumns(schema[table], row);
  for (const auto& [table, columns] : schema)
    if (!columns.empty()) database.Execute(CreateStatement(table, columns));
  for (const auto& [table, rows] : tables)
    for (const TableRow& row : rows) InsertRow(database, table, row);
}

}  // namespace rg::scenario
