// LineModel: the lines of a list component, as its list view shows them.
//
// The model keeps every line's original bytes and its 32-bit item value, in
// order, in a flat TLineStore; the view asks it for the display text of the rows it paints, so a
// line is converted only when it is on screen. Lines can be appended without
// the view hearing of them: Show then tells the view of all of them with one
// insertion, which keeps a page of thousands of rows one update of the view.
// Rows [0, Shown()) are the rows the view knows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QAbstractListModel>
#include <QString>

#include "LineStore.h"

class TLineModel : public QAbstractListModel {
 public:
  size_t Size() const { return lines_.Size(); }
  size_t Shown() const { return shown_; }
  // A line's bytes, valid until that line changes or the lines are cleared.
  std::string_view Bytes(size_t row) const { return lines_.Bytes(row); }
  int32_t Value(size_t row) const { return lines_.Value(row); }

  // Appends a line that the view learns of at the next Show.
  void Append(std::string_view bytes);
  // Tells the view of every appended line with one insertion.
  void Show();
  // Inserts a line at row and tells the view at once. Appended lines are
  // shown first, so row counts among all lines.
  void Insert(size_t row, std::string_view bytes);
  // The row at which a line with this display text keeps the shown lines in
  // ascending order of their display texts (before any equal text). With
  // skip, the place among the other lines, for the line at row skip.
  static constexpr size_t kNone = static_cast<size_t>(-1);
  size_t SortedRow(const QString& text, size_t skip = kNone) const;
  // Replaces a line's bytes; a shown row is repainted.
  void SetBytes(size_t row, std::string_view bytes);
  void SetValue(size_t row, int32_t value) { lines_.SetValue(row, value); }
  // Moves a shown line so that it ends up at row to; the view's selection
  // and current row move with it.
  void Move(size_t from, size_t to);
  // Removes every line.
  void Clear();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  TLineStore lines_;
  size_t shown_ = 0;
};
