#pragma once
// The words the layout tables are written in: field types named for what the field
// holds, and plain or hidden fields (no display attributes) in one short call each.
#include <string_view>

#include "layouts/Layout.h"
#include "platform/DataPacket.h"

namespace rg {

inline constexpr FieldType kText = FieldType::String;
inline constexpr FieldType kFixedText = FieldType::FixedString;  // blank-padded to its size
inline constexpr FieldType kNumber = FieldType::Float;
inline constexpr FieldType kDateTime = FieldType::DateTime;

inline LayoutField Text(std::string_view name, int size) {
  return {.name = name, .type = kText, .size = size};
}
inline LayoutField Number(std::string_view name) {
  return {.name = name, .type = kNumber};
}
inline LayoutField Date(std::string_view name) {
  return {.name = name, .type = kDateTime};
}
// A field the screens use but never show.
inline LayoutField Hidden(std::string_view name, FieldType type, int size = 0) {
  return {.name = name, .type = type, .size = size, .visible = false};
}

}  // namespace rg
