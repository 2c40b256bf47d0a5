// WinList: the base of list-like window components.
//
// THIWinList keeps its lines in a TLineModel: every line's original bytes and
// its 32-bit item value, in order. Every point, Lines and Text read the model,
// so they see a line as soon as it is added, with or without a view. The view
// (ListWidget.cpp), a QListView, shows the lines through BytesToDisplay,
// converting only the rows it paints. Lines appended one at a time reach the
// view in one batch when control returns to the event loop (or as soon as
// anything asks for the view), at most once a display frame while lines keep
// coming; while the view stands at its bottom, it follows them. The bulk
// operations of the derived classes are written against the virtual line
// operations below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "LineModel.h"
#include "Share.h"
#include "Win.h"

class QListView;

class THIWinList : public THIWin {
 public:
  explicit THIWinList(QWidget* parent);
  ~THIWinList() override;

  // What the list's view does besides a TWinView's work.
  class TView {
   public:
    virtual ~TView() = default;
    // Drawing off for a bulk change, and on again with the whole control
    // repainted.
    virtual void BeginBulk() = 0;
    virtual void EndBulk() = 0;
    // Lines were appended: they reach the view soon, in one batch.
    virtual void LinesAppended() = 0;
    // Tells the view of the lines it does not know yet, with one insertion.
    // With follow, a view standing at its bottom scrolls on to the new last line.
    virtual void ShowPending(bool follow) = 0;
    virtual void ClearSelection() = 0;
    // Makes the line current as a click would; an index that names no line
    // selects none. Toggle: the line's selection is toggled instead.
    virtual void SelectRow(int index, bool toggle) = 0;
    virtual QListView* List() = 0;
  };

  // ---- properties
  std::string FileName;   // file for doLoad when its data point gives nothing
  uint8_t AddType = 0;    // 0: doAdd appends; 1: doAdd inserts at the top
  uint8_t SelectAdd = 0;  // nonzero: doAdd selects the added line
  uint8_t DataType = 0;   // onClick carries 1: the line's text, else its index

  // ---- event points
  TPointLink onChange;  // after doAdd, doLoad (existing file), doClear; no value
  TPointLink onClick;   // the user changed the selection: index or text, item value chained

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
  virtual int AddLine(std::string text);
  // Makes the line current; an index outside the lines selects none.
  virtual void SelectLine(int index);
  // Replaces the text of the line at that index when the index names a line.
  virtual void SetLine(const TData& index, const TData& text);

  // The lines' bytes, in order.
  std::vector<std::string> Lines() const;
  int LineCount() const;
  // The bytes of a line; empty for an index that names no line.
  std::string LineText(int index) const;
  // The same bytes without a copy, valid until the lines change.
  std::string_view LineView(int index) const;
  // Item value of a line; -1 for an index that names no line.
  int32_t ItemValue(int index) const;
  // The view's control, holding every line added so far; nullptr without a
  // view.
  QListView* ListWidget();

  // ---- for the view
  TLineModel& Model() { return model_; }
  bool InBulk() const { return bulk_; }
  // True while the program changes the selection: such a change never
  // reaches onClick.
  bool Quiet() const { return quiet_ > 0; }
  // The user changed the selection; index -1 for none.
  void SelectionChanged(int index);
  // Runs a change of the lines or the selection made by the program.
  template <class F>
  void Quietly(F&& change) {
    ++quiet_;
    change();
    --quiet_;
  }

 protected:
  // On: every line goes to the place that keeps the lines in ascending order
  // of their display texts (a line added or changed, before equal lines).
  void KeepSorted(bool on) { sorted_ = on; }

 private:
  // Inserts one line and shows it at once; a sorted list places it itself.
  // Returns the line's index.
  int InsertShown(int row, const std::string& text);
  // Removes every line and the selection without a click.
  void ClearLines();
  // The lines appended so far reach the view.
  void ShowPending(bool follow);

  int quiet_ = 0;
  TLineModel model_;
  bool sorted_ = false;
  bool bulk_ = false;  // between BeginUpdate and EndUpdate
};
