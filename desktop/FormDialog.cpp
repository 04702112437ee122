#include "desktop/FormDialog.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "desktop/GridFigures.h"
#include "desktop/GridView.h"
#include "desktop/HeaderPanel.h"
#include "desktop/HelpPage.h"
#include "desktop/KeyMap.h"
#include "desktop/ScreenMemory.h"
#include "desktop/UserActions.h"
#include "host/DBSortGrid.h"
#include "host/Dispatcher.h"
#include "host/ScreenContents.h"

namespace rg::desktop {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// "Excluir (Ctrl+Delete)" shows as "Excluir"; the whole hint is the tool tip.
QString ButtonText(const TButtonFlat& button) {
  const std::string& hint = button.Hint.empty() ? button.Name() : button.Hint;
  return Q(hint.substr(0, hint.find(" (")));
}

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 560;

// What a screen that distributes a quantity over its rows has to distribute; the rows
// hold the withdrawn quantities.
constexpr const char* kToDistribute = "vrQtConsumida";
constexpr const char* kDistributedField = "QTRETIRADA";

std::optional<double> ToDistribute(TForm& form) {
  const auto* contents = dynamic_cast<const ScreenContents*>(&form);
  if (contents == nullptr) return std::nullopt;
  for (const auto& [name, value] : contents->StateFields()) {
    if (name == kToDistribute) return value.ToDouble();
  }
  return std::nullopt;
}

bool EditUnderWay(const TDBSortGrid& grid) {
  const TDataSet* set = grid.DataSet();
  if (set == nullptr || !set->Active()) return false;
  const bool editing = set->State() == TDataSetState::Edit || set->State() == TDataSetState::Insert;
  return editing && (set->Modified() || grid.EditorMode());
}

}  // namespace

