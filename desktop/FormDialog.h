#pragma once
// A modal window for any form, built from what the form declares: its caption and
// size, a toolbar of its buttons, a menu bar of its menu items grouped by menu, a
// header panel of its labels and edit boxes, and a table per grid. Clicks go to the
// form's user entry points; after each action every control is read again, because the
// screens change plain members and tell nobody. The window ends its loop once the form
// reports that it has closed.
#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "host/Forms.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace rg {
class TDBSortGrid;
}

namespace rg::desktop {

class GridView;

class FormDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FormDialog(TForm& form, QWidget* parent = nullptr);

  TForm& Form() const { return form_; }
  // Runs the loop until the form has closed; answers at once if it already has.
  void RunUntilClosed();
  // Every control's text, enabled and visible state, read from the form again.
  void RefreshControls();
  void SetStatus(const QString& text);

  QAction* ActionFor(const std::string& componentName) const;
  GridView* ViewFor(const TDBSortGrid& grid) const;

 public slots:
  void reject() override;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus(QVBoxLayout& layout);
  void BuildToolbar(QVBoxLayout& layout);
  void BuildHeader(QVBoxLayout& layout);
  void BuildGrids(QVBoxLayout& layout);
  void Click(const std::string& componentName);
  void Activate();
  void AfterUserAction();

  struct EditBox {
    TCustomEdit* edit;
    QLineEdit* box;
  };
  struct LabelBox {
    TLabel* label;
    QLabel* box;
  };
  struct LookupButton {
    TBtnPesquisa* button;
    QToolButton* box;
  };

  TForm& form_;
  std::map<std::string, QAction*> actions_;
  std::vector<EditBox> edits_;
  std::vector<LabelBox> labels_;
  std::vector<LookupButton> lookups_;
  std::vector<GridView*> grids_;
  QLabel* status_ = nullptr;
  bool shownOnce_ = false;
  bool deactivated_ = false;
};

}  // namespace rg::desktop
