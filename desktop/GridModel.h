#pragma once
// The grid model as Qt sees it: one row per record of the view, one column per grid
// column (hidden ones included, the view hides them). Cell text and pictures come from
// the grid's own drawing, so whatever the screen's drawing handler decides is what Qt
// paints. Rows entering and leaving the view arrive from the set before and after the
// change, as Qt's inserts and removals; only a change of the whole view resets the model.
// The set changes without a word while its display is suspended and tells a whole
// change after it happened, so the model answers the counts it last reported and moves
// them only between Qt's begin and end calls.
#include <QAbstractTableModel>

#include "host/DBSortGrid.h"
#include "platform/DataSet.h"

namespace rg::desktop {

class GridModel : public QAbstractTableModel, private GridObserver, private DataSetObserver {
  Q_OBJECT

 public:
  enum Role {
    // True for the cell under the open cell editor.
    EditingRole = Qt::UserRole + 1,
    // True where the column offers its ellipsis button.
    EditButtonRole,
    // True for the grid's current cell.
    CurrentRole,
    // True for columns of numbers, which must never be cut.
    NumberRole,
  };

  explicit GridModel(TDBSortGrid& grid, QObject* parent = nullptr);
  ~GridModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  TDBSortGrid& Grid() const { return grid_; }
  // The grid's current cell (the set's record and the selected column); invalid while
  // the set is empty or no column is selected.
  QModelIndex CurrentIndex() const;
  // Redraws the current row and the one current before, and tells the current cell.
  // Runs after each of the person's actions too: the screen's drawing handler may read
  // more than the set.
  void FollowCursor();

 signals:
  void currentCellChanged(const QModelIndex& current);
  void columnAttributesChanged(int column);

 private:
  CellContent Draw(const QModelIndex& index) const;
  void TakeCounts(int rows);
  void Reset(int rows);
  void RowChanged(int row);
  void FollowDataSource();

  void CurrentColumnChanged(TDBSortGrid&) override;
  void EditorOpened(TDBSortGrid&) override { RowChanged(currentRow_); }
  void EditorClosed(TDBSortGrid&) override { RowChanged(currentRow_); }
  void EditorTextChanged(TDBSortGrid&) override { RowChanged(currentRow_); }
  void ColumnsAboutToChange(TDBSortGrid&) override;
  void ColumnsChanged(TDBSortGrid&) override;
  void ColumnAttributesChanged(TDBSortGrid&, int column) override;

  void StateChanged(TDataSet&) override { FollowCursor(); }
  void DataSetChanged(TDataSet&) override { Reset(grid_.RowCount()); }
  void RowInserting(TDataSet&, int recNo) override;
  void RowInserted(TDataSet&, int recNo) override;
  void RowDeleting(TDataSet&, int recNo) override;
  void RowDeleted(TDataSet&, int recNo) override;
  void RowValuesChanged(TDataSet&, int recNo) override { RowChanged(recNo - 1); }
  void RowsChanged(TDataSet&) override { FollowCursor(); }
  void Scrolled(TDataSet&) override { FollowCursor(); }
  void RecordChanged(TDataSet&, TField*) override { RowChanged(currentRow_); }
  void DataSetDestroying(TDataSet&) override { Reset(0); }

  TDBSortGrid& grid_;
  TDataSource* source_ = nullptr;  // the grid's, followed when the grid is rebound
  int rows_ = 0;
  int columns_ = 0;
  int currentRow_ = -1;  // 0-based, as last reported
};

}  // namespace rg::desktop
