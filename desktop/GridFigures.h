#pragma once
// The figures under a grid: which line is current, and the totals of the forecast and
// consumed (or withdrawn) quantities of the lines shown with their value at the line's
// unit value. The text being typed into a cell counts already, so the totals follow
// the keyboard.
#include <optional>
#include <string>
#include <vector>

namespace rg {
class TDBSortGrid;
}

namespace rg::desktop {

struct QuantityTotal {
  std::string field;
  std::string title;  // the column's title
  double quantity = 0;
  std::optional<double> value;  // when the set has a unit value
};

struct GridFigures {
  int row = 0;  // 1-based; 0 when the grid is empty
  int rows = 0;
  std::vector<QuantityTotal> totals;

  // The total of `field`, if the grid shows it.
  const QuantityTotal* Find(const std::string& field) const;
};

GridFigures FiguresOf(TDBSortGrid& grid);

// "linha 3 de 13   Prevista 12,50000 (valor 45,00)   Consumida …", in the regional
// separators.
std::string StatusText(const GridFigures& figures);
// "Distribuído 3,00000 de 10,00000, falta 7,00000".
std::string DistributionText(double distributed, double toDistribute);

}  // namespace rg::desktop
