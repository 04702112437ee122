#pragma once
// Paints what the grid model says a cell is: the open cell editor gets a frame and a
// plain background, a column with an ellipsis button shows it on the current cell.
// Text and check pictures are Qt's own drawing.
#include <QRect>
#include <QStyledItemDelegate>

namespace rg::desktop {

class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Where the ellipsis button sits inside a cell's rectangle.
  static QRect EditButtonRect(const QRect& cell);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace rg::desktop
