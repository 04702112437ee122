#pragma once
// Small checks of parsed scenario JSON; each failure is a MalformedScenario that names
// the path of the value at fault.
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace rg::scenario {

std::string At(const std::string& path, std::string_view key);  // "$.host" + ".FiliProc"
std::string At(const std::string& path, size_t index);          // "$.steps" + "[3]"

// Every key of the object is one of `keys`, otherwise "PATH.KEY: unknown key".
void OnlyKeys(const nlohmann::json& object, const std::string& path,
              std::initializer_list<std::string_view> keys);

const nlohmann::json& ObjectAt(const nlohmann::json& json, const std::string& path);
const nlohmann::json& ArrayAt(const nlohmann::json& json, const std::string& path);
std::string TextAt(const nlohmann::json& json, const std::string& path,
                   const std::string& what = "expected a text");
int IntegerAt(const nlohmann::json& json, const std::string& path, int minimum);
bool BooleanAt(const nlohmann::json& json, const std::string& path);
// A step flag such as {"button": true}: only true is meaningful.
void TrueAt(const nlohmann::json& json, const std::string& path);

}  // namespace rg::scenario
