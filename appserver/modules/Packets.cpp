#include "appserver/modules/Packets.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>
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

// Where each field of the layout is among the result's columns, -1 where the query lacks
// it: both writers of a layout's rows take their values from the same places.
std::vector<int> SourcesOf(const std::vector<FieldDef>& fields,
                           const std::vector<std::string>& names) {
  std::vector<int> sources;
  sources.reserve(fields.size());
  for (const FieldDef& field : fields) {
    int at = -1;
    for (size_t i = 0; i < names.size() && at < 0; ++i)
      if (SameText(names[i], field.name)) at = static_cast<int>(i);
    sources.push_back(at);
  }
  return sources;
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

// A real as the encoder writes the value Converted makes of it. Most amounts have 5
// decimals or fewer, so their shortest digits are already rounded and are written as
// they are; the others go the long way.
void AppendAmount(std::string& out, double value) {
  if (value == 0) {
    out += "0.0";  // rounding makes -0 a plain 0
    return;
  }
  if (std::isfinite(value)) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view digits(buffer, static_cast<size_t>(end - buffer));
    const size_t point = digits.find('.');
    if (error == std::errc() && digits.find('e') == std::string_view::npos &&
        (point == std::string_view::npos || digits.size() - point - 1 <= 5)) {
      out += digits;
      if (point == std::string_view::npos) out += ".0";
      return;
    }
  }
  AppendTypedJson(out, Variant(RoundDec(value, 5)));
}

// Converted and written, without a second value for the common kinds.
void AppendConverted(std::string& out, const FieldDef& field, Variant&& value) {
  switch (field.type) {
    case FieldType::String:
    case FieldType::FixedString:
      if (value.IsString()) return AppendTypedJson(out, value);
      if (value.IsNull()) {
        out += "\"\"";
        return;
      }
      break;
    case FieldType::Float:
      if (value.IsNull()) return AppendAmount(out, 0.0);
      return AppendAmount(out, value.ToDouble());
    default:
      break;
  }
  AppendTypedJson(out, Converted(field, std::move(value)));
}

}  // namespace

DataPacket LayoutPacket(std::string_view layout, DataPacket result) {
  DataPacket packet(FieldDefsOf(RequireLayout(layout)));
  const std::vector<int> sources = SourcesOf(packet.Fields(), ColumnNames(result.Fields()));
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

LayoutRowText::LayoutRowText(std::string_view layout, const std::vector<std::string>& columns)
    : fields_(FieldDefsOf(RequireLayout(layout))), sources_(SourcesOf(fields_, columns)) {}

void LayoutRowText::Append(std::string& out, Row& row) const {
  out += '[';
  AppendFields(out, row, 0, fields_.size());
  out += ']';
}

void LayoutRowText::AppendFields(std::string& out, Row& row, size_t first, size_t last) const {
  for (size_t i = first; i < last; ++i) {
    if (i) out += ',';
    const int at = sources_[i];
    AppendConverted(out, fields_[i], at < 0 ? Variant() : std::move(row[static_cast<size_t>(at)]));
  }
}

size_t LayoutRowText::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return i;
  throw std::logic_error("the layout has no field " + std::string(name));
}

// The packet's head is that of the layout's empty packet, so fields are written the one
// way the encoder writes them; the rows go where its empty row list ends.
ResultText& ResultText::AddLayoutRows(std::string_view layout,
                                      const std::function<void(std::string& rows)>& rows) {
  constexpr std::string_view kEnd = "]}}";
  Separate();
  const std::string head = EncodeTypedJson(Variant(EmptyPacket(layout)));
  text_.append(head, 0, head.size() - kEnd.size());
  rows(text_);
  text_ += kEnd;
  return *this;
}

std::string ResultText::Take() {
  text_ += ']';
  return std::move(text_);
}

}  // namespace rg::app
