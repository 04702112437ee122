#pragma once
// A record set's layout as data: its fields in order with their display attributes,
// and the order it is kept in.
#include <string_view>
#include <vector>

#include "platform/DataSet.h"

namespace rg {

struct LayoutField {
  std::string_view name;
  FieldType type = FieldType::String;
  int size = 0;
  std::string_view label = {};
  int displayWidth = 0;
  bool visible = true;
  std::string_view displayFormat = {};
  std::string_view editFormat = {};
  double maxValue = 0;  // 0: no limit
  bool readOnly = false;
  bool required = false;
};

struct Layout {
  std::string_view name;
  std::vector<LayoutField> fields;
  std::string_view indexFieldNames = {};
};

// The layout of the record set of that name in either screen; null when unknown.
const Layout* FindLayout(std::string_view setName);
// Every layout known, for listings and error messages.
std::vector<std::string_view> LayoutNames();

// Adds the layout's fields (with their attributes) to a set that has none yet, sets
// its order, and makes a text literal of its filter ending in '*' match exactly.
void ApplyLayout(TDataSet& set, const Layout& layout);
// The same, by the set's own name; raises EDatabaseError when no layout has that name.
void ApplyLayout(TDataSet& set);

std::vector<FieldDef> FieldDefsOf(const Layout& layout);

}  // namespace rg
