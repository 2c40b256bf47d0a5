// TFormWidget: the main form's view, a top-level QWidget: its frame and
// flags, the first show, the close request, the default button and the kept
// position.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QSize>

#include "WinWidget.h"
#include "hiMainForm.h"

class TFormWidget : public TWinWidget, public THIMainForm::TView {
 public:
  explicit TFormWidget(THIMainForm& form);

  void Apply() override;
  void ApplySize(int width, int height) override;

  void SetVisible(bool visible) override;
  void Close() override;
  void Hide() override;
  void SavePosition() override;
  void RestorePosition() override;

  void SetDefaultButton(QWidget* button) { defaultButton_ = button; }

 protected:
  void MouseDown(int button) override;
  bool Message(QWidget* widget, QEvent* event) override;
  void Show() override;
  bool PressDefaultButton() override;

 private:
  void PaintPicture();
  void ApplyBorderStyle();

  THIMainForm& form_;
  bool shownOnce_ = false;
  bool forceClose_ = false;
  bool sizeable_ = true;
  bool applyingGeometry_ = false;
  QSize outer_;  // the outer size asked for while the frame was not known yet
  THIMainForm::TKeeper keeper_ = THIMainForm::TKeeper::None;
  QPointer<QWidget> defaultButton_;
  QPixmap picture_;
};
