// WinList: the base of list-like window components.
//
// THIWinList keeps its lines itself: every line's original bytes and its
// 32-bit item value, in order. Every point, Lines and Text read this store,
// so they see a line as soon as it is added. A QListWidget shows the lines
// through BytesToDisplay. Lines appended one at a time reach the control in
// one batch when control returns to the event loop (or as soon as anything
// asks for the control); while the view stands at its bottom, it follows
// them. The bulk operations of the derived classes are written against the
// virtual line operations below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QListWidget>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "Share.h"
#include "Win.h"

class THIWinList : public THIWin {
 public:
  explicit THIWinList(QWidget* parent);
  ~THIWinList() override;

  // ---- properties
  std::string FileName;   // file for doLoad when its data point gives nothing
  uint8_t AddType = 0;    // 0: doAdd appends; 1: doAdd inserts at the top
  uint8_t SelectAdd = 0;  // nonzero: doAdd selects the added line
  uint8_t DataType = 0;   // onClick carries 1: the line's text, else its index

  // ---- event points
  TPointLink onChange;       // after doAdd, doLoad (existing file), doClear; no value
  TPointLink onClick;        // the user changed the selection: index or text, item value chained

  // ---- data points
  TPointLink dataFileName;   // asked by doLoad
  TPointLink dataStr;        // asked by doAdd: the line
  TPointLink dataItemValue;  // asked by doAdd: the item value

  // ---- methods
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
  // The bytes of a line; empty for an index that names no line.
  std::string LineText(int index) const;
  // Item value of a line; -1 for an index that names no line.
  int32_t ItemValue(int index) const;
  // The control, holding every line added so far.
  QListWidget* ListWidget();

 protected:
  // Set by the concrete component when it creates its control.
  void AttachList(QListWidget* list);
  // Runs a change of the selection made by the program, not by the user:
  // such a change never reaches onClick.
  template <class F>
  void Quietly(F&& change) {
    ++quiet_;
    change();
    --quiet_;
  }

 private:
  struct TLine {
    std::string bytes;
    int32_t value = 0;
  };

  void SelectionChanged();
  // Puts the lines not yet in the control into it with one insertion. With
  // follow, a view standing at its bottom scrolls on to the new last line.
  void ShowPending(bool follow);
  // Lines go into the control one by one where it places them itself.
  bool Sorted() const;
  // Inserts one line into the control and the store at once; the control
  // gives the index (a sorted control chooses it).
  int InsertShown(int row, const std::string& text);

  QPointer<QListWidget> list_;
  QMetaObject::Connection selectionChanged_;
  int quiet_ = 0;
  std::vector<TLine> lines_;
  // lines_[0 .. shown_) are in the control, in the same order; the rest
  // waits for ShowPending.
  size_t shown_ = 0;
  bool bulk_ = false;         // between BeginUpdate and EndUpdate
  bool showPosted_ = false;   // a ShowPending is queued on the event loop
  QObject showContext_;       // receiver of that queued call; dies with this
};
