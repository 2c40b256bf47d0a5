#include "ModalDialog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace {

// Closes the popups when the watched dialog hides. The popups go before the
// window system moves the activation, so the owner window becomes active as
// usual.
class TPopupCloser : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      CloseAll();
    return QObject::eventFilter(watched, event);
  }

  static void CloseAll() {
    // A popup that refuses to hide must not hold the loop.
    for (int tries = 0; tries < 16; ++tries) {
      QWidget* popup = QApplication::activePopupWidget();
      if (!popup) return;
      popup->hide();
    }
  }
};

}  // namespace

int RunModalDialog(QDialog& dialog) {
  QPointer<QDialog> guard(&dialog);
  TPopupCloser closer;
  dialog.installEventFilter(&closer);
  const int result = dialog.exec();
  if (guard) dialog.removeEventFilter(&closer);
  TPopupCloser::CloseAll();
  return result;
}
