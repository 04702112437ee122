#pragma once
// The table a person works in. Keys, clicks and title clicks go to the grid's user
// entry points rather than to Qt's own editing and navigation, so the screen's key
// handlers, column exits and cell editor behave exactly as in the tests and the
// scenario runner. The view only follows the grid's current cell, and tells the grid
// how many rows a page holds.
#include <QTableView>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop/GridModel.h"

namespace rg::desktop {

class GridView : public QTableView {
  Q_OBJECT

 public:
  explicit GridView(TDBSortGrid& grid, QWidget* parent = nullptr);

  GridModel& Model() { return model_; }
  // Hidden columns and widths: the width a person gave a column (remembered per screen),
  // else the grid's, never narrower than its title or, for numbers, than its values.
  void ApplyColumns();
  void ApplyColumn(int column);
  void FollowCurrentCell();
  // The width the values of a column of numbers need to show whole (over its first rows
  // in a huge grid), or over rows first to last.
  int NumberWidth(int column) const;
  int NumberWidth(int column, int first, int last) const;

 signals:
  // A person acted on the grid; the screen's controls may have changed.
  void userActed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ColumnResized(int column, int oldWidth, int newWidth);
  // Cells whose numbers may have grown, 0-based and inclusive.
  struct CellRange {
    int firstRow, lastRow, firstColumn, lastColumn;
    bool operator==(const CellRange&) const = default;
  };
  void FitNumbersLater(const CellRange& cells);
  void FitNumbers();
  void Act(const std::function<void()>& input);
  void TitleClicked(int section);
  void ClickCell(const QModelIndex& index, const QPoint& position);
  std::string FieldOf(int column) const;

  GridModel model_;
  QString screen_;
  std::map<std::string, int> personWidths_;
  bool applying_ = false;
  bool fitPending_ = false;
  // Cells changed since the last widening.
  std::vector<CellRange> cellsToFit_;
};

}  // namespace rg::desktop
