#pragma once
// The screen's header above its grid, built from the form's labels, edit boxes and
// lookup buttons in their layout order. Each of the form's panels is a group: a short
// one (a branch and a day) is a strip on one row; a longer one is a form of
// label/value pairs, a pair with a code and a name box on a row of its own. A value box
// is always wide enough for its whole text.
#include <QLineEdit>
#include <QWidget>
#include <string>
#include <vector>

#include "host/Forms.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace rg::desktop {

// A read-only box whose size hint holds its whole text.
class ValueBox : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

class HeaderPanel : public QWidget {
  Q_OBJECT

 public:
  explicit HeaderPanel(TForm& form, QWidget* parent = nullptr);

  bool IsEmpty() const { return edits_.empty() && labels_.empty() && lookups_.empty(); }
  // Texts, enabled and visible states read from the form again.
  void Refresh();

 signals:
  void lookupClicked(const std::string& componentName);

 private:
  struct Pair {
    QLabel* label = nullptr;
    std::vector<QWidget*> values;
    int editBoxes = 0;
  };
  using Group = std::vector<Pair>;

  std::vector<Group> Groups();
  void AddStrip(const Group& group, QHBoxLayout& row);
  void AddForm(const Group& group, QGridLayout& grid);
  QWidget* NewValue(TComponent& component, Pair& pair);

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
  std::vector<EditBox> edits_;
  std::vector<LabelBox> labels_;
  std::vector<LookupButton> lookups_;
};

}  // namespace rg::desktop
