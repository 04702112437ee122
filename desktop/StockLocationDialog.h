#pragma once
// The stock place and lot chooser: the branch's positions of the product (store-room,
// place, lot, sub-lot and balance, oldest lot first) from the host's database, narrowed
// as the person types, above a small form over the record the screen hands in. Enter or
// OK writes the boxes into the record's fields and leaves it in edit; Escape or Cancel
// cancels the record's edit, as the screen expects of the host's chooser.
#include <QDialog>
#include <vector>

#include "host/Ui.h"

class QLineEdit;
class QTableWidget;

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
  // Hides the positions that do not contain `text` and highlights the first one left.
  void Search(const QString& text);
  QTableWidget* Positions() const { return positions_; }

 private:
  void FillPositions(const StockLocationRequest& request);
  void PickHighlighted();

  struct Box {
    TField* field;
    QLineEdit* edit;
  };
  std::vector<Box> boxes_;
  QLineEdit* search_ = nullptr;
  QTableWidget* positions_ = nullptr;
};

// Runs the chooser and applies its outcome to the record.
void ChooseStockLocation(const StockLocationRequest& request, QWidget* parent);

}  // namespace rg::desktop
