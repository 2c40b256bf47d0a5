#include "hiListBox.h"

#include <QItemSelectionModel>

#include "LineView.h"

THIListBox::THIListBox(QWidget* parent) : THILWinList(parent) {}

void THIListBox::Init() {
  auto* list = new TLineView(Parent());
  list->setSelectionMode(MultiSelect != 0 ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  KeepSorted(Sort != 0);
  // Every line is one text line high (a line feed inside a line does not
  // make its row taller), and the view lays out no row by itself.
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
