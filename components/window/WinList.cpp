#include "WinList.h"

#include <algorithm>
#include <utility>

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTimer>

#include "DisplayText.h"

namespace {
// A display frame at 60 Hz, in ms: lines that keep coming reach the view no
// more often than this.
constexpr qint64 kFrameMs = 16;
}  // namespace

THIWinList::THIWinList(QWidget* parent) : THIWin(parent) {}

// The view outlives this part of the component (the window base frees it), so
// it must neither reach the component through its selection signal nor keep
// the model, which dies with this part.
THIWinList::~THIWinList() {
  QObject::disconnect(selectionChanged_);
  if (list_ != nullptr) list_->setModel(nullptr);
}

void THIWinList::AttachList(QListView* list) {
  list_ = list;
  list_->setModel(&model_);
  selectionChanged_ = QObject::connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, list_,
                                       [this] { SelectionChanged(); });
}

QListView* THIWinList::ListWidget() {
  ShowPending(!bulk_);
  return list_;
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
    if (list_ != nullptr) list_->selectionModel()->clear();
    model_.Clear();
  });
}

void THIWinList::BeginUpdate(size_t) {
  bulk_ = true;
  list_->setUpdatesEnabled(false);
  ClearLines();
}

void THIWinList::EndUpdate() {
  // Lines that replace the content start at the top: no following.
  ShowPending(false);
  bulk_ = false;
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}

int THIWinList::AddLine(std::string text) {
  if (sorted_) return InsertShown(0, text);  // placed by its text
  model_.Append(std::move(text));
  // One queued call shows every line appended until the loop runs it; a bulk
  // change shows its lines at its end. Lines that keep coming (page after
  // page from a fast server) are shown once a display frame, not once a
  // page: every show repaints the rows in sight, which costs more than
  // making the rows did.
  if (!bulk_ && !showPosted_) {
    showPosted_ = true;
    const qint64 sinceShow = lastShow_.isValid() ? lastShow_.elapsed() : kFrameMs;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, kFrameMs - sinceShow)), Qt::PreciseTimer, &showContext_,
                       [this] {
                         showPosted_ = false;
                         ShowPending(true);
                       });
  }
  return static_cast<int>(model_.Size() - 1);
}

int THIWinList::InsertShown(int row, const std::string& text) {
  ShowPending(false);
  const size_t at = sorted_ ? model_.SortedRow(BytesToDisplay(text)) : static_cast<size_t>(row);
  Quietly([&] { model_.Insert(at, text); });
  return static_cast<int>(at);
}

void THIWinList::ShowPending(bool follow) {
  if (list_ == nullptr || model_.Shown() >= model_.Size()) return;
  // At the bottom before the insertion: a view whose lines all fit stands
  // there too, so a list that starts short follows its rows once they overflow.
  const QScrollBar* bar = list_->verticalScrollBar();
  const bool atBottom = follow && bar->value() == bar->maximum();
  Quietly([this] { model_.Show(); });
  lastShow_.start();
  if (atBottom) list_->scrollToBottom();
}

void THIWinList::SelectLine(int index) {
  ShowPending(!bulk_);
  // As a click would: the line becomes current and, in a single-selection
  // list, the only selected one; an index that names no line clears both.
  const QModelIndex at = index >= 0 && index < LineCount() ? model_.index(index) : QModelIndex();
  const auto how = list_->selectionMode() == QAbstractItemView::SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                                                : QItemSelectionModel::SelectCurrent;
  Quietly([&] { list_->selectionModel()->setCurrentIndex(at, how); });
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

void THIWinList::SelectionChanged() {
  if (quiet_ > 0) return;
  int index = -1;
  if (list_->selectionMode() == QAbstractItemView::SingleSelection) {
    const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
    if (!selected.isEmpty()) index = selected.first().row();
  } else {
    index = list_->currentIndex().row();
  }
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
