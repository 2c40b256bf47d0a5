#include "hiButton.h"

std::unique_ptr<TWinView> (*THIButton::MakeView)(THIButton& button) = nullptr;

THIButton::THIButton(QWidget* parent) : THIWin(parent) {}

THIButton::~THIButton() { DropView(); }

void THIButton::Init() {
  MakeViewWith<THIButton>(MakeView);
  THIWin::Init();
}

void THIButton::doCaption(TData& d, uint16_t) {
  Caption = ValueToString(d);
  if (TView* view = ViewAs<TView>()) view->ShowCaption();
}
