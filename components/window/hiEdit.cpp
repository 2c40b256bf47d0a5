#include "hiEdit.h"

std::unique_ptr<TWinView> (*THIEdit::MakeView)(THIEdit& edit) = nullptr;

THIEdit::THIEdit(QWidget* parent) : THIWin(parent) {}

THIEdit::~THIEdit() { DropView(); }

void THIEdit::Init() {
  MakeViewWith<THIEdit>(MakeView);
  THIWin::Init();
  PutText(Text);
}

bool THIEdit::TakeText(std::string bytes) {
  bytes_ = std::move(bytes);
  if (armed_) return true;
  armed_ = true;
  return false;
}

void THIEdit::Fire() {
  TData d;
  MakeString(d, CurrentText());
  FireEvent(onChange, d);
}

// Putting a text in always counts as a change, even when it equals the
// current text: the first (the initial text) only arms the event, every
// later one fires it.
void THIEdit::PutText(const std::string& bytes, bool keepCaret) {
  if (TView* view = ViewAs<TView>()) {
    view->PutText(bytes, keepCaret);
    return;
  }
  if (TakeText(bytes)) Fire();
}

void THIEdit::doText(TData& d, uint16_t) {
  clearAfterEnter_ = false;
  PutText(ReadTextPoint(d, dataStr, std::string()), true);
}

void THIEdit::varText(TData& d, uint16_t) { MakeString(d, CurrentText()); }

void THIEdit::KeyDown(int& key) {
  // Enter ends the typing: what waits for the pause goes now.
  if (key == 0x0D) {
    if (TView* view = ViewAs<TView>()) view->EndTyping();
  }
  if (key == 0x0D && onEnter.Assigned()) {
    clearAfterEnter_ = true;
    TData d;
    MakeString(d, CurrentText());
    FireEvent(onEnter, d);
    if (clearAfterEnter_) {
      armed_ = false;  // emptying the field is no change to report
      PutText(std::string());
    }
    key = 0;
    return;
  }
  THIWin::KeyDown(key);
}
