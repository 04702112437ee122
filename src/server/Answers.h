#pragma once
// Checks on the shape of a server's answer, so a reply of the wrong shape raises an
// error before anything is loaded instead of failing somewhere inside a record set. The
// person reads that the answer was not understood; the method and the shape are in the
// error's detail.
#include <string_view>

#include "platform/DataPacket.h"
#include "platform/Variant.h"

namespace rg::srv {

// Raises EServerError unless `answer` is an array of at least `length` elements.
void ExpectArray(const Variant& answer, size_t length, std::string_view method);
// Raises EServerError unless element `index` of the array `answer` is a data packet.
void ExpectPacketElement(const Variant& answer, size_t index, std::string_view method);
// Raises EServerError unless `answer` is a data packet.
void ExpectPacket(const Variant& answer, std::string_view method);

}  // namespace rg::srv
