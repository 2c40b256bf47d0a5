// THIEdit: a single-line edit field.
//
// The text put in by Init (even an empty one) fires nothing; every later
// change, and every doText even with the same text, fires onChange once with
// the new text. With onEnter linked, Enter fires onEnter with the text and
// then empties the field without an onChange, unless onEnter's chain put a
// text into the field with doText.
//
// With TypingPauseMs set, a change the user makes one key at a time (one
// character more or less) fires onChange only once the typing has paused
// that long, or at Enter; a text put in at once (doText, a paste, a cut)
// still fires at once. With TrimPasted, a text the user puts in, at once or
// key by key, loses the blanks, tabs and line breaks around it before it
// fires (a typed one once the typing has paused).
//
// The field's text is kept here as bytes; the view (EditWidget.cpp) shows it
// and reports the user's edits back with TakeText and Fire.
#pragma once

#include <memory>
#include <string>

#include "Win.h"

class QLineEdit;

class THIEdit : public THIWin {
 public:
  explicit THIEdit(QWidget* parent);
  ~THIEdit() override;

  // What the field's view does besides a TWinView's work.
  class TView {
   public:
    virtual ~TView() = default;
    // Shows bytes as the field's text and reports it back with TakeText;
    // keepCaret keeps the caret where it was.
    virtual void PutText(const std::string& bytes, bool keepCaret) = 0;
    // Fires the change that waits for the typing pause, if one does.
    virtual void EndTyping() = 0;
  };
  static std::unique_ptr<TWinView> (*MakeView)(THIEdit& edit);

  // ---- properties
  std::string Text;  // initial text
  uint8_t Password = 0;
  uint8_t ReadOnly = 0;
  uint8_t Alignment = 0;      // 0 left, 1 right, 2 centre
  int32_t TypingPauseMs = 0;  // 0: every change fires at once
  uint8_t TrimPasted = 0;

  // ---- event points
  TPointLink onChange;
  TPointLink onEnter;

  // ---- data points
  TPointLink dataStr;

  // ---- methods
  void doText(TData& d, uint16_t index);
  void varText(TData& d, uint16_t index);

  void Init() override;
  // The control, nullptr without a view (defined with the widgets).
  QLineEdit* Edit() const;

  // ---- the view's reports
  // The field's text is now bytes. False for the first text (the initial
  // one), which only arms the event; true when the change is to be reported.
  bool TakeText(std::string bytes);
  // Fires onChange with the field's text.
  void Fire();
  // The field's text as bytes, kept up to date by every change, so reading
  // it converts nothing.
  const std::string& CurrentText() const { return bytes_; }

  void KeyDown(int& key) override;

 private:
  void PutText(const std::string& bytes, bool keepCaret = false);

  bool armed_ = false;
  bool clearAfterEnter_ = false;
  std::string bytes_;  // what CurrentText gives
};
