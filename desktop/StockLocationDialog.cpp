/*
 * Lets a person say where stock is taken from by filling boxes tied to fields of the request's
 * record. When the default database can list the product's positions, a searchable table is put
 * above the boxes, and picking a row copies its codes into them. Without that list the dialog
 * works with typed codes alone, and positions_ being null is the sign of it. The record changes
 * when ChooseStockLocation calls WriteChoice after the dialog is accepted; a cancelled dialog
 * cancels the record's edit.
 */
#include "desktop/StockLocationDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>

#include "host/Query.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg::desktop {
namespace {

// A field of the record and the caption of its box. The name also becomes the box's object name.
struct ChoiceField {
  const char* name;
  const char* label;
};

// The boxes appear in this order. A field the record does not have gets no box.
constexpr ChoiceField kFields[] = {
    {"CDALMOXARIFE", "Almoxarifado"},
    {"CDLOCALESTOQ", "Local de estoque"},
    {"NRLOTEESTQ", "Lote"},
    {"NRSUBLOTE", "Sublote"},
    {"CDFILIMOVI", "Filial do movimento"},
    {"DTLANCMOVI", "Data do lançamento"},
};

// What a box starts with: the record's value, else what the request says of the branch
// and the day.
QString Initial(const TField& field, const StockLocationRequest& request) {
  // An empty text counts as no value, so the request's branch or date can still fill the box.
  if (!field.IsNull() && !field.AsString().empty()) return QString::fromStdString(field.EditText());
  if (field.FieldName() == "CDFILIMOVI") return QString::fromStdString(request.branch);
  // A date value of 0 means no date was given, and the box then starts empty.
  if (field.FieldName() == "DTLANCMOVI" && request.firstDate.value != 0) {
    return QString::fromStdString(DateToStr(request.firstDate));
  }
  return {};
}

// The day the balance is for: the record's movement date, else the request's.
TDateTime DayOf(const StockLocationRequest& request) {
  // The field may be missing, null or zero; in each case the request's first date decides the
  // balance.
  const TField* day = request.record->FindField("DTLANCMOVI");
  if (day != nullptr && !day->IsNull() && day->AsDateTime().value != 0) return day->AsDateTime();
  return request.firstDate;
}

// The branch's positions of the product with their balance on the day: what is there
// now, plus what left from the day on. Lot numbers grow with their entry, so their
// order puts the oldest lot first, as the stock itself is taken.
constexpr const char* kPositionsSql =
    "SELECT P.CDALMOXARIFE, P.CDLOCALESTOQ, P.NRLOTEESTQ, P.NRSUBLOTE,"
    " P.QTESTOQUE + COALESCE((SELECT SUM(M.QTMOVI) FROM MOVESTOQ M"
    "   WHERE M.CDFILIAL = P.CDFILIAL AND M.CDPRODUTO = P.CDPRODUTO"
    "   AND M.CDALMOXARIFE = P.CDALMOXARIFE AND M.CDLOCALESTOQ = P.CDLOCALESTOQ"
    "   AND M.NRLOTEESTQ = P.NRLOTEESTQ AND M.NRSUBLOTE = P.NRSUBLOTE"
    "   AND M.DTLANCMOVI >= :DIA), 0) AS QTSALDO"
    " FROM POSESTOQ P WHERE P.CDFILIAL = :CDFILIAL AND P.CDPRODUTO = :CDPRODUTO"
    " ORDER BY P.NRLOTEESTQ, P.NRSUBLOTE, P.CDALMOXARIFE, P.CDLOCALESTOQ";
// The boxes the positions' first four columns fill.
constexpr const char* kPositionFields[] = {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ",
                                           "NRSUBLOTE"};

}  // namespace

StockLocationDialog::StockLocationDialog(const StockLocationRequest& request, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Localização de estoque"));
  auto* layout = new QFormLayout(this);
  // This has to run before the layout is filled, because it decides whether the search box and
  // table exist.
  FillPositions(request);
  if (positions_ != nullptr) {
    layout->addRow(tr("Procurar"), search_);
    layout->addRow(positions_);
  }
  for (const ChoiceField& choice : kFields) {
    TField* field = request.record->FindField(choice.name);
    if (field == nullptr) continue;
    auto* edit = new QLineEdit(Initial(*field, request), this);
    edit->setObjectName(choice.name);
    // A size of 0 or less sets no limit of its own, so the edit keeps Qt's default length.
    if (field->Size() > 0) edit->setMaxLength(field->Size());
    layout->addRow(tr(choice.label), edit);
    // The pair ties the edit to its field, for PickHighlighted to fill and WriteChoice to read.
    // The field belongs to the record, which therefore has to outlive the dialog.
    boxes_.push_back({field, edit});
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &StockLocationDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &StockLocationDialog::reject);
}

