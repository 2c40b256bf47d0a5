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
#pragma once

#include <memory>

#include <QString>

#include "Win.h"

class QLineEdit;
class QTimer;

class THIEdit : public THIWin {
 public:
  explicit THIEdit(QWidget* parent);
  ~THIEdit() override;

  // ---- properties
  std::string Text;  // initial text
  uint8_t Password = 0;
  uint8_t ReadOnly = 0;
  uint8_t Alignment = 0;      // 0 left, 1 right, 2 centre
  int32_t TypingPauseMs = 0;  // 0: every change fires at once
  uint8_t TrimPasted = 0;
  // Nonzero: the field is never shown (a run without a window). Its text is
  // kept and fired as before, but not handed to the control, which would lay
  // out every text it is given.
  uint8_t Unshown = 0;

  // ---- event points
  TPointLink onChange;
  TPointLink onEnter;

  // ---- data points
  TPointLink dataStr;

  // ---- methods
  void doText(TData& d, uint16_t index);
  void varText(TData& d, uint16_t index);

  void Init() override;
  QLineEdit* Edit() const;

 protected:
  void KeyDown(int& key) override;

 private:
  void Changed();
  void Fire();
  // after is before with one character put in or taken out.
  static bool OneKeyApart(const QString& before, const QString& after);
  void PutText(const std::string& bytes);
  void PutUnshown(const std::string& bytes);
  // The field's text as bytes, kept up to date by every change, so reading
  // it converts nothing.
  const std::string& CurrentText() const;

  bool armed_ = false;
  bool putting_ = false;           // the change comes from PutText
  std::unique_ptr<QTimer> pause_;  // runs while typed keys wait for the pause
  bool clearAfterEnter_ = false;
  // The bytes last put in and how they were shown: while the field still
  // shows them, reading gives back the very bytes (not their UTF-8 form).
  std::string putBytes_;
  QString putShown_;
  std::string bytes_;  // what CurrentText gives
};
