/*
 * Follows a scenario from files on disk to a typed value: LoadScenarioJson resolves the include
 * chain and merges it into one document, and ParseScenario checks that document and fills in
 * defaults. The merge is tested alone on JSON literals, then through real files in a temporary
 * directory, while the parsing tests need no files. Faults in either stage must surface as
 * MalformedScenario, and the table of malformed documents pins the JSON path that the message
 * gives.
 */
#include "tools/scenario/ScenarioFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(MergeJson, ObjectsMergeKeyByKeyAndEverythingElseIsReplaced) {
  // The host objects merge at each depth: branch 0001 survives from the base while 0002 changes
  // from B to C. Arrays are not joined, so two steps become one, and name is replaced because a
  // text and an object cannot merge.
  const json base = R"({"host": {"FiliProc": "0001", "branches": {"0001": "A", "0002": "B"}},
                        "steps": [{"col": "X"}, {"col": "Y"}], "name": "base", "expect": ["a"]})"_json;
  const json overlay = R"({"host": {"branches": {"0002": "C"}, "Operador": "ANA"},
                           "steps": [{"click": "sbtOk"}], "name": {"not": "a text"}})"_json;
  EXPECT_EQ(MergeJson(base, overlay), R"({
    "host": {"FiliProc": "0001", "Operador": "ANA", "branches": {"0001": "A", "0002": "C"}},
    "steps": [{"click": "sbtOk"}], "name": {"not": "a text"}, "expect": ["a"]})"_json);
}

// Gives each test a directory of its own with an empty shared subdirectory, so that includes can
// cross directories in both directions.
class IncludeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("scenario-include-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that stopped before TearDown can leave files behind, and a stale one could satisfy an
    // include that should fail.
    fs::remove_all(dir);
    fs::create_directories(dir / "shared");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Creates no directories, so the path must lie directly in dir or in shared. The stream is a
  // temporary and closes at the end of the statement, so the file is complete when this returns.
  void Write(const fs::path& relative, const std::string& text) {
    std::ofstream(dir / relative) << text;
  }

  fs::path dir;
};

TEST_F(IncludeFiles, ChainIsReadRelativeToEachIncludingFile) {
  // day.json names its base without a directory, and that file exists only beside it in shared.
  // Resolving the name against the directory of case.json would not find it.
  Write("shared/day.json", R"({"include": "base.json", "host": {"Operador": "ANA"}})");
  Write("shared/base.json", R"({"host": {"FiliProc": "0002", "Operador": "OPER"}, "steps": [1]})");
  Write("case.json", R"({"include": "shared/day.json", "steps": [{"close": true}]})");
  // The including file wins at each link: Operador goes from OPER to ANA and the steps from [1] to
  // the close step, while FiliProc comes through from the innermost file. The include keys
  // themselves do not appear in the result.
  EXPECT_EQ(LoadScenarioJson(dir / "case.json"), R"({
    "host": {"FiliProc": "0002", "Operador": "ANA"}, "steps": [{"close": true}]})"_json);
}

TEST_F(IncludeFiles, CycleIsMalformed) {
  Write("a.json", R"({"include": "shared/b.json"})");
  // The way back to a.json leads through shared/.., so the cycle has to be noticed although the
  // path is spelled differently from the first one.
  Write("shared/b.json", R"({"include": "../a.json"})");
  EXPECT_THAT([&] { LoadScenarioJson(dir / "a.json"); },
              ::testing::ThrowsMessage<MalformedScenario>(::testing::HasSubstr("include cycle")));
}

TEST_F(IncludeFiles, MissingOrBrokenFilesAreMalformed) {
  Write("broken.json", "{\"name\": ");
  Write("includes-missing.json", R"({"include": "nowhere.json"})");
  EXPECT_THROW(LoadScenarioJson(dir / "broken.json"), MalformedScenario);
  // A missing included file is reported at the include key that named it.
  EXPECT_THAT([&] { LoadScenarioJson(dir / "includes-missing.json"); },
              ::testing::ThrowsMessage<MalformedScenario>(::testing::StartsWith("$.include: ")));
}