void StockLocationDialog::FillPositions(const StockLocationRequest& request) {
  Database* database = DefaultDatabase();
  const TField* product = request.record->FindField("CDPRODUTO");
  // Without a database or a product field there is nothing to look up, and the dialog shows just
  // the boxes.
  if (database == nullptr || product == nullptr) return;
  DataPacket rows;
  try {
    // The names match the parameters in the SQL. With 10 in stock now and 4 in movements dated
    // from DIA on, the balance is 14; with no such movements COALESCE adds 0 and it stays 10.
    rows = database->Query(kPositionsSql, {{"CDFILIAL", Variant(request.branch)},
                                           {"CDPRODUTO", Variant(product->AsString())},
                                           {"DIA", Variant(DayOf(request))}});
  } catch (const EDatabaseError&) {
    return;  // a database without stock positions: the codes are typed, as before
  }
  // The table is created after the query has succeeded, so a failed query leaves positions_ null.
  // A query that finds no rows still gives an empty table.
  positions_ = new QTableWidget(int(rows.RowCount()), 5, this);
  positions_->setObjectName("positions");
  positions_->setHorizontalHeaderLabels(
      {tr("Almoxarifado"), tr("Local"), tr("Lote"), tr("Sublote"), tr("Saldo no dia")});
  positions_->verticalHeader()->hide();
  positions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  positions_->setSelectionBehavior(QAbstractItemView::SelectRows);
  positions_->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int row = 0; row < int(rows.RowCount()); ++row) {
    const auto& values = rows.Rows()[size_t(row)];
    for (int column = 0; column < 5; ++column) {
      const Variant& value = values[size_t(column)];
      // Columns come in the order of the SELECT, so index 4 is the balance. It is shown with five
      // decimals and right-aligned, so the digits line up; the other four are codes and shown as
      // they are.
      const QString text =
          column == 4 ? QString::fromStdString(FormatFloat("#,##0.00000", value.ToDouble()))
                      : QString::fromStdString(value.ToString());
      auto* item = new QTableWidgetItem(text);
      if (column == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      positions_->setItem(row, column, item);
    }
  }
  positions_->resizeColumnsToContents();
  positions_->horizontalHeader()->setStretchLastSection(true);
  // Every column in sight, the balance last among them, without scrolling sideways.
  int width = 2 * positions_->frameWidth() + positions_->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < positions_->columnCount(); ++column)
    width += positions_->columnWidth(column);
  positions_->setMinimumWidth(width);
  // Created here but placed above the table by the constructor, which adds both rows to the
  // layout.
  search_ = new QLineEdit(this);
  search_->setFocus();
  search_->setObjectName("search");
  connect(search_, &QLineEdit::textChanged, this, &StockLocationDialog::Search);
  connect(search_, &QLineEdit::returnPressed, this, &StockLocationDialog::PickHighlighted);
  connect(positions_, &QTableWidget::cellDoubleClicked, this,
          &StockLocationDialog::PickHighlighted);
  // The signal has not fired yet, so this call sets the starting state: all rows shown and the
  // first highlighted. Enter then takes the lowest lot number.
  Search({});
}

void StockLocationDialog::Search(const QString& text) {
  // Search can be called from outside the signal, and without a table there is nothing to filter.
  if (positions_ == nullptr) return;
  int first = -1;
  for (int row = 0; row < positions_->rowCount(); ++row) {
    bool shown = text.isEmpty();
    // The loop stops at the first column that contains the text. The balance is searched too, in
    // its formatted form.
    for (int column = 0; column < positions_->columnCount() && !shown; ++column)
      shown = positions_->item(row, column)->text().contains(text, Qt::CaseInsensitive);
    positions_->setRowHidden(row, !shown);
    if (shown && first < 0) first = row;
  }
  if (first >= 0) {
    positions_->selectRow(first);
  } else {
    // Clearing the highlight keeps PickHighlighted from copying a hidden row when nothing matches.
    positions_->clearSelection();
  }
}

// The highlighted position goes into the boxes and is taken; without one, the boxes as
// they stand are.
void StockLocationDialog::PickHighlighted() {
  const QList<QTableWidgetItem*> picked = positions_->selectedItems();
  if (!picked.isEmpty()) {
    const int row = picked.front()->row();
    // The first four columns are codes with a box; the balance in the fifth is for information and
    // is not copied. Boxes are found by field name, so a code whose field the record lacks is
    // skipped. The OK button goes straight to accept, so it takes the boxes without copying the
    // highlighted row.
    for (int column = 0; column < 4; ++column) {
      for (const Box& box : boxes_) {
        if (box.field->FieldName() == kPositionFields[column])
          box.edit->setText(positions_->item(row, column)->text());
      }
    }
  }
  accept();
}

void StockLocationDialog::WriteChoice() {
  // SetText can raise EConvertError on a text its field cannot take. Boxes before that one are
  // written by then, and the next attempt writes all of them again.
  for (const Box& box : boxes_) box.field->SetText(box.edit->text().toStdString());
}

void ChooseStockLocation(const StockLocationRequest& request, QWidget* parent) {
  // Checked before the dialog is built, since its constructor reads the record's fields at once.
  if (request.record == nullptr) throw Exception(ErrorCode::StockChooserNeedsRecord);
  StockLocationDialog dialog(request, parent);
  // The same dialog is run again after an error, so what was typed is still in the boxes. The loop
  // ends by a successful write, which returns, or by the person cancelling.
  while (dialog.exec() == QDialog::Accepted) {
    try {
      dialog.WriteChoice();
      return;
    } catch (const EConvertError& error) {
      // The person corrects the box and tries again; the record keeps its edit.
      QMessageBox::warning(&dialog, dialog.windowTitle(), QString::fromStdString(error.Message()));
    }
  }
  request.record->Cancel();
}

}  // namespace rg::desktop
