/*
 * Decodes the steps of a scenario into Step records for the player. For each step, KindOf finds
 * the one key that says what to do, CheckModifiers refuses keys that do not belong to that kind,
 * and then ReadValue and ReadModifiers fill the Step. That order matters, since the last two rely
 * on the checks before them. Names of keys and views are checked here as well, so such mistakes
 * surface before a step is played.
 */
#include "tools/scenario/StepParse.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "tools/scenario/JsonCheck.h"
#include "tools/scenario/ScenarioErrors.h"
#include "tools/scenario/ScenarioValue.h"

namespace rg::scenario {
namespace {

using nlohmann::json;

struct KindName {
  std::string_view key;
  StepKind kind;
};

// The table drives both the lookup and the error text. A new kind needs a row here, a case in
// ReadValue and one in StepPlayer. Keep the array size in step with the rows: a size too large
// would leave entries with an empty key.
constexpr std::array<KindName, 14> kKinds{{{"col", StepKind::Col},
                                           {"row", StepKind::Row},
                                           {"type", StepKind::Type},
                                           {"key", StepKind::Key},
                                           {"click", StepKind::Click},
                                           {"shortcut", StepKind::Shortcut},
                                           {"button", StepKind::Button},
                                           {"dblclick", StepKind::DblClick},
                                           {"title", StepKind::Title},
                                           {"close", StepKind::Close},
                                           {"activate", StepKind::Activate},
                                           {"launch", StepKind::Launch},
                                           {"dump", StepKind::Dump},
                                           {"show", StepKind::Show}}};

// VirtualKey searches this table, and KeyNames lists it in this order in the error text.
constexpr std::array<std::pair<std::string_view, int>, 9> kKeys{{{"Delete", 46},
                                                                 {"Backspace", 8},
                                                                 {"Insert", 45},
                                                                 {"Tab", 9},
                                                                 {"Enter", 13},
                                                                 {"Escape", 27},
                                                                 {"Up", 38},
                                                                 {"Down", 40},
                                                                 {"F2", 113}}};

// StepPlayer::Show branches on these same words; a view added only here would parse and then fail
// when played.
constexpr std::array<std::string_view, 4> kViews{"controls", "grid", "edits", "state"};

// Takes a range of string views or anything that converts to them. The separator goes in only once
// something has been written, so kViews gives "controls, grid, edits, state".
std::string Listed(auto names) {
  std::string out;
  for (std::string_view name : names) out += (out.empty() ? "" : ", ") + std::string(name);
  return out;
}

std::string KindKeys() {
  std::vector<std::string_view> keys;
  for (const KindName& kind : kKinds) keys.push_back(kind.key);
  return Listed(keys);
}

std::string KeyNames() {
  std::vector<std::string_view> names;
  for (const auto& [name, code] : kKeys) names.push_back(name);
  return Listed(names);
}

// Goes on through the table after a match in order to catch a second kind. Names appear in table
// order, not file order: {"click": "A", "key": "F2"} reports both key and click. The returned
// reference points into kKinds, so it stays valid after the call.
const KindName& KindOf(const json& step, const std::string& path) {
  const KindName* found = nullptr;
  for (const KindName& kind : kKinds) {
    if (!step.contains(kind.key)) continue;
    if (found)
      throw MalformedScenario(path, "one step has one kind, found both " + std::string(found->key) +
                                        " and " + std::string(kind.key));
    found = &kind;
  }
  if (!found) throw MalformedScenario(path, "expected a step kind (" + KindKeys() + ")");
  return *found;
}

// Keys a step of this kind may carry besides its own and "screen".
void CheckModifiers(const json& step, const std::string& path, StepKind kind) {
  for (const auto& [key, value] : step.items()) {
    if (key == "screen") continue;
    // Matches key and kind together, so just the step's own kind key passes here. The modifiers
    // below depend on the kind: "ctrl" is accepted beside "key" but refused beside "type".
    const bool own = std::any_of(kKinds.begin(), kKinds.end(),
                                 [&](const KindName& k) { return k.key == key && k.kind == kind; });
    const bool modifier =
        (kind == StepKind::Type && key == "replace") ||
        (kind == StepKind::Key && (key == "ctrl" || key == "shift" || key == "alt"));
    if (!own && !modifier) throw MalformedScenario(At(path, key), "unknown key");
  }
}

// Does not look at the kind, because CheckModifiers has already refused modifiers that do not fit
// it. An absent key leaves the Step's initial value; without "screen" the player skips its screen
// check.
void ReadModifiers(const json& step, const std::string& path, Step& out) {
  if (step.contains("replace")) out.replace = BooleanAt(step["replace"], At(path, "replace"));
  if (step.contains("ctrl")) out.ctrl = BooleanAt(step["ctrl"], At(path, "ctrl"));
  if (step.contains("shift")) out.shift = BooleanAt(step["shift"], At(path, "shift"));
  if (step.contains("alt")) out.alt = BooleanAt(step["alt"], At(path, "alt"));
  if (step.contains("screen"))
    out.screen = TextAt(step["screen"], At(path, "screen"), "expected a screen code");
}

// Uses the same message for an empty text as for a value TextAt refuses.
std::string NonEmptyText(const json& j, const std::string& path, const std::string& what) {
  std::string text = TextAt(j, path, what);
  if (text.empty()) throw MalformedScenario(path, what);
  return text;
}

// out.kind must be set before the call, as it selects both the check and the member that receives
// the value.
void ReadValue(const json& value, const std::string& path, Step& out) {
  switch (out.kind) {
    case StepKind::Col:
    case StepKind::Title:
      out.text = NonEmptyText(value, path, "expected a field name");
      break;
    case StepKind::Row:
      // Rows count from 1. Whether the grid has that many is known only during play, where
      // RequireRow checks it.
      out.row = IntegerAt(value, path, 1);
      break;
    case StepKind::Type:
      // Empty text is accepted here, unlike for the names in the other cases.
      out.text = TextAt(value, path, "expected the characters to type");
      break;
    case StepKind::Key:
      out.text = TextAt(value, path, "expected a key name");
      // StepPlayer dereferences the result of VirtualKey without a test and relies on this check.
      if (!VirtualKey(out.text)) throw MalformedScenario(path, "expected one of " + KeyNames());
      break;
    case StepKind::Click:
      out.text = NonEmptyText(value, path, "expected a component name");
      break;
    case StepKind::Shortcut:
      out.text = NonEmptyText(value, path, "expected a shortcut");
      break;
    case StepKind::Button:
    case StepKind::DblClick:
    case StepKind::Close:
    case StepKind::Activate:
      // These kinds carry no data, so nothing is stored in the Step.
      TrueAt(value, path);
      break;
    case StepKind::Launch:
      out.launch = LaunchAt(value, path);
      break;
    case StepKind::Dump:
      out.text = NonEmptyText(value, path, "expected a record set name");
      break;
    case StepKind::Show:
      out.text = TextAt(value, path, "expected one of " + Listed(kViews));
      if (std::find(kViews.begin(), kViews.end(), out.text) == kViews.end())
        throw MalformedScenario(path, "expected one of " + Listed(kViews));
      break;
  }
}

Step ParseStep(const json& step, const std::string& path) {
  ObjectAt(step, path);
  const KindName& kind = KindOf(step, path);
  CheckModifiers(step, path, kind.kind);
  Step out;
  out.kind = kind.kind;
  // Kept so that a failure during play can name the step it came from.
  out.path = path;
  // Indexing a const json needs the key to be present, which KindOf has established.
  ReadValue(step[std::string(kind.key)], At(path, kind.key), out);
  ReadModifiers(step, path, out);
  return out;
}

}  // namespace

std::vector<Step> ParseSteps(const json& j, const std::string& path) {
  std::vector<Step> steps;
  // ArrayAt is evaluated before the first j[i], so the value is checked even when the loop body
  // never runs.
  for (size_t i = 0; i < ArrayAt(j, path).size(); ++i)
    steps.push_back(ParseStep(j[i], At(path, i)));
  return steps;
}

Variant LaunchAt(const json& j, const std::string& path) {
  return ScenarioValue(ArrayAt(j, path), path);
}

// The comparison is exact: "F2" gives 113, "f2" gives nothing.
std::optional<int> VirtualKey(std::string_view name) {
  for (const auto& [key, code] : kKeys)
    if (key == name) return code;
  return std::nullopt;
}

}  // namespace rg::scenario
