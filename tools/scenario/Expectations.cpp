/*
 * Tests transcript lines against a scenario's entries, each a plain substring or a regular
 * expression compiled once when the entry is built.
 */
#include "tools/scenario/Expectations.h"

namespace rg::scenario {
namespace {

constexpr std::string_view kRegexPrefix = "re:";

}  // namespace

Expectation::Expectation(std::string entry) : entry_(std::move(entry)) {
  if (entry_.starts_with(kRegexPrefix))
    regex_.emplace(entry_.substr(kRegexPrefix.size()), std::regex::ECMAScript);
}

bool Expectation::Matches(const std::string& line) const {
  if (regex_) return std::regex_search(line, *regex_);
  return line.find(entry_) != std::string::npos;
}

std::optional<std::string> FirstUnmet(const std::vector<std::string>& lines,
                                      const std::vector<Expectation>& expect,
                                      const std::vector<Expectation>& absent) {
  size_t next = 0;
  for (const Expectation& expectation : expect) {
    while (next < lines.size() && !expectation.Matches(lines[next])) ++next;
    if (next == lines.size()) return expectation.Entry();
    // Steps past the matched line so that no later entry can use it again. With lines a, b and
    // entries b, a, the b matches at index 1, the search resumes at 2 and a is reported.
    ++next;
  }
  // Scans the whole transcript, not just what follows the last match.
  for (const Expectation& expectation : absent)
    for (const std::string& line : lines)
      if (expectation.Matches(line)) return "absent " + expectation.Entry() + " <- " + line;
  return std::nullopt;
}

}  // namespace rg::scenario
