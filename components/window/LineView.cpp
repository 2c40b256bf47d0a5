#include "LineView.h"

#include <algorithm>

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QCursor>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include "DisplayText.h"
#include "LineDelegate.h"
#include "LineModel.h"

// QListView keeps a position for every row and lays all of them out again on
// every insertion; each function that would reach that layout is answered
// here from the row number instead, and none calls into QListView's own.

TLineView::TLineView(QWidget* parent) : QListView(parent) {
  setItemDelegate(new TLineDelegate(this));
  setUniformItemSizes(true);
  setHorizontalScrollMode(ScrollPerPixel);
}

int TLineView::Rows() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }

// The minimum of one keeps page keys moving even when the viewport is lower than a row.
int TLineView::PageRows() const { return std::max(1, viewport()->height() / rowHeight_); }

int TLineView::RowAtY(int y) const {
  const int at = y + verticalOffset();
  // Division truncates towards zero, so without this test a height just above the contents would
  // count as row 0. Rows past the end are left for the callers to check.
  return at < 0 ? -1 : at / rowHeight_;
}

int TLineView::ContentsWidth() const { return std::max(widest_, viewport()->width()); }

int TLineView::verticalOffset() const {
  const int value = verticalScrollBar()->value();
  // In ScrollPerItem mode the bar counts rows: value 10 with rows 20 pixels high is an offset of
  // 200.
  return verticalScrollMode() == ScrollPerItem ? value * rowHeight_ : value;
}

int TLineView::horizontalOffset() const { return horizontalScrollBar()->value(); }

QRect TLineView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn()) return {};
  return {-horizontalOffset(), index.row() * rowHeight_ - verticalOffset(), ContentsWidth(), rowHeight_};
}

QModelIndex TLineView::indexAt(const QPoint& point) const {
  const int row = RowAtY(point.y());
  // The contents are at least as wide as the viewport, so a point to the right of a short text
  // still hits its row.
  if (row < 0 || row >= Rows() || point.x() + horizontalOffset() >= ContentsWidth()) return {};
  return model()->index(row, modelColumn(), rootIndex());
}

// Places follow from the row number alone, so a hidden row would still take up its space; none is
// reported as hidden.
bool TLineView::isIndexHidden(const QModelIndex&) const { return false; }

void TLineView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.parent() != rootIndex()) return;
  const int row = index.row();
  QScrollBar* bar = verticalScrollBar();
  if (verticalScrollMode() == ScrollPerItem) {
    // EnsureVisible scrolls no further than needed: with a page of 10 and top 0, row 12 gives 3,
    // which puts rows 3 to 12 in sight.
    const int page = PageRows(), top = bar->value();
    int to = top;
    if (hint == PositionAtTop || (hint == EnsureVisible && row < top))
      to = row;
    else if (hint == PositionAtBottom || (hint == EnsureVisible && row >= top + page))
      to = row - page + 1;
    else if (hint == PositionAtCenter)
      to = row - page / 2;
    // setValue clamps to the bar's range, so a target before the start or past the last page needs
    // no check.
    bar->setValue(to);
    return;
  }
  // The same choice in pixels: row 12 at height 20 in a viewport of 100 ends at 260, so
  // EnsureVisible from the top scrolls to 160.
  const int y = row * rowHeight_, height = viewport()->height(), top = bar->value();
  int to = top;
  if (hint == PositionAtTop || (hint == EnsureVisible && y < top))
    to = y;
  else if (hint == PositionAtBottom || (hint == EnsureVisible && y + rowHeight_ > top + height))
    to = y + rowHeight_ - height;
  else if (hint == PositionAtCenter)
    to = y - (height - rowHeight_) / 2;
  bar->setValue(to);
}

void TLineView::Measure(int first, int end) {
  if (!isVisible() || model() == nullptr) return;
  if (!widths_ || widths_->Font() != font()) widths_.emplace(font());
  // The delegate's margins around the text, as the style draws a row.
  const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const TLineModel* lines = dynamic_cast<const TLineModel*>(model());
  if (rootIndex() != QModelIndex() || modelColumn() != 0) lines = nullptr;
  for (int row = first; row < end; ++row) {
    int width = 0;
    if (lines != nullptr) {
      const std::string_view bytes = lines->Bytes(static_cast<size_t>(row));
      width = widths_->OfBytes(bytes) + margin;
      // The row that widens the contents is shaped as well, so that kerning
      // never cuts its end.
      if (width > widest_) width = std::max(width, widths_->OfText(BytesToDisplay(bytes)) + margin);
    } else {
      const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
      width = widths_->OfText(index.data(Qt::DisplayRole).toString()) + margin;
    }
    widest_ = std::max(widest_, width);
  }
}

