#include "appserver/modules/Packets.h"

#include <utility>

#include "layouts/Layout.h"
#include "platform/Errors.h"
#include "platform/RoundDec.h"

namespace rg::app {
namespace {

const Layout& RequireLayout(std::string_view name) {
  const Layout* layout = FindLayout(name);
  if (!layout) throw Exception("No record-set layout named " + std::string(name));
  return *layout;
}

Variant Converted(const FieldDef& field, Variant&& value) {
  switch (field.type) {
    case FieldType::String:
    case FieldType::FixedString:
      if (value.IsString()) return std::move(value);
      return value.IsNull() ? Variant("") : Variant(value.ToString());
    case FieldType::Float:
      return value.IsNull() ? 0.0 : RoundDec(value.ToDouble(), 5);
    case FieldType::Integer:
      return value.IsNull() ? Variant() : Variant(value.ToInt());
    case FieldType::Boolean:
      return value.IsNull() ? Variant() : Variant(value.ToBool());
    case FieldType::DateTime:
      return value.IsNull() ? Variant() : Variant(value.ToDateTime());
  }
  return std::move(value);
}

}  // namespace

DataPacket LayoutPacket(std::string_view layout, DataPacket result) {
  DataPacket packet(FieldDefsOf(RequireLayout(layout)));
  std::vector<int> sources;
  for (const FieldDef& field : packet.Fields()) sources.push_back(result.FieldIndex(field.name));
  std::vector<Row> rows = std::exchange(result.MutableRows(), {});
  packet.Reserve(rows.size());
  for (Row& source : rows) {
    Row row;
    row.reserve(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
      const int at = sources[i];
      row.push_back(Converted(packet.Fields()[i],
                              at < 0 ? Variant() : std::move(source[static_cast<size_t>(at)])));
    }
    Row().swap(source);
    packet.AddRow(std::move(row));
  }
  return packet;
}

DataPacket EmptyPacket(std::string_view layout) {
  return DataPacket(FieldDefsOf(RequireLayout(layout)));
}

}  // namespace rg::app
