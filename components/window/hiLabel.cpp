/*
 * Holds the label's text and, where a view exists, has it show the current Caption once at Init
 * and again after each doText.
 */
#include "hiLabel.h"

std::unique_ptr<TWinView> (*THILabel::MakeView)(THILabel& label) = nullptr;

THILabel::THILabel(QWidget* parent) : THIWin(parent) { MakeViewWith<THILabel>(MakeView); }

THILabel::~THILabel() { DropView(); }

void THILabel::Init() {
  THIWin::Init();
  if (TView* view = ViewAs<TView>()) view->ShowCaption();
}

void THILabel::doText(TData& d, uint16_t) {
  Caption = ReadTextPoint(d, dataStr, std::string());
  if (TView* view = ViewAs<TView>()) view->ShowCaption();
}
