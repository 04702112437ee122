/*
 * Shows the records of a set as a table and hands back the position of the one picked. The
 * constructor builds the widgets and fills the table once, so later searching works on the cell
 * texts and not on the set. Search hides rows and keeps the highlight on a visible one, accept
 * turns the highlight into a 1-based position, and the event filter lets the keyboard drive the
 * table from the search box.
 */
#include "desktop/PickListDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <vector>

#include "platform/DataSet.h"

namespace rg::desktop {
namespace {

// Gives the columns in field order. The pointers lead into the set, so they are good for as long
// as its fields stay where they are.
std::vector<TField*> VisibleFields(const TDataSet& rows) {
  std::vector<TField*> fields;
  for (size_t i = 0; i < rows.FieldCount(); ++i) {
    if (rows.Fields(i).Visible) fields.push_back(&rows.Fields(i));
  }
  return fields;
}

}  // namespace

PickListDialog::PickListDialog(const std::string& title, TDataSet& rows, QWidget* parent)
    : QDialog(parent), search_(new QLineEdit(this)), table_(new QTableWidget(this)) {
  setWindowTitle(QString::fromStdString(title));
  search_->setPlaceholderText(tr("Pesquisar"));
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(table_, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &PickListDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PickListDialog::reject);
  connect(search_, &QLineEdit::textChanged, this, &PickListDialog::Search);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  // The arrow keys move through the list while the focus stays in the search box.
  search_->installEventFilter(this);
  Fill(rows);
  resize(640, 420);
}

// Reads each row where it stands in the view, without moving the set's cursor: the
// screen's handlers would otherwise see scrolls nobody asked for.
void PickListDialog::Fill(TDataSet& rows) {
  const std::vector<TField*> fields = VisibleFields(rows);
  // A set that is not active gives zero rows, so the dialog opens with its headings and an empty
  // list.
  const int count = rows.Active() ? rows.RecordCount() : 0;
  table_->setColumnCount(int(fields.size()));
  table_->setRowCount(count);
  QStringList titles;
  for (const TField* field : fields) titles << QString::fromStdString(field->Caption());
  table_->setHorizontalHeaderLabels(titles);
  for (int row = 0; row < count; ++row) {
    // View positions count from 1, so table row 0 reads position 1. The scope must live through
    // the inner loop, since DisplayText reads whichever row is current for display.
    const DisplayRowScope scope(rows, row + 1);
    for (int column = 0; column < int(fields.size()); ++column) {
      auto* item = new QTableWidgetItem(QString::fromStdString(fields[column]->DisplayText()));
      // Each cell carries its row's position, so accept can take it from whichever selected cell
      // comes first.
      item->setData(Qt::UserRole, row + 1);
      table_->setItem(row, column, item);
    }
  }
  table_->resizeColumnsToContents();
  if (count > 0) table_->selectRow(0);
}

void PickListDialog::Search(const QString& text) {
  int first = -1;
  for (int row = 0; row < table_->rowCount(); ++row) {
    bool matches = text.isEmpty();
    for (int column = 0; column < table_->columnCount() && !matches; ++column) {
      matches = table_->item(row, column)->text().contains(text, Qt::CaseInsensitive);
    }
    // An empty text matches every row, so clearing the box brings the whole list back.
    table_->setRowHidden(row, !matches);
    if (matches && first < 0) first = row;
  }
  if (first >= 0) {
    table_->selectRow(first);
  } else {
    // With no match the old highlight has to go, or accept would pick a row that is now hidden.
    table_->clearSelection();
  }
}

void PickListDialog::accept() {
  const QList<QTableWidgetItem*> selected = table_->selectedItems();
  // With nothing highlighted the dialog stays open and picked_ stays empty.
  if (selected.isEmpty()) return;
  picked_ = selected.front()->data(Qt::UserRole).toInt();
  QDialog::accept();
}

bool PickListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown) {
      // The table handles the key, and returning true keeps the search box from handling it as
      // well.
      QCoreApplication::sendEvent(table_, event);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace rg::desktop
