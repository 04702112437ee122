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
class QVBoxLayout;

namespace rg {
class TDBSortGrid;
}

namespace rg::desktop {

class GridView;
class HeaderPanel;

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
  // The line and totals under the grid, and the distribution figure where the screen
  // distributes a quantity.
  QString FiguresText() const;
  QString DistributionFigure() const;

  QAction* ActionFor(const std::string& componentName) const;
  GridView* ViewFor(const TDBSortGrid& grid) const;

 public slots:
  void reject() override;
  void done(int result) override;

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
  void BuildStatus(QVBoxLayout& layout);
  void RefreshFigures();
  void RestoreGeometry();
  // Whether a line still being typed may be left behind: asks when one is.
  bool MayDiscardEdit();

  TForm& form_;
  std::map<std::string, QAction*> actions_;
  HeaderPanel* header_ = nullptr;
  std::vector<GridView*> grids_;
  QLabel* status_ = nullptr;
  QLabel* figures_ = nullptr;
  QLabel* distribution_ = nullptr;
  bool shownOnce_ = false;
  bool deactivated_ = false;
};

}  // namespace rg::desktop
