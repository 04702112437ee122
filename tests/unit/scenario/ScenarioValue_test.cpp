/*
 * Turns JSON that names a layout into data packets and checks their fields, values and nesting, as
 * well as the path in the message when the JSON is wrong. The tests take field names from the
 * layout itself where they can, so they keep working when its fields are reordered. Plain values,
 * arrays and packets all go through ScenarioValue, which is given the path to begin its messages
 * with.
 */
#include "tools/scenario/ScenarioValue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "layouts/Layout.h"
#include "platform/DataPacket.h"
#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {
namespace {

using nlohmann::json;

// The first date-time and the first text field of a layout, so the test does not
// depend on where in the layout they sit.
const FieldDef& FirstOfType(const std::vector<FieldDef>& defs, FieldType type) {
  // Returns a reference into defs, so the caller must keep the vector alive as long as it uses the
  // result.
  for (const FieldDef& def : defs)
    if (def.type == type) return def;
  // Ends the test with a clear error when the layout has no such field, as there is nothing a
  // reference could be bound to.
  throw std::logic_error("no field of that type");
}

TEST(LayoutPacket, HasTheLayoutsFieldsAndNullForWhatARowLeavesOut) {
  const Layout* layout = FindLayout("cdsRetGeral");
  ASSERT_NE(layout, nullptr);
  const std::vector<FieldDef> defs = FieldDefsOf(*layout);
  const FieldDef& date = FirstOfType(defs, FieldType::DateTime);
  // The first row gives the date as plain text, the second as a tagged date with a time and
  // without CDPRODUTO. Both forms must end up as date values in the same column.
  json rows = json::array({json::object({{"CDPRODUTO", "10"}, {date.name, "2026-12-18"}}),
                           json::object({{date.name, {{"date", "2026-12-18T10:30:00"}}}})});

  const Variant value = ScenarioValue({{"layout", "cdsRetGeral"}, {"rows", rows}}, "$");
  const DataPacket& packet = value.AsPacket();
  // The packet carries the full field list of the layout, including fields that no row mentions.
  EXPECT_EQ(packet.Fields(), defs);
  ASSERT_EQ(packet.RowCount(), 2u);
  const int product = packet.FieldIndex("CDPRODUTO");
  const int day = packet.FieldIndex(date.name);
  EXPECT_EQ(packet.RowAt(0)[product], Variant("10"));
  EXPECT_EQ(packet.RowAt(0)[day], Variant(EncodeDate(2026, 12, 18)));
  EXPECT_TRUE(packet.RowAt(1)[product].IsNull());
  EXPECT_EQ(packet.RowAt(1)[day], Variant(EncodeDateTime({2026, 12, 18, 10, 30, 0, 0})));
  // Checks the rest of the first row: apart from the two columns it sets, each must be null.
  for (size_t i = 0; i < defs.size(); ++i) {
    if (static_cast<int>(i) == product || static_cast<int>(i) == day) continue;
    EXPECT_TRUE(packet.RowAt(0)[i].IsNull()) << defs[i].name;
  }
}

TEST(LayoutPacket, WithoutRowsIsEmptyAndNestsInsideArrays) {
  // An empty object still counts as a row with all its fields null, so [{}] gives one row, while
  // leaving out rows gives none.
  const Variant value = ScenarioValue(
      R"(["0001", {"layout": "cdsTipoReti"}, [{"layout": "cdsTipoReti", "rows": [{}]}]])"_json,
      "$");
  EXPECT_EQ(value[0], Variant("0001"));
  EXPECT_EQ(value[1].AsPacket().RowCount(), 0u);
  EXPECT_EQ(value[2][0].AsPacket().RowCount(), 1u);
}

TEST(LayoutPacket, FaultsNameTheirPath) {
  const struct {
    // Parsed as it stands and read with the starting path $.v, which is why each message begins
    // with it. Rows count from zero, so the fault in the second row is at rows[1].
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"layout": "cdsNada"})", "$.v.layout: no layout named cdsNada"},
      {R"({"layout": "cdsTipoReti", "rows": [{}, {"NAOEXISTE": 1}]})",
       "$.v.rows[1].NAOEXISTE: the layout has no such field"},
      {R"({"layout": "cdsTipoReti", "rows": {}})", "$.v.rows: expected an array"},
      {R"({"layout": "cdsTipoReti", "rows": [3]})", "$.v.rows[0]: expected a row object"},
      {R"({"layout": "cdsTipoReti", "fields": []})", "$.v.fields: unknown key"},
  };
  for (const auto& c : cases)
    EXPECT_THAT([&] { ScenarioValue(json::parse(c.json), "$.v"); },
                ::testing::ThrowsMessage<MalformedScenario>(::testing::StartsWith(c.message)))
        << c.json;
}

TEST(LayoutPacket, PlainDateTextInADateFieldMustBeADate) {
  const std::vector<FieldDef> defs = FieldDefsOf(*FindLayout("cdsRetGeral"));
  const std::string date = FirstOfType(defs, FieldType::DateTime).name;
  // The nested braces build an array with one row object. Its date is written day first, which
  // must be refused and not stored as text or null.
  const json value = {{"layout", "cdsRetGeral"}, {"rows", {{{date, "18/12/2026"}}}}};
  EXPECT_THAT([&] { ScenarioValue(value, "$"); },
              ::testing::ThrowsMessage<MalformedScenario>(
                  ::testing::StartsWith("$.rows[0]." + date + ": ")));
}

}  // namespace
}  // namespace rg::scenario
