#include "DropListEdit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>

#include "LWinList.h"
#include "Language.h"
#include "LineCutter.h"
#include "ListGuard.h"
#include "ModalDialog.h"
#include "hiListBox.h"

TDropListEdit::TDropListEdit(THIListBox& list, TListGuard& guard, std::string header)
    : list_(list), guard_(guard), header_(TLineCutter::Split(header, THILWinList::TextRules)) {
  QListView* widget = list_.ListWidget();
  // A page fetched by mistake is a run of lines: Shift and Ctrl pick them.
  widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* separator = new QAction(widget);
  separator->setSeparator(true);
  widget->addAction(separator);
  delete_ = new QAction(TrQ("TDropListEdit", "Удалить выделенные строки"), widget);
  delete_->setShortcut(QKeySequence(Qt::Key_Delete));
  delete_->setShortcutContext(Qt::WidgetShortcut);
  widget->addAction(delete_);
  clear_ = new QAction(TrQ("TDropListEdit", "Очистить список"), widget);
  widget->addAction(clear_);
  undo_ = new QAction(TrQ("TDropListEdit", "Отменить удаление"), widget);
  undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  undo_->setShortcutContext(Qt::WidgetShortcut);
  undo_->setEnabled(false);
  widget->addAction(undo_);
  connect(delete_, &QAction::triggered, this, &TDropListEdit::DeleteSelected);
  connect(clear_, &QAction::triggered, this, [this] { Clear(); });
  connect(undo_, &QAction::triggered, this, &TDropListEdit::Undo);
  // A drop file or a restore rewrites the list: what a delete took cannot go back among other lines.
  connect(&guard_, &TListGuard::RewrittenNow, this, [this] { SyncUndo(); });
}

int TDropListEdit::HeaderRows() const {
  const int count = list_.LineCount();
  int rows = 0;
  while (rows < count && static_cast<size_t>(rows) < header_.size() &&
         list_.LineView(rows) == header_[static_cast<size_t>(rows)])
    ++rows;
  return rows;
}

bool TDropListEdit::CanUndo() const { return last_ && last_->Rewrites == guard_.Rewrites(); }

void TDropListEdit::SyncUndo() {
  if (last_ && !CanUndo()) last_.reset();
  undo_->setEnabled(last_.has_value());
}

void TDropListEdit::ReplaceLines(const std::vector<std::string>& lines, int select) {
  TUndo undo{list_.Lines(), static_cast<int>(lines.size()), 0, select};
  last_.reset();  // the new lines are the list's own, not an undo's
  PutLines(lines);
  undo.Rewrites = guard_.Rewrites();
  last_ = std::move(undo);
  SyncUndo();
}

void TDropListEdit::Undo() {
  if (!CanUndo()) {
    SyncUndo();
    return;
  }
  TUndo undo = std::move(*last_);
  last_.reset();
  // Rows that came after the change (a walk goes on) follow the lines put back.
  const int count = list_.LineCount();
  for (int i = undo.After; i < count; ++i) undo.Before.emplace_back(list_.LineView(i));
  PutLines(undo.Before);
  SyncUndo();
  guard_.SetUnsaved(true);
  list_.SelectLine(undo.Select);
}

void TDropListEdit::PutLines(const std::vector<std::string>& lines) {
  list_.BeginUpdate(lines.size());
  for (const std::string& line : lines) list_.AddLine(line);
  list_.EndUpdate();
  guard_.Rewritten();
}

void TDropListEdit::DeleteSelected() {
  QListView* widget = list_.ListWidget();
  // The header lines stay whatever is selected: without them the script does not run.
  const int header = HeaderRows();
  std::vector<int> rows;
  for (const QModelIndex& index : widget->selectionModel()->selectedIndexes())
    if (index.row() >= header) rows.push_back(index.row());
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());
  const int first = rows.front();
  std::vector<std::string> kept;
  const int count = list_.LineCount();
  kept.reserve(static_cast<size_t>(count));
  size_t next = 0;
  for (int i = 0; i < count; ++i) {
    if (next < rows.size() && rows[next] == i) {
      while (next < rows.size() && rows[next] == i) ++next;
      continue;
    }
    kept.emplace_back(list_.LineView(i));
  }
  ReplaceLines(kept, first);
  // What is left is still the user's to save; the line after the deleted ones is current.
  guard_.SetUnsaved(true);
  if (!kept.empty()) list_.SelectLine(std::min(first, static_cast<int>(kept.size()) - 1));
}

bool TDropListEdit::Clear() {
  if (guard_.Unsaved()) {
    QMessageBox box(QMessageBox::Question, TrQ("TDropListEdit", "Очистить список"),
                    TrQ("TDropListEdit", "Несохранённые строки списка пропадут. Очистить список?"),
                    QMessageBox::Yes | QMessageBox::No, list_.ListWidget()->window());
    box.button(QMessageBox::Yes)->setText(TrQ("TDropListEdit", "Очистить"));
    box.button(QMessageBox::No)->setText(TrQ("TDropListEdit", "Оставить"));
    box.setDefaultButton(QMessageBox::No);
    RunModalDialog(box);
    if (box.clickedButton() != box.button(QMessageBox::Yes)) return false;
  }
  if (list_.Lines() != header_) ReplaceLines(header_, static_cast<int>(header_.size()));
  guard_.SetUnsaved(false);  // nothing collected is left to lose
  return true;
}
