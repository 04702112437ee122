#include "desktop/GridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "desktop/GridModel.h"

namespace rg::desktop {

QRect GridDelegate::EditButtonRect(const QRect& cell) {
  const int width = std::min(cell.height(), 20);
  return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const bool editing = index.data(GridModel::EditingRole).toBool();
  const bool current = option.state.testFlag(QStyle::State_HasFocus) || editing;
  const bool button = current && index.data(GridModel::EditButtonRole).toBool();

  QStyleOptionViewItem cell = option;
  if (editing) {
    // The editor shows the text being typed on a plain background, not the selection.
    cell.state &= ~QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.base());
  }
  if (button) cell.rect.setRight(EditButtonRect(option.rect).left() - 1);
  QStyledItemDelegate::paint(painter, cell, index);

  if (editing) {
    painter->save();
    painter->setPen(QPen(option.palette.highlight(), 2));
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
  }
  if (button) {
    QStyleOptionButton push;
    push.rect = EditButtonRect(option.rect);
    push.text = QStringLiteral("…");
    push.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &push, painter);
  }
}

}  // namespace rg::desktop