void TLineView::updateGeometries() {
  const int rows = Rows();
  if (rows > 0) {
    // A row is one text line high whatever its text: the delegate is asked
    // again only when the font, the style or the delegate is another.
    const QModelIndex first = model()->index(0, modelColumn(), rootIndex());
    const QAbstractItemDelegate* delegate = itemDelegateForIndex(first);
    if (delegate != heightDelegate_ || style() != heightStyle_ || font() != heightFont_) {
      QStyleOptionViewItem option;
      initViewItemOption(&option);
      rowHeight_ = std::max(1, delegate->sizeHint(option, first).height());
      heightDelegate_ = delegate;
      heightStyle_ = style();
      heightFont_ = font();
    }
  }
  if (isVisible() && measured_ < rows) {
    Measure(measured_, rows);
    measured_ = rows;
  }
  const int height = viewport()->height();
  QScrollBar* bar = verticalScrollBar();
  if (verticalScrollMode() == ScrollPerItem) {
    const int page = PageRows();
    bar->setRange(0, std::max(0, rows - page));
    bar->setPageStep(page);
    bar->setSingleStep(1);
  } else {
    bar->setRange(0, std::max(0, rows * rowHeight_ - height));
    bar->setPageStep(height);
    bar->setSingleStep(rowHeight_);
  }
  QScrollBar* across = horizontalScrollBar();
  across->setRange(0, std::max(0, widest_ - viewport()->width()));
  across->setPageStep(viewport()->width());
  across->setSingleStep(std::max(1, rowHeight_));
  QAbstractItemView::updateGeometries();
}

// The base class's pass comes down to updateGeometries and a repaint of the viewport.
void TLineView::doItemsLayout() { QAbstractItemView::doItemsLayout(); }

// Both counters must go back to 0, or the new content would keep the old width and its first rows
// would count as measured.
void TLineView::reset() {
  widest_ = 0;
  measured_ = 0;
  QAbstractItemView::reset();
  scheduleDelayedItemsLayout();
}

void TLineView::rowsInserted(const QModelIndex& parent, int start, int end) {
  if (parent == rootIndex() && start < measured_) {
    // Rows before the measured end: they are measured now, or with the rest
    // once the view shows.
    if (isVisible()) {
      // With measured_ 100, three rows inserted at 10 are measured as [10, 13) and measured_
      // becomes 103, since the measured rows behind them moved down.
      Measure(start, end + 1);
      measured_ += end - start + 1;
    } else {
      // A hidden view falls back to the insertion point, so the rows from there on are measured
      // again later.
      measured_ = start;
    }
  }
  QAbstractItemView::rowsInserted(parent, start, end);
  scheduleDelayedItemsLayout();
}

void TLineView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  // Rows behind the removed ones move up, so the measured range is cut back to the part whose
  // numbers stay valid. The rows are still in the model at this point, which is why the layout is
  // only scheduled.
  if (parent == rootIndex()) measured_ = std::min(measured_, start);
  scheduleDelayedItemsLayout();
}

void TLineView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  // Changed rows beyond measured_ are left to updateGeometries, which measures them anyway.
  if (topLeft.isValid() && topLeft.row() < measured_)
    Measure(topLeft.row(), std::min(bottomRight.row() + 1, measured_));
  QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void TLineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  // Without an active accessibility client the index list, which can be as long as the selection,
  // is not built.
  if (!QAccessible::isActive()) return;
  for (const QModelIndex& index : selected.indexes()) {
    QAccessibleEvent event(this, QAccessible::SelectionAdd);
    event.setChild(index.row());
    QAccessible::updateAccessibility(&event);
  }
}

void TLineView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  // Focus is reported only while the view holds it, so a current row set from elsewhere is not
  // announced as focused.
  if (!QAccessible::isActive() || !current.isValid() || !hasFocus()) return;
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(current.row());
  QAccessible::updateAccessibility(&event);
}

// Painting reads the offsets afresh, so a scroll needs just a repaint and the distances are not
// used.
void TLineView::scrollContentsBy(int, int) { viewport()->update(); }

