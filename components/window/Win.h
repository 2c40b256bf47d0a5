// THIWin: the base of every window component.
//
// A window component owns one Qt widget (its control). The schema constructs
// the component with its parent widget (the main form's widget; nullptr for
// the main form itself), assigns the properties below and calls Init() once.
// A concrete component makes its control in its own Init (button, edit, list
// box, web browser) or already in its constructor (label, main form, whose
// widget is the parent of the other components); either way it hands the
// control over with SetControl(), and its Init calls THIWin::Init(), which
// applies the properties in a fixed order and starts turning the control's
// input into event points.
//
// Colours, key and mouse codes: WinCodes.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QColor>
#include <QCursor>
#include <QPointer>
#include <QWidget>

#include "Share.h"
#include "WinCodes.h"

class QEvent;
class QKeyEvent;
class QObject;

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
  std::optional<QCursor> Cursor;
  uint8_t MouseCapture = 0;
  uint8_t KeyPreview = 1;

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

  virtual void Init();

  QWidget* Control() const { return control_; }
  QWidget* Parent() const { return parent_; }

  // Moves and resizes the control as the program (not the user) does it: the
  // size change is first offered to HeightChange and WidthChange.
  void SetBounds(int left, int top, int width, int height);
  void SetSize(int width, int height);

  // True for forms: they see their controls' keys first (KeyPreview).
  virtual bool IsForm() const { return false; }

  // The component that owns a widget, or nullptr.
  static THIWin* FromWidget(const QWidget* widget);

 protected:
  void SetControl(QWidget* control);
  // Input of this widget (a focus proxy, a viewport) counts as the control's.
  void WatchWidget(QWidget* widget);
  // The form whose key handling sees this control's keys first, or nullptr.
  THIWin* Form() const;

  // Handlers; a derived component overrides them and calls the base to keep
  // the events. Setting key to 0 consumes the key.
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
  // Every event of the control before the handlers above; true eats it.
  virtual bool Message(QWidget* widget, QEvent* event);
  virtual void ControlDestroyed() {}
  virtual void Resize();
  virtual void Show();
  // A form presses its default button on Enter; true when it did.
  virtual bool PressDefaultButton() { return false; }
  // Applies a size already agreed by SetSize (the main form maps it to its frame).
  virtual void ApplySize(int width, int height);

  // The font from Font (or the parent's with ParentFont) as Init applies it.
  QFont MakeFont() const;
  void ApplyFontColor(uint32_t color);

 private:
  friend class TWinFilter;
  bool Filter(QObject* watched, QEvent* event);
  bool HandleKey(QKeyEvent* event, bool down);
  void ApplyTabOrder();
  void ApplyFrame();
  void ApplyAlign();

  QPointer<QWidget> parent_;
  QPointer<QWidget> control_;
  std::unique_ptr<QObject> filter_;
  int lastMouseState_ = -1;
  bool destroyed_ = false;
};
