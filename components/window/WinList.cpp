#include "WinList.h"

#include <QByteArray>
#include <QListWidget>
#include <QListWidgetItem>

#include "DisplayText.h"

namespace {
// Item data roles: the line's original bytes and its item value.
constexpr int BytesRole = Qt::UserRole;
constexpr int ValueRole = Qt::UserRole + 1;
}  // namespace

THIWinList::THIWinList(QWidget* parent) : THIWin(parent) {}

// The control outlives this part of the component (the window base frees
// it), so its selection signal must not reach it any more.
THIWinList::~THIWinList() { QObject::disconnect(selectionChanged_); }

void THIWinList::AttachList(QListWidget* list) {
  list_ = list;
  selectionChanged_ = QObject::connect(list_, &QListWidget::itemSelectionChanged, list_,
                   [this] { SelectionChanged(); });
}

QListWidgetItem* THIWinList::MakeItem(const std::string& text) {
  auto* item = new QListWidgetItem(BytesToDisplay(text));
  item->setData(BytesRole, QByteArray::fromStdString(text));
  item->setData(ValueRole, 0);
  return item;
}

std::string THIWinList::LineText(int index) const {
  const QListWidgetItem* item = list_->item(index);
  return item ? item->data(BytesRole).toByteArray().toStdString() : std::string();
}

int THIWinList::LineCount() const { return list_->count(); }

int32_t THIWinList::ItemValue(int index) const {
  const QListWidgetItem* item = list_->item(index);
  return item ? item->data(ValueRole).toInt() : -1;
}

std::vector<std::string> THIWinList::Lines() const {
  std::vector<std::string> lines;
  CopyLines(lines);
  return lines;
}

void THIWinList::CopyLines(std::vector<std::string>& list) const {
  const int n = list_->count();
  list.reserve(list.size() + static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) list.push_back(LineText(i));
}

void THIWinList::BeginUpdate(size_t) {
  list_->setUpdatesEnabled(false);
  Quietly([this] { list_->clear(); });
}

void THIWinList::EndUpdate() {
  list_->setUpdatesEnabled(true);
  list_->viewport()->update();
}

int THIWinList::AddLine(const std::string& text) {
  QListWidgetItem* item = MakeItem(text);
  Quietly([&] { list_->addItem(item); });
  return list_->row(item);
}

void THIWinList::SelectLine(int index) {
  Quietly([&] {
    if (index >= 0 && index < list_->count())
      list_->setCurrentRow(index);
    else
      list_->setCurrentRow(-1);
  });
}

void THIWinList::SetLine(const TData& index, const TData& text) {
  QListWidgetItem* item = list_->item(ValueToInteger(index));
  if (!item) return;
  const std::string bytes = ValueToString(text);
  item->setData(BytesRole, QByteArray::fromStdString(bytes));
  item->setText(BytesToDisplay(bytes));
}

void THIWinList::doAdd(TData& d, uint16_t) {
  const std::string text = ReadTextPoint(d, dataStr);
  int index;
  if (AddType == 0) {
    index = AddLine(text);
  } else {
    QListWidgetItem* item = MakeItem(text);
    Quietly([&] { list_->insertItem(0, item); });
    index = list_->row(item);
  }
  if (SelectAdd != 0) SelectLine(index);
  TData value;
  ReadValuePoint(d, dataItemValue, nullptr, value);
  if (IsInteger(value)) {
    if (QListWidgetItem* item = list_->item(index))
      item->setData(ValueRole, static_cast<int32_t>(value.IntValue));
  }
  SetTailNull(d, onChange);
}

void THIWinList::doClear(TData& d, uint16_t) {
  Quietly([this] { list_->clear(); });
  SetTailNull(d, onChange);
}

void THIWinList::varText(TData& d, uint16_t) {
  std::vector<std::string> lines;
  CopyLines(lines);
  std::string text;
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
