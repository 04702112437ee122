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
    : QAbstractTableModel(parent), grid_(grid), source_(grid.DataSource()) {
  grid_.AddObserver(this);
  if (source_ != nullptr) source_->AddListener(this);
  rows_ = LiveRowCount();
  columns_ = grid_.Columns().Count();
  currentRow_ = grid_.Row() - 1;
}

GridModel::~GridModel() {
  grid_.RemoveObserver(this);
  if (source_ != nullptr) source_->RemoveListener(this);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

int GridModel::LiveRowCount() const {
  if (setGone_) return 0;
  const TDataSet* set = grid_.DataSet();
  return set != nullptr && set->Active() ? grid_.RowCount() : 0;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  // A view may ask for a cell the set dropped a moment before the model was told.
  if (!index.isValid() || index.row() >= LiveRowCount() ||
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
    return RowMark(setGone_ ? nullptr : grid_.DataSet(), section == currentRow_, section);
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

void GridModel::Resync() {
  if (resetting_) return;
  if (LiveRowCount() != rows_ || grid_.Columns().Count() != columns_) {
    Reset();
    return;
  }
  CurrentMoved();
}

void GridModel::Reset() {
  if (resetting_) return;
  beginResetModel();
  rows_ = LiveRowCount();
  columns_ = grid_.Columns().Count();
  currentRow_ = rows_ > 0 ? grid_.Row() - 1 : -1;
  endResetModel();
  emit currentCellChanged(CurrentIndex());
}

void GridModel::RowChanged(int row) {
  if (resetting_ || row < 0 || row >= rows_ || columns_ == 0) return;
  emit dataChanged(index(row, 0), index(row, columns_ - 1));
  emit headerDataChanged(Qt::Vertical, row, row);
}

// The old and the new current row both redraw: the drawing handler sees whether a row
// is current, and screens paint the current line differently.
void GridModel::CurrentMoved() {
  if (resetting_) return;
  if (LiveRowCount() != rows_) {
    Reset();
    return;
  }
  const int previous = currentRow_;
  currentRow_ = rows_ > 0 ? grid_.Row() - 1 : -1;
  RowChanged(previous);
  if (currentRow_ != previous) RowChanged(currentRow_);
  emit currentCellChanged(CurrentIndex());
}

void GridModel::RecordChanged(TDataSet&, TField*) {
  if (LiveRowCount() != rows_) {
    Reset();
    return;
  }
  RowChanged(currentRow_);
}

void GridModel::DataSetDestroying(TDataSet&) {
  setGone_ = true;
  Reset();
  setGone_ = false;
  // The source forgets the set right after this; until a new one is bound, the model
  // reads the grid, which then has no set and answers no rows.
}

void GridModel::CurrentColumnChanged(TDBSortGrid&) {
  RowChanged(currentRow_);
  emit currentCellChanged(CurrentIndex());
}

void GridModel::ColumnsAboutToChange(TDBSortGrid&) {
  if (resetting_) return;
  beginResetModel();
  resetting_ = true;
}

void GridModel::ColumnsChanged(TDBSortGrid&) {
  if (!resetting_) return;
  resetting_ = false;
  rows_ = LiveRowCount();
  columns_ = grid_.Columns().Count();
  currentRow_ = rows_ > 0 ? grid_.Row() - 1 : -1;
  endResetModel();
  emit columnsReset();
  emit currentCellChanged(CurrentIndex());
}

void GridModel::ColumnAttributesChanged(TDBSortGrid&, int column) {
  if (resetting_ || column < 0 || column >= columns_) return;
  emit headerDataChanged(Qt::Horizontal, column, column);
  if (rows_ > 0) emit dataChanged(index(0, column), index(rows_ - 1, column));
  emit columnAttributesChanged(column);
}

}  // namespace rg::desktop
