#pragma once
// The one place that runs a user action (a key, a click, a column change, a close
// request, an activation) and catches what it raises: EAbort silently, any other error
// shown once through the host's error display. Everything below it lets errors pass.
#include <functional>

namespace rg {

// Answers true when the action ran to its end, false when it was abandoned.
bool RunUserAction(const std::function<void()>& action);

}  // namespace rg
