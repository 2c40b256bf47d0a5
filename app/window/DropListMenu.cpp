#include "DropListMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>

#include "DisplayText.h"
#include "ModalDialog.h"
#include "SqlScript.h"
#include "hiListBox.h"

namespace {
QAction* AddAction(QListView* list, const char* text, const QKeySequence& keys) {
  auto* action = new QAction(QString::fromUtf8(text), list);
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WidgetShortcut);
  list->addAction(action);
  return action;
}
}  // namespace

TDropListMenu::TDropListMenu(THIListBox& list) : list_(list) {
  QListView* widget = list_.ListWidget();
  widget->setContextMenuPolicy(Qt::ActionsContextMenu);
  copyLine_ = AddAction(widget, "Копировать", QKeySequence(Qt::CTRL | Qt::Key_C));
  copyAll_ = AddAction(widget, "Копировать всё", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  save_ = AddAction(widget, "Сохранить как…", QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(copyLine_, &QAction::triggered, this, &TDropListMenu::CopyLine);
  connect(copyAll_, &QAction::triggered, this, &TDropListMenu::CopyAll);
  connect(save_, &QAction::triggered, this, &TDropListMenu::SaveAs);
}

void TDropListMenu::CopyLine() {
  const int row = list_.ListWidget()->currentIndex().row();
  if (row < 0 || row >= list_.LineCount()) return;
  QApplication::clipboard()->setText(BytesToDisplay(list_.LineText(row)));
}

void TDropListMenu::CopyAll() {
  QApplication::clipboard()->setText(BytesToDisplay(WholeScript(list_.Lines())));
  emit ScriptTaken();
}

bool TDropListMenu::SaveTo(const QString& path, QString& error) const {
  const std::string script = WholeScript(list_.Lines());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    error = QString::fromUtf8("Не удалось открыть файл для записи:\n%1\n%2").arg(path, file.errorString());
    return false;
  }
  const qint64 written = file.write(script.data(), static_cast<qint64>(script.size()));
  if (written != static_cast<qint64>(script.size()) || !file.flush()) {
    error = QString::fromUtf8("Не удалось записать файл:\n%1\n%2").arg(path, file.errorString());
    return false;
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    error = QString::fromUtf8("Не удалось записать файл:\n%1\n%2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool TDropListMenu::SaveAs() {
  QWidget* owner = list_.ListWidget()->window();
  QFileDialog dialog(owner, QString::fromUtf8("Сохранить как…"), QString(),
                     QString::fromUtf8("SQL (*.sql);;Все файлы (*)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QStringLiteral("droplist.sql"));
  if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString path = dialog.selectedFiles().first();
  if (path.isEmpty()) return false;
  QString error;
  if (!SaveTo(path, error)) {
    QMessageBox::warning(owner, QString::fromUtf8("Dropminer"), error);
    return false;
  }
  emit ScriptTaken();
  return true;
}
