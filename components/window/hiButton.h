// THIButton: a push button; a click fires onClick with a copy of Data.
// doCaption replaces the caption; the button keeps its place and size.
#pragma once

#include <memory>
#include <string>

#include "Win.h"

class QPushButton;

class THIButton : public THIWin {
 public:
  explicit THIButton(QWidget* parent);
  ~THIButton() override;

  // What the button's view does besides a TWinView's work.
  class TView {
   public:
    virtual ~TView() = default;
    virtual void ShowCaption() = 0;
  };
  static std::unique_ptr<TWinView> (*MakeView)(THIButton& button);

  // ---- properties
  std::string Caption;
  uint8_t Default = 0;  // nonzero: Enter in the form presses this button
  TData Data;

  // ---- event points
  TPointLink onClick;

  // ---- methods
  void doCaption(TData& d, uint16_t index);  // Caption := the incoming value as text

  void Init() override;
  // The control, nullptr without a view (defined with the widgets).
  QPushButton* Button() const;

  // ---- the view's reports
  void Clicked() { FireCopy(onClick, Data); }
};
