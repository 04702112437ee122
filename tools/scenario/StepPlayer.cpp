/*
 * Plays parsed steps against the forms and writes what happens to the transcript. Play works at
 * top level, where it can only launch; a screen that opens reaches Drive through the Ui's driver,
 * and Drive feeds it steps through PlayOn. Play and all nested Drive calls share next_, so a step
 * is taken once, by whichever loop is innermost at the time. They also share failure_, which Drive
 * sets instead of throwing and which ends the loops one after another. Install has to come before
 * Play, or the screens a launch opens will not reach this player.
 */
#include "tools/scenario/StepPlayer.h"

#include "host/DBSortGrid.h"
#include "host/Dispatcher.h"
#include "host/Forms.h"
#include "host/Keys.h"
#include "host/ScreenContents.h"
#include "testsupport/ScriptedUi.h"
#include "tools/scenario/Printers.h"
#include "tools/scenario/ScenarioErrors.h"
#include "tools/scenario/StepParse.h"

namespace rg::scenario {
namespace {

// Prints `column F` whenever the grid's current column changes while its screen is the
// active one, whoever moved it.
class ColumnEcho : public GridObserver {
 public:
  ColumnEcho(TDBSortGrid& grid, std::function<bool()> active, TranscriptOutput& transcript)
      : grid_(grid), active_(std::move(active)), transcript_(transcript) {
    // The grid now refers to this object by address, which is why copying is deleted and the
    // destructor must unregister.
    grid_.AddObserver(this);
  }
  ~ColumnEcho() override { grid_.RemoveObserver(this); }
  ColumnEcho(const ColumnEcho&) = delete;
  ColumnEcho& operator=(const ColumnEcho&) = delete;

  void CurrentColumnChanged(TDBSortGrid& grid) override {
    // Column changes on an outer screen stay silent while an inner one is open.
    if (!active_()) return;
    if (const TColumn* column = grid.SelectedColumn())
      transcript_.Line("column " + column->FieldName());
  }

 private:
  TDBSortGrid& grid_;
  std::function<bool()> active_;
  TranscriptOutput& transcript_;
};

// Keeps a form on the list of open screens for the length of one Drive call, also when that call
// ends early. Screens nest strictly, so the last entry is the object's own form when it is popped.
class OpenScreen {
 public:
  OpenScreen(std::vector<TForm*>& open, TForm& form) : open_(open) { open_.push_back(&form); }
  ~OpenScreen() { open_.pop_back(); }
  OpenScreen(const OpenScreen&) = delete;
  OpenScreen& operator=(const OpenScreen&) = delete;

