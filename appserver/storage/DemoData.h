#pragma once
// The demo database: one planned day of a central kitchen and a smaller satellite
// kitchen, with the products, dishes, services, parameters and stock that day needs.
// What a program that links the server needs of it is in appserver/DemoSeed.h.
#include <string_view>

#include "appserver/DemoSeed.h"
#include "platform/DateTime.h"

namespace rg::app {

inline constexpr std::string_view kDemoBranch = "0001";
inline constexpr std::string_view kDemoOperator = "OPER";
inline TDateTime DemoDay() {
  return EncodeDate(2026, 12, 18);
}

}  // namespace rg::app
