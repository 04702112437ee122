#include "appserver/modules/Packets.h"

#include <utility>

#include "layouts/Layout.h"
#include "platform/Errors.h"
#include "platform/RoundDec.h"
#include "platform/Text.h"
#include "platform/TypedJson.h"

namespace rg::app {
namespace {

const Layout& RequireLayout(std::string_view name) {
  const Layout* layout = FindLayout(name);
  if (!layout) throw Exception(ErrorText(ErrorCode::NoLayoutNamed, {std::string(name)}));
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

void ResultText::Separate() {
  if (text_.size() > 1) text_ += ',';
}

ResultText& ResultText::Add(const Variant& value) {
  Separate();
  AppendTypedJson(text_, value);
  return *this;
}

// The packet's head is that of the layout's empty packet, so fields are written the one
// way the encoder writes them; the rows go where its empty row list ends.
ResultText& ResultText::AddLayoutRows(Database& db, std::string_view layout, const std::string& sql,
                                      const SqlParams& params) {
  constexpr std::string_view kEnd = "]}}";
  Separate();
  const DataPacket empty = EmptyPacket(layout);
  const std::string head = EncodeTypedJson(Variant(empty));
  text_.append(head, 0, head.size() - kEnd.size());
  const std::vector<FieldDef>& fields = empty.Fields();
  std::vector<int> sources;
  bool first = true;
  db.QueryEach(
      sql, params,
      [&](const std::vector<std::string>& names) {
        for (const FieldDef& field : fields) {
          int at = -1;
          for (size_t i = 0; i < names.size() && at < 0; ++i)
            if (SameText(names[i], field.name)) at = static_cast<int>(i);
          sources.push_back(at);
        }
      },
      [&](Row& row) {
        text_ += first ? "[" : ",[";
        first = false;
        for (size_t i = 0; i < fields.size(); ++i) {
          if (i) text_ += ',';
          const int at = sources[i];
          AppendTypedJson(
              text_,
              Converted(fields[i], at < 0 ? Variant() : std::move(row[static_cast<size_t>(at)])));
        }
        text_ += ']';
      });
  text_ += kEnd;
  return *this;
}

std::string ResultText::Take() {
  text_ += ']';
  return std::move(text_);
}

}  // namespace rg::app
