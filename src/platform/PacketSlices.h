#pragma once
// A large packet's rows decoded in slices on threads of their own: a day's packet of
// some 26 MB takes a thread a tenth of a second, and the machine is otherwise idle
// while the caller waits for it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Variant.h"

namespace rg {

// Into how many slices the rows are cut: as many of at least `minRows` rows as there
// are, up to `maxSlices`.
struct RowSlicing {
  size_t minRows;
  size_t maxSlices;
};

// A slice of some 8192 rows takes a few milliseconds, worth a thread; up to eight, as
// the hardware has threads.
RowSlicing DefaultRowSlicing();

// The value of `text` as a TypedJsonReader(path, depth) fed its events takes it, when it
// is a packet ({"packet":{"fields":[...],"rows":[...]}}) of rows enough for two slices
// and every part of it decodes. Nothing otherwise: the caller then decodes the text
// whole, which also gives any fault its words. Never raises for the text's sake.
std::optional<Variant> DecodePacketInSlices(std::string_view text, const std::string& path,
                                            int depth, RowSlicing slicing = DefaultRowSlicing());

}  // namespace rg
