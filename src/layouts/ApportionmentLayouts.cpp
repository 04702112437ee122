// Record sets of screen PLA08002.
#include "layouts/Layout.h"

namespace rg {

const std::vector<Layout>& ApportionmentLayouts() {
  static const std::vector<Layout> layouts;
  return layouts;
}

}  // namespace rg
