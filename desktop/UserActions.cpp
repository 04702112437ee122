/*
 * Nested scopes raise and lower one shared count, so an inner end leaves Running true.
 */
#include "desktop/UserActions.h"

namespace rg::desktop {
namespace {
int depth = 0;
}

UserActionScope::UserActionScope() {
  ++depth;
}
UserActionScope::~UserActionScope() {
  --depth;
}
bool UserActionScope::Running() {
  return depth > 0;
}

}  // namespace rg::desktop
