#include "desktop/GridFigures.h"

#include <cmath>

#include "host/DBSortGrid.h"
#include "platform/Format.h"

namespace rg::desktop {
namespace {

// The quantities a person keeps an eye on while entering lines; the columns' titles
// say which is which on each screen.
constexpr const char* kQuantityFields[] = {"QTPREVISRETI", "QTRETIRADA"};
constexpr const char* kUnitValueField = "VRUNILANCTO";

std::string Quantity(double value) {
  return FormatFloat("#,##0.00000", value);
}

// What the open editor holds, read as a number; a text that is not one yet (a lone
// comma) counts as the field's value.
std::optional<double> TypedValue(const TDBSortGrid& grid, const std::string& field) {
  const TColumn* column = grid.SelectedColumn();
  if (!grid.EditorMode() || column == nullptr || column->FieldName() != field) return std::nullopt;
  if (grid.EditorText().empty()) return 0.0;
  return TryStrToFloat(grid.EditorText());
}

}  // namespace

const QuantityTotal* GridFigures::Find(const std::string& field) const {
  for (const QuantityTotal& total : totals) {
    if (total.field == field) return &total;
  }
  return nullptr;
}

GridFigures FiguresOf(TDBSortGrid& grid) {
  GridFigures figures;
  TDataSet* set = grid.DataSet();
  if (set == nullptr || !set->Active()) return figures;
  figures.rows = grid.RowCount();
  figures.row = figures.rows > 0 ? grid.Row() : 0;
  const TField* unitValue = set->FindField(kUnitValueField);
  for (const char* name : kQuantityFields) {
    const TColumn* column = grid.ColumnByField(name);
    const TField* field = set->FindField(name);
    if (column == nullptr || !column->Visible() || field == nullptr) continue;
    QuantityTotal total;
    total.field = name;
    total.title = column->Title();
    if (unitValue != nullptr) total.value = 0.0;
    for (int row = 1; row <= figures.rows; ++row) {
      const DisplayRowScope shown(*set, row);
      double quantity = field->AsFloat();
      if (row == figures.row) quantity = TypedValue(grid, name).value_or(quantity);
      total.quantity += quantity;
      if (unitValue != nullptr) *total.value += quantity * unitValue->AsFloat();
    }
    figures.totals.push_back(std::move(total));
  }
  return figures;
}

std::string StatusText(const GridFigures& figures) {
  std::string text = figures.rows == 0 ? std::string("nenhuma linha")
                                       : "linha " + std::to_string(figures.row) + " de " +
                                             std::to_string(figures.rows);
  for (const QuantityTotal& total : figures.totals) {
    text += "    " + total.title + " " + Quantity(total.quantity);
    if (total.value) text += " (valor " + FormatFloat("#,##0.00", *total.value) + ")";
  }
  return text;
}

std::string DistributionText(double distributed, double toDistribute) {
  // Quantities carry five decimals; below that a difference is the sum's noise, and a
  // "-0,00000" would read as an overshoot.
  const double left = std::round((toDistribute - distributed) * 1e5) / 1e5 + 0.0;
  return "Distribuído " + Quantity(distributed) + " de " + Quantity(toDistribute) + ", falta " +
         Quantity(left == 0 ? 0.0 : left);
}

}  // namespace rg::desktop
