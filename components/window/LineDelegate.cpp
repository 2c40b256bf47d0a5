#include "LineDelegate.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {

bool PlainLine(const QStyleOptionViewItem& option) {
  constexpr auto kOther = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                          QStyleOptionViewItem::WrapText;
  if ((option.features & kOther) != 0 || option.text.isEmpty()) return false;
  if ((option.displayAlignment & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft) != 0) return false;
  if ((option.displayAlignment & Qt::AlignVertical_Mask & ~Qt::AlignVCenter) != 0) return false;
  // A selected or current row (a few at most) keeps the style's painting,
  // whose text on a highlight is drawn in a way of its own.
  constexpr auto kMarked = QStyle::State_Editing | QStyle::State_Selected | QStyle::State_HasFocus;
  if (option.direction != Qt::LeftToRight || (option.state & kMarked) != 0) return false;
  return std::none_of(option.text.begin(), option.text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

}  // namespace

void TLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  if (!PlainLine(opt)) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QWidget* widget = opt.widget;
  const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
  // The style paints everything but the text.
  const QString text = opt.text;
  opt.text.clear();
  opt.features &= ~QStyleOptionViewItem::HasDisplay;
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  // The text where the style puts one line of it: inside the focus frame's
  // margins, its line box centred in the row, drawn in the pen the style
  // takes for the row's state.
  QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) != 0 ? QPalette::Normal : QPalette::Disabled;
  if (group == QPalette::Normal && (opt.state & QStyle::State_Active) == 0) group = QPalette::Inactive;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect box = opt.rect.adjusted(margin, 0, -margin, 0);
  const QFontMetricsF metrics(opt.font);
  const int lineHeight = static_cast<int>(std::ceil(metrics.ascent() + metrics.descent()));
  const int top = box.top() + (box.height() - lineHeight) / 2;
  painter->save();
  painter->setClipRect(opt.rect, Qt::IntersectClip);
  painter->setFont(opt.font);
  painter->setPen(
      opt.palette.color(group, (opt.state & QStyle::State_Selected) != 0 ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QPointF(box.left(), top + metrics.ascent()), text);
  painter->restore();
}
