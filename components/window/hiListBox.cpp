/*
 * Fills the list from its properties at Init and, with MultiSelect, passes the selecting of a line
 * on to the view's rows.
 */
#include "hiListBox.h"

std::unique_ptr<TWinView> (*THIListBox::MakeView)(THIListBox& list) = nullptr;

THIListBox::THIListBox(QWidget* parent) : THILWinList(parent) {}

void THIListBox::Init() {
  MakeViewWith<THIListBox>(MakeView);
  // Set before SetLines, so the initial lines already follow it.
  KeepSorted(Sort != 0);
  THIWin::Init();
  SetLines(Strings);
}

void THIListBox::SelectLine(int index) {
  if (MultiSelect == 0) {
    THILWinList::SelectLine(index);
    return;
  }
  TView* view = ViewAs<TView>();
  if (view == nullptr) return;
  view->ShowPending(!InBulk());  // the lines added so far are rows of the view
  if (index < 0 || index >= LineCount()) return;
  Quietly([&] { view->SelectRow(index, true); });
}
