#pragma once
// The two ways a scenario goes wrong that are the runner's own business rather than the
// screens': the file itself is wrong (exit 2), or playing it hit something the person
// could not have done (exit 1).
#include <string>

#include "platform/Errors.h"

namespace rg::scenario {

// The file does not say what the format allows; the message starts with the JSON path.
class MalformedScenario : public Exception {
 public:
  MalformedScenario(const std::string& path, const std::string& what)
      : Exception(path + ": " + what) {}
  // A message that already names the path (the typed JSON codec's own).
  explicit MalformedScenario(const std::string& message) : Exception(message) {}
};

// A step cannot be played as written (no such control, another screen is active...).
class ScenarioFailure : public Exception {
  using Exception::Exception;
};

}  // namespace rg::scenario
