#include "desktop/GridModel.h"

#include <QString>

#include "platform/Errors.h"

namespace rg::desktop {
namespace {

Qt::Alignment AlignmentOf(TAlignment alignment) {
  switch (alignment) {
    case TAlignment::taRightJustify:
      return Qt::AlignRight | Qt::AlignVCenter;
    case TAlignment::taCenter:
      return Qt::AlignCenter;
    case TAlignment::taLeftJustify:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

bool ShowsNumbers(const TColumn& column) {
  const TField* field = column.Field();
  return field != nullptr &&
         (field->DataType() == FieldType::Float || field->DataType() == FieldType::Integer);
}

// Numbers line up on their decimals, as the platform's grid shows float fields.
Qt::Alignment CellAlignment(const TColumn& column) {
  return ShowsNumbers(column) ? Qt::AlignRight | Qt::AlignVCenter
                              : Qt::AlignLeft | Qt::AlignVCenter;
}

// The row header marks the current line, and tells a line in edit or a new one apart,
// as the platform's grid indicator does.
QString RowMark(const TDataSet* set, bool current, int row) {
  if (!current || set == nullptr) return QString::number(row + 1);
  switch (set->State()) {
    case TDataSetState::Edit:
      return QStringLiteral("✎ %1").arg(row + 1);
    case TDataSetState::Insert:
      return QStringLiteral("✱ %1").arg(row + 1);
    default:
      return QStringLiteral("▶ %1").arg(row + 1);
  }
}

}  // namespace

// Painting must not throw into Qt; a drawing handler that fails shows an empty cell,
// as the platform's grid leaves a cell blank when its drawing raises.
CellContent GridModel::Draw(const QModelIndex& index) const {
  try {
    return grid_.DrawCell(index.row() + 1, index.column());
  } catch (const std::exception&) {
    return {};
  }
}

GridModel::GridModel(TDBSortGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
  grid_.AddObserver(this);
  FollowDataSource();
  rows_ = grid_.RowCount();
  columns_ = grid_.Columns().Count();
  currentRow_ = grid_.Row() - 1;
}

GridModel::~GridModel() {
  grid_.RemoveObserver(this);
  if (source_ != nullptr) source_->RemoveListener(this);
}

// A grid bound to another source rebuilds its columns, so the model moves along there.
void GridModel::FollowDataSource() {
  if (grid_.DataSource() == source_) return;
  if (source_ != nullptr) source_->RemoveListener(this);
  source_ = grid_.DataSource();
  if (source_ != nullptr) source_->AddListener(this);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  // A view may ask for a cell the set dropped a moment before the model was told.
  if (!index.isValid() || index.row() >= grid_.RowCount() ||
      index.column() >= grid_.Columns().Count()) {
    return {};
  }
  const TColumn& column = grid_.Columns()[index.column()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::CheckStateRole: {
      const CellContent content = Draw(index);
      if (role == Qt::DisplayRole) {
        return content.picture == CellPicture::None ? QString::fromStdString(content.text)
                                                    : QVariant();
      }
      if (content.picture == CellPicture::None) return {};
      return content.picture == CellPicture::Checked ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(CellAlignment(column));
    case EditingRole:
      return grid_.EditorMode() && index == CurrentIndex();
    case EditButtonRole:
      return column.ShowsEditButton();
    case CurrentRole:
      return index == CurrentIndex();
    case NumberRole:
      return ShowsNumbers(column);
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < rows_) {
    return RowMark(grid_.DataSet(), section == currentRow_, section);
  }
  if (orientation != Qt::Horizontal || section < 0 || section >= grid_.Columns().Count()) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  const TColumn& column = grid_.Columns()[section];
  if (role == Qt::DisplayRole) return QString::fromStdString(column.Title());
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(AlignmentOf(column.TitleAlignment()));
  }
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  // Nothing is editable through Qt: typing reaches the grid's own cell editor.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QModelIndex GridModel::CurrentIndex() const {
  const int column = grid_.SelectedIndex();
  if (currentRow_ < 0 || currentRow_ >= rows_ || column < 0 || column >= columns_) return {};
  return index(currentRow_, column);
}

// Between Qt's begin and end of a reset: the counts the model reports from now on.
void GridModel::TakeCounts(int rows) {
  rows_ = rows;
  columns_ = grid_.Columns().Count();
  currentRow_ = rows_ > 0 ? grid_.Row() - 1 : -1;
}

void GridModel::Reset(int rows) {
  beginResetModel();
  TakeCounts(rows);
  endResetModel();
  emit currentCellChanged(CurrentIndex());
}

void GridModel::RowInserting(TDataSet&, int recNo) {
  beginInsertRows({}, recNo - 1, recNo - 1);
}

void GridModel::RowInserted(TDataSet&, int recNo) {
  ++rows_;
  if (currentRow_ >= recNo - 1) ++currentRow_;
  endInsertRows();
}

void GridModel::RowDeleting(TDataSet&, int recNo) {
  beginRemoveRows({}, recNo - 1, recNo - 1);
}

// The current row is told again when the set's operation has ended; until then a
// removed current row is no row at all.
void GridModel::RowDeleted(TDataSet&, int recNo) {
  --rows_;
  if (currentRow_ == recNo - 1)
    currentRow_ = -1;
  else if (currentRow_ > recNo - 1)
    --currentRow_;
  endRemoveRows();
}

void GridModel::RowChanged(int row) {
  if (row < 0 || row >= rows_ || columns_ == 0) return;
  emit dataChanged(index(row, 0), index(row, columns_ - 1));
  emit headerDataChanged(Qt::Vertical, row, row);
}

// The old and the new current row both redraw: the drawing handler sees whether a row
// is current, and screens paint the current line differently.
void GridModel::FollowCursor() {
  const int previous = currentRow_;
  currentRow_ = rows_ > 0 ? grid_.Row() - 1 : -1;
  RowChanged(previous);
  if (currentRow_ != previous) RowChanged(currentRow_);
  emit currentCellChanged(CurrentIndex());
}

void GridModel::CurrentColumnChanged(TDBSortGrid&) {
  RowChanged(currentRow_);
  emit currentCellChanged(CurrentIndex());
}

void GridModel::ColumnsAboutToChange(TDBSortGrid&) {
  beginResetModel();
}

void GridModel::ColumnsChanged(TDBSortGrid&) {
  FollowDataSource();
  TakeCounts(grid_.RowCount());
  endResetModel();
  emit currentCellChanged(CurrentIndex());
}

void GridModel::ColumnAttributesChanged(TDBSortGrid&, int column) {
  if (column < 0 || column >= columns_) return;
  emit headerDataChanged(Qt::Horizontal, column, column);
  if (rows_ > 0) emit dataChanged(index(0, column), index(rows_ - 1, column));
  emit columnAttributesChanged(column);
}

}  // namespace rg::desktop
