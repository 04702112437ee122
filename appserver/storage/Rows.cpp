/*
 * Turns column/value pairs, staged column lists and query results into SQL text or plain C++
 * values. Names are written straight into the SQL, while values travel as parameters or rows.
 * StageRows relies on EmptyStagingTable to leave the table present and empty before it inserts,
 * and the text and number readers both go through FieldAt.
 */
#include "appserver/storage/Rows.h"

#include "platform/Errors.h"

namespace rg::app {

void InsertRow(Database& database, std::string_view table, const Columns& columns) {
  std::string names, values;
  SqlParams params;
  for (const auto& [name, value] : columns) {
    names += (names.empty() ? "" : ", ") + name;
    // Columns A and B give "A, B" and ":A, :B", each placeholder matching a key in params.
    values += (values.empty() ? ":" : ", :") + name;
    params[name] = value;
  }
  database.Execute("INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + values + ")",
                   params);
}

void EmptyStagingTable(Database& database, std::string_view table,
                       const std::vector<StagedColumn>& columns, std::string_view key) {
  std::string definition;
  for (const StagedColumn& column : columns)
    definition +=
        std::string(definition.empty() ? "" : ", ") + column.name + " " + column.type + " NOT NULL";
  if (!key.empty()) definition += ", PRIMARY KEY (" + std::string(key) + ")";
  const std::string name(table);
  database.ExecuteScript("CREATE TEMP TABLE IF NOT EXISTS " + name + " (" + definition + ")");
  // IF NOT EXISTS keeps a table from an earlier call, rows and definition alike, so a different
  // column list under the same name takes no effect.
  database.Execute("DELETE FROM " + name);
}

void StageRows(Database& database, std::string_view table, const std::vector<StagedColumn>& columns,
               const std::vector<Row>& rows, std::string_view key) {
  EmptyStagingTable(database, table, columns, key);
  std::vector<std::string> names;
  for (const StagedColumn& column : columns) names.emplace_back(column.name);
  database.InsertRows(std::string(table), names, rows);
}

const Variant& FieldAt(const DataPacket& result, size_t row, std::string_view name) {
  const int index = result.FieldIndex(name);
  // Tested before the cast below, which would turn a negative index into a huge one.
  if (index < 0) throw EDatabaseError(ErrorText(ErrorCode::QueryHasNoColumn, {std::string(name)}));
  return result.RowAt(row)[static_cast<size_t>(index)];
}

std::string TextAt(const DataPacket& result, size_t row, std::string_view name) {
  return FieldAt(result, row, name).ToString();
}

double NumberAt(const DataPacket& result, size_t row, std::string_view name) {
  const Variant& value = FieldAt(result, row, name);
  return value.IsNull() ? 0.0 : value.ToDouble();
}

}  // namespace rg::app
