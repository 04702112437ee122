#pragma once
// The stock place and lot chooser: a small form over the record the screen hands in.
// OK writes the boxes into the record's fields and leaves it in edit; Cancel cancels
// the record's edit, as the screen expects of the host's chooser.
#include <QDialog>
#include <vector>

#include "host/Ui.h"

class QLineEdit;

namespace rg {
class TField;
}

namespace rg::desktop {

class StockLocationDialog : public QDialog {
  Q_OBJECT

 public:
  explicit StockLocationDialog(const StockLocationRequest& request, QWidget* parent = nullptr);

  // Writes the boxes into the record; a text a field refuses raises EConvertError.
  void WriteChoice();

 private:
  struct Box {
    TField* field;
    QLineEdit* edit;
  };
  std::vector<Box> boxes_;
};

// Runs the chooser and applies its outcome to the record.
void ChooseStockLocation(const StockLocationRequest& request, QWidget* parent);

}  // namespace rg::desktop
