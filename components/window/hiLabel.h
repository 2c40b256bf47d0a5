// THILabel: a one-line static text.
//
// The label's text is kept here; its view (LabelWidget.cpp), made at
// construction inside a parent widget, shows it and fits its size to it.
#pragma once

#include <memory>
#include <string>

#include "Win.h"

class QLabel;

class THILabel : public THIWin {
 public:
  explicit THILabel(QWidget* parent);
  ~THILabel() override;

  // What the label's view does besides a TWinView's work.
  class TView {
   public:
    virtual ~TView() = default;
    // Shows the label's Caption.
    virtual void ShowCaption() = 0;
  };
  static std::unique_ptr<TWinView> (*MakeView)(THILabel& label);

  // ---- properties
  std::string Caption;
  uint8_t AutoSize = 0;     // nonzero: the label takes its text's size on every change
  uint8_t Alignment = 0;    // 0 left, 1 right, 2 centre
  uint32_t HoverColor = 0;  // nonzero: font colour while the pointer is over it
  uint8_t HoverUnderline = 0;
  // With AutoSize: the widest the label may grow (0 no limit). A longer text
  // is drawn in a smaller font, down to MinFitPixels, and cut with an
  // ellipsis when even that is too wide (its whole text then in the tooltip).
  int MaxWidth = 0;
  static constexpr int MinFitPixels = 8;

  // ---- event points
  TPointLink onClick;

  // ---- data points
  TPointLink dataStr;

  // ---- methods
  // Caption := the text of Str or the incoming value.
  void doText(TData& d, uint16_t index);

  void Init() override;
  // The control, nullptr without a view (defined with the widgets).
  QLabel* Label() const;

  // ---- the view's reports
  void Click() { FireNull(onClick); }
};
