#include "hiListBox.h"

#include <QListWidget>
#include <QListWidgetItem>

THIListBox::THIListBox(QWidget* parent) : THILWinList(parent) {}

void THIListBox::Init() {
  auto* list = new QListWidget(Parent());
  list->setSelectionMode(MultiSelect != 0 ? QAbstractItemView::MultiSelection
                                          : QAbstractItemView::SingleSelection);
  list->setSortingEnabled(Sort != 0);
  // Every line is one text line high: a line feed inside a line does not
  // make its row taller, and long lists lay out quickly.
  list->setUniformItemSizes(true);
  SetControl(list);
  WatchWidget(list->viewport());
  THIWin::Init();
  AttachList(list);
  SetLines(Strings);
}

void THIListBox::SelectLine(int index) {
  if (MultiSelect == 0) {
    THILWinList::SelectLine(index);
    return;
  }
  QListWidgetItem* item = ListWidget()->item(index);
  if (!item) return;
  Quietly([&] { item->setSelected(!item->isSelected()); });
}
