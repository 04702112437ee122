#include "desktop/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "desktop/GridDelegate.h"
#include "desktop/KeyMap.h"
#include "desktop/ScreenMemory.h"
#include "desktop/UserActions.h"
#include "host/Dispatcher.h"
#include "host/Forms.h"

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

// Room the delegate leaves around a cell's text, and the current cell's frame.
constexpr int kCellPadding = 14;
// A whole column is measured over this many rows at most, so a huge grid does not stall
// its opening; a row that changes later is measured wherever it is.
constexpr int kRowsMeasured = 2000;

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
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  if (const TForm* form = grid.Owner()) screen_ = QString::fromStdString(form->ScreenCode());
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &GridView::ColumnResized);
  connect(
      &model_, &GridModel::dataChanged, this,
      [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
        FitNumbersLater({topLeft.row(), bottomRight.row(), topLeft.column(), bottomRight.column()});
      });
  connect(&model_, &GridModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
    FitNumbersLater({first, last, 0, model_.columnCount() - 1});
  });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::TitleClicked);
  connect(&model_, &GridModel::currentCellChanged, this, &GridView::FollowCurrentCell);
  // The grid's new columns end a reset of the model too.
  connect(&model_, &GridModel::modelReset, this, &GridView::ApplyColumns);
  connect(&model_, &GridModel::columnAttributesChanged, this, &GridView::ApplyColumn);
  ApplyColumns();
  FollowCurrentCell();
}

void GridView::ApplyColumns() {
  for (int i = 0; i < model_.Grid().Columns().Count() && i < model_.columnCount(); ++i)
    ApplyColumn(i);
}

void GridView::ApplyColumn(int i) {
  if (i < 0 || i >= model_.Grid().Columns().Count() || i >= model_.columnCount()) return;
  const TColumn& column = model_.Grid().Columns()[i];
  applying_ = true;
  setColumnHidden(i, !column.Visible());
  const std::string& field = column.FieldName();
  if (!personWidths_.contains(field) && !screen_.isEmpty()) {
    const QString gridName = QString::fromStdString(model_.Grid().Name());
    if (const auto width = RememberedColumnWidth(screen_, gridName, QString::fromStdString(field)))
      personWidths_[field] = *width;
  }
  int width = column.Width() > 0 ? column.Width() : columnWidth(i);
  if (const auto chosen = personWidths_.find(field); chosen != personWidths_.end()) {
    width = chosen->second;
  } else {
    width = std::max(width, horizontalHeader()->sectionSizeHint(i));
  }
  setColumnWidth(i, std::max(width, NumberWidth(i)));
  applying_ = false;
  // The column's first rows were just measured whole: the redraw of the column that came
  // with its new attributes needs no second measuring later.
  std::erase_if(cellsToFit_, [i](const CellRange& cells) {
    return cells.firstRow == 0 && cells.firstColumn == i && cells.lastColumn == i;
  });
}

int GridView::NumberWidth(int column) const {
  return NumberWidth(column, 0, std::min(model_.rowCount(), kRowsMeasured) - 1);
}

int GridView::NumberWidth(int column, int first, int last) const {
  last = std::min(last, model_.rowCount() - 1);
  if (first > last || !model_.index(first, column).data(GridModel::NumberRole).toBool()) return 0;
  const QFontMetrics metrics(font());
  int widest = 0;
  for (int row = first; row <= last; ++row) {
    const QString text = model_.index(row, column).data(Qt::DisplayRole).toString();
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  return widest == 0 ? 0 : widest + kCellPadding;
}

// A person's width is kept for the column and the screen; the model's own resets and
// the widening for numbers are not a person's choice.
void GridView::ColumnResized(int column, int, int newWidth) {
  if (applying_ || column < 0 || column >= model_.Grid().Columns().Count()) return;
  const std::string& field = model_.Grid().Columns()[column].FieldName();
  personWidths_[field] = newWidth;
  if (!screen_.isEmpty()) {
    RememberColumnWidth(screen_, QString::fromStdString(model_.Grid().Name()),
                        QString::fromStdString(field), newWidth);
  }
  FitNumbersLater({0, std::min(model_.rowCount(), kRowsMeasured) - 1, column, column});
}

// Typing changes a row many times a second: widen once the keystroke is done, measuring
// only the cells that changed meanwhile (a move of the cursor redraws two rows, a
// column's new attributes that column).
void GridView::FitNumbersLater(const CellRange& cells) {
  if (cells.firstRow > cells.lastRow || cells.firstColumn > cells.lastColumn) return;
  // One change is told several times in a row (each field of the row typed into, the
  // cursor followed once by the set and again after the action): measure it once.
  if (cellsToFit_.empty() || cellsToFit_.back() != cells) cellsToFit_.push_back(cells);
  if (fitPending_) return;
  fitPending_ = true;
  QMetaObject::invokeMethod(
      this, [this] { FitNumbers(); }, Qt::QueuedConnection);
}

void GridView::FitNumbers() {
  fitPending_ = false;
  const std::vector<CellRange> ranges = std::move(cellsToFit_);
  cellsToFit_.clear();
  applying_ = true;
  for (int i = 0; i < model_.columnCount(); ++i) {
    int needed = 0;
    int measured = 0;
    for (const CellRange& cells : ranges) {
      if (measured >= kRowsMeasured) break;
      if (i < cells.firstColumn || i > cells.lastColumn) continue;
      const int end = std::min(cells.lastRow, cells.firstRow + kRowsMeasured - measured - 1);
      needed = std::max(needed, NumberWidth(i, cells.firstRow, end));
      measured += end - cells.firstRow + 1;
    }
    if (needed > columnWidth(i)) setColumnWidth(i, needed);
  }
  applying_ = false;
}

void GridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  model_.Grid().VisibleRowCount = std::max(1, viewport()->height() / rowHeight);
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

// Qt's event loop must never see an exception: every input of the person's, and the
// view catching up with the grid after it, runs through the event dispatcher, which
// shows what they raise. The view may be a step behind the grid (a row just deleted
// under a suspended display), so even a click on what it shows can be refused.
void GridView::Act(const std::function<void()>& input) {
  const UserActionScope acting;
  RunUserAction(input);
  RunUserAction([this] {
    model_.FollowCursor();
    FollowCurrentCell();
  });
  emit userActed();
}

void GridView::keyPressEvent(QKeyEvent* event) {
  TDBSortGrid& grid = model_.Grid();
  if (TypesText(*event)) {
    // As in any grid a person knows: the first character typed into a cell whose
    // editor is closed replaces its text; later ones go on from there (F2 keeps it).
    const std::string text = event->text().toStdString();
    Act([&grid, &text] { grid.UserType(text, !grid.EditorMode()); });
  } else if (const std::optional<int> key = VirtualKey(event->key())) {
    ShiftState shift = ShiftOf(event->modifiers());
    if (event->key() == Qt::Key_Backtab) shift.shift = true;
    Act([&grid, key, shift] { grid.UserKey(*key, shift); });
  } else {
    QTableView::keyPressEvent(event);
    return;
  }
  event->accept();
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
  const QPoint position = event->position().toPoint();
  Act([this, index, position] { ClickCell(index, position); });
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  Act([this] { model_.Grid().UserDoubleClick(); });
}

void GridView::TitleClicked(int section) {
  if (section < 0 || section >= model_.Grid().Columns().Count()) return;
  Act([this, section] { model_.Grid().UserClickTitle(FieldOf(section)); });
}

}  // namespace rg::desktop
