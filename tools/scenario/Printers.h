#pragma once
// The `dump` and `show` views of the active screen, as transcript lines.
#include <string>
#include <vector>

namespace rg {
class TDataSet;
class TDBSortGrid;
class TForm;
}  // namespace rg

namespace rg::scenario {

using Lines = std::vector<std::string>;

// A header `dump NAME state=edit filter=off rows=2 recno=1`, then one line per row of
// the view with `*` on the current one. Reading the rows moves no cursor and runs no
// event, so dumping never changes what the scenario goes on to do.
Lines DumpLines(const std::string& name, TDataSet& set);

Lines ControlLines(const TForm& form);
// Raises ScenarioFailure when the form has no grid.
Lines GridLines(TDBSortGrid& grid);
Lines EditLines(const TForm& form);
// Raises ScenarioFailure when the screen does not show its state.
Lines StateLines(TForm& form);

// The grid a person types into on this form: its first data grid; null when it has none.
TDBSortGrid* GridOf(const TForm& form);

}  // namespace rg::scenario
