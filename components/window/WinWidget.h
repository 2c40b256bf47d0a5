// TWinWidget: the widget side of a window component (its view).
//
// The view owns the component's control: it applies the component's
// properties to it in a fixed order (Apply, from the component's Init),
// turns the control's input into the component's handlers and so its event
// points, and lays the control out. A concrete view makes its control and
// hands it over with SetControl() before Apply runs.
#pragma once

#include <memory>

#include <QFont>
#include <QPointer>
#include <QWidget>

#include "Win.h"

class QEvent;
class QKeyEvent;
class QObject;

class TWinWidget : public TWinView {
 public:
  TWinWidget(THIWin& win, QWidget* parent);
  ~TWinWidget() override;

  QWidget* Widget() const override { return control_; }
  void Apply() override;
  void CurrentSize(int& width, int& height) const override;
  void Move(int left, int top) override;
  void ApplySize(int width, int height) override;

  THIWin& Component() const { return win_; }
  QWidget* Parent() const { return parent_; }

  // The component that owns a widget, or nullptr.
  static THIWin* FromWidget(const QWidget* widget);

 protected:
  void SetControl(QWidget* control);
  // Input of this widget (a focus proxy, a viewport) counts as the control's.
  void WatchWidget(QWidget* widget);
  // The form whose key handling sees this control's keys first, or nullptr.
  THIWin* Form() const;
  // The view of a component, or nullptr.
  static TWinWidget* ViewOf(THIWin* win) {
    return win != nullptr ? dynamic_cast<TWinWidget*>(win->WinView()) : nullptr;
  }

  // Every event of the control before the component's handlers; true eats it.
  virtual bool Message(QWidget* widget, QEvent* event);
  // The pointer came over the control or left it.
  virtual void MouseEnter() { win_.MouseEnter(); }
  virtual void MouseLeave() { win_.MouseLeave(); }
  virtual void MouseDown(int button) { win_.MouseDown(button); }
  virtual void Show() { win_.Show(); }
  // A form presses its default button on Enter; true when it did.
  virtual bool PressDefaultButton() { return false; }

  // The font from Font (or the parent's with ParentFont) as Apply applies it.
  QFont MakeFont() const;
  void ApplyFontColor(uint32_t color);

 private:
  friend class TWinFilter;
  bool Filter(QObject* watched, QEvent* event);
  bool HandleKey(QKeyEvent* event, bool down);
  void ApplyTabOrder();
  void ApplyFrame();
  void ApplyAlign();

  THIWin& win_;
  QPointer<QWidget> parent_;
  QPointer<QWidget> control_;
  std::unique_ptr<QObject> filter_;
  int lastMouseState_ = -1;
  bool destroyed_ = false;
};
