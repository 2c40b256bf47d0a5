/*
 * Edits the SQL list by rewriting it whole. Deleting and clearing both work out the lines that
 * should remain and hand them to PutLines, which replaces the list and tells the guard that old
 * positions no longer hold. The unsaved mark is set after PutLines in both cases, as each decides
 * it for itself: a deletion leaves lines to save, a clear leaves only the header.
 */
#include "DropListEdit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>

#include "LWinList.h"
#include "LineCutter.h"
#include "ListGuard.h"
#include "ModalDialog.h"
#include "hiListBox.h"

TDropListEdit::TDropListEdit(THIListBox& list, TListGuard& guard, std::string header)
    : list_(list), guard_(guard), header_(std::move(header)) {
  QListView* widget = list_.ListWidget();
  // A page fetched by mistake is a run of lines: Shift and Ctrl pick them.
  widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* separator = new QAction(widget);
  separator->setSeparator(true);
  widget->addAction(separator);
  delete_ = new QAction(QString::fromUtf8("Удалить выделенные строки"), widget);
  delete_->setShortcut(QKeySequence(Qt::Key_Delete));
  // The key acts only while the list itself has the focus, so Delete in a text field still deletes
  // text there.
  delete_->setShortcutContext(Qt::WidgetShortcut);
  widget->addAction(delete_);
  clear_ = new QAction(QString::fromUtf8("Очистить список"), widget);
  widget->addAction(clear_);
  connect(delete_, &QAction::triggered, this, &TDropListEdit::DeleteSelected);
  connect(clear_, &QAction::triggered, this, [this] { Clear(); });
}

void TDropListEdit::PutLines(const std::vector<std::string>& lines) {
  list_.BeginUpdate(lines.size());
  for (const std::string& line : lines) list_.AddLine(line);
  list_.EndUpdate();
  guard_.Rewritten();
}

void TDropListEdit::DeleteSelected() {
  QListView* widget = list_.ListWidget();
  std::vector<int> rows;
  for (const QModelIndex& index : widget->selectionModel()->selectedIndexes()) rows.push_back(index.row());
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
    // kept must own its text, because PutLines replaces the very lines it was read from.
    kept.emplace_back(list_.LineView(i));
  }
  PutLines(kept);
  // What is left is still the user's to save; the line after the deleted ones is current.
  guard_.SetUnsaved(true);
  if (!kept.empty()) list_.SelectLine(std::min(first, static_cast<int>(kept.size()) - 1));
}

bool TDropListEdit::Clear() {
  const std::vector<std::string> header = TLineCutter::Split(header_, THILWinList::TextRules);
  if (guard_.Unsaved()) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8("Очистить список"),
                    QString::fromUtf8("Несохранённые строки списка пропадут. Очистить список?"),
                    QMessageBox::Yes | QMessageBox::No, list_.ListWidget()->window());
    box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Очистить"));
    box.button(QMessageBox::No)->setText(QString::fromUtf8("Оставить"));
    box.setDefaultButton(QMessageBox::No);
    RunModalDialog(box);
    if (box.clickedButton() != box.button(QMessageBox::Yes)) return false;
  }
  PutLines(header);
  guard_.SetUnsaved(false);  // nothing collected is left to lose
  return true;
}
