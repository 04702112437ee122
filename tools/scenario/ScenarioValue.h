#pragma once
// Values in scenario files: the typed JSON of the wire, plus one form only scenarios
// use, {"layout": "cdsRetGeralAgrup", "rows": [{"CDPRODUTO": "10"}]}, a packet with the
// fields of that record set's layout, so a scenario names only the values it cares for.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Variant.h"

namespace rg::scenario {

// Raises MalformedScenario naming the JSON path of the fault.
Variant ScenarioValue(const nlohmann::json& json, const std::string& path);

// The {"layout": ..., "rows": [...]} form on its own. A missing field is null, a
// date-time field also takes a plain "2026-12-18".
Variant LayoutPacket(const nlohmann::json& json, const std::string& path);

}  // namespace rg::scenario
