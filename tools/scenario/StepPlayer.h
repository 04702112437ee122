#pragma once
// Plays a scenario's steps as a person would: the scripted Ui's modal loop hands every
// screen that opens to this player, which activates it and feeds it steps until it
// closes or the steps run out. A screen opened by a step nests: its own loop takes the
// following steps, and the outer screen resumes once it has closed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/scenario/Scenario.h"
#include "tools/scenario/TranscriptOutput.h"

namespace rg {
class TForm;
class ScriptedUi;
}  // namespace rg

namespace rg::scenario {

// Starts the package with a launch array, as the host's menu does.
using Launcher = std::function<void(const Variant& launch)>;

class StepPlayer {
 public:
  // Without a launcher (the package is not built) a launch fails the scenario.
  StepPlayer(const std::vector<Step>& steps, TranscriptOutput& transcript, Launcher launcher);

  // Makes this player the Ui's modal loop.
  void Install(ScriptedUi& ui);

  // Launches with `launch` when given, then plays the steps left at top level (only
  // launches are possible there). Raises ScenarioFailure for a step that cannot be
  // played; the steps after it are not played.
  void Play(const std::optional<Variant>& launch);

 private:
  void Launch(const Variant& launch);
  void Drive(TForm& form);
  void PlayOn(TForm& form, const Step& step);
  void PlayOnGrid(TForm& form, const Step& step);
  void Click(TForm& form, const std::string& name);
  void Shortcut(TForm& form, const std::string& text);
  void Show(TForm& form, const std::string& view);
  void Print(const std::vector<std::string>& lines);
  void CheckScreen(const Step& step) const;
  std::string ActiveCode() const;

  const std::vector<Step>& steps_;
  TranscriptOutput& transcript_;
  Launcher launcher_;
  size_t next_ = 0;
  std::vector<TForm*> open_;  // innermost last
  // Set by the first failure inside a modal loop; every loop then returns at once so the
  // screens unwind, and Play raises it at top level.
  std::optional<std::string> failure_;
};

}  // namespace rg::scenario
