#include "desktop/HeaderPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace rg::desktop {
namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// A panel with more labels than this is a form of pairs rather than a strip.
constexpr int kStripLabels = 3;
// Pairs side by side in a form's row.
constexpr int kPairsPerRow = 4;
// A box's room beyond its text: Qt's inner margin of a line edit on each side, and a
// little air so the last character does not touch the frame.
constexpr int kBoxAir = 2 * 2 + 6;

bool IsNameBox(const TComponent& component) {
  return dynamic_cast<const TEdit*>(&component) && !dynamic_cast<const TMaskEdit*>(&component);
}

}  // namespace

QSize ValueBox::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const QMargins margins = textMargins();
  const int needed =
      fontMetrics().horizontalAdvance(text()) + frame + margins.left() + margins.right() + kBoxAir;
  // An empty box keeps a small width of its own, not the line edit's 17 characters.
  const int least = fontMetrics().horizontalAdvance(QStringLiteral("0000")) + frame + kBoxAir;
  hint.setWidth(std::max(needed, least));
  return hint;
}

QSize ValueBox::minimumSizeHint() const {
  return sizeHint();
}

HeaderPanel::HeaderPanel(TForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  for (const Group& group : Groups()) {
    int labels = 0;
    for (const Pair& pair : group) labels += pair.label != nullptr;
    if (labels <= kStripLabels) {
      auto* row = new QHBoxLayout;
      AddStrip(group, *row);
      layout->addLayout(row);
    } else {
      auto* grid = new QGridLayout;
      AddForm(group, *grid);
      layout->addLayout(grid);
    }
  }
  Refresh();
}

// Pairs in layout order, a new group at every panel: a label opens a pair, the boxes
// and buttons after it are its value.
std::vector<HeaderPanel::Group> HeaderPanel::Groups() {
  std::vector<Group> groups(1);
  for (TComponent* component : form_.Components()) {
    if (dynamic_cast<TPanel*>(component)) {
      if (!groups.back().empty()) groups.emplace_back();
      continue;
    }
    Group& group = groups.back();
    if (auto* label = dynamic_cast<TLabel*>(component)) {
      // The screen code's label belongs to the window's title, not to the header.
      if (label == form_.FindComponent("lblCodTela")) continue;
      auto* box = new QLabel(this);
      box->setObjectName(Q(label->Name()));
      labels_.push_back({label, box});
      Pair pair;
      pair.label = box;
      group.push_back(std::move(pair));
      continue;
    }
    if (group.empty()) group.emplace_back();
    if (QWidget* value = NewValue(*component, group.back())) group.back().values.push_back(value);
  }
  std::erase_if(groups, [](const Group& group) { return group.empty(); });
  return groups;
}

QWidget* HeaderPanel::NewValue(TComponent& component, Pair& pair) {
  if (auto* edit = dynamic_cast<TCustomEdit*>(&component)) {
    auto* box = new ValueBox(this);
    box->setObjectName(Q(edit->Name()));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    edits_.push_back({edit, box});
    ++pair.editBoxes;
    return box;
  }
  if (auto* lookup = dynamic_cast<TBtnPesquisa*>(&component)) {
    auto* box = new QToolButton(this);
    box->setObjectName(Q(lookup->Name()));
    box->setText(QStringLiteral("…"));
    const std::string name = lookup->Name();
    connect(box, &QToolButton::clicked, this, [this, name] { emit lookupClicked(name); });
    lookups_.push_back({lookup, box});
    return box;
  }
  return nullptr;
}

void HeaderPanel::AddStrip(const Group& group, QHBoxLayout& row) {
  for (const Pair& pair : group) {
    if (pair.label != nullptr) row.addWidget(pair.label);
    for (QWidget* value : pair.values) {
      // A name box takes the room left; codes and dates keep to their text.
      const auto* edit = qobject_cast<QLineEdit*>(value);
      const bool name =
          edit != nullptr && IsNameBox(*form_.FindComponent(edit->objectName().toStdString()));
      row.addWidget(value, name ? 1 : 0);
    }
    row.addSpacing(8);
  }
}

void HeaderPanel::AddForm(const Group& group, QGridLayout& grid) {
  int row = 0;
  int slot = 0;
  for (const Pair& pair : group) {
    const bool wide = pair.editBoxes > 1;
    if (wide && slot > 0) ++row, slot = 0;
    auto* value = new QHBoxLayout;
    value->setSpacing(2);
    for (QWidget* box : pair.values)
      value->addWidget(box, box == pair.values.back() && wide ? 1 : 0);
    if (!wide) value->addStretch();
    if (pair.label != nullptr) grid.addWidget(pair.label, row, 2 * slot, Qt::AlignRight);
    grid.addLayout(value, row, 2 * slot + 1, 1, wide ? 2 * kPairsPerRow - 1 : 1);
    if (wide || ++slot == kPairsPerRow) ++row, slot = 0;
  }
  for (int column = 1; column < 2 * kPairsPerRow; column += 2) grid.setColumnStretch(column, 1);
}

void HeaderPanel::Refresh() {
  for (const EditBox& edit : edits_) {
    const QString text = Q(edit.edit->DisplayText());
    if (edit.box->text() != text) {
      edit.box->setText(text);
      edit.box->setCursorPosition(0);
      edit.box->updateGeometry();
    }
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
}

}  // namespace rg::desktop
