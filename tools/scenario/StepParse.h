#pragma once
// Decoding the `steps` of a scenario and the launch arrays they may carry.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/scenario/Scenario.h"

namespace rg::scenario {

// Raises MalformedScenario naming the path: an unknown step kind, an unknown key, two
// kinds in one step, a value of the wrong kind.
std::vector<Step> ParseSteps(const nlohmann::json& json, const std::string& path);

// A launch array in typed JSON (layout packets allowed).
Variant LaunchAt(const nlohmann::json& json, const std::string& path);

// The platform's virtual-key code of a key name a step may press; nothing for others.
std::optional<int> VirtualKey(std::string_view name);

}  // namespace rg::scenario
