#include "WinWidget.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWheelEvent>

#include "DisplayText.h"
#include "WinCodes.h"

// ---------------------------------------------------------------- event filter

class TWinFilter : public QObject {
 public:
  explicit TWinFilter(TWinWidget* view) : view_(view) {}
  bool eventFilter(QObject* watched, QEvent* event) override { return view_->Filter(watched, event); }

 private:
  TWinWidget* view_;
};

namespace {

const char* const kOwnerProperty = "dropminerWin";

int ScreenDpi() {
  if (QGuiApplication::instance() == nullptr) return 0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 0;
}

}  // namespace

// ---------------------------------------------------------------- TWinWidget

TWinWidget::TWinWidget(THIWin& win, QWidget* parent)
    : win_(win), parent_(parent), filter_(std::make_unique<TWinFilter>(this)) {
  if (WindowHooks.ScreenDpi == nullptr) WindowHooks.ScreenDpi = &ScreenDpi;
}

TWinWidget::~TWinWidget() {
  // No event of the dying control reaches a handler; the filter's going also
  // takes its connection to destroyed away, and only that one: others (the
  // accessibility cache's) must still hear of the control's end.
  filter_.reset();
  if (control_ != nullptr && !destroyed_) {
    control_->hide();
    delete control_.data();
  }
}

THIWin* TWinWidget::FromWidget(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  const QVariant v = widget->property(kOwnerProperty);
  return v.isValid() ? static_cast<THIWin*>(v.value<void*>()) : nullptr;
}

void TWinWidget::SetControl(QWidget* control) {
  control_ = control;
  destroyed_ = false;
  control->setProperty(kOwnerProperty, QVariant::fromValue<void*>(&win_));
  QObject::connect(control, &QObject::destroyed, filter_.get(), [this] {
    destroyed_ = true;
    win_.ControlDestroyed();
  });
}

void TWinWidget::WatchWidget(QWidget* widget) {
  if (widget != nullptr) widget->installEventFilter(filter_.get());
}

THIWin* TWinWidget::Form() const {
  if (control_ == nullptr) return nullptr;
  for (QWidget* w = control_->parentWidget(); w != nullptr; w = w->parentWidget()) {
    THIWin* owner = FromWidget(w);
    if (owner != nullptr && owner->IsForm()) return owner;
  }
  return nullptr;
}

void TWinWidget::Apply() {
  QWidget* c = control_;
  if (c == nullptr) return;

  // Colour, position, size.
  QPalette pal = c->palette();
  const QColor bg = ColorToQColor(win_.Color);
  pal.setColor(QPalette::Window, bg);
  pal.setColor(c->backgroundRole(), bg);
  c->setPalette(pal);
  if (!c->isWindow() && !qobject_cast<QAbstractButton*>(c)) c->setAutoFillBackground(win_.Transparent == 0);
  c->move(win_.Left, win_.Top);
  win_.SetSize(win_.Width, win_.Height);

  // 3-D look, transparency, enabled, cursor.
  if (win_.Ctl3D < 2) ApplyFrame();
  if (win_.Transparent != 0) {
    c->setAutoFillBackground(false);
    c->setAttribute(Qt::WA_NoSystemBackground, true);
  }
  c->setEnabled(win_.Enabled != 0);
  if (win_.Cursor >= 0) c->setCursor(QCursor(static_cast<Qt::CursorShape>(win_.Cursor)));

  // win_.Font.
  c->setFont(MakeFont());
  if (win_.ParentFont != 0 && parent_ != nullptr) {
    QPalette p = c->palette();
    p.setColor(QPalette::WindowText, parent_->palette().color(QPalette::WindowText));
    c->setPalette(p);
  } else {
    ApplyFontColor(win_.Font.Color);
  }

  ApplyTabOrder();

  // From here on the control's input reaches the handlers.
  c->setMouseTracking(true);
  c->installEventFilter(filter_.get());
  if (parent_ != nullptr && win_.Align != 0) parent_->installEventFilter(filter_.get());

  ApplyAlign();
  c->hide();
  c->setVisible(win_.Visible != 0);

  if (win_.Ctl3D == 0) {
    // Extended frame styles, only with the 3-D look.
    auto* frame = qobject_cast<QFrame*>(c);
    auto* edit = qobject_cast<QLineEdit*>(c);
    switch (win_.WinStyle) {
      case 1:
        if (frame) frame->setFrameStyle(QFrame::NoFrame);
        if (edit) edit->setFrame(false);
        break;
      case 2:
        if (frame) {
          frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
          frame->setLineWidth(1);
        }
        if (edit) edit->setFrame(true);
        break;
      case 3:
        if (frame) {
          frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
          frame->setLineWidth(2);
        }
        if (edit) edit->setFrame(true);
        break;
      case 4:
        if (frame) frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        if (edit) edit->setFrame(true);
        break;
      default: break;
    }
  }

  if (!win_.Hint.empty()) c->setToolTip(BytesToDisplay(win_.Hint));
}

