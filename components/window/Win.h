// THIWin: the base of every window component.
//
// A window component holds what it shows as plain data: its properties, the
// texts, lines and flags that its points read and write. The schema
// constructs it with its parent widget (the main form's control; nullptr for
// the main form itself, and everywhere in a run without a window), assigns
// the properties below and calls Init() once.
//
// The widget is the component's view. It is made only in a program that
// shows windows, one that has installed the window views
// (InstallWindowViews, WindowViews.h), and only for a component that is not
// Unshown: Init makes it, and the label and the main form, whose widget is
// the parent of the other components, already make it at construction. The
// view applies the properties in a fixed order, shows the component's state
// and reports the user's input back through the handlers below. Without a
// view every point works on the plain data alone.
//
// Colours, key and mouse codes: WinCodes.h. The widget side: WinWidget.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "Share.h"

class QWidget;
class THIWin;

// The widget side of a window component.
class TWinView {
 public:
  virtual ~TWinView() = default;
  // The control; it lives as long as the view unless its parent takes it.
  virtual QWidget* Widget() const = 0;
  // Applies the component's properties to the control (Init).
  virtual void Apply() = 0;
  // The control's present size, as SetSize offers a change of it.
  virtual void CurrentSize(int& width, int& height) const = 0;
  virtual void Move(int left, int top) = 0;
  // Applies a size already agreed by SetSize.
  virtual void ApplySize(int width, int height) = 0;
};

class THIWin {
 public:
  explicit THIWin(QWidget* parent);
  virtual ~THIWin();
  THIWin(const THIWin&) = delete;
  THIWin& operator=(const THIWin&) = delete;

  // ---- properties
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t Align = 0;  // 0 none, 1 left, 2 top, 3 right, 4 bottom, 5 client
  int32_t TabOrder = 0;
  uint32_t Color = 0;
  uint8_t Ctl3D = 2;  // 0 3-D look, 1 flat, 2 the control's default
  uint8_t WinStyle = 0;
  std::string Hint;
  TFontRec Font;
  uint8_t ParentFont = 0;
  uint8_t Transparent = 0;
  uint8_t Visible = 1;
  uint8_t Enabled = 1;
  int32_t Cursor = -1;  // the pointer's shape over the control (a Qt::CursorShape); -1 the control's own
  uint8_t MouseCapture = 0;
  uint8_t KeyPreview = 1;
  // Nonzero: the component is never shown (a run without a window) and makes
  // no widget even where window views are installed. Its points work as
  // before on its plain data.
  uint8_t Unshown = 0;

  // ---- event points
  TPointLink onKeyDown;     // Integer: virtual-key code
  TPointLink onKeyUp;       // Integer: virtual-key code
  TPointLink onChar;        // String: the typed character
  TPointLink onMouseDown;   // Integer: 0 left, 1 right, 2 middle
  TPointLink onMouseUp;     // same coding
  TPointLink onDblClick;    // same coding
  TPointLink onMouseMove;   // Integer: button state of the previous mouse event, -1 none/several
  TPointLink onMouseWheel;  // Integer
  TPointLink onMouseEnter;
  TPointLink onMouseLeave;
  TPointLink onSetFocus;
  TPointLink onKillFocus;
  TPointLink onResize;
  TPointLink onShow;
  TPointLink onMove;

  // ---- data points: asked with the proposed change in pixels when the
  // program is about to resize the control; an Integer answer replaces it.
  TPointLink dataWidthChange;
  TPointLink dataHeightChange;

  // ---- methods
  virtual void Init();

  // The control, nullptr while the component has no view.
  QWidget* Control() const;
  // The widget side, nullptr without a view.
  TWinView* WinView() const { return view_.get(); }
  QWidget* Parent() const { return parent_; }

  // Moves and resizes the control as the program (not the user) does it: the
  // size change is first offered to HeightChange and WidthChange. Without a
  // view nothing is laid out and nothing is asked.
  void SetBounds(int left, int top, int width, int height);
  void SetSize(int width, int height);

  // True for forms: they see their controls' keys first (KeyPreview).
  virtual bool IsForm() const { return false; }

  // Handlers of the user's input, called by the view; a derived component
  // overrides them and calls the base to keep the events. Setting key to 0
  // consumes the key, clearing ch the character.
  virtual void KeyDown(int& key);
  virtual void KeyUp(int& key);
  virtual void Char(std::string& ch);
  virtual void MouseDown(int button);
  virtual void MouseMove(int state);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseUp(int button);
  virtual void MouseWheel(int value);
  virtual void DblClick(int button);
  virtual void Resize();
  virtual void Show();
  void SetFocus() { FireNull(onSetFocus); }
  void KillFocus() { FireNull(onKillFocus); }
  void Moved() { FireNull(onMove); }

  // The default colour of a component made in a parent widget that belongs to
  // no component; installed with the window views.
  static uint32_t (*ParentColor)(QWidget* parent);

 protected:
  // Makes the view with maker where one is installed, for a form or a
  // control inside a parent widget, unless the component is Unshown; Init
  // applies it.
  template <class TComponent, class TMaker>
  void MakeViewWith(TMaker maker) {
    if (Unshown == 0 && maker != nullptr && view_ == nullptr && (parent_ != nullptr || IsForm())) {
      view_ = maker(static_cast<TComponent&>(*this));
      castType_ = nullptr;
    }
  }
  // The view as the concrete component's own view interface, nullptr
  // without a view.
  template <class TView>
  TView* ViewAs() const {
    // A list asks for its view once for every line a page adds: the cross
    // cast is made once for each view and kept.
    if (castType_ == nullptr || *castType_ != typeid(TView)) {
      cast_ = dynamic_cast<TView*>(view_.get());
      castType_ = &typeid(TView);
    }
    return static_cast<TView*>(cast_);
  }
  // Destroys the view first: a derived component calls it in its destructor,
  // so that no widget reports to a component part that is gone.
  void DropView() {
    view_.reset();
    castType_ = nullptr;
  }
  // Called once the control has been destroyed by its parent.
  friend class TWinWidget;
  virtual void ControlDestroyed() {}

 private:
  QWidget* parent_;
  std::unique_ptr<TWinView> view_;
  // The view as the interface last asked for by ViewAs.
  mutable void* cast_ = nullptr;
  mutable const std::type_info* castType_ = nullptr;
};
