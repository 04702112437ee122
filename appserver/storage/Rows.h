#pragma once
// Small helpers over the database layer: inserting a row given as column/value pairs,
// staging rows in a temporary table for a statement to join, and reading the fields of a
// query's rows by name.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/Database.h"

namespace rg::app {

using Columns = std::vector<std::pair<std::string, Variant>>;

// Column names come from the caller's code, never from a request; values are bound.
void InsertRow(Database& database, std::string_view table, const Columns& columns);

// A column of a staged table: its name and its SQL type.
struct StagedColumn {
  const char* name;
  const char* type;
};
// A temporary table of the connection for a statement to fill or join, made on first use
// and emptied each time. `key`, if given, is its primary key.
void EmptyStagingTable(Database& database, std::string_view table,
                       const std::vector<StagedColumn>& columns, std::string_view key = {});
// The same table, holding `rows` (a value for each column, in order).
void StageRows(Database& database, std::string_view table, const std::vector<StagedColumn>& columns,
               const std::vector<Row>& rows, std::string_view key = {});

// The value of field `name` in row `row`; raises EDatabaseError naming the field when the
// result has no such column.
const Variant& FieldAt(const DataPacket& result, size_t row, std::string_view name);
std::string TextAt(const DataPacket& result, size_t row, std::string_view name);
// Null reads as 0, as SUM over no rows answers it.
double NumberAt(const DataPacket& result, size_t row, std::string_view name);

}  // namespace rg::app