// QAbstractItemView asks where the pointer is at every move of a scroll bar,
// to update the row under it; a page of rows moves them twice. Only a pointer
// over the rows needs that; the rest of the base's work is a model's fetchMore.
void TLineView::verticalScrollbarValueChanged(int value) {
  if (viewport()->underMouse()) {
    QAbstractItemView::verticalScrollbarValueChanged(value);
    return;
  }
  if (model() != nullptr && value == verticalScrollBar()->maximum() && model()->canFetchMore(rootIndex()))
    model()->fetchMore(rootIndex());
}

void TLineView::horizontalScrollbarValueChanged(int value) {
  if (viewport()->underMouse()) {
    QAbstractItemView::horizontalScrollbarValueChanged(value);
    return;
  }
  if (model() != nullptr && value == horizontalScrollBar()->maximum() && model()->canFetchMore(rootIndex()))
    model()->fetchMore(rootIndex());
}

void TLineView::resizeEvent(QResizeEvent* event) { QAbstractItemView::resizeEvent(event); }

QSize TLineView::viewportSizeHint() const { return QAbstractItemView::viewportSizeHint(); }

QModelIndex TLineView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = Rows();
  if (rows == 0) return {};
  // With no current row, -1 makes a step down arrive at row 0; a step up goes there too, and page
  // down goes to the last row of the first page.
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  int to = current;
  switch (action) {
    case MoveUp:
    case MovePrevious: to = current < 0 ? 0 : current - 1; break;
    case MoveDown:
    case MoveNext: to = current + 1; break;
    case MovePageUp: to = current < 0 ? 0 : current - PageRows(); break;
    case MovePageDown: to = current < 0 ? PageRows() - 1 : current + PageRows(); break;
    case MoveHome: to = 0; break;
    case MoveEnd: to = rows - 1; break;
    case MoveLeft:
    case MoveRight: to = std::max(0, current); break;
  }
  // Clamping stops the cursor at both ends without wrapping: page down from row 45 of 50 with a
  // page of 10 gives 49.
  return model()->index(std::clamp(to, 0, rows - 1), modelColumn(), rootIndex());
}

void TLineView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QRect r = rect.normalized();
  const int rows = Rows();
  // In an empty list last becomes -1, so the range below is empty.
  const int first = std::max(0, RowAtY(r.top())), last = std::min(rows - 1, RowAtY(r.bottom()));
  QItemSelection selection;
  if (first <= last && r.left() + horizontalOffset() < ContentsWidth())
    selection.select(model()->index(first, modelColumn(), rootIndex()),
                     model()->index(last, modelColumn(), rootIndex()));
  // An empty selection is passed on too, so that a command with the Clear flag deselects when the
  // rectangle meets no row.
  selectionModel()->select(selection, command);
}

QRegion TLineView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect sight = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    if (range.parent() != rootIndex() || range.left() > modelColumn() || range.right() < modelColumn()) continue;
    const QRect top = visualRect(model()->index(range.top(), modelColumn(), rootIndex()));
    const QRect bottom = visualRect(model()->index(range.bottom(), modelColumn(), rootIndex()));
    // A range has no gaps, so its first and last row span it. Cutting to the viewport keeps long
    // ranges from yielding areas out of sight.
    region += top.united(bottom).intersected(sight);
  }
  return region;
}

void TLineView::paintEvent(QPaintEvent* event) {
  const int rows = Rows();
  if (rows == 0) return;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State base = option.state;
  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  // Where the pointer is takes a round trip to the display server: asked
  // only while the pointer is over the rows.
  const QModelIndex hover = viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos()))
                                                     : QModelIndex();
  const QItemSelectionModel* selection = selectionModel();
  const int first = std::max(0, RowAtY(event->rect().top()));
  const int last = std::min(rows - 1, RowAtY(event->rect().bottom()));
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    option.rect = visualRect(index);
    option.state = base;
    if (selection != nullptr && selection->isSelected(index)) option.state |= QStyle::State_Selected;
    if ((model()->flags(index) & Qt::ItemIsEnabled) == 0) {
      option.state &= ~QStyle::State_Enabled;
      option.palette.setCurrentColorGroup(QPalette::Disabled);
    } else {
      option.palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    }
    if (focus && index == current) option.state |= QStyle::State_HasFocus;
    option.state.setFlag(QStyle::State_MouseOver, index == hover);
    option.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && row % 2 == 1);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}
