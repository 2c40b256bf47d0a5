// LineDelegate: paints a list row of one line of plain text as the style
// paints it (background, selection, focus frame), laying the text out once.
// The style's own item painting lays a row's text out three times (for the
// item's size, for its elision and to draw it), which is most of a list's
// repaint. A row the view's contents are too narrow for is not elided but cut
// at the edge (TLineView's contents are as wide as its widest row); a row with
// a control character, a check box or an icon, and a selected or current row,
// is painted by the style.
#pragma once

#include <QStyledItemDelegate>

class TLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
