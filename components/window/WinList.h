// WinList: the base of list-like window components.
//
// THIWinList keeps its lines in a QListWidget: every item holds the line's
// original bytes and its 32-bit item value in item data roles and shows the
// bytes through BytesToDisplay. It offers adding a line, clearing, the whole
// content as one text and the selection event; the bulk operations of the
// derived classes are written against the virtual line operations below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QListWidget>

#include "Share.h"
#include "Win.h"


class THIWinList : public THIWin {
 public:
  explicit THIWinList(QWidget* parent);
  ~THIWinList() override;

  // Properties.
  std::string FileName;   // file for doLoad when its data point gives nothing
  uint8_t AddType = 0;    // 0: doAdd appends; 1: doAdd inserts at the top
  uint8_t SelectAdd = 0;  // nonzero: doAdd selects the added line
  uint8_t DataType = 0;   // onClick carries 1: the line's text, else its index

  // Points.
  TPointLink onChange;       // after doAdd, doLoad (existing file), doClear; no value
  TPointLink onClick;        // the user changed the selection: index or text, item value chained
  TPointLink dataFileName;   // asked by doLoad
  TPointLink dataStr;        // asked by doAdd: the line
  TPointLink dataItemValue;  // asked by doAdd: the item value

  void doAdd(TData& d, uint16_t index);
  virtual void doClear(TData& d, uint16_t index);
  // All lines, each followed by CR LF; the final CR LF is dropped when the
  // last line is not empty.
  virtual void varText(TData& d, uint16_t index);

  // Line operations.
  virtual void CopyLines(std::vector<std::string>& list) const;
  // Replaces all lines by the lines of one text.
  virtual void SetLines(const std::string& text) = 0;
  // Drawing off and all lines removed; capacity is a hint for the line count.
  virtual void BeginUpdate(size_t capacity);
  // Drawing on again and the whole control repainted.
  virtual void EndUpdate();
  // Appends one line with item value 0; returns its index, -1 if refused.
  virtual int AddLine(const std::string& text);
  // Makes the line current; an index outside the lines selects none.
  virtual void SelectLine(int index);
  // Replaces the text of the line at that index when the index names a line.
  virtual void SetLine(const TData& index, const TData& text);

  // The lines' bytes, in order.
  std::vector<std::string> Lines() const;
  int LineCount() const;
  // Item value of a line; -1 for an index that names no line.
  int32_t ItemValue(int index) const;
  QListWidget* ListWidget() const { return list_; }

 protected:
  // Set by the concrete component when it creates its control.
  void AttachList(QListWidget* list);
  // Builds the item of one line.
  static QListWidgetItem* MakeItem(const std::string& text);
  std::string LineText(int index) const;
  // Runs a change of the selection made by the program, not by the user:
  // such a change never reaches onClick.
  template <class F>
  void Quietly(F&& change) {
    ++quiet_;
    change();
    --quiet_;
  }

 private:
  void SelectionChanged();

  QPointer<QListWidget> list_;
  QMetaObject::Connection selectionChanged_;
  int quiet_ = 0;
};
