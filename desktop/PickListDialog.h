#pragma once
// The host's pick list: the records of a set with its visible fields as columns. Typing
// narrows the list to the rows that contain the text in any column; Enter or a double
// click picks the highlighted row, Escape cancels.
#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;
class QTableWidget;

namespace rg {
class TDataSet;
}

namespace rg::desktop {

class PickListDialog : public QDialog {
  Q_OBJECT

 public:
  PickListDialog(const std::string& title, TDataSet& rows, QWidget* parent = nullptr);

  // The 1-based position in the set's view of the row picked, once the dialog ended.
  std::optional<int> Picked() const { return picked_; }
  // Hides the rows that do not contain `text` and highlights the first one left.
  void Search(const QString& text);
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fill(TDataSet& rows);

  QLineEdit* search_;
  QTableWidget* table_;
  std::optional<int> picked_;
};

}  // namespace rg::desktop
