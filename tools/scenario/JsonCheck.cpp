/*
 * Checks parsed JSON values one at a time and hands each back, or throws with its path. At extends
 * the path by a key or an index on the way down, so a message can point to $.steps[3].
 */
#include "tools/scenario/JsonCheck.h"

#include <nlohmann/json.hpp>

#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {

using nlohmann::json;

std::string At(const std::string& path, std::string_view key) {
  return path + "." + std::string(key);
}

std::string At(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Expects an object, which ObjectAt can check first, and stops at the first key that is not
// listed.
void OnlyKeys(const json& object, const std::string& path,
              std::initializer_list<std::string_view> keys) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view allowed : keys) known = known || key == allowed;
    if (!known) throw MalformedScenario(At(path, key), "unknown key");
  }
}

const json& ObjectAt(const json& j, const std::string& path) {
  if (!j.is_object()) throw MalformedScenario(path, "expected an object");
  return j;
}

const json& ArrayAt(const json& j, const std::string& path) {
  if (!j.is_array()) throw MalformedScenario(path, "expected an array");
  return j;
}

std::string TextAt(const json& j, const std::string& path, const std::string& what) {
  if (!j.is_string()) throw MalformedScenario(path, what);
  return j.get<std::string>();
}

int IntegerAt(const json& j, const std::string& path, int minimum) {
  // The type is tested first because get would throw the library's own error on a text. The range
  // is compared in 64 bits, so 3000000000 is refused rather than narrowed to int; 3.0 is refused
  // as a float.
  if (!j.is_number_integer() || j.get<int64_t>() < minimum || j.get<int64_t>() > INT32_MAX)
    throw MalformedScenario(path, "expected a whole number of at least " + std::to_string(minimum));
  return j.get<int>();
}

bool BooleanAt(const json& j, const std::string& path) {
  if (!j.is_boolean()) throw MalformedScenario(path, "expected true or false");
  return j.get<bool>();
}

void TrueAt(const json& j, const std::string& path) {
  // The comparison includes the type, so the number 1 and the text "true" fail just as false does.
  if (j != true) throw MalformedScenario(path, "expected true");
}

}  // namespace rg::scenario
