#include "desktop/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "desktop/GridDelegate.h"
#include "desktop/KeyMap.h"
#include "desktop/UserActions.h"

namespace rg::desktop {
namespace {

// Text that a keystroke types: printable characters without Ctrl or Alt. Everything
// else is a key for the grid's KeyDown.
bool TypesText(const QKeyEvent& event) {
  const ShiftState shift = ShiftOf(event.modifiers());
  if (shift.ctrl || shift.alt || event.text().isEmpty()) return false;
  const QChar first = event.text().front();
  return first.isPrint() && event.key() != Qt::Key_Space;
}

}  // namespace

GridView::GridView(TDBSortGrid& grid, QWidget* parent) : QTableView(parent), model_(grid) {
  setModel(&model_);
  setItemDelegate(new GridDelegate(this));
  setEditTriggers(NoEditTriggers);
  setSelectionBehavior(SelectRows);
  setSelectionMode(SingleSelection);
  setTabKeyNavigation(true);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::TitleClicked);
  connect(&model_, &GridModel::currentCellChanged, this, &GridView::FollowCurrentCell);
  connect(&model_, &GridModel::columnsReset, this, &GridView::ApplyColumns);
  connect(&model_, &GridModel::modelReset, this, &GridView::ApplyColumns);
  connect(&model_, &GridModel::columnAttributesChanged, this, [this] { ApplyColumns(); });
  ApplyColumns();
  FollowCurrentCell();
}

void GridView::ApplyColumns() {
  const TColumns& columns = model_.Grid().Columns();
  for (int i = 0; i < columns.Count() && i < model_.columnCount(); ++i) {
    setColumnHidden(i, !columns[i].Visible());
    if (columns[i].Width() > 0) setColumnWidth(i, columns[i].Width());
  }
}

void GridView::FollowCurrentCell() {
  const QModelIndex current = model_.CurrentIndex();
  if (!current.isValid()) {
    selectionModel()->clear();
    return;
  }
  selectionModel()->setCurrentIndex(
      current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(current);
}

std::string GridView::FieldOf(int column) const {
  return model_.Grid().Columns()[column].FieldName();
}

// Tab and Shift+Tab are the grid's column moves, not the dialog's focus chain.
bool GridView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      event->accept();
      return true;
    }
  }
  return QTableView::event(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  const UserActionScope acting;
  TDBSortGrid& grid = model_.Grid();
  if (TypesText(*event)) {
    // As in any grid a person knows: the first character typed into a cell whose
    // editor is closed replaces its text; later ones go on from there (F2 keeps it).
    grid.UserType(event->text().toStdString(), !grid.EditorMode());
  } else if (const std::optional<int> key = VirtualKey(event->key())) {
    ShiftState shift = ShiftOf(event->modifiers());
    if (event->key() == Qt::Key_Backtab) shift.shift = true;
    grid.UserKey(*key, shift);
  } else {
    QTableView::keyPressEvent(event);
    return;
  }
  event->accept();
  model_.Resync();
  FollowCurrentCell();
  emit userActed();
}

void GridView::ClickCell(const QModelIndex& index, const QPoint& position) {
  TDBSortGrid& grid = model_.Grid();
  const bool sameRow = index.row() + 1 == grid.Row();
  const bool sameCell = sameRow && index.column() == grid.SelectedIndex();
  if (sameCell && index.data(GridModel::EditButtonRole).toBool() &&
      GridDelegate::EditButtonRect(visualRect(index)).contains(position)) {
    grid.UserClickEditButton();
    return;
  }
  // A refused move (the row would not post, the column would not exit) stops here, as
  // the grid keeps the cell it had.
  if (!sameRow && !grid.UserSelectRow(index.row() + 1)) return;
  if (index.column() != grid.SelectedIndex()) grid.UserSelectColumn(FieldOf(index.column()));
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  const UserActionScope acting;
  ClickCell(index, event->position().toPoint());
  model_.Resync();
  FollowCurrentCell();
  emit userActed();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  const UserActionScope acting;
  model_.Grid().UserDoubleClick();
  model_.Resync();
  FollowCurrentCell();
  emit userActed();
}

void GridView::TitleClicked(int section) {
  if (section < 0 || section >= model_.Grid().Columns().Count()) return;
  const UserActionScope acting;
  model_.Grid().UserClickTitle(FieldOf(section));
  model_.Resync();
  FollowCurrentCell();
  emit userActed();
}

}  // namespace rg::desktop
