#pragma once
// Small helpers over the database layer: inserting a row given as column/value pairs and
// reading the fields of a query's rows by name.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sql/Database.h"

namespace rg::app {

using Columns = std::vector<std::pair<std::string, Variant>>;

// Column names come from the caller's code, never from a request; values are bound.
void InsertRow(Database& database, std::string_view table, const Columns& columns);

// The value of field `name` in row `row`; raises EDatabaseError naming the field when the
// result has no such column.
const Variant& FieldAt(const DataPacket& result, size_t row, std::string_view name);
std::string TextAt(const DataPacket& result, size_t row, std::string_view name);
// Null reads as 0, as SUM over no rows answers it.
double NumberAt(const DataPacket& result, size_t row, std::string_view name);

}  // namespace rg::app
