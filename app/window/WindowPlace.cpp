#include "WindowPlace.h"

#include <algorithm>

#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// What saveGeometry writes first: this number, its format's version (two
// 16-bit numbers), the frame.
constexpr quint32 kSavedPlace = 0x1D9D0CB;

bool OnAScreen(const QRect& frame) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::any_of(screens.begin(), screens.end(),
                     [&](const QScreen* s) { return s->availableGeometry().intersects(frame); });
}

}  // namespace

QRect TWindowPlace::KeptFrame(const QByteArray& kept) {
  QDataStream stream(kept);
  stream.setVersion(QDataStream::Qt_4_0);
  quint32 magic = 0;
  quint16 major = 0, minor = 0;
  QRect frame;
  stream >> magic >> major >> minor >> frame;
  return stream.status() == QDataStream::Ok && magic == kSavedPlace ? frame : QRect();
}

QRect TWindowPlace::Fitted(const QRect& frame, const QMargins& margins, const QRect& room, const QSize& minimum) {
  const QSize inside = frame.size()
                           .shrunkBy(margins)
                           .boundedTo(room.size().shrunkBy(margins))
                           .expandedTo(minimum)
                           .expandedTo(QSize(1, 1));
  QRect fitted(frame.topLeft(), inside.grownBy(margins));
  // The right and bottom first, so that a frame larger than the room still
  // shows its title bar and its left edge.
  if (fitted.right() > room.right()) fitted.moveRight(room.right());
  if (fitted.bottom() > room.bottom()) fitted.moveBottom(room.bottom());
  if (fitted.left() < room.left()) fitted.moveLeft(room.left());
  if (fitted.top() < room.top()) fitted.moveTop(room.top());
  return fitted;
}

bool TWindowPlace::Restore(QWidget& form, const QByteArray& kept) {
  const QRect frame = KeptFrame(kept);
  if (!form.restoreGeometry(kept)) return false;
  if (!frame.isValid() || OnAScreen(frame) || form.isMaximized() || form.isFullScreen()) return true;
  // Kept on a screen that is gone: fitted now if the window manager has
  // framed the window already, else as soon as it has.
  form_ = &form;
  if (!FitWhenFramed()) form.installEventFilter(this);
  return true;
}

bool TWindowPlace::FitWhenFramed() {
  QWidget& form = *form_;
  const QRect frame = form.frameGeometry(), inside = form.geometry();
  if (!form.isVisible() || frame == inside) return false;
  const QScreen* screen = form.screen();
  if (screen != nullptr) {
    const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                           frame.bottom() - inside.bottom());
    const QRect fitted = Fitted(frame, margins, screen->availableGeometry(), form.minimumSize());
    if (fitted.size() != frame.size()) form.resize(fitted.size().shrunkBy(margins));
    if (fitted.topLeft() != frame.topLeft()) form.move(fitted.topLeft());
  }
  form.removeEventFilter(this);
  form_ = nullptr;
  return true;
}

bool TWindowPlace::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                           event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
    FitWhenFramed();
  return QObject::eventFilter(watched, event);
}
