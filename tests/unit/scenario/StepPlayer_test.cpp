/*
 * Drives a StepPlayer against TinyScreen and compares the transcript it writes. The fixture parses
 * JSON steps, gives the player a launch callback that opens PLA modally, and installs the player
 * on a ScriptedUi whose output goes to the same transcript. From then on control runs inside
 * nested ShowModal calls, and a click on sbtNested opens PLB within PLA's own loop. The screens
 * live on the callback's stack, so their activation counts are copied into the fixture before they
 * are destroyed.
 */
#include "tools/scenario/StepPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/Session.h"
#include "tests/unit/scenario/TinyScreen.h"
#include "testsupport/ScriptedUi.h"
#include "tools/scenario/ScenarioErrors.h"
#include "tools/scenario/StepParse.h"

namespace rg::scenario {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using testing::TinyScreen;

// Each launch shows a new outer screen "PLA"; its sbtNested shows a new inner "PLB".
class StepPlayerTest : public ::testing::Test {
 protected:
  // The host session is global state, so it is reset before and after each test; TearDown also
  // drops the pointer to this fixture's ui before ui is destroyed.
  void SetUp() override {
    Host() = HostSession{};
    Host().ui = &ui;
  }
  void TearDown() override { Host() = HostSession{}; }

  // Install must come before Play, since the launch opens a screen at once. An empty VariantArray
  // stands for a launch without arguments, while nullopt starts the steps without one.
  void Play(const char* stepsJson, bool launchFirst = true) {
    steps = ParseSteps(nlohmann::json::parse(stepsJson), "$.steps");
    player = std::make_unique<StepPlayer>(steps, transcript, [this](const Variant&) {
      TinyScreen outer("PLA", [this] {
        TinyScreen inner("PLB");
        inner.ShowModal();
        innerActivations = inner.activations;
      });
      outer.ShowModal();
      outerActivations = outer.activations;
      ++launches;
    });
    player->Install(ui);
    player->Play(launchFirst ? std::optional<Variant>(VariantArray{}) : std::nullopt);
  }

  // Members are built in this order: transcript writes to out, and ui takes its sink from
  // transcript.
  std::ostringstream out;
  TranscriptOutput transcript{out};
  ScriptedUi ui{transcript.Sink()};
  std::vector<Step> steps;
  std::unique_ptr<StepPlayer> player;
  int launches = 0, outerActivations = 0, innerActivations = 0;
};

TEST_F(StepPlayerTest, NestedScreenTakesTheFollowingStepsUntilItCloses) {
  Play(R"([{"click": "sbtNested"}, {"show": "edits", "screen": "PLB"}, {"click": "sbtOk"},
           {"activate": true, "screen": "PLA"}, {"col": "CODIGO"}, {"close": true}])");
  // The click on sbtNested does not return until PLB closes, so steps 1 and 2 are played on PLB
  // and steps 3 to 5 on PLA again. The second activation selects NOME once more, but no column
  // line appears because that column was already selected.
  EXPECT_THAT(transcript.Lines(),
              ElementsAre("launch", "open PLA", "activate PLA", "column NOME", "open PLB",
                          "activate PLB", "column NOME", " edtNome=\"ARROZ\"", "closed PLB",
                          "activate PLA", "column CODIGO", "closed PLA"));
  // PLA counts one activation on opening and one from the explicit activate step.
  EXPECT_EQ(outerActivations, 2);
  EXPECT_EQ(innerActivations, 1);
}

TEST_F(StepPlayerTest, DisabledClickIsReportedAndDoesNothing) {
  Play(R"([{"click": "sbtNo"}, {"show": "controls"}])");
  EXPECT_THAT(transcript.Lines(),
              IsSupersetOf({"disabled sbtNo", "controls", " sbtNested=1", " sbtNo=0", " sbtOk=1"}));
}

TEST_F(StepPlayerTest, StepsRunningOutLeaveTheScreenOpenAndALaunchFollowsAClose) {
  Play(R"([{"close": true}, {"launch": []}, {"row": 2}])");
  EXPECT_EQ(launches, 2);
  // The second launch has no closed line because the steps end with PLA open, yet launches is 2,
  // so its ShowModal returned all the same.
  EXPECT_THAT(transcript.Lines(),
              ElementsAre("launch", "open PLA", "activate PLA", "column NOME", "closed PLA",
                          "launch", "open PLA", "activate PLA", "column NOME"));
}

struct FailureCase {
  const char* steps;
  const char* failure;
};

// GoogleTest finds this by its name and prints the expected message for a case instead of its raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.failure;
}

class StepFailures : public StepPlayerTest, public ::testing::WithParamInterface<FailureCase> {};

// The callback raises launches only after outer.ShowModal() returns. A count of 1 therefore shows
// that the failure left Play after the screen had unwound, not by an exception thrown through the
// modal call.
TEST_P(StepFailures, FailTheScenarioAndStopIt) {
  EXPECT_THAT([&] { Play(GetParam().steps); },
              ::testing::ThrowsMessage<ScenarioFailure>(HasSubstr(GetParam().failure)));
  // The screens unwound: the launch returned, and no later step was played.
  EXPECT_EQ(launches, 1);
  // The first case is the one that opens PLB; its third step would close it, so this line would
  // betray a step played after the failure.
  for (const std::string& line : transcript.Lines()) EXPECT_NE(line, "closed PLB");
}

// Step numbers in the messages count from 0, and a suffix such as .screen or .launch names the
// offending field within the step.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepFailures,
    ::testing::Values(
        FailureCase{R"([{"click": "sbtNested"}, {"click": "sbtOk", "screen": "PLA"},
                        {"click": "sbtOk"}])",
                    "$.steps[1].screen: expected PLA, but PLB is active"},
        FailureCase{R"([{"click": "sbtNada"}])",
                    "$.steps[0]: no button or menu item sbtNada on PLA"},
        FailureCase{R"([{"dump": "cdsNada"}])", "$.steps[0]: PLA has no record set cdsNada"},
        FailureCase{R"([{"launch": []}])", "$.steps[0].launch: a launch needs every screen closed"},
        FailureCase{R"([{"close": true}, {"row": 1}])", "$.steps[1]: no screen is open"},
        // The grid refuses a field it does not show; the runner names the step.
        FailureCase{R"([{"col": "PRECO"}])", "$.steps[0]: "}));

TEST_F(StepPlayerTest, WithoutThePackageALaunchFails) {
  // With no steps and an empty launch callback, the launch itself is the one thing left to fail.
  steps = ParseSteps(nlohmann::json::parse("[]"), "$.steps");
  StepPlayer unbuilt(steps, transcript, {});
  unbuilt.Install(ui);
  EXPECT_THAT([&] { unbuilt.Play(Variant(VariantArray{})); },
              ::testing::ThrowsMessage<ScenarioFailure>(HasSubstr("Pkg_pla08000 is not built")));
}

}  // namespace
}  // namespace rg::scenario
