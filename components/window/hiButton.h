// THIButton: a push button; a click fires onClick with a copy of Data.
// doCaption replaces the caption; the button keeps its place and size.
#pragma once

#include "Win.h"

class QPushButton;

class THIButton : public THIWin {
 public:
  explicit THIButton(QWidget* parent);
  ~THIButton() override;

  // ---- properties
  std::string Caption;
  uint8_t Default = 0;  // nonzero: Enter in the form presses this button
  TData Data;

  // ---- event points
  TPointLink onClick;

  // ---- methods
  void doCaption(TData& d, uint16_t index);  // Caption := the incoming value as text

  void Init() override;
  QPushButton* Button() const;

 private:
  void Clicked();
};
