#pragma once
// What a screen shows of itself to tools that inspect it (the scenario runner's dump
// and show steps, the desktop's debugging views): its record sets by name and its
// private state. Screens implement it beside their base screen.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Variant.h"

namespace rg {

class TDataSet;

class ScreenContents {
 public:
  virtual ~ScreenContents() = default;
  // The record set or query of that component name; null when the screen has none.
  virtual TDataSet* FindDataSet(std::string_view name) = 0;
  // Private fields of the screen and exported variables of its unit, in a fixed order.
  virtual std::vector<std::pair<std::string, Variant>> StateFields() const = 0;
};

}  // namespace rg
