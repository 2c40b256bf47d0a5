// THILabel: a one-line static text.
#pragma once

#include "Win.h"

class QLabel;

class THILabel : public THIWin {
 public:
  explicit THILabel(QWidget* parent);
  ~THILabel() override;

  // ---- properties
  std::string Caption;
  uint8_t AutoSize = 0;  // nonzero: the label takes its text's size on every change
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
  uint32_t HoverColor = 0;  // nonzero: font colour while the pointer is over it
  uint8_t HoverUnderline = 0;

  // ---- points
  void doText(TData& d, uint16_t index);
  TPointLink onClick;
  TPointLink dataStr;

  void Init() override;
  QLabel* Label() const;

 protected:
  void MouseEnter() override;
  void MouseLeave() override;
  bool Message(QWidget* widget, QEvent* event) override;

 private:
  void SetCaption(const std::string& bytes);
  void FitText();
  void SetHover(bool over);

  QLabel* label_ = nullptr;
};
