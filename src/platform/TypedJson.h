#pragma once
// The typed JSON of variants and packets, shared by the wire protocol and the scenario
// files. Dates are {"date": "2026-12-18"} or {"date": "2026-12-18T10:30:00"}; packets
// are {"packet": {"fields": [...], "rows": [[...]]}}.
#include <string>
#include <string_view>

#include "platform/Variant.h"

namespace rg {

// Raises EJsonError for a value JSON cannot carry (a fault, a NaN).
std::string EncodeTypedJson(const Variant& value);
// The same text, appended to `out`. A text that is not UTF-8 raises nlohmann's type_error.
void AppendTypedJson(std::string& out, const Variant& value);
// Raises EJsonError naming the JSON path of the fault ("$[2].packet.rows[0]").
Variant DecodeTypedJson(std::string_view text);

}  // namespace rg
