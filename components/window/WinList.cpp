#include "WinList.h"

#include <utility>

#include "DisplayText.h"

THIWinList::THIWinList(QWidget* parent) : THIWin(parent) {}

// The view goes first: it must neither reach the component through its
// selection signal nor keep the model, which dies with this part.
THIWinList::~THIWinList() { DropView(); }

QListView* THIWinList::ListWidget() {
  TView* view = ViewAs<TView>();
  if (view == nullptr) return nullptr;
  view->ShowPending(!bulk_);
  return view->List();
}

std::string THIWinList::LineText(int index) const { return std::string(LineView(index)); }

std::string_view THIWinList::LineView(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= model_.Size()) return {};
  return model_.Bytes(static_cast<size_t>(index));
}

int THIWinList::LineCount() const { return static_cast<int>(model_.Size()); }

int32_t THIWinList::ItemValue(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= model_.Size()) return -1;
  return model_.Value(static_cast<size_t>(index));
}

std::vector<std::string> THIWinList::Lines() const {
  std::vector<std::string> lines;
  CopyLines(lines);
  return lines;
}

void THIWinList::CopyLines(std::vector<std::string>& list) const {
  list.reserve(list.size() + model_.Size());
  for (size_t row = 0; row < model_.Size(); ++row) list.emplace_back(model_.Bytes(row));
}

void THIWinList::ClearLines() {
  Quietly([this] {
    if (TView* view = ViewAs<TView>()) view->ClearSelection();
    model_.Clear();
  });
}

void THIWinList::ShowPending(bool follow) {
  if (TView* view = ViewAs<TView>()) view->ShowPending(follow);
}

void THIWinList::BeginUpdate(size_t) {
  bulk_ = true;
  if (TView* view = ViewAs<TView>()) view->BeginBulk();
  ClearLines();
}

void THIWinList::EndUpdate() {
  // Lines that replace the content start at the top: no following.
  ShowPending(false);
  bulk_ = false;
  if (TView* view = ViewAs<TView>()) view->EndBulk();
}

int THIWinList::AddLine(std::string text) {
  if (sorted_) return InsertShown(0, text);  // placed by its text
  model_.Append(std::move(text));
  // A bulk change shows its lines at its end.
  if (!bulk_) {
    if (TView* view = ViewAs<TView>()) view->LinesAppended();
  }
  return static_cast<int>(model_.Size() - 1);
}

int THIWinList::InsertShown(int row, const std::string& text) {
  ShowPending(false);
  const size_t at = sorted_ ? model_.SortedRow(BytesToDisplay(text)) : static_cast<size_t>(row);
  Quietly([&] { model_.Insert(at, text); });
  return static_cast<int>(at);
}

void THIWinList::SelectLine(int index) {
  TView* view = ViewAs<TView>();
  if (view == nullptr) return;
  view->ShowPending(!bulk_);
  Quietly([&] { view->SelectRow(index >= 0 && index < LineCount() ? index : -1, false); });
}

void THIWinList::SetLine(const TData& index, const TData& text) {
  const int i = ValueToInteger(index);
  if (i < 0 || static_cast<size_t>(i) >= model_.Size()) return;
  const size_t row = static_cast<size_t>(i);
  model_.SetBytes(row, ValueToString(text));
  if (!sorted_) return;
  // A sorted list moves the changed line to its place among the others.
  const size_t to = model_.SortedRow(BytesToDisplay(model_.Bytes(row)), row);
  Quietly([&] { model_.Move(row, to); });
}

void THIWinList::doAdd(TData& d, uint16_t) {
  // The record is overwritten by the tail event at the end, so the text is
  // taken out of it, and the item value read after it costs no text copy.
  std::string text = TakeTextPoint(d, dataStr);
  const int index = AddType == 0 ? AddLine(std::move(text)) : InsertShown(0, text);
  if (SelectAdd != 0) SelectLine(index);
  TData value;
  ReadValuePoint(d, dataItemValue, nullptr, value);
  if (IsInteger(value) && index >= 0 && static_cast<size_t>(index) < model_.Size())
    model_.SetValue(static_cast<size_t>(index), static_cast<int32_t>(value.IntValue));
  SetTailNull(d, onChange);
}

void THIWinList::doClear(TData& d, uint16_t) {
  ClearLines();
  SetTailNull(d, onChange);
}

void THIWinList::varText(TData& d, uint16_t) {
  const size_t count = model_.Size();
  size_t size = 0;
  for (size_t row = 0; row < count; ++row) size += model_.Bytes(row).size() + 2;
  std::string text;
  text.reserve(size);
  for (size_t row = 0; row < count; ++row) {
    text += model_.Bytes(row);
    text += "\r\n";
  }
  if (count > 0 && !model_.Bytes(count - 1).empty()) text.resize(text.size() - 2);
  MakeString(d, std::move(text));
}

void THIWinList::SelectionChanged(int index) {
  if (Quiet()) return;
  TData value;
  if (DataType == 1)
    MakeString(value, LineText(index));
  else
    MakeInteger(value, index);
  TData item;
  const int32_t itemValue = ItemValue(index);
  if (itemValue != -1) {
    MakeInteger(item, itemValue);
    value.Next = &item;
  }
  FireEvent(onClick, value);
}