void TWinWidget::ApplyFrame() {
  const bool look3d = win_.Ctl3D == 0;
  if (auto* frame = qobject_cast<QFrame*>(control_.data())) {
    if (look3d)
      frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else if (frame->frameShape() != QFrame::NoFrame)
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  } else if (auto* edit = qobject_cast<QLineEdit*>(control_.data())) {
    edit->setFrame(true);  // the flat border of a plain edit is still a frame
  }
}

QFont TWinWidget::MakeFont() const {
  if (win_.ParentFont != 0 && parent_ != nullptr) return parent_->font();
  QFont f = control_ != nullptr ? control_->font() : QFont();
  f.setBold(win_.Font.Style & 1);
  f.setItalic(win_.Font.Style & 2);
  f.setUnderline(win_.Font.Style & 4);
  f.setStrikeOut(win_.Font.Style & 8);
  if (!win_.Font.Name.empty()) f.setFamily(BytesToDisplay(win_.Font.Name));
  const int height = FontHeight(win_.Font.Size);
  // A negative height is the character height in pixels; a positive one the
  // cell height, which Qt has no separate notion of.
  if (height != 0) f.setPixelSize(height < 0 ? -height : height);
  return f;
}

void TWinWidget::ApplyFontColor(uint32_t color) {
  if (control_ == nullptr) return;
  QPalette p = control_->palette();
  const QColor c = ColorToQColor(color);
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::Text, c);
  p.setColor(QPalette::ButtonText, c);
  control_->setPalette(p);
}

