#pragma once
// Reading a scenario file: includes merged, then every part validated and decoded.
#include <filesystem>
#include <nlohmann/json_fwd.hpp>

#include "tools/scenario/Scenario.h"

namespace rg::scenario {

// Lays `overlay` over `base`: objects merge key by key, recursively; any other value
// (arrays included) replaces what was there.
nlohmann::json MergeJson(nlohmann::json base, const nlohmann::json& overlay);

// The file with its `include` chain merged in (each path relative to the file naming
// it). Raises MalformedScenario for a file that cannot be read or parsed and for an
// include cycle.
nlohmann::json LoadScenarioJson(const std::filesystem::path& file);

// Raises MalformedScenario naming the JSON path of the first fault.
Scenario ParseScenario(const nlohmann::json& json);

Scenario LoadScenario(const std::filesystem::path& file);

}  // namespace rg::scenario
