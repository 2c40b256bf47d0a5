#include "ListGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QWidget>

#include "DropListMenu.h"
#include "Language.h"
#include "ModalDialog.h"
#include "hiMainForm.h"
#include "hiWalk.h"

TListGuard::TListGuard(THIMainForm& form, THIWalk& walk, TDropListMenu& menu) : form_(form), walk_(walk), menu_(menu) {
  connect(&menu_, &TDropListMenu::ScriptTaken, this, [this] { SetUnsaved(false); });
  if (QWidget* window = form_.Control()) window->installEventFilter(this);
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::commitDataRequest, this, &TListGuard::CommitData);
}

namespace {

// The session manager Qt hands over with commitDataRequest.
class TQtLogout : public TListGuard::TLogout {
 public:
  explicit TQtLogout(QSessionManager& manager) : manager_(manager) {}
  bool AllowsInteraction() override { return manager_.allowsInteraction(); }
  void Release() override { manager_.release(); }
  void Cancel() override { manager_.cancel(); }

 private:
  QSessionManager& manager_;
};

}  // namespace

void TListGuard::CommitData(QSessionManager& manager) {
  TQtLogout logout(manager);
  AnswerLogout(logout);
}

void TListGuard::AnswerLogout(TLogout& logout) {
  if (!unsaved_ && !walk_.Running()) return;
  // Granted, the session waits for the user until it is released.
  if (!logout.AllowsInteraction()) return;
  const bool agreed = MayClose();
  logout.Release();
  if (!agreed) logout.Cancel();
}

void TListGuard::SetUnsaved(bool unsaved) {
  unsaved_ = unsaved;
  // Every row marks the list: the title is set again only when it would read
  // otherwise, or when something else has set the window's title or mark.
  if (titleKept_ && titleUnsaved_ == unsaved && form_.Caption == titleCaption_) return;
  // Qt shows "*" in place of "[*]" while the window is modified; the title
  // carries the mark only then, so it reads as the caption otherwise.
  QWidget* window = form_.Control();
  titleCaption_ = form_.Caption;
  window->setWindowTitle(QString::fromStdString(form_.Caption) + (unsaved ? QStringLiteral("[*]") : QString()));
  window->setWindowModified(unsaved);
  titleUnsaved_ = unsaved;
  titleKept_ = true;
}

bool TListGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) titleKept_ = false;
  return QObject::eventFilter(watched, event);
}

void TListGuard::Rewritten() {
  ++rewrites_;
  emit RewrittenNow();
}

void TListGuard::doChange(TData&, uint16_t) { SetUnsaved(true); }

void TListGuard::doLoad(TData& d, uint16_t) {
  // Counted before the load, so whoever reads Rewrites() while the lines come in already sees the
  // new number.
  Rewritten();
  FireEvent(onLoad, d);  // at once: whoever called waits for the load
}

void TListGuard::varCloseQuery(TData& d, uint16_t) { MakeInteger(d, MayClose() ? 0 : 1); }

TListGuard::TAnswer TListGuard::Ask() const {
  const bool walking = walk_.Running();
  QString text;
  if (unsaved_) text = TrQ("TListGuard", "В списке есть несохранённые строки.");
  if (walking) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += TrQ("TListGuard", "Перебор ещё идёт; закрытие остановит его.");
  }
  text += TrQ("TListGuard", "\nСохранить список перед закрытием?");
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Dropminer"), text, QMessageBox::NoButton, form_.Control());
  QPushButton* save = box.addButton(TrQ("TListGuard", "Сохранить…"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(TrQ("TListGuard", "Закрыть без сохранения"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(TrQ("TListGuard", "Отмена"), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  RunModalDialog(box);
  if (box.clickedButton() == save) return TAnswer::Save;
  if (box.clickedButton() == discard) return TAnswer::Discard;
  return TAnswer::Cancel;
}

bool TListGuard::MayClose() {
  if (!unsaved_ && !walk_.Running()) return true;
  switch (Ask()) {
    case TAnswer::Cancel: return false;
    case TAnswer::Save:
      // A cancelled or failed save keeps the window, and the walk, going.
      if (!menu_.SaveAs()) return false;
      break;
    case TAnswer::Discard: break;
  }
  // Asked afresh, as the walk may have ended while the question or the save dialog was open.
  if (walk_.Running()) {
    TData none;
    walk_.doStop(none, 0);
  }
  return true;
}
