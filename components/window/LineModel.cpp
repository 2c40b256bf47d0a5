/*
 * Serves rows to a Qt view from a flat line store and converts bytes to display text only when
 * data or SortedRow needs it. The store may run ahead of the view: shown_ counts the announced
 * rows, and Show closes the gap. Structural changes to shown rows sit between Qt's begin and end
 * calls, which keep the view's indexes in step.
 */
#include "LineModel.h"

#include <algorithm>

#include "DisplayText.h"

void TLineModel::Append(std::string_view bytes) { lines_.Append(bytes); }

void TLineModel::Show() {
  if (shown_ >= lines_.Size()) return;
  // Qt expects an inclusive last row: with shown_ 3 and 5 stored lines, rows 3 to 4 are announced.
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(lines_.Size() - 1));
  shown_ = lines_.Size();
  endInsertRows();
}

void TLineModel::Insert(size_t row, std::string_view bytes) {
  Show();
  row = std::min(row, lines_.Size());
  beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  lines_.Insert(row, bytes);
  ++shown_;
  endInsertRows();
}

size_t TLineModel::SortedRow(const QString& text, size_t skip) const {
  // The first row in [first, end) whose display text is not less than text.
  const auto lowerBound = [&](size_t first, size_t end) {
    while (first < end) {
      const size_t mid = first + (end - first) / 2;
      if (BytesToDisplay(lines_.Bytes(mid)) < text)
        first = mid + 1;
      else
        end = mid;
    }
    return first;
  };
  // kNone is the largest size_t, so it also lands here and all shown rows are searched.
  if (skip >= shown_) return lowerBound(0, shown_);
  // The lines before and after the skipped one are each in order.
  const size_t before = lowerBound(0, skip);
  if (before != skip) return before;
  // The result counts rows without the skipped line, so a place behind it drops by one: skip 2 and
  // a lower bound of 5 give 4.
  return lowerBound(skip + 1, shown_) - 1;
}

void TLineModel::SetBytes(size_t row, std::string_view bytes) {
  lines_.SetBytes(row, bytes);
  if (row >= shown_) return;
  const QModelIndex at = index(static_cast<int>(row));
  emit dataChanged(at, at, {Qt::DisplayRole});
}

void TLineModel::Move(size_t from, size_t to) {
  if (from == to || from >= shown_ || to >= shown_) return;
  // The view counts the destination before the move: one past for a move down.
  const int before = static_cast<int>(to > from ? to + 1 : to);
  beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from), QModelIndex(), before);
  lines_.Move(from, to);
  endMoveRows();
}

void TLineModel::Clear() {
  beginResetModel();
  lines_.Clear();
  shown_ = 0;
  endResetModel();
}

int TLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(shown_); }

QVariant TLineModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<size_t>(index.row()) >= shown_) return {};
  return BytesToDisplay(lines_.Bytes(static_cast<size_t>(index.row())));
}

Qt::ItemFlags TLineModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
