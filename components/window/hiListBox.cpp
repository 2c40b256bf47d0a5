#include "hiListBox.h"

#include <QItemSelectionModel>
#include <QListView>

THIListBox::THIListBox(QWidget* parent) : THILWinList(parent) {}

void THIListBox::Init() {
  auto* list = new QListView(Parent());
  list->setSelectionMode(MultiSelect != 0 ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  KeepSorted(Sort != 0);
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
  ListWidget();  // the lines added so far are rows of the view
  if (index < 0 || index >= LineCount()) return;
  Quietly([&] { Selection()->select(RowIndex(index), QItemSelectionModel::Toggle); });
}
