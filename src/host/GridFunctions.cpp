/*
 * Answers a column's index or its current-row text by field name, giving -1 or an empty text when
 * no column shows the field.
 */
#include "host/GridFunctions.h"

#include "host/DBSortGrid.h"

namespace rg {

int IndiceCol(TDBSortGrid& grid, std::string_view field) {
  const TColumn* column = grid.ColumnByField(field);
  return column != nullptr ? column->Index() : -1;
}

std::string GridText(TDBSortGrid& grid, std::string_view field, bool displayText) {
  const TColumn* column = grid.ColumnByField(field);
  if (column == nullptr || grid.RowCount() == 0) return {};
  // Typed text not yet written to the field counts, whatever displayText says.
  if (grid.EditorMode() && column == grid.SelectedColumn()) return grid.EditorText();
  const TField* shown = column->Field();
  if (shown == nullptr) return {};
  return displayText ? shown->DisplayText() : shown->EditText();
}

}  // namespace rg
