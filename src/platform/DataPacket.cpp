/*
 * Keeps a record set's field definitions and rows together and translates field types to and from
 * their text names. Rows enter through AddRow, which makes sure each has one value per field, so
 * readers can use a position from FieldIndex on a row without checking its width.
 */
#include "platform/DataPacket.h"

#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {

namespace {
struct TypeName {
  FieldType type;
  const char* name;
};
// Both translations use this table. A new FieldType needs a line here, or it would be written as
// "unknown", a name FieldTypeFromName refuses.
constexpr TypeName kTypeNames[] = {
    {FieldType::String, "string"},   {FieldType::FixedString, "fixedstring"},
    {FieldType::Float, "float"},     {FieldType::Integer, "integer"},
    {FieldType::Boolean, "boolean"}, {FieldType::DateTime, "datetime"},
};
}  // namespace

const char* FieldTypeName(FieldType type) {
  for (const auto& t : kTypeNames)
    if (t.type == type) return t.name;
  return "unknown";
}

// Letter case is ignored, so "Float" and "float" give the same type.
FieldType FieldTypeFromName(std::string_view name) {
  for (const auto& t : kTypeNames)
    if (SameText(name, t.name)) return t.type;
  throw EConvertError(ErrorText(ErrorCode::UnknownFieldType, {std::string(name)}));
}

DataPacket::DataPacket(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

int DataPacket::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

const Row& DataPacket::RowAt(size_t index) const {
  if (index >= rows_.size())
    throw EDatabaseError(ErrorText(ErrorCode::PacketRowOutOfRange,
                                   {std::to_string(index), std::to_string(rows_.size())}));
  return rows_[index];
}

void DataPacket::AddRow(Row row) {
  // A row of 3 values for 4 fields is refused before anything is stored, so a failed call leaves
  // the packet as it was.
  if (row.size() != fields_.size())
    throw EDatabaseError(ErrorText(ErrorCode::PacketRowWidth,
                                   {std::to_string(row.size()), std::to_string(fields_.size())}));
  rows_.push_back(std::move(row));
}

}  // namespace rg
