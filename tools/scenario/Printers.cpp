/*
 * Turns a form and its data sets into transcript text, with a line for each row, control, column
 * or edit. The data set view prints field values, while the grid view goes through DrawCell and so
 * prints what a person sees, pictures included. Rows are counted from 1, and a current row of 0
 * means that there is none.
 */
#include "tools/scenario/Printers.h"

#include "host/DBSortGrid.h"
#include "host/Forms.h"
#include "host/ScreenContents.h"
#include "platform/DataSet.h"
#include "testsupport/Transcript.h"
#include "tools/scenario/ScenarioErrors.h"

namespace rg::scenario {
namespace {

const char* Flag(bool on) {
  return on ? "1" : "0";
}

int ViewRows(const TDataSet& set) {
  return set.Active() ? set.RecordCount() : 0;
}

// Insert state reports no position of its own; the row being inserted is where the
// cursor is, and the view counts it.
int CurrentRow(const TDataSet& set) {
  // A negative RecNo becomes 0, which matches no row, so no line gets the star.
  return ViewRows(set) == 0 ? 0 : std::max(set.RecNo(), 0);
}

std::string RowLine(TDataSet& set, int row, bool current) {
  // The field reads below refer to this row for as long as the scope lives, so it has to stand
  // before the loop.
  DisplayRowScope scope(set, row);
  std::string line = "  " + std::to_string(row) + (current ? "*" : " ");
  for (size_t i = 0; i < set.FieldCount(); ++i) {
    const TField& field = set.Fields(i);
    line += " " + field.FieldName() + "=" + TranscriptValue(field.Value());
  }
  return line;
}

std::string CellText(const CellContent& content) {
  switch (content.picture) {
    case CellPicture::Checked:
      return "[x]";
    case CellPicture::Unchecked:
      return "[ ]";
    case CellPicture::None:
      break;
  }
  return QuoteText(content.text);
}

std::string GridRowLine(TDBSortGrid& grid, int row) {
  std::string line = "  " + std::to_string(row);
  bool first = true;
  for (int column = 0; column < grid.Columns().Count(); ++column) {
    // Hidden columns are skipped but still counted, because DrawCell takes the index among all
    // columns; the separator therefore goes by the first printed cell, not by column 0.
    if (!grid.Columns()[column].Visible()) continue;
    line += (first ? " " : " | ") + CellText(grid.DrawCell(row, column));
    first = false;
  }
  return line;
}

}  // namespace

Lines DumpLines(const std::string& name, TDataSet& set) {
  // Both are needed: a filter switched on with an empty text is reported as off.
  const bool filtered = set.Filtered() && !set.Filter().empty();
  const int rows = ViewRows(set);
  const int current = CurrentRow(set);
  Lines lines{"dump " + name + " state=" + StateName(set.State()) +
              " filter=" + (filtered ? "on" : "off") + " rows=" + std::to_string(rows) +
              " recno=" + std::to_string(current)};
  for (int row = 1; row <= rows; ++row) lines.push_back(RowLine(set, row, row == current));
  return lines;
}

Lines ControlLines(const TForm& form) {
  Lines lines{"controls"};
  for (const TClickControl* control : form.ClickTargets())
    lines.push_back(" " + control->Name() + "=" + Flag(control->Enabled));
  return lines;
}

Lines GridLines(TDBSortGrid& grid) {
  const TColumn* selected = grid.SelectedColumn();
  Lines lines{"grid column=" + (selected ? selected->FieldName() : std::string()) +
              " editing=" + Flag(grid.EditorMode())};
  for (const auto& column : grid.Columns())
    lines.push_back(" " + column->FieldName() + " visible=" + Flag(column->Visible()) +
                    " button=" + Flag(column->ShowsEditButton()));
  const TDataSet* set = grid.DataSet();
  // A grid without a data set, or with a closed one, prints its columns and no rows.
  const int rows = set && set->Active() ? grid.RowCount() : 0;
  for (int row = 1; row <= rows; ++row) lines.push_back(GridRowLine(grid, row));
  return lines;
}

Lines EditLines(const TForm& form) {
  Lines lines;
  for (const TCustomEdit* edit : form.Edits())
    lines.push_back(" " + edit->Name() + "=" + QuoteText(edit->DisplayText()));
  return lines;
}

Lines StateLines(TForm& form) {
  // Screens offer their state through a separate interface, so the form is asked at run time
  // whether it has it.
  const auto* inspection = dynamic_cast<const ScreenContents*>(&form);
  if (!inspection) throw ScenarioFailure(form.ScreenCode() + " does not show its state");
  Lines lines;
  for (const auto& [name, value] : inspection->StateFields())
    lines.push_back(" " + name + "=" + TranscriptValue(value));
  return lines;
}

TDBSortGrid* GridOf(const TForm& form) {
  for (TComponent* component : form.Components())
    if (auto* grid = dynamic_cast<TDBSortGrid*>(component)) return grid;
  return nullptr;
}

}  // namespace rg::scenario
