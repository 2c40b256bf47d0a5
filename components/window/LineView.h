// LineView: a QListView for one column of lines of equal height that lays out
// nothing per row.
//
// Every row is as high as the first; a row's place follows from its number, so
// adding rows, following the end, scrolling, selecting and painting cost the
// same with half a million rows as with fifty, and the view keeps no memory
// per row. It paints only the rows in sight, through the item delegate. Its
// contents are as wide as the widest row it has shown while visible; rows of
// plain ASCII are measured by their characters' advances (TRowWidth), so a
// page of thousands of rows is not shaped text by text.
#pragma once

#include <optional>

#include <QItemSelection>
#include <QListView>

#include "RowWidth.h"

class TLineView : public QListView {
 public:
  explicit TLineView(QWidget* parent);

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void doItemsLayout() override;
  void reset() override;

  // Height of one row in pixels.
  int RowHeight() const { return rowHeight_; }

 protected:
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void scrollContentsBy(int dx, int dy) override;
  void verticalScrollbarValueChanged(int value) override;
  void horizontalScrollbarValueChanged(int value) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  bool isIndexHidden(const QModelIndex& index) const override;
  QSize viewportSizeHint() const override;

 private:
  int Rows() const;
  // Rows that fit the viewport whole; at least one.
  int PageRows() const;
  // The row at a viewport height, unclamped.
  int RowAtY(int y) const;
  int ContentsWidth() const;
  // Widens the contents to the rows [first, end) when the view is visible.
  void Measure(int first, int end);

  int rowHeight_ = 1;
  // What rowHeight_ was found with.
  const QAbstractItemDelegate* heightDelegate_ = nullptr;
  const QStyle* heightStyle_ = nullptr;
  QFont heightFont_;
  int widest_ = 0;                   // the widest row measured, in pixels
  int measured_ = 0;                 // rows [0, measured_) are measured
  std::optional<TRowWidth> widths_;  // for the font the view has
};
