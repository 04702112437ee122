#pragma once
// A whole record set as one value: field definitions and rows. Copying a packet copies
// its rows; inside a Variant it is shared read-only, so passing one around is cheap.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Variant.h"

namespace rg {

enum class FieldType { String, FixedString, Float, Integer, Boolean, DateTime };

const char* FieldTypeName(FieldType type);  // "string", "fixedstring", "float", ...
// Raises EConvertError for a name that is not one of the above.
FieldType FieldTypeFromName(std::string_view name);

struct FieldDef {
  std::string name;
  FieldType type = FieldType::String;
  int size = 0;  // characters, for the two string types

  bool IsFixed() const { return type == FieldType::FixedString; }
  bool operator==(const FieldDef&) const = default;
};

using Row = std::vector<Variant>;

class DataPacket {
 public:
  DataPacket() = default;
  explicit DataPacket(std::vector<FieldDef> fields);

  const std::vector<FieldDef>& Fields() const { return fields_; }
  // Position of a field by name, letter case ignored; -1 when absent.
  int FieldIndex(std::string_view name) const;

  size_t RowCount() const { return rows_.size(); }
  const Row& RowAt(size_t index) const;
  const std::vector<Row>& Rows() const { return rows_; }
  // Raises EDatabaseError when the row does not have one value per field.
  void AddRow(Row row);
  void Reserve(size_t rows) { rows_.reserve(rows); }
  // For a record set patching the packet it alone holds; each row keeps one value per
  // field.
  std::vector<Row>& MutableRows() { return rows_; }
  // The rows, moved out; the packet keeps its fields and no rows.
  std::vector<Row> ReleaseRows() { return std::exchange(rows_, {}); }

  bool operator==(const DataPacket&) const = default;

 private:
  std::vector<FieldDef> fields_;
  std::vector<Row> rows_;
};

}  // namespace rg
