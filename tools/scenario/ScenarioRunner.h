#pragma once
// `run FILE` and `run DIR`: the runner's two commands and their exit codes.
#include <filesystem>
#include <ostream>

#include <string>

#include "tools/scenario/ScenarioStore.h"
#include "tools/scenario/StepPlayer.h"

namespace rg::scenario {

constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kMalformed = 2;

struct RunOptions {
  // The database of the embedded demo (a ScenarioStore choice); scripted servers' tables
  // always stay in memory.
  std::string demoStore = kSqliteStore;
};

// Plays one scenario, printing its transcript to `out` (and a malformed scenario's
// message to `err`). Answers kPassed, kFailed or kMalformed.
int RunScenarioFile(const std::filesystem::path& file, const Launcher& launcher, std::ostream& out,
                    std::ostream& err, const RunOptions& options = {});

// Runs every *.json below `dir`, sorted by path, each in a child process started from
// `self` with `run FILE` and the same options, so no unit-level state of one scenario
// leaks into the next. Prints `ok   path` or `FAIL path` and the scenario's output,
// indented, then `N passed, M failed`.
int RunScenarioDirectory(const std::filesystem::path& dir, const std::filesystem::path& self,
                         std::ostream& out, const RunOptions& options = {});

}  // namespace rg::scenario
