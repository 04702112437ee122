#pragma once
// What a scenario expects of its transcript. An entry is a substring of a line, or after
// "re:" an ECMAScript expression searched in the line.
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace rg::scenario {

class Expectation {
 public:
  // Raises std::regex_error for an expression that does not compile.
  explicit Expectation(std::string entry);

  const std::string& Entry() const { return entry_; }
  bool Matches(const std::string& line) const;

 private:
  std::string entry_;
  std::optional<std::regex> regex_;
};

// The first expectation that does not hold, described for the FAIL line; nothing when
// all hold. `expect` entries match in order, each on a line after the previous match,
// so two equal entries need two lines; an `absent` entry must match no line at all.
std::optional<std::string> FirstUnmet(const std::vector<std::string>& lines,
                                      const std::vector<Expectation>& expect,
                                      const std::vector<Expectation>& absent);

}  // namespace rg::scenario
