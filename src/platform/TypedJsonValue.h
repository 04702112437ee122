#pragma once
// The typed JSON codec at the level of parsed JSON, for code that speaks JSON anyway
// (the wire, the scenario runner). The screens never include this header.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/DataPacket.h"
#include "platform/Variant.h"

namespace rg {

// `path` names where `json` sits in the whole document, for error messages.
Variant FromTypedJson(const nlohmann::json& json, const std::string& path = "$");
// One field definition of a packet ({"name": ..., "type": ..., "size": ...}).
FieldDef FieldFromTypedJson(const nlohmann::json& json, const std::string& path);

}  // namespace rg