FormDialog::FormDialog(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(Q(form.Name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  BuildMenus(*layout);
  BuildToolbar(*layout);
  BuildHeader(*layout);
  BuildGrids(*layout);
  BuildStatus(*layout);

  const int width = form.ClientWidth > 0 ? form.ClientWidth : kDefaultWidth;
  const int height = form.ClientHeight > 0 ? form.ClientHeight : kDefaultHeight;
  if (form.FixedSize) {
    setFixedSize(width, height);
  } else {
    resize(width, height);
  }
  Qt::WindowFlags flags = windowFlags() & ~Qt::WindowContextHelpButtonHint;
  if (form.MinimizeIcon) flags |= Qt::WindowMinimizeButtonHint;
  if (form.MaximizeIcon && !form.FixedSize) flags |= Qt::WindowMaximizeButtonHint;
  setWindowFlags(flags);
  RestoreGeometry();
  RefreshControls();
}

void FormDialog::RestoreGeometry() {
  const QByteArray geometry = RememberedGeometry(Q(form_.ScreenCode()));
  if (geometry.isEmpty()) return;
  const QSize designed = size();
  restoreGeometry(geometry);
  // A window of fixed size keeps it; only where it stood is remembered.
  if (form_.FixedSize) resize(designed);
}

void FormDialog::done(int result) {
  RememberGeometry(Q(form_.ScreenCode()), saveGeometry());
  QDialog::done(result);
}

void FormDialog::BuildStatus(QVBoxLayout& layout) {
  distribution_ = new QLabel(this);
  distribution_->setObjectName("distribution");
  QFont bold = distribution_->font();
  bold.setBold(true);
  distribution_->setFont(bold);
  layout.addWidget(distribution_);
  auto* row = new QHBoxLayout;
  figures_ = new QLabel(this);
  figures_->setObjectName("figures");
  status_ = new QLabel(this);
  status_->setObjectName("busy");
  row->addWidget(figures_, 1);
  row->addWidget(status_);
  layout.addLayout(row);
}

QString FormDialog::FiguresText() const {
  if (grids_.empty()) return {};
  return Q(StatusText(FiguresOf(grids_.front()->Model().Grid())));
}

QString FormDialog::DistributionFigure() const {
  const std::optional<double> toDistribute = ToDistribute(form_);
  if (!toDistribute || grids_.empty()) return {};
  const GridFigures figures = FiguresOf(grids_.front()->Model().Grid());
  const QuantityTotal* distributed = figures.Find(kDistributedField);
  return Q(DistributionText(distributed ? distributed->quantity : 0, *toDistribute));
}

void FormDialog::RefreshFigures() {
  figures_->setText(FiguresText());
  const QString distribution = DistributionFigure();
  distribution_->setText(distribution);
  distribution_->setVisible(!distribution.isEmpty());
}

void FormDialog::BuildMenus(QVBoxLayout& layout) {
  const std::vector<TMenuItem*> items = form_.MenuItems();
  if (items.empty()) return;
  auto* bar = new QMenuBar(this);
  // Menus in the order their first item registered, which is the screen's layout order.
  std::vector<std::pair<std::string, QMenu*>> menus;
  const auto menuFor = [&](const std::string& caption) {
    for (const auto& [name, menu] : menus) {
      if (name == caption) return menu;
    }
    menus.emplace_back(caption, bar->addMenu(Q(caption.empty() ? form_.Caption : caption)));
    return menus.back().second;
  };
  for (TMenuItem* item : items) {
    QAction* action = menuFor(item->Menu)->addAction(Q(item->Caption));
    action->setObjectName(Q(item->Name()));
    action->setShortcut(ShortCutSequence(item->ShortCut));
    action->setToolTip(Q(ShortCutToText(item->ShortCut)));
    // Bound to the window as well, so the shortcut works wherever the focus is.
    addAction(action);
    const std::string name = item->Name();
    connect(action, &QAction::triggered, this, [this, name] { Click(name); });
    actions_[name] = action;
  }
  layout.setMenuBar(bar);
}

void FormDialog::BuildToolbar(QVBoxLayout& layout) {
  const std::vector<TButtonFlat*> buttons = form_.Buttons();
  if (buttons.empty()) return;
  auto* toolbar = new QToolBar(this);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (TButtonFlat* button : buttons) {
    QAction* action = toolbar->addAction(ButtonText(*button));
    action->setObjectName(Q(button->Name()));
    const std::string name = button->Name();
    connect(action, &QAction::triggered, this, [this, name] { Click(name); });
    actions_[name] = action;
  }
  layout.addWidget(toolbar);
}

void FormDialog::BuildHeader(QVBoxLayout& layout) {
  header_ = new HeaderPanel(form_, this);
  connect(header_, &HeaderPanel::lookupClicked, this,
          [this](const std::string& name) { Click(name); });
  if (header_->IsEmpty()) {
    header_->hide();
    return;
  }
  layout.addWidget(header_);
}

void FormDialog::BuildGrids(QVBoxLayout& layout) {
  for (TComponent* component : form_.Components()) {
    auto* grid = dynamic_cast<TDBSortGrid*>(component);
    if (grid == nullptr) continue;
    auto* view = new GridView(*grid, this);
    view->setObjectName(Q(grid->Name()));
    connect(view, &GridView::userActed, this, &FormDialog::AfterUserAction);
    // Typing changes the current row without a user action ending: the figures follow.
    connect(&view->Model(), &GridModel::dataChanged, this, [this] { RefreshFigures(); });
    grids_.push_back(view);
    layout.addWidget(view, 1);
  }
}

void FormDialog::RefreshControls() {
  const std::string code = form_.ScreenCode();
  setWindowTitle(Q(form_.Caption.empty() ? code : form_.Caption + " — " + code));
  for (TButtonFlat* button : form_.Buttons()) {
    QAction* action = actions_.at(button->Name());
    action->setEnabled(button->Enabled);
    action->setVisible(button->Visible);
    action->setToolTip(Q(button->Hint));
  }
  for (TMenuItem* item : form_.MenuItems()) {
    QAction* action = actions_.at(item->Name());
    action->setText(Q(item->Caption));
    action->setEnabled(item->Enabled);
    action->setVisible(item->Visible);
  }
  header_->Refresh();
  for (GridView* view : grids_) {
    const TDBSortGrid& grid = view->Model().Grid();
    view->setEnabled(grid.Enabled);
    view->setVisible(grid.Visible);
  }
  RefreshFigures();
}

void FormDialog::SetStatus(const QString& text) {
  status_->setText(text);
}

QAction* FormDialog::ActionFor(const std::string& componentName) const {
  const auto found = actions_.find(componentName);
  return found == actions_.end() ? nullptr : found->second;
}

GridView* FormDialog::ViewFor(const TDBSortGrid& grid) const {
  for (GridView* view : grids_) {
    if (&view->Model().Grid() == &grid) return view;
  }
  return nullptr;
}

void FormDialog::RunUntilClosed() {
  if (form_.IsClosed()) return;
  exec();
}

void FormDialog::Click(const std::string& componentName) {
  const UserActionScope acting;
  form_.UserClick(componentName);
  AfterUserAction();
  // Help is the host's: the screens leave the button's handler empty.
  if (componentName == "sbtAjuda" && !form_.IsClosed()) ShowHelpPage(form_.ScreenCode(), this);
}

void FormDialog::Activate() {
  if (form_.IsClosed()) return;
  const UserActionScope acting;
  form_.UserActivate();
  AfterUserAction();
}

// Runs from Qt's signals after every action, so what it raises goes to the event
// dispatcher as well, never into Qt's event loop.
void FormDialog::AfterUserAction() {
  RunUserAction([this] {
    for (GridView* view : grids_) {
      view->Model().FollowCursor();
      view->FollowCurrentCell();
    }
    RefreshControls();
  });
  if (form_.IsClosed() && isVisible()) done(form_.ModalResult);
}

bool FormDialog::MayDiscardEdit() {
  const bool underWay = std::any_of(grids_.begin(), grids_.end(), [](GridView* view) {
    return EditUnderWay(view->Model().Grid());
  });
  if (!underWay) return true;
  const QMessageBox::StandardButton answer = QMessageBox::question(
      this, windowTitle(),
      tr("A linha em edição ainda não foi gravada e será descartada. Fechar a tela assim "
         "mesmo?"),
      QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return answer == QMessageBox::Yes;
}

// The close box asks the form; it closes only when the form agrees. A line still being
// typed is not thrown away on a slip of the mouse: the person is asked first.
void FormDialog::reject() {
  if (!MayDiscardEdit()) return;
  const UserActionScope acting;
  form_.UserClose();
  AfterUserAction();
}

// The screens give Escape to the grid (cancel the cell, then the record); it never
// closes the window.
void FormDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The form is activated once when it is shown (a window manager may never send an
// activation, and Xvfb has none), then each time it comes back to the front from
// another window. Coming back from a dialog of a running action is not one.
void FormDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  QTimer::singleShot(0, this, [this] { Activate(); });
}

bool FormDialog::event(QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate) deactivated_ = true;
  if (event->type() == QEvent::WindowActivate && deactivated_) {
    deactivated_ = false;
    if (!UserActionScope::Running()) QTimer::singleShot(0, this, [this] { Activate(); });
  }
  return QDialog::event(event);
}

}  // namespace rg::desktop