 private:
  std::vector<TForm*>& open_;
};

TDBSortGrid& RequireGrid(const TForm& form) {
  TDBSortGrid* grid = GridOf(form);
  if (!grid) throw ScenarioFailure(form.ScreenCode() + " has no grid");
  return *grid;
}

// A person can only click what the grid shows: a step naming anything else is a fault
// of the scenario, not an action to play.
void RequireColumn(const TDBSortGrid& grid, const std::string& field) {
  const TColumn* column = grid.ColumnByField(field);
  if (!column || !column->Visible())
    throw ScenarioFailure(grid.Name() + " shows no column " + field);
}

// Valid rows run from 1 to RowCount, so an empty grid refuses every row. Row 4 of a grid with 3
// rows fails with "has no row 4 (it shows 3)".
void RequireRow(const TDBSortGrid& grid, int row) {
  if (row < 1 || row > grid.RowCount())
    throw ScenarioFailure(grid.Name() + " has no row " + std::to_string(row) + " (it shows " +
                          std::to_string(grid.RowCount()) + ")");
}

TDataSet& RequireDataSet(TForm& form, const std::string& name) {
  // A form that does not implement ScreenContents ends in the same failure as an unknown name.
  auto* inspection = dynamic_cast<ScreenContents*>(&form);
  TDataSet* set = inspection ? inspection->FindDataSet(name) : nullptr;
  if (!set) throw ScenarioFailure(form.ScreenCode() + " has no record set " + name);
  return *set;
}

// A failure names the step it happened in, unless it already names a part of it.
std::string AtStep(const Step& step, const std::string& message) {
  // CheckScreen's messages, for one, already begin with the step's path and pass unchanged.
  return message.starts_with(step.path) ? message : step.path + ": " + message;
}

// Must agree with the cases of PlayOnGrid: a kind listed here without a case there ends in that
// switch's default and fails.
bool IsGridStep(StepKind kind) {
  switch (kind) {
    case StepKind::Col:
    case StepKind::Row:
    case StepKind::Type:
    case StepKind::Key:
    case StepKind::Button:
    case StepKind::DblClick:
    case StepKind::Title:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Steps and transcript are held by reference and must outlive the player; the launcher is the
// player's own.
StepPlayer::StepPlayer(const std::vector<Step>& steps, TranscriptOutput& transcript,
                       Launcher launcher)
    : steps_(steps), transcript_(transcript), launcher_(std::move(launcher)) {}

void StepPlayer::Install(ScriptedUi& ui) {
  // The driver captures this, so the player must stay alive and in place for as long as the Ui may
  // open a screen.
  ui.Driver = [this](TForm& form) { Drive(form); };
}

void StepPlayer::Play(const std::optional<Variant>& launch) {
  if (launch) Launch(*launch);
  // Drive records its failures instead of throwing them, so failure_ has to be tested after each
  // launch. next_ may have jumped far ahead by then, past the steps the opened screens took.
  while (!failure_ && next_ < steps_.size()) {
    const Step& step = steps_[next_++];
    if (step.kind != StepKind::Launch) {
      failure_ = step.path + ": no screen is open";
      break;
    }
    CheckScreen(step);
    Launch(step.launch);
  }
  if (failure_) throw ScenarioFailure(*failure_);
}

void StepPlayer::Launch(const Variant& launch) {
  // Written before the launcher is tested, so the transcript shows the attempt even when there is
  // nothing to launch.
  transcript_.Line("launch");
  if (!launcher_) throw ScenarioFailure("the package Pkg_pla08000 is not built, nothing to launch");
  // The host starts the package from a menu, so whatever escapes it is shown as any
  // unhandled error of a user action is.
  RunUserAction([&] { launcher_(launch); });
}

std::string StepPlayer::ActiveCode() const {
  return open_.empty() ? std::string() : open_.back()->ScreenCode();
}

// A step without "screen" plays on whatever is active. At top level ActiveCode is empty, so a step
// that names a screen there fails with "no screen is open".
void StepPlayer::CheckScreen(const Step& step) const {
  if (!step.screen || *step.screen == ActiveCode()) return;
  const std::string active = open_.empty() ? "no screen is open" : ActiveCode() + " is active";
  throw ScenarioFailure(step.path + ".screen: expected " + *step.screen + ", but " + active);
}

void StepPlayer::Drive(TForm& form) {
  // After a failure, a screen that still opens returns at once, with no transcript line and no
  // activation.
  if (failure_) return;
  OpenScreen scope(open_, form);
  const std::string code = form.ScreenCode();
  try {
    transcript_.Line("open " + code);
    // Set up before UserActivate so that column changes made during activation are printed too. It
    // stays empty for a screen without a grid.
    std::optional<ColumnEcho> echo;
    if (TDBSortGrid* grid = GridOf(form))
      echo.emplace(
          *grid, [this, &form] { return !open_.empty() && open_.back() == &form; }, transcript_);
    transcript_.Line("activate " + code);
    form.UserActivate();
    while (!failure_ && !form.IsClosed() && next_ < steps_.size()) {
      // next_ moves on before the step is played, because playing it may open another screen whose
      // Drive starts from next_. If step 1 is a click that opens a screen, that screen begins with
      // step 2, and this loop resumes after the last step taken inside.
      const Step& step = steps_[next_++];
      try {
        CheckScreen(step);
        PlayOn(form, step);
      } catch (const std::exception& e) {
        // Puts the step's path on whatever was thrown; the outer handler then stores the text in
        // failure_.
        throw ScenarioFailure(AtStep(step, e.what()));
      }
    }
    // A screen still open when the steps run out gets no "closed" line.
    if (form.IsClosed()) transcript_.Line("closed " + code);
  } catch (const std::exception& e) {
    // Nothing may unwind through the screen that called the modal loop: record the
    // failure and let every open screen return.
    if (!failure_) failure_ = e.what();
  }
}

void StepPlayer::PlayOn(TForm& form, const Step& step) {
  // Grid steps go first because they share the need for a grid; the switch below handles only the
  // others.
  if (IsGridStep(step.kind)) return PlayOnGrid(form, step);
  switch (step.kind) {
    case StepKind::Click:
      return Click(form, step.text);
    case StepKind::Shortcut:
      return Shortcut(form, step.text);
    case StepKind::Close:
      form.UserClose();
      return;
    case StepKind::Activate:
      transcript_.Line("activate " + form.ScreenCode());
      form.UserActivate();
      return;
    case StepKind::Launch:
      // Only Play can launch, since its loop runs with no screen open.
      throw ScenarioFailure(step.path + ".launch: a launch needs every screen closed, but " +
                            form.ScreenCode() + " is open");
    case StepKind::Dump:
      return Print(DumpLines(step.text, RequireDataSet(form, step.text)));
    case StepKind::Show:
      return Show(form, step.text);
    default:
      throw ScenarioFailure(step.path + ": this step cannot be played");
  }
}

void StepPlayer::PlayOnGrid(TForm& form, const Step& step) {
  TDBSortGrid& grid = RequireGrid(form);
  switch (step.kind) {
    case StepKind::Col:
      RequireColumn(grid, step.text);
      grid.UserSelectColumn(step.text);
      return;
    case StepKind::Row:
      RequireRow(grid, step.row);
      grid.UserSelectRow(step.row);
      return;
    case StepKind::Type:
      grid.UserType(step.text, step.replace);
      return;
    case StepKind::Key:
      // ReadValue has accepted only names VirtualKey knows, so the optional holds a value. The
      // flags are passed by position: shift, ctrl, alt.
      grid.UserKey(*VirtualKey(step.text), ShiftState{step.shift, step.ctrl, step.alt});
      return;
    case StepKind::Button:
      grid.UserClickEditButton();
      return;
    case StepKind::DblClick:
      grid.UserDoubleClick();
      return;
    case StepKind::Title:
      RequireColumn(grid, step.text);
      grid.UserClickTitle(step.text);
      return;
    default:
      throw ScenarioFailure(step.path + ": this step cannot be played on the grid");
  }
}

void StepPlayer::Click(TForm& form, const std::string& name) {
  // The cast gives null both for a name the form does not have and for a component that cannot be
  // clicked, so one test covers the two.
  auto* target = dynamic_cast<TClickControl*>(form.FindComponent(name));
  if (!target) throw ScenarioFailure("no button or menu item " + name + " on " + form.ScreenCode());
  // A disabled or hidden target is an outcome to record, not a failure: the line is written and
  // play goes on with the next step.
  if (!target->Enabled || !target->Visible) {
    transcript_.Line("disabled " + target->Name());
    return;
  }
  form.UserClick(name);
}

void StepPlayer::Shortcut(TForm& form, const std::string& text) {
  const std::optional<int> shortCut = TextToShortCut(text);
  if (!shortCut) throw ScenarioFailure("'" + text + "' is not a shortcut");
  bool enabled = false;
  const TMenuItem* disabled = nullptr;
  // Several items may share a shortcut, so all are looked at. One usable item is enough to press
  // it; only when every match is disabled or hidden is the first of them reported. With no match
  // at all the shortcut still goes to the form.
  for (const TMenuItem* item : form.MenuItems()) {
    if (item->ShortCut != *shortCut) continue;
    if (item->Enabled && item->Visible)
      enabled = true;
    else if (!disabled)
      disabled = item;
  }
  if (!enabled && disabled) {
    transcript_.Line("disabled " + disabled->Name());
    return;
  }
  form.UserShortcut(text);
}

// The names repeat kViews in the step parser, which refuses others earlier, so the last line is
// reached only if the two lists differ.
void StepPlayer::Show(TForm& form, const std::string& view) {
  if (view == "controls") return Print(ControlLines(form));
  if (view == "grid") return Print(GridLines(RequireGrid(form)));
  if (view == "edits") return Print(EditLines(form));
  if (view == "state") return Print(StateLines(form));
  throw ScenarioFailure("no view " + view);
}

void StepPlayer::Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) transcript_.Line(line);
}

}  // namespace rg::scenario
