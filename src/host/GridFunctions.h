#pragma once
// Host functions over the data grid that the screens call by these names.
#include <string>
#include <string_view>

namespace rg {

class TDBSortGrid;

// The index in the grid's columns of the column showing `field` (letter case ignored);
// -1 when no column shows it.
int IndiceCol(TDBSortGrid& grid, std::string_view field);

// The text in that column's cell of the current row: the cell editor's text, typing
// included, when the editor is open on that cell; otherwise the field's edit text (what
// typing into the cell continues from), or its display text when `displayText` is true.
// "" when no column shows the field or the grid has no current row.
std::string GridText(TDBSortGrid& grid, std::string_view field, bool displayText);

}  // namespace rg
