#include "tools/scenario/ScenarioRunner.h"

#include "tools/scenario/Expectations.h"
#include "tools/scenario/ScenarioErrors.h"
#include "tools/scenario/ScenarioFile.h"
#include "tools/scenario/ScenarioHost.h"

namespace rg::scenario {
namespace {

// The screens' own errors never get here: the dispatcher shows them as transcript
// lines. What does is the runner's: a step that could not be played, a host that could
// not be set up.
void Play(const Scenario& scenario, const Launcher& launcher, TranscriptOutput& transcript,
          const RunOptions& options) {
  ScenarioHost host(scenario, transcript, options.demoStore);
  StepPlayer player(scenario.steps, transcript, launcher);
  player.Install(host.Ui());
  try {
    player.Play(scenario.launch);
  } catch (const ScenarioFailure&) {
    transcript.Line("end");
    throw;
  }
  transcript.Line("end");
}

}  // namespace

int RunScenarioFile(const std::filesystem::path& file, const Launcher& launcher, std::ostream& out,
                    std::ostream& err, const RunOptions& options) {
  TranscriptOutput transcript(out);
  try {
    const Scenario scenario = LoadScenario(file);
    Play(scenario, launcher, transcript, options);
    const std::optional<std::string> unmet =
        FirstUnmet(transcript.Lines(), scenario.expect, scenario.expectAbsent);
    if (!unmet) return kPassed;
    out << "FAIL " << *unmet << '\n';
  } catch (const MalformedScenario& e) {
    err << "malformed scenario " << file.string() << ": " << e.what() << '\n';
    return kMalformed;
  } catch (const std::exception& e) {
    out << "FAIL " << e.what() << '\n';
  }
  out.flush();
  return kFailed;
}

}  // namespace rg::scenario
