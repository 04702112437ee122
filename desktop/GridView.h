#pragma once
// The table a person works in. Keys, clicks and title clicks go to the grid's user
// entry points rather than to Qt's own editing and navigation, so the screen's key
// handlers, column exits and cell editor behave exactly as in the tests and the
// scenario runner. The view only follows the grid's current cell.
#include <QTableView>

#include "desktop/GridModel.h"

namespace rg::desktop {

class GridView : public QTableView {
  Q_OBJECT

 public:
  explicit GridView(TDBSortGrid& grid, QWidget* parent = nullptr);

  GridModel& Model() { return model_; }
  // Column widths and hidden columns from the grid's columns.
  void ApplyColumns();
  void FollowCurrentCell();

 signals:
  // A person acted on the grid; the screen's controls may have changed.
  void userActed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void TitleClicked(int section);
  void ClickCell(const QModelIndex& index, const QPoint& position);
  std::string FieldOf(int column) const;

  GridModel model_;
};

}  // namespace rg::desktop
