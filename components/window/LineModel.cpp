#include "LineModel.h"

#include <algorithm>

#include "DisplayText.h"

void TLineModel::Append(std::string bytes) { lines_.push_back(TLine{std::move(bytes), 0}); }

void TLineModel::Show() {
  if (shown_ >= lines_.size()) return;
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(lines_.size() - 1));
  shown_ = lines_.size();
  endInsertRows();
}

void TLineModel::Insert(size_t row, std::string bytes) {
  Show();
  row = std::min(row, lines_.size());
  beginInsertRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(row), TLine{std::move(bytes), 0});
  ++shown_;
  endInsertRows();
}

size_t TLineModel::SortedRow(const QString& text, size_t skip) const {
  const auto less = [](const TLine& line, const QString& t) { return BytesToDisplay(line.bytes) < t; };
  const auto first = lines_.begin();
  const auto end = first + static_cast<std::ptrdiff_t>(shown_);
  if (skip >= shown_) return static_cast<size_t>(std::lower_bound(first, end, text, less) - first);
  // The lines before and after the skipped one are each in order.
  const auto at = first + static_cast<std::ptrdiff_t>(skip);
  const auto before = std::lower_bound(first, at, text, less);
  if (before != at) return static_cast<size_t>(before - first);
  return static_cast<size_t>(std::lower_bound(at + 1, end, text, less) - first) - 1;
}

void TLineModel::SetBytes(size_t row, std::string bytes) {
  lines_[row].bytes = std::move(bytes);
  if (row >= shown_) return;
  const QModelIndex at = index(static_cast<int>(row));
  emit dataChanged(at, at, {Qt::DisplayRole});
}

void TLineModel::Move(size_t from, size_t to) {
  if (from == to || from >= shown_ || to >= shown_) return;
  // The view counts the destination before the move: one past for a move down.
  const int before = static_cast<int>(to > from ? to + 1 : to);
  beginMoveRows(QModelIndex(), static_cast<int>(from), static_cast<int>(from), QModelIndex(), before);
  const auto first = lines_.begin();
  if (to > from)
    std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from + 1),
                first + static_cast<std::ptrdiff_t>(to + 1));
  else
    std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                first + static_cast<std::ptrdiff_t>(from + 1));
  endMoveRows();
}

void TLineModel::Clear() {
  beginResetModel();
  lines_.clear();
  shown_ = 0;
  endResetModel();
}

int TLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(shown_); }

QVariant TLineModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<size_t>(index.row()) >= shown_) return {};
  return BytesToDisplay(lines_[static_cast<size_t>(index.row())].bytes);
}

Qt::ItemFlags TLineModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
