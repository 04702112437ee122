/*
 * Plays scenarios from real files and checks the exit code together with the text written.
 * RunScenarioFile works inside the test process and launches a tiny screen through a callback,
 * while RunScenarioDirectory starts a runner program for each file and builds a listing from its
 * exit code and output. Each test writes its files into its own temporary directory, which is
 * removed afterwards.
 */
#include "tools/scenario/ScenarioRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/unit/scenario/TinyScreen.h"

namespace rg::scenario {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

class ScenarioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    dir = fs::temp_directory_path() /
          (std::string("scenario-runner-") + test->name() + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const fs::path& relative, const std::string& text) {
    // Parent directories are made on demand, so a test can write cases/b/pass-2.json without
    // preparing the tree.
    fs::create_directories((dir / relative).parent_path());
    std::ofstream(dir / relative) << text;
    return dir / relative;
  }

  int Run(const fs::path& file) {
    // Both streams are emptied first, so after several runs in one test they hold the text of the
    // latest one only.
    out.str("");
    err.str("");
    // The package stand-in: each launch shows one tiny screen modally.
    return RunScenarioFile(
        file, [](const Variant&) { testing::TinyScreen("PLA").ShowModal(); }, out, err);
  }

  std::string LastLine() const {
    std::string text = out.str(), line;
    std::istringstream lines(text);
    // A newline at the end yields no extra empty line here, so the result is the last real line,
    // or an empty text when nothing was printed.
    for (std::string next; std::getline(lines, next);) line = next;
    return line;
  }

  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(ScenarioFiles, ExitCodeSaysWhetherTheExpectationsHeld) {
  // Serves as the shared base of the next two files and is also run alone below: with no
  // expectations there is nothing to miss, so it passes.
  const fs::path day = Write("shared/day.json", R"({"launch": [], "steps": [{"close": true}]})");
  const fs::path passes = Write("passes.json", R"({"include": "shared/day.json",
      "expect": ["open PLA", "closed PLA", "end"], "expect_absent": ["exception"]})");
  const fs::path fails = Write("fails.json", R"({"include": "shared/day.json",
      "expect": ["closed PLA", "open PLA"]})");

  EXPECT_EQ(Run(passes), kPassed);
  EXPECT_THAT(out.str(), StartsWith("launch\nopen PLA\n"));
  EXPECT_EQ(LastLine(), "end");

  // Matching only moves forward. Once "closed PLA" has matched, the earlier "open PLA" line is out
  // of reach, so that entry is the one named after FAIL.
  EXPECT_EQ(Run(fails), kFailed);
  EXPECT_EQ(LastLine(), "FAIL open PLA");
  EXPECT_EQ(Run(day), kPassed);
}

TEST_F(ScenarioFiles, StepThatCannotBePlayedFailsAsTheLastLine) {
  // The scenario is well formed and the button is looked up only while playing, so this is a
  // failure and not a malformed file.
  EXPECT_EQ(Run(Write("s.json", R"({"launch": [], "steps": [{"click": "sbtNada"}]})")), kFailed);
  EXPECT_THAT(LastLine(), StartsWith("FAIL $.steps[0]: no button or menu item sbtNada"));
}

TEST_F(ScenarioFiles, MalformedScenarioExitsTwoNamingThePathAndPlaysNothing) {
  // The first step is valid and the fault sits in the second. The empty output shows that the
  // whole file is checked before anything is launched.
  EXPECT_EQ(Run(Write("m.json", R"({"launch": [], "steps": [{"col": "A"}, {"col": ""}]})")),
            kMalformed);
  EXPECT_THAT(err.str(), HasSubstr("$.steps[1].col: expected a field name"));
  EXPECT_EQ(out.str(), "");

  EXPECT_EQ(Run(Write("e.json", R"({"server": {"embedded": "other"}})")), kMalformed);
  EXPECT_THAT(err.str(), HasSubstr("$.server.embedded: expected \"demo\""));
  // A file that cannot be read gives the same exit code as one with bad content.
  EXPECT_EQ(Run(dir / "absent.json"), kMalformed);
}

// A stand-in for the runner that passes files named pass*.json and fails the others
// with two lines of output, so the directory walk is tested without the package.
TEST_F(ScenarioFiles, DirectoryRunsEachFileInItsOwnProcessSortedByPath) {
  // clang-format off
  const fs::path runner = Write("fake-runner.sh", R"sh(#!/bin/sh
case "$(basename "$2")" in
  pass*) echo "launch"; exit 0 ;;
  *) echo "launch"; echo "FAIL something" >&2; exit 2 ;;
esac
)sh");
  // clang-format on
  fs::permissions(runner, fs::perms::owner_exec, fs::perm_options::add);
  // The script decides by the base name of its second argument, so the directory run must pass the
  // scenario file in that position. The text file must not be run at all.
  Write("cases/b/pass-2.json", "{}");
  Write("cases/a-fail.json", "{}");
  Write("cases/pass-1.json", "{}");
  Write("cases/notes.txt", "not a scenario");

  std::ostringstream listing;
  EXPECT_EQ(RunScenarioDirectory(dir / "cases", runner, listing), kFailed);
  const std::string cases = (dir / "cases").string();
  // Sorting uses the whole path, which puts b/pass-2.json between a-fail.json and pass-1.json.
  // Output and error text are shown indented under a failed file, while a passing file gets its
  // one line only.
  EXPECT_EQ(listing.str(), "FAIL " + cases + "/a-fail.json\n    launch\n    FAIL something\n" +
                               "ok   " + cases + "/b/pass-2.json\n" + "ok   " + cases +
                               "/pass-1.json\n" + "2 passed, 1 failed\n");

  fs::remove(dir / "cases/a-fail.json");
  std::ostringstream allPass;
  EXPECT_EQ(RunScenarioDirectory(dir / "cases", runner, allPass), kPassed);
  EXPECT_THAT(allPass.str(), EndsWith("2 passed, 0 failed\n"));
}

}  // namespace
}  // namespace rg::scenario