TEST(ParseScenario, DefaultsAndBranchDates) {
  // DataProc is given per branch here, once as plain text and once as a tagged date, and both
  // forms must read as dates.
  const Scenario s = ParseScenario(R"({
    "host": {"DataProc": {"0002": "2026-12-19", "0003": {"date": "2026-12-20"}},
             "decimalSeparator": ".", "thousandSeparator": ","},
    "ui": {"confirm": [false], "pick": [{"row": 2}, null, {"CDARVPROD": "01.01.001"}],
           "location": [null, {"CDALMOXARIFE": "01"}]},
    "launch": ["0001", {"date": "2026-12-18"}, 0, true],
    "steps": [{"type": "7", "replace": true, "screen": "PLA08000"}, {"key": "Delete", "ctrl": true}]
  })"_json);
  // The document sets neither FiliProc nor Operador, nor branches or messages further down, so the
  // values expected for these are defaults.
  EXPECT_EQ(s.host.filiProc, "0001");
  EXPECT_EQ(s.host.operador, "OPER");
  EXPECT_EQ(s.host.dataProc, EncodeDate(2026, 12, 18));
  EXPECT_EQ(s.host.dataProcByBranch.at("0002"), EncodeDate(2026, 12, 19));
  EXPECT_EQ(s.host.dataProcByBranch.at("0003"), EncodeDate(2026, 12, 20));
  EXPECT_EQ(s.host.decimalSeparator, '.');
  EXPECT_EQ(s.host.branches.at("0001"), "COZINHA CENTRAL");
  EXPECT_EQ(s.host.messages.at("Canc"), "Confirma o cancelamento?");
  // A null answer keeps its place in the list, so three entries stay three and the second is
  // simply without a value. Dropping it would shift the later answers to the wrong question.
  EXPECT_EQ(s.ui.picks.size(), 3u);
  // The row number is kept as written, without a shift to a zero-based index.
  EXPECT_EQ(std::get<int>(s.ui.picks[0]->choice), 2);
  EXPECT_FALSE(s.ui.picks[1].has_value());
  EXPECT_FALSE(s.ui.locations[0].has_value());
  ASSERT_TRUE(s.launch.has_value());
  EXPECT_EQ((*s.launch)[1], Variant(EncodeDate(2026, 12, 18)));
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_TRUE(s.steps[0].replace);
  EXPECT_EQ(s.steps[0].screen, "PLA08000");
  EXPECT_EQ(s.steps[1].kind, StepKind::Key);
  EXPECT_TRUE(s.steps[1].ctrl);
  // Each step remembers its own path, counted from zero, so a fault found while playing can still
  // name the step.
  EXPECT_EQ(s.steps[1].path, "$.steps[1]");
}

struct MalformedCase {
  // Must be well-formed JSON, since the faults tested here are in the content and not in the
  // syntax.
  const char* json;
  const char* message;  // the start of the message
};

// GoogleTest finds this function through the type's namespace and uses it to describe a parameter;
// without it a case would be shown as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
  *os << c.json;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, NamesThePathOfTheFault) {
  // Parsed outside the lambda, so that only ParseScenario can supply the expected exception.
  const json document = json::parse(GetParam().json);
  EXPECT_THAT([&] { ParseScenario(document); }, ::testing::ThrowsMessage<MalformedScenario>(
                                                    ::testing::StartsWith(GetParam().message)));
}

// Positions in a path count from zero, so the fault in the third step is at $.steps[2]. A bad
// value or an unknown key is reported at the key, but a step with no kind or with two is reported
// at the step. Row numbers start at 1, which is why 0 is refused both in a step and in a pick.
INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        MalformedCase{R"({"stpes": []})", "$.stpes: unknown key"},
        MalformedCase{R"({"steps": [{"col": "A"}, {"col": "B"}, {"col": 3}]})",
                      "$.steps[2].col: expected a field name"},
        MalformedCase{R"({"steps": [{"jump": 1}]})", "$.steps[0]: expected a step kind"},
        MalformedCase{R"({"steps": [{"col": "A", "row": 1}]})",
                      "$.steps[0]: one step has one kind"},
        MalformedCase{R"({"steps": [{"type": "1", "ctrl": true}]})",
                      "$.steps[0].ctrl: unknown key"},
        MalformedCase{R"({"steps": [{"key": "PageDown"}]})", "$.steps[0].key: expected one of"},
        MalformedCase{R"({"steps": [{"row": 0}]})", "$.steps[0].row: expected a whole number"},
        MalformedCase{R"({"steps": [{"show": "menu"}]})", "$.steps[0].show: expected one of"},
        MalformedCase{R"({"steps": [{"close": false}]})", "$.steps[0].close: expected true"},
        MalformedCase{R"({"steps": [{"launch": [{"layout": "cdsNada"}]}]})",
                      "$.steps[0].launch[0].layout: no layout named cdsNada"},
        MalformedCase{R"({"launch": [{"date": "18/12/2026"}]})",
                      "Invalid typed JSON at $.launch[0].date"},
        MalformedCase{R"({"host": {"decimalSeparator": ",,"}})", "$.host.decimalSeparator"},
        MalformedCase{R"({"host": {"DataProc": "amanhã"}})", "$.host.DataProc"},
        MalformedCase{R"({"database": {"PRODUTO": [{"CDPRODUTO": ["10"]}]}})",
                      "$.database.PRODUTO[0].CDPRODUTO"},
        MalformedCase{R"({"database": {"PRODUTO; DROP": []}})", "$.database.PRODUTO; DROP"},
        MalformedCase{R"({"ui": {"pick": [{"row": 0}]}})", "$.ui.pick[0].row"},
        MalformedCase{R"({"ui": {"confirm": ["yes"]}})", "$.ui.confirm[0]: expected true or false"},
        MalformedCase{R"({"server": {"PLA08000.rdmRetGeral": {"SetRetGeral": []}}})",
                      "$.server.PLA08000.rdmRetGeral.SetRetGeral: expected at least one reply"},
        MalformedCase{R"({"server": {"embedded": "production"}})", "$.server.embedded"},
        MalformedCase{R"({"expect": ["ok", "re:("]})", "$.expect[1]: not a regular expression"},
        MalformedCase{R"({"expect_absent": [1]})", "$.expect_absent[0]: expected a text"}));

}  // namespace
}  // namespace rg::scenario
