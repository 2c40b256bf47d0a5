#include "WindowGrowth.h"

#include <algorithm>

#include <QEvent>

TWindowGrowth::TWindowGrowth(QWidget* form, QSize outer) : form_(form), outer_(outer) {
  form_->installEventFilter(this);
}

void TWindowGrowth::Add(QWidget* control, TRole role) { controls_.push_back({control, role, control->geometry()}); }

bool TWindowGrowth::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::Resize) Apply();
  return false;
}

void TWindowGrowth::Apply() {
  // The client size of the layout: the outer size less the frame, as the
  // form sizes itself (the frame is known once the window is on screen).
  const QSize base = outer_ - (form_->frameGeometry().size() - form_->size());
  // Never smaller than the layout: a window made smaller only hides the edge.
  const int dw = std::max(0, form_->width() - base.width());
  const int dh = std::max(0, form_->height() - base.height());
  const int left = dw / 2;
  for (const TControl& c : controls_) {
    if (c.Widget == nullptr) continue;
    QRect r = c.Home;
    switch (c.Role) {
      case TRole::GrowsLeft: r.setSize(QSize(r.width() + left, r.height() + dh)); break;
      case TRole::GrowsRight:
        r.moveLeft(r.left() + left);
        r.setSize(QSize(r.width() + dw - left, r.height() + dh));
        break;
      case TRole::MovesDown: r.moveTop(r.top() + dh); break;
    }
    c.Widget->setGeometry(r);
  }
}
