/*
 * Chooses each member's reader by its key.
 */
#include "platform/JsonEvents.h"

namespace rg {

void JsonObjectRouter::Key(std::string_view key) {
  if (!object_) return;
  // On has counted the object's opening, so its own keys are at 1.
  if (depth_ == 1)
    member_ = choose_(key);
  else if (member_)
    member_->Key(key);
}

}  // namespace rg
