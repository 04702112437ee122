#include "desktop/FormDialog.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktop/GridView.h"
#include "desktop/KeyMap.h"
#include "desktop/UserActions.h"
#include "host/DBSortGrid.h"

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

}  // namespace

FormDialog::FormDialog(TForm& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(Q(form.Name()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  BuildMenus(*layout);
  BuildToolbar(*layout);
  BuildHeader(*layout);
  BuildGrids(*layout);
  status_ = new QLabel(this);
  layout->addWidget(status_);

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
  RefreshControls();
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
  auto* row = new QHBoxLayout;
  for (TComponent* component : form_.Components()) {
    if (auto* label = dynamic_cast<TLabel*>(component)) {
      labels_.push_back({label, new QLabel(this)});
      row->addWidget(labels_.back().box);
    } else if (auto* edit = dynamic_cast<TCustomEdit*>(component)) {
      auto* box = new QLineEdit(this);
      box->setObjectName(Q(edit->Name()));
      box->setReadOnly(true);
      box->setFocusPolicy(Qt::NoFocus);
      edits_.push_back({edit, box});
      // Name boxes take the room; code and date boxes keep to their content.
      const bool nameBox = dynamic_cast<TEdit*>(edit) && !dynamic_cast<TMaskEdit*>(edit);
      row->addWidget(box, nameBox ? 3 : 1);
    } else if (auto* lookup = dynamic_cast<TBtnPesquisa*>(component)) {
      auto* box = new QToolButton(this);
      box->setObjectName(Q(lookup->Name()));
      box->setText(QStringLiteral("…"));
      const std::string name = lookup->Name();
      connect(box, &QToolButton::clicked, this, [this, name] { Click(name); });
      lookups_.push_back({lookup, box});
      row->addWidget(box);
    }
  }
  if (row->isEmpty()) {
    delete row;
    return;
  }
  layout.addLayout(row);
}

void FormDialog::BuildGrids(QVBoxLayout& layout) {
  for (TComponent* component : form_.Components()) {
    auto* grid = dynamic_cast<TDBSortGrid*>(component);
    if (grid == nullptr) continue;
    auto* view = new GridView(*grid, this);
    view->setObjectName(Q(grid->Name()));
    connect(view, &GridView::userActed, this, &FormDialog::AfterUserAction);
    grids_.push_back(view);
    layout.addWidget(view, 1);
  }
}

void FormDialog::RefreshControls() {
  setWindowTitle(Q(form_.Caption.empty() ? form_.ScreenCode() : form_.Caption));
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
  for (const EditBox& edit : edits_) {
    edit.box->setText(Q(edit.edit->DisplayText()));
    edit.box->setEnabled(edit.edit->Enabled);
    edit.box->setVisible(edit.edit->Visible);
  }
  for (const LabelBox& label : labels_) {
    label.box->setText(Q(label.label->Caption));
    label.box->setVisible(label.label->Visible && !label.label->Caption.empty());
  }
  for (const LookupButton& lookup : lookups_) {
    lookup.box->setEnabled(lookup.button->Enabled);
    lookup.box->setVisible(lookup.button->Visible);
  }
  for (GridView* view : grids_) {
    const TDBSortGrid& grid = view->Model().Grid();
    view->setEnabled(grid.Enabled);
    view->setVisible(grid.Visible);
  }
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
}

void FormDialog::Activate() {
  if (form_.IsClosed()) return;
  const UserActionScope acting;
  form_.UserActivate();
  AfterUserAction();
}

void FormDialog::AfterUserAction() {
  for (GridView* view : grids_) {
    view->Model().Resync();
    view->FollowCurrentCell();
  }
  RefreshControls();
  if (form_.IsClosed() && isVisible()) done(form_.ModalResult);
}

// The close box asks the form; it closes only when the form agrees.
void FormDialog::reject() {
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
