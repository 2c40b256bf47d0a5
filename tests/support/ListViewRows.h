// What a list view shows, read the way a user sees it: its rows, their
// texts, the current row and the selected rows.
#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QString>

inline int RowCount(const QListView* view) { return view->model()->rowCount(); }

inline QString RowText(const QListView* view, int row) {
  return view->model()->index(row, 0).data(Qt::DisplayRole).toString();
}

// -1 when no row is current.
inline int CurrentRow(const QListView* view) { return view->currentIndex().row(); }

inline int SelectedCount(const QListView* view) {
  return static_cast<int>(view->selectionModel()->selectedIndexes().size());
}

inline bool RowSelected(const QListView* view, int row) {
  return view->selectionModel()->isSelected(view->model()->index(row, 0));
}

// Where the row is drawn, in viewport coordinates.
inline QRect RowRect(const QListView* view, int row) { return view->visualRect(view->model()->index(row, 0)); }

// Makes the row current (and selected), as a click on it would.
inline void SetCurrentRow(QListView* view, int row) { view->setCurrentIndex(view->model()->index(row, 0)); }
