/*
 * Builds the list's context menu out of widget actions and routes each one to a copy, a save or a
 * script option. The script text is taken from the form's ScriptLines and ScriptOptions at the
 * moment of use, so the two checkable entries affect the next copy or save. The methods with a
 * path argument write and report through error; SaveAs and SaveFailed put the dialogs and message
 * boxes around them. ScriptTaken goes out only after the whole script has been copied or written.
 */
#include "DropListMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>

#include "DisplayText.h"
#include "Language.h"
#include "ModalDialog.h"
#include "ScriptOutput.h"
#include "SqlScript.h"
#include "hiMainForm_1FEF530.h"

namespace {
// The list is the action's parent and deletes it. The text arrives here as a variable, which the
// translation tools cannot collect, so callers wrap their literals in QT_TRANSLATE_NOOP with the
// same context.
QAction* AddAction(QListView* list, const char* text, const QKeySequence& keys = {}) {
  auto* action = new QAction(TrQ("TDropListMenu", text), list);
  if (!keys.isEmpty()) action->setShortcut(keys);
  // The keys work only while the list itself has the focus, so Ctrl+C in another field of the
  // window keeps its usual meaning there.
  action->setShortcutContext(Qt::WidgetShortcut);
  list->addAction(action);
  return action;
}
}  // namespace

TDropListMenu::TDropListMenu(TClassMainForm_1FEF530& schema) : schema_(schema) {
  QListView* widget = schema_.DropList->ListWidget();
  // With this policy the menu is simply the widget's own action list, so the order of the
  // additions below is the order on screen.
  widget->setContextMenuPolicy(Qt::ActionsContextMenu);
  copyLine_ = AddAction(widget, QT_TRANSLATE_NOOP("TDropListMenu", "Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C));
  copyAll_ = AddAction(widget, QT_TRANSLATE_NOOP("TDropListMenu", "Копировать всё"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  save_ = AddAction(widget, QT_TRANSLATE_NOOP("TDropListMenu", "Сохранить как…"), QKeySequence(Qt::CTRL | Qt::Key_S));
  saveFailed_ = AddAction(widget, QT_TRANSLATE_NOOP("TDropListMenu", "Сохранить неудачные записи как список NPC…"));
  auto* separator = new QAction(widget);
  separator->setSeparator(true);
  widget->addAction(separator);
  replace_ = AddAction(widget, QT_TRANSLATE_NOOP("TDropListMenu", "Заменять строки этих NPC (DELETE перед INSERT)"));
  names_ = AddAction(widget, QT_TRANSLATE_NOOP("TDropListMenu", "Имена предметов и NPC в комментариях"));
  replace_->setCheckable(true);
  names_->setCheckable(true);
  connect(copyLine_, &QAction::triggered, this, &TDropListMenu::CopyLine);
  connect(copyAll_, &QAction::triggered, this, &TDropListMenu::CopyAll);
  connect(save_, &QAction::triggered, this, &TDropListMenu::SaveAs);
  connect(saveFailed_, &QAction::triggered, this, &TDropListMenu::SaveFailed);
  // toggled, unlike triggered, also comes when code calls setChecked, so the form's option follows
  // the check mark however it was changed.
  connect(replace_, &QAction::toggled, this, [this](bool on) { schema_.SetReplace(on); });
  connect(names_, &QAction::toggled, this, [this](bool on) { schema_.SetNames(on); });
}

void TDropListMenu::CopyLine() {
  const THIListBox& list = *schema_.DropList;
  const int row = schema_.DropList->ListWidget()->currentIndex().row();
  // The row is -1 when the list has no current line; the clipboard then keeps what it had.
  if (row < 0 || row >= list.LineCount()) return;
  QApplication::clipboard()->setText(BytesToDisplay(list.LineText(row)));
}

// The clipboard takes the whole text at once; this is the one place a copy
// of the whole script is made.
void TDropListMenu::CopyAll() {
  QApplication::clipboard()->setText(BytesToDisplay(WholeScript(schema_.ScriptLines(), schema_.ScriptOptions())));
  emit ScriptTaken();
}

bool TDropListMenu::SaveTo(const QString& path, QString& error) const {
  TScriptOutput output(path.toStdString());
  std::string message;
  // Commit runs only after a successful Open, and either failure ends in the same message, with
  // the reason asked from output.
  if (!output.Open(message) || !output.Commit(schema_.ScriptLines(), schema_.ScriptOptions(), message)) {
    error =
        TrQ("TDropListMenu", "Не удалось сохранить файл:\n%1\n%2").arg(path, QString::fromStdString(output.Reason()));
    return false;
  }
  return true;
}

bool TDropListMenu::SaveAs() {
  QWidget* owner = schema_.DropList->ListWidget()->window();
  QFileDialog dialog(owner, TrQ("TDropListMenu", "Сохранить как…"), QString(),
                     TrQ("TDropListMenu", "SQL (*.sql);;Все файлы (*)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QStringLiteral("droplist.sql"));
  // A cancelled dialog counts as not saved: TListGuard::MayClose relies on this false to keep the
  // window open.
  if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString path = dialog.selectedFiles().first();
  if (path.isEmpty()) return false;
  QString error;
  if (!SaveTo(path, error)) {
    QMessageBox::warning(owner, QString::fromUtf8("Dropminer"), error);
    return false;
  }
  // TListGuard clears its unsaved mark on this signal, so it must not go out before the file is
  // written.
  emit ScriptTaken();
  return true;
}

bool TDropListMenu::SaveFailedTo(const QString& path, QString& error) const {
  TScriptOutput output(path.toStdString());
  std::string message;
  // The failed entries go out as ready text through CommitText, without the script options that
  // SaveTo passes.
  if (!output.Open(message) || !output.CommitText(schema_.Walk->FailedList(), message)) {
    error =
        TrQ("TDropListMenu", "Не удалось сохранить файл:\n%1\n%2").arg(path, QString::fromStdString(output.Reason()));
    return false;
  }
  return true;
}

void TDropListMenu::SaveFailed() {
  QWidget* owner = schema_.DropList->ListWidget()->window();
  // Asked before the dialog, so that nobody picks a file for an empty list.
  if (schema_.Walk->FailedList().empty()) {
    QMessageBox::information(owner, QString::fromUtf8("Dropminer"),
                             TrQ("TDropListMenu", "В последнем переборе нет неудачных записей."));
    return;
  }
  QFileDialog dialog(owner, TrQ("TDropListMenu", "Сохранить неудачные записи"), QString(),
                     TrQ("TDropListMenu", "Список NPC (*.txt);;Все файлы (*)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QStringLiteral("failed.txt"));
  if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // ScriptTaken is not emitted here: the failed entries are not the script, and the SQL list stays
  // unsaved.
  QString error;
  if (!SaveFailedTo(dialog.selectedFiles().first(), error))
    QMessageBox::warning(owner, QString::fromUtf8("Dropminer"), error);
}