void TWinWidget::ApplyTabOrder() {
  QWidget* c = control_;
  if (win_.TabOrder < 0) {
    c->setFocusPolicy(static_cast<Qt::FocusPolicy>(c->focusPolicy() & ~Qt::TabFocus));
    return;
  }
  if (win_.TabOrder == 0) {
    // A control that takes the focus at all is reached by Tab.
    if (c->focusPolicy() != Qt::NoFocus)
      c->setFocusPolicy(static_cast<Qt::FocusPolicy>(c->focusPolicy() | Qt::TabFocus));
    return;
  }
  c->setFocusPolicy(static_cast<Qt::FocusPolicy>(c->focusPolicy() | Qt::TabFocus));
  QWidget* parent = c->parentWidget();
  if (parent == nullptr) return;
  // The parent's tab stops in their present order, this control moved to
  // place win_.TabOrder (counted from 1).
  std::vector<QWidget*> stops;
  for (QWidget* w = parent->nextInFocusChain(); w != parent && w != nullptr; w = w->nextInFocusChain()) {
    if (w != c && w->parentWidget() == parent && (w->focusPolicy() & Qt::TabFocus)) stops.push_back(w);
    if (stops.size() > 10000) break;  // a broken chain must not hang us
  }
  const size_t place = std::min(static_cast<size_t>(win_.TabOrder - 1), stops.size());
  stops.insert(stops.begin() + static_cast<std::ptrdiff_t>(place), c);
  for (size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void TWinWidget::ApplyAlign() {
  if (win_.Align == 0 || parent_ == nullptr || control_ == nullptr) return;
  // The parent's aligned controls share its client area in creation order,
  // each taking its edge of what the earlier ones left.
  QRect free = parent_->contentsRect();
  for (QObject* o : parent_->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    THIWin* win = FromWidget(w);
    if (win == nullptr || win->Align == 0 || w->isWindow()) continue;
    QRect r = free;
    switch (win->Align) {
      case 1:
        r.setWidth(w->width());
        free.setLeft(r.right() + 1);
        break;
      case 2:
        r.setHeight(w->height());
        free.setTop(r.bottom() + 1);
        break;
      case 3:
        r.setLeft(free.right() + 1 - w->width());
        free.setRight(r.left() - 1);
        break;
      case 4:
        r.setTop(free.bottom() + 1 - w->height());
        free.setBottom(r.top() - 1);
        break;
      default: break;  // 5 and above: the whole remaining area
    }
    w->setGeometry(r);
  }
}

void TWinWidget::CurrentSize(int& width, int& height) const {
  const QWidget* c = control_;
  if (c == nullptr) return;
  const QSize current = c->isWindow() && c->isVisible() ? c->frameGeometry().size() : c->size();
  width = current.width();
  height = current.height();
}

void TWinWidget::Move(int left, int top) {
  if (control_ != nullptr) control_->move(left, top);
}

void TWinWidget::ApplySize(int width, int height) {
  if (control_ != nullptr) control_->resize(width, height);
}

// ---------------------------------------------------------------- input

bool TWinWidget::Filter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  if (widget == parent_ && widget != control_) {
    if (event->type() == QEvent::Resize) ApplyAlign();
    return false;
  }
  if (Message(widget, event)) return true;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // A form sees keys that its controls did not take only through
      // win_.KeyPreview; keys that bubble up from a focused child are not its own.
      if (win_.IsForm()) {
        const QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus != widget && widget->isAncestorOf(focus)) return false;
      }
      return HandleKey(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      MouseEnter();
      const int code = MouseButtonCode(me->button());
      if (event->type() == QEvent::MouseButtonPress) {
        if (win_.MouseCapture != 0) widget->grabMouse();
        if (code >= 0) MouseDown(code);
      } else if (event->type() == QEvent::MouseButtonRelease) {
        if (code >= 0) win_.MouseUp(code);
        if (win_.MouseCapture != 0 && me->buttons() == Qt::NoButton) widget->releaseMouse();
      } else if (code >= 0) {
        win_.DblClick(code);
      }
      lastMouseState_ = MouseMoveState(KeyStateWord(me->buttons(), me->modifiers()));
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      MouseEnter();
      win_.MouseMove(lastMouseState_);
      lastMouseState_ = MouseMoveState(KeyStateWord(me->buttons(), me->modifiers()));
      return false;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(event);
      MouseEnter();
      const int delta = std::clamp(we->angleDelta().y(), -32768, 32767);
      // The key-state word carries the delta in its high word; the value is
      // that word divided by 65536.
      const auto word = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) |
                                             KeyStateWord(we->buttons(), we->modifiers()));
      win_.MouseWheel(word / 65536);
      return false;
    }
    case QEvent::Enter: MouseEnter(); return false;
    case QEvent::Leave: MouseLeave(); return false;
    case QEvent::FocusIn: win_.SetFocus(); return false;
    case QEvent::FocusOut: win_.KillFocus(); return false;
    case QEvent::Resize: win_.Resize(); return false;
    case QEvent::Show: Show(); return false;
    case QEvent::Move: win_.Moved(); return false;
    default: return false;
  }
}

bool TWinWidget::HandleKey(QKeyEvent* event, bool down) {
  int key = QtKeyToVirtualKey(event->key(), event->modifiers());
  THIWin* form = win_.KeyPreview != 0 ? Form() : nullptr;
  if (key != 0) {
    if (form != nullptr) down ? form->KeyDown(key) : form->KeyUp(key);
    if (key != 0) down ? win_.KeyDown(key) : win_.KeyUp(key);
    if (key == 0) return true;  // consumed: the control and onChar see nothing
  }
  if (!down) return false;
  if (key == 0x0D) {
    TWinWidget* owner = win_.IsForm() ? this : ViewOf(Form());
    if (owner != nullptr && owner->PressDefaultButton()) return true;
  }
  const QString text = event->text();
  if (text.isEmpty()) return false;
  std::string ch = DisplayToBytes(text);
  if (form != nullptr) form->Char(ch);
  if (ch.empty()) return true;
  win_.Char(ch);
  return ch.empty();
}

bool TWinWidget::Message(QWidget*, QEvent*) { return false; }
