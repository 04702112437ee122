#pragma once
// Room for a text of tens of megabytes, a big day's answer, taken at once.
#include <string>

namespace rg {

// Reserves room for `capacity` bytes in `text` and asks the system to back the room with
// huge pages where it can: the first write of every 4 KiB page would otherwise stop for
// the kernel, some 13,000 times for a 52 MB answer and a tenth of its making.
void ReserveLargeText(std::string& text, size_t capacity);

}  // namespace rg
