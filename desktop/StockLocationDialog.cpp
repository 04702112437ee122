#include "desktop/StockLocationDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg::desktop {
namespace {

struct ChoiceField {
  const char* name;
  const char* label;
};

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
  if (!field.IsNull() && !field.AsString().empty()) return QString::fromStdString(field.EditText());
  if (field.FieldName() == "CDFILIMOVI") return QString::fromStdString(request.branch);
  if (field.FieldName() == "DTLANCMOVI" && request.firstDate.value != 0) {
    return QString::fromStdString(DateToStr(request.firstDate));
  }
  return {};
}

}  // namespace

StockLocationDialog::StockLocationDialog(const StockLocationRequest& request, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(tr("Localização de estoque"));
  auto* layout = new QFormLayout(this);
  for (const ChoiceField& choice : kFields) {
    TField* field = request.record->FindField(choice.name);
    if (field == nullptr) continue;
    auto* edit = new QLineEdit(Initial(*field, request), this);
    edit->setObjectName(choice.name);
    if (field->Size() > 0) edit->setMaxLength(field->Size());
    layout->addRow(tr(choice.label), edit);
    boxes_.push_back({field, edit});
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &StockLocationDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &StockLocationDialog::reject);
}

void StockLocationDialog::WriteChoice() {
  for (const Box& box : boxes_) box.field->SetText(box.edit->text().toStdString());
}

void ChooseStockLocation(const StockLocationRequest& request, QWidget* parent) {
  if (request.record == nullptr) throw Exception("The stock-location chooser needs a record");
  StockLocationDialog dialog(request, parent);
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
