/*
 * Stands between a window component's plain data and its optional view. Sizes set by the program
 * pass through SetSize, where data points may alter the change before the view applies it; input
 * reported by the view comes back through the handlers and leaves as events. Without a view,
 * layout calls return early.
 */
#include "Win.h"

#include <algorithm>

uint32_t (*THIWin::ParentColor)(QWidget* parent) = nullptr;

THIWin::THIWin(QWidget* parent) : parent_(parent) {
  Color = 0xFF00000F;  // button face, the colour of forms
  if (parent != nullptr && ParentColor != nullptr) Color = ParentColor(parent);
}

// The derived part is already gone here, so a derived component calls DropView in its own
// destructor.
THIWin::~THIWin() = default;

QWidget* THIWin::Control() const { return view_ != nullptr ? view_->Widget() : nullptr; }

void THIWin::Init() {
  if (view_ != nullptr) view_->Apply();
}

void THIWin::SetBounds(int left, int top, int width, int height) {
  if (view_ == nullptr) return;
  view_->Move(left, top);
  SetSize(width, height);
}

void THIWin::SetSize(int width, int height) {
  if (view_ == nullptr) return;
  int currentWidth = 0, currentHeight = 0;
  view_->CurrentSize(currentWidth, currentHeight);
  if (height != currentHeight) {
    TData d;
    // The point is offered the difference, not the size: from 100 to 120 it gets 20, and an answer
    // of 5 gives 105. A non-integer answer leaves 120.
    MakeInteger(d, height - currentHeight);
    AskPoint(d, dataHeightChange);
    if (TagOf(d) == data_int) height = currentHeight + static_cast<int32_t>(d.IntValue);
  }
  if (width != currentWidth) {
    TData d;
    MakeInteger(d, width - currentWidth);
    AskPoint(d, dataWidthChange);
    if (TagOf(d) == data_int) width = currentWidth + static_cast<int32_t>(d.IntValue);
  }
  // An answer of -150 on a width of 100 gives -50, applied as 0.
  view_->ApplySize(std::max(width, 0), std::max(height, 0));
}

// A derived component consumes a key by setting it to 0 (or a character by
// clearing it); the events themselves only report.
void THIWin::KeyDown(int& key) { FireInteger(onKeyDown, key); }
void THIWin::KeyUp(int& key) { FireInteger(onKeyUp, key); }
void THIWin::Char(std::string& ch) { FireString(onChar, ch); }

void THIWin::MouseDown(int button) { FireInteger(onMouseDown, button); }
void THIWin::MouseUp(int button) { FireInteger(onMouseUp, button); }
void THIWin::DblClick(int button) { FireInteger(onDblClick, button); }
void THIWin::MouseMove(int state) { FireInteger(onMouseMove, state); }
void THIWin::MouseWheel(int value) { FireInteger(onMouseWheel, value); }
void THIWin::MouseEnter() { FireNull(onMouseEnter); }
void THIWin::MouseLeave() { FireNull(onMouseLeave); }
void THIWin::Resize() { FireNull(onResize); }
void THIWin::Show() { FireNull(onShow); }
