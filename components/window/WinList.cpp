#include "WinList.h"

#include <algorithm>

#include <QListWidgetItem>
#include <QScrollBar>
#include <QStringList>

#include "DisplayText.h"

THIWinList::THIWinList(QWidget* parent) : THIWin(parent) {}

// The control outlives this part of the component (the window base frees
// it), so its selection signal must not reach it any more.
THIWinList::~THIWinList() { QObject::disconnect(selectionChanged_); }

void THIWinList::AttachList(QListWidget* list) {
  list_ = list;
  selectionChanged_ = QObject::connect(list_, &QListWidget::itemSelectionChanged, list_,
                   [this] { SelectionChanged(); });
}

QListWidget* THIWinList::ListWidget() {
  ShowPending(!bulk_);
  return list_;
}

bool THIWinList::Sorted() const { return list_ != nullptr && list_->isSortingEnabled(); }

std::string THIWinList::LineText(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return {};
  return lines_[static_cast<size_t>(index)].bytes;
}

int THIWinList::LineCount() const { return static_cast<int>(lines_.size()); }

int32_t THIWinList::ItemValue(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return -1;
  return lines_[static_cast<size_t>(index)].value;
}

std::vector<std::string> THIWinList::Lines() const {
  std::vector<std::string> lines;
  CopyLines(lines);
  return lines;
}

void THIWinList::CopyLines(std::vector<std::string>& list) const {
  list.reserve(list.size() + lines_.size());
  for (const TLine& line : lines_) list.push_back(line.bytes);
}

void THIWinList::BeginUpdate(size_t) {
  bulk_ = true;
  list_->setUpdatesEnabled(false);
  Quietly([this] { list_->clear(); });
  lines_.clear();
  shown_ = 0;
}

void THIWinList::EndUpdate() {
  // Lines that replace the content start at the top: no following.
  ShowPending(false);
  bulk_ = false;
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}

int THIWinList::AddLine(const std::string& text) {
  if (Sorted()) {
    ShowPending(false);
    return InsertShown(list_->count(), text);
  }
  lines_.push_back(TLine{text, 0});
  // One queued call shows every line appended until the loop runs it; a bulk
  // change shows its lines at its end.
  if (!bulk_ && !showPosted_) {
    showPosted_ = true;
    QMetaObject::invokeMethod(
        &showContext_,
        [this] {
          showPosted_ = false;
          ShowPending(true);
        },
        Qt::QueuedConnection);
  }
  return static_cast<int>(lines_.size() - 1);
}

int THIWinList::InsertShown(int row, const std::string& text) {
  auto* item = new QListWidgetItem(BytesToDisplay(text));
  Quietly([&] { list_->insertItem(row, item); });
  const int index = list_->row(item);
  lines_.insert(lines_.begin() + index, TLine{text, 0});
  ++shown_;
  return index;
}

void THIWinList::ShowPending(bool follow) {
  if (list_ == nullptr || shown_ >= lines_.size()) return;
  // At the bottom before the insertion: a view whose lines all fit stands
  // there too, so a list that starts short follows its rows once they overflow.
  const QScrollBar* bar = list_->verticalScrollBar();
  const bool atBottom = follow && bar->value() == bar->maximum();
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(lines_.size() - shown_));
  for (size_t i = shown_; i < lines_.size(); ++i) texts.append(BytesToDisplay(lines_[i].bytes));
  shown_ = lines_.size();
  Quietly([&] { list_->addItems(texts); });
  if (atBottom) list_->scrollToBottom();
}

void THIWinList::SelectLine(int index) {
  ShowPending(!bulk_);
  Quietly([&] {
    if (index >= 0 && index < list_->count())
      list_->setCurrentRow(index);
    else
      list_->setCurrentRow(-1);
  });
}

void THIWinList::SetLine(const TData& index, const TData& text) {
  const int i = ValueToInteger(index);
  if (i < 0 || static_cast<size_t>(i) >= lines_.size()) return;
  lines_[static_cast<size_t>(i)].bytes = ValueToString(text);
  if (static_cast<size_t>(i) >= shown_) return;  // shown with its new text when its turn comes
  QListWidgetItem* item = list_->item(i);
  item->setText(BytesToDisplay(lines_[static_cast<size_t>(i)].bytes));
  // A sorted control moves the changed line to its place; the store follows.
  const int moved = list_->row(item);
  if (moved > i) std::rotate(lines_.begin() + i, lines_.begin() + i + 1, lines_.begin() + moved + 1);
  if (moved < i) std::rotate(lines_.begin() + moved, lines_.begin() + i, lines_.begin() + i + 1);
}

void THIWinList::doAdd(TData& d, uint16_t) {
  // The record is overwritten by the tail event at the end, so the text is
  // taken out of it, and the item value read after it costs no text copy.
  const std::string text = TakeTextPoint(d, dataStr);
  int index;
  if (AddType == 0) {
    index = AddLine(text);
  } else {
    ShowPending(false);
    index = InsertShown(0, text);
  }
  if (SelectAdd != 0) SelectLine(index);
  TData value;
  ReadValuePoint(d, dataItemValue, nullptr, value);
  if (IsInteger(value) && index >= 0 && static_cast<size_t>(index) < lines_.size())
    lines_[static_cast<size_t>(index)].value = static_cast<int32_t>(value.IntValue);
  SetTailNull(d, onChange);
}

void THIWinList::doClear(TData& d, uint16_t) {
  Quietly([this] { list_->clear(); });
  lines_.clear();
  shown_ = 0;
  SetTailNull(d, onChange);
}

void THIWinList::varText(TData& d, uint16_t) {
  std::vector<std::string> lines;
  CopyLines(lines);
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  if (!lines.empty() && !lines.back().empty()) text.resize(text.size() - 2);
  MakeString(d, std::move(text));
}

void THIWinList::SelectionChanged() {
  if (quiet_ > 0) return;
  int index = -1;
  if (list_->selectionMode() == QAbstractItemView::SingleSelection) {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (!selected.isEmpty()) index = list_->row(selected.first());
  } else {
    index = list_->currentRow();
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
