#pragma once
// The grid model as Qt sees it: one row per record of the view, one column per grid
// column (hidden ones included, the view hides them). Cell text and pictures come from
// the grid's own drawing, so whatever the screen's drawing handler decides is what Qt
// paints. The record set tells changes after they happened, so the model keeps the
// counts it last reported and moves them only between Qt's begin and end calls.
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
  // Catches up with changes nobody announced (a data source bound to another set, or
  // none); cheap when nothing changed.
  void Resync();

 signals:
  void currentCellChanged(const QModelIndex& current);
  void columnsReset();
  void columnAttributesChanged(int column);

 private:
  int LiveRowCount() const;
  CellContent Draw(const QModelIndex& index) const;
  void Reset();
  void RowChanged(int row);
  void CurrentMoved();

  void CurrentColumnChanged(TDBSortGrid&) override;
  void EditorOpened(TDBSortGrid&) override { RowChanged(currentRow_); }
  void EditorClosed(TDBSortGrid&) override { RowChanged(currentRow_); }
  void EditorTextChanged(TDBSortGrid&) override { RowChanged(currentRow_); }
  void ColumnsAboutToChange(TDBSortGrid&) override;
  void ColumnsChanged(TDBSortGrid&) override;
  void ColumnAttributesChanged(TDBSortGrid&, int column) override;

  void StateChanged(TDataSet&) override { Resync(); }
  void DataSetChanged(TDataSet&) override { Reset(); }
  void Scrolled(TDataSet&) override { CurrentMoved(); }
  void RecordChanged(TDataSet&, TField*) override;
  void DataSetDestroying(TDataSet&) override;

  TDBSortGrid& grid_;
  TDataSource* source_;
  int rows_ = 0;
  int columns_ = 0;
  int currentRow_ = -1;  // 0-based, as last reported
  bool resetting_ = false;
  bool setGone_ = false;
};

}  // namespace rg::desktop
