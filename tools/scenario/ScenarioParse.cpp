/*
 * Decodes the merged JSON into a Scenario, checking each value as it goes. Every parser receives a
 * value together with its JSON path and extends that path with At as it descends, so a fault is
 * reported at the exact spot. ParseScenario gives each section present to its own parser, and
 * sections left out keep the defaults of the Scenario structures. Parsing finishes before a host
 * is set up or a step is played.
 */
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/Format.h"
#include "tools/scenario/JsonCheck.h"
#include "tools/scenario/ScenarioErrors.h"
#include "tools/scenario/ScenarioFile.h"
#include "tools/scenario/ScenarioValue.h"
#include "tools/scenario/StepParse.h"

namespace rg::scenario {
namespace {

using nlohmann::json;

// Exactly one key is required, so an object with "date" and anything else is not a date.
bool IsTypedDate(const json& j) {
  return j.is_object() && j.size() == 1 && j.contains("date");
}

// Dates in host values are ISO text, plain or in the typed form.
TDateTime DateAt(const json& j, const std::string& path) {
  const std::string text = IsTypedDate(j)
                               ? TextAt(j["date"], At(path, "date"), "expected an ISO date")
                               : TextAt(j, path, "expected an ISO date such as \"2026-12-18\"");
  // The conversion error knows nothing of the JSON path; rethrowing it as MalformedScenario adds
  // the path and makes the run end with kMalformed.
  try {
    return IsoToDateTime(text);
  } catch (const EConvertError& e) {
    throw MalformedScenario(path, e.DetailOrMessage());
  }
}

char SeparatorAt(const json& j, const std::string& path) {
  const std::string text = TextAt(j, path, "expected one character");
  // The size counts bytes, so a character that takes several bytes in UTF-8 is refused too.
  if (text.size() != 1) throw MalformedScenario(path, "expected one character");
  return text[0];
}

std::map<std::string, std::string> TextMapAt(const json& j, const std::string& path) {
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : ObjectAt(j, path).items())
    texts[key] = TextAt(value, At(path, key));
  return texts;
}

// Accepts one date for the host or an object of dates by branch. {"0001": "2026-12-18"} fills
// dataProcByBranch and leaves dataProc at its default, while {"date": "2026-12-18"} is a single
// date, not a branch called "date". Anything that is not an object goes to DateAt, which reports a
// wrong type.
void ParseDataProc(const json& j, const std::string& path, HostValues& host) {
  if (!j.is_object() || IsTypedDate(j)) {
    host.dataProc = DateAt(j, path);
    return;
  }
  for (const auto& [branch, date] : j.items())
    host.dataProcByBranch[branch] = DateAt(date, At(path, branch));
}

HostValues ParseHost(const json& j, const std::string& path) {
  ObjectAt(j, path);
  OnlyKeys(j, path,
           {"FiliProc", "Operador", "DataProc", "decimalSeparator", "thousandSeparator",
            "productLevels", "dishLevels", "productMask", "dishMask", "branches", "messages"});
  // Starts from the defaults, so a key the scenario omits keeps its value from HostValues.
  HostValues host;
  for (const auto& [key, value] : j.items()) {
    const std::string at = At(path, key);
    if (key == "FiliProc") host.filiProc = TextAt(value, at);
    if (key == "Operador") host.operador = TextAt(value, at);
    if (key == "DataProc") ParseDataProc(value, at, host);
    if (key == "decimalSeparator") host.decimalSeparator = SeparatorAt(value, at);
    if (key == "thousandSeparator") host.thousandSeparator = SeparatorAt(value, at);
    if (key == "productLevels") host.productLevels = IntegerAt(value, at, 1);
    if (key == "dishLevels") host.dishLevels = IntegerAt(value, at, 1);
    if (key == "productMask") host.productMask = TextAt(value, at);
    if (key == "dishMask") host.dishMask = TextAt(value, at);
    // The given map replaces the default one instead of adding to it: naming other branches drops
    // "0001" unless it is listed again. The same holds for messages and "Canc".
    if (key == "branches") host.branches = TextMapAt(value, at);
    if (key == "messages") host.messages = TextMapAt(value, at);
  }
  return host;
}

// LoadTables writes these names straight into its SQL and also uses column names as parameter
// names. The whole text must match, so "1A", "A B" and an empty name are refused.
bool IsSqlName(const std::string& name) {
  static const std::regex kName("[A-Za-z_][A-Za-z0-9_]*");
  return std::regex_match(name, kName);
}

// A cell holds a single value, so arrays and objects other than the typed date are turned away
// before ScenarioValue sees them.
Variant ColumnValue(const json& j, const std::string& path) {
  if (j.is_array() || (j.is_object() && !IsTypedDate(j)))
    throw MalformedScenario(path, "expected a text, number, Boolean, null or {\"date\": ...}");
  return ScenarioValue(j, path);
}

TableRows ParseDatabase(const json& j, const std::string& path) {
  TableRows tables;
  for (const auto& [table, rows] : ObjectAt(j, path).items()) {
    const std::string tablePath = At(path, table);
    if (!IsSqlName(table)) throw MalformedScenario(tablePath, "expected a table name");
    // The entry is created even for an empty array, so such a table is kept with no rows.
    std::vector<TableRow>& parsed = tables[table];
    // ArrayAt runs in the loop condition, before the first rows[i], so a value that is not an
    // array is reported rather than indexed. The other list parsers here rely on the same order.
    for (size_t i = 0; i < ArrayAt(rows, tablePath).size(); ++i) {
      const std::string rowPath = At(tablePath, i);
      TableRow row;
      for (const auto& [column, value] : ObjectAt(rows[i], rowPath).items()) {
        if (!IsSqlName(column))
          throw MalformedScenario(At(rowPath, column), "expected a column name");
        row.emplace_back(column, ColumnValue(value, At(rowPath, column)));
      }
      parsed.push_back(std::move(row));
    }
  }
  return tables;
}

FieldTexts FieldTextsAt(const json& j, const std::string& path) {
  FieldTexts texts;
  for (const auto& [field, value] : ObjectAt(j, path).items())
    texts[field] = TextAt(value, At(path, field), "expected the text of the field");
  return texts;
}

// An answer takes one of three forms: null becomes an empty optional, {"row": 2} picks by number,
// and any other object picks by the texts of its fields. The key "row" is therefore reserved:
// combined with a field name it is rejected, not treated as a field to match.
std::optional<PickAnswer> PickAt(const json& j, const std::string& path) {
  if (j.is_null()) return std::nullopt;
  ObjectAt(j, path);
  if (j.contains("row")) {
    OnlyKeys(j, path, {"row"});
    return PickAnswer::Row(IntegerAt(j["row"], At(path, "row"), 1));
  }
  return PickAnswer::Matching(FieldTextsAt(j, path));
}

std::optional<FieldTexts> LocationAt(const json& j, const std::string& path) {
  if (j.is_null()) return std::nullopt;
  return FieldTextsAt(j, path);
}

UiAnswers ParseUi(const json& j, const std::string& path) {
  ObjectAt(j, path);
  OnlyKeys(j, path, {"confirm", "pick", "location"});
  UiAnswers ui;
  for (const auto& [key, list] : j.items()) {
    const std::string at = At(path, key);
    // A null pick or location is stored as an empty entry, not skipped, so the answers after it
    // keep their position in the list.
    for (size_t i = 0; i < ArrayAt(list, at).size(); ++i) {
      if (key == "confirm") ui.confirmations.push_back(BooleanAt(list[i], At(at, i)));
      if (key == "pick") ui.picks.push_back(PickAt(list[i], At(at, i)));
      if (key == "location") ui.locations.push_back(LocationAt(list[i], At(at, i)));
    }
  }
  return ui;
}

std::vector<Expectation> ParseExpectations(const json& j, const std::string& path) {
  std::vector<Expectation> expectations;
  for (size_t i = 0; i < ArrayAt(j, path).size(); ++i) {
    const std::string at = At(path, i);
    // The Expectation constructor raises regex_error for a bad pattern. Catching it here reports
    // the faulty entry before any step is played.
    try {
      expectations.emplace_back(TextAt(j[i], at));
    } catch (const std::regex_error& e) {
      throw MalformedScenario(at, std::string("not a regular expression: ") + e.what());
    }
  }
  return expectations;
}

// Takes the whole Scenario because the two forms fill different members: {"embedded": "demo"} sets
// only the flag, and anything else is decoded as a server script.
void ParseServer(const json& j, const std::string& path, Scenario& scenario) {
  if (j.is_object() && j.contains("embedded")) {
    OnlyKeys(j, path, {"embedded"});
    // A value that is not text also compares unequal, so a number or true gets this same message.
    if (j["embedded"] != "demo") throw MalformedScenario(At(path, "embedded"), "expected \"demo\"");
    scenario.embeddedServer = true;
    return;
  }
  scenario.server = ParseServerScript(j, path);
}

}  // namespace

Scenario ParseScenario(const json& j) {
  ObjectAt(j, "$");
  OnlyKeys(
      j, "$",
      {"name", "host", "database", "server", "ui", "launch", "steps", "expect", "expect_absent"});
  Scenario scenario;
  // nlohmann::json keeps object keys sorted, so with faults in both "ui" and "host" the one in
  // "host" is reported, whatever their order in the file.
  for (const auto& [key, value] : j.items()) {
    const std::string at = At("$", key);
    if (key == "name") scenario.name = TextAt(value, at);
    if (key == "host") scenario.host = ParseHost(value, at);
    if (key == "database") scenario.database = ParseDatabase(value, at);
    if (key == "server") ParseServer(value, at, scenario);
    if (key == "ui") scenario.ui = ParseUi(value, at);
    // Without this key the optional stays empty, which StepPlayer::Play receives as distinct from
    // any launch value given.
    if (key == "launch") scenario.launch = LaunchAt(value, at);
    if (key == "steps") scenario.steps = ParseSteps(value, at);
    if (key == "expect") scenario.expect = ParseExpectations(value, at);
    if (key == "expect_absent") scenario.expectAbsent = ParseExpectations(value, at);
  }
  return scenario;
}

}  // namespace rg::scenario
