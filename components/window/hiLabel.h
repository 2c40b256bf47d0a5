// THILabel: a one-line static text.
#pragma once

#include <QString>

#include "Win.h"

class QLabel;

class THILabel : public THIWin {
 public:
  explicit THILabel(QWidget* parent);
  ~THILabel() override;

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
  void doText(TData& d, uint16_t index);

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
  QString caption_;     // the whole text, also when the label shows it cut
  int fontPixels_ = 0;  // the font's own pixel size, from Init on
};
