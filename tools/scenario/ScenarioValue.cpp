/*
 * Turns the JSON of a scenario value into a Variant. ScenarioValue tries the layout form first,
 * walks arrays itself and hands whatever is left to FromTypedJson. Walking arrays here lets a
 * layout packet sit at any depth of nested arrays. The path grows by a key or an index at each
 * level, so a MalformedScenario can name the spot where reading stopped.
 */
#include "tools/scenario/ScenarioValue.h"

#include <nlohmann/json.hpp>
#include <set>

#include "layouts/Layout.h"
#include "platform/DataPacket.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "platform/TypedJsonValue.h"
#include "tools/scenario/JsonCheck.h"
#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {
namespace {

using nlohmann::json;

bool IsLayoutForm(const json& j) {
  return j.is_object() && j.contains("layout");
}

std::string KnownLayouts() {
  std::string names;
  for (std::string_view name : LayoutNames())
    names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

const Layout& LayoutNamed(const json& name, const std::string& path) {
  if (!name.is_string()) throw MalformedScenario(path, "expected a record set name");
  const Layout* layout = FindLayout(name.get<std::string>());
  if (!layout)
    throw MalformedScenario(
        path, "no layout named " + name.get<std::string>() + " (known: " + KnownLayouts() + ")");
  return *layout;
}

// A string meant for a date-time field is converted here, because ScenarioValue sees only the JSON
// and not the field's type. The conversion error is rethrown so that it carries the path.
Variant FieldValue(const FieldDef& def, const json& value, const std::string& path) {
  if (def.type == FieldType::DateTime && value.is_string()) {
    try {
      return Variant(IsoToDateTime(value.get<std::string>()));
    } catch (const EConvertError& e) {
      throw MalformedScenario(path, e.DetailOrMessage());
    }
  }
  return ScenarioValue(value, path);
}

// The first match wins. The -1 for no match must be tested before the result is used as an index,
// as LayoutRow does.
int FieldPosition(const std::vector<FieldDef>& defs, const std::string& name) {
  for (size_t i = 0; i < defs.size(); ++i)
    if (SameText(defs[i].name, name)) return static_cast<int>(i);
  return -1;
}

Row LayoutRow(const std::vector<FieldDef>& defs, const json& row, const std::string& path) {
  if (!row.is_object()) throw MalformedScenario(path, "expected a row object of field values");
  // One slot per field up front, so keys may come in any order and a field the row leaves out
  // keeps its default Variant.
  Row values(defs.size());
  for (const auto& [name, value] : row.items()) {
    const int position = FieldPosition(defs, name);
    if (position < 0) throw MalformedScenario(At(path, name), "the layout has no such field");
    values[position] = FieldValue(defs[position], value, At(path, name));
  }
  return values;
}

}  // namespace

Variant LayoutPacket(const json& j, const std::string& path) {
  if (!j.is_object() || !j.contains("layout"))
    throw MalformedScenario(path, "expected {\"layout\": NAME, \"rows\": [...]}");
  OnlyKeys(j, path, {"layout", "rows"});
  const Layout& layout = LayoutNamed(j["layout"], At(path, "layout"));
  DataPacket packet(FieldDefsOf(layout));
  // Without "rows" the packet still carries the layout's fields, just no rows.
  if (!j.contains("rows")) return Variant(std::move(packet));
  const json& rows = j["rows"];
  if (!rows.is_array()) throw MalformedScenario(At(path, "rows"), "expected an array of rows");
  for (size_t i = 0; i < rows.size(); ++i)
    packet.AddRow(LayoutRow(packet.Fields(), rows[i], At(At(path, "rows"), i)));
  return Variant(std::move(packet));
}

Variant ScenarioValue(const json& j, const std::string& path) {
  if (IsLayoutForm(j)) return LayoutPacket(j, path);
  if (j.is_array()) {
    VariantArray items;
    for (size_t i = 0; i < j.size(); ++i) items.push_back(ScenarioValue(j[i], At(path, i)));
    return Variant(std::move(items));
  }
  try {
    return FromTypedJson(j, path);
  } catch (const EJsonError& e) {
    // The codec names the exact path inside the value; keep its message whole.
    throw MalformedScenario(e.what());
  }
}

}  // namespace rg::scenario
