#pragma once
// How a record set stores, orders and matches the values of its fields. Shared by the
// fields, the filter, the indexes and the packet loader so that all of them agree on
// what "equal" means (a fixed-length text is equal to itself without its padding).
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/DataPacket.h"
#include "platform/Variant.h"

namespace rg {

// The value a field of `def` stores for `value`: texts cut to the size (fixed ones
// padded with blanks), numbers as the field's number kind, texts read as numbers or
// dates under the regional settings. Null stays null. Raises EConvertError.
Variant ToFieldValue(const FieldDef& def, const Variant& value);

// A text literal read as the field's type for comparisons (filters, locate): like
// ToFieldValue, but texts are never cut and fixed-length ones are not padded, and a
// float or date also accepts the '.' and ISO forms. Raises EConvertError.
Variant ToMatchValue(const FieldDef& def, const Variant& value);

std::string_view TrimRightBlanks(std::string_view text);

// Order of an index: null first, texts by bytes, numbers and dates by value.
int CompareForOrder(const Variant& a, const Variant& b);

// Comparison for filters and locate; nullopt when either side is null or the two
// cannot be compared. `fixed` drops trailing blanks of texts on both sides.
std::optional<int> CompareForMatch(const Variant& a, const Variant& b, bool fixed,
                                   bool caseInsensitive = false);

// Consistent with CompareForMatch(...) == 0 for values of one field.
uint64_t HashForMatch(const Variant& value, bool fixed, bool caseInsensitive);

inline uint64_t CombineHash(uint64_t seed, uint64_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace rg
