#pragma once
// Where a scenario's transcript goes: every line is printed as it happens (so a crash
// still leaves what led to it) and kept for the expectations.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace rg::scenario {

class TranscriptOutput {
 public:
  explicit TranscriptOutput(std::ostream& out) : out_(out) {}

  void Line(const std::string& line) {
    out_ << line << '\n' << std::flush;
    lines_.push_back(line);
  }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& line) { Line(line); };
  }

 private:
  std::ostream& out_;
  std::vector<std::string> lines_;
};

}  // namespace rg::scenario
