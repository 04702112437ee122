#pragma once
// Answers in the layouts of the record sets that receive them: every field of the layout,
// in its order and type, whatever the query happened to select.
#include <string_view>

#include "platform/DataPacket.h"

namespace rg::app {

// Fields the query lacks are null; a null text becomes "" and a null real 0, and reals are
// rounded to the 5 decimals quantities and values carry. The result's rows are moved
// into the answer one by one, so a day's rows are held once, not twice.
DataPacket LayoutPacket(std::string_view layout, DataPacket result);
DataPacket EmptyPacket(std::string_view layout);

}  // namespace rg::app
