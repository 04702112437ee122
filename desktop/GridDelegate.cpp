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

// The current cell stands out from its line: the line is tinted, the cell carries the
// selection colour and a dark frame, so the eye finds it in a full grid.
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const bool editing = index.data(GridModel::EditingRole).toBool();
  const bool current = index.data(GridModel::CurrentRole).toBool();
  const bool button = current && index.data(GridModel::EditButtonRole).toBool();

  QStyleOptionViewItem cell = option;
  if (editing) {
    // The editor shows the text being typed on a plain background, not the selection.
    cell.state &= ~QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.base());
  } else if (!current && option.state.testFlag(QStyle::State_Selected)) {
    // The view has already filled the line with the selection colour.
    cell.state &= ~QStyle::State_Selected;
    QColor tint = option.palette.highlight().color();
    tint.setAlpha(60);
    painter->fillRect(option.rect, option.palette.base());
    painter->fillRect(option.rect, tint);
  }
  if (button) cell.rect.setRight(EditButtonRect(option.rect).left() - 1);
  // Numbers are never cut short: the view widens their columns to fit.
  if (index.data(GridModel::NumberRole).toBool()) cell.textElideMode = Qt::ElideNone;
  QStyledItemDelegate::paint(painter, cell, index);

  if (current) {
    painter->save();
    painter->setPen(QPen(editing ? option.palette.highlight() : option.palette.text(), 2));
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
