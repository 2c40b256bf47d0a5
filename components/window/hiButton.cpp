/*
 * Wraps a push button that Init creates, registers with the nearest enclosing main form if it is
 * the default, and connects so that a click fires onClick with Data.
 */
#include "hiButton.h"

#include <QPushButton>

#include "DisplayText.h"
#include "hiMainForm.h"

THIButton::THIButton(QWidget* parent) : THIWin(parent) {}

THIButton::~THIButton() {
  // The click handler captures this, so it is cut off before this part of the object goes;
  // Button() is null if Init never ran or the widget is already gone.
  if (QPushButton* b = Button()) QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
}

QPushButton* THIButton::Button() const { return static_cast<QPushButton*>(Control()); }

void THIButton::Init() {
  auto* button = new QPushButton(BytesToDisplay(Caption), Parent());
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::StrongFocus);
  SetControl(button);
  QObject::connect(button, &QPushButton::clicked, button, [this] { Clicked(); });
  if (Default != 0) {
    // Climbs from the parent and stops at the first main form; widgets of other components are
    // passed over.
    for (QWidget* w = Parent(); w != nullptr; w = w->parentWidget()) {
      if (auto* form = dynamic_cast<THIMainForm*>(FromWidget(w))) {
        form->SetDefaultButton(button);
        break;
      }
    }
  }
  // Comes last, because the base applies the properties to the control set above.
  THIWin::Init();
}

void THIButton::Clicked() { FireCopy(onClick, Data); }

void THIButton::doCaption(TData& d, uint16_t) {
  // Stored even without a button, so a caption that arrives before Init is used there.
  Caption = ValueToString(d);
  if (QPushButton* b = Button()) b->setText(BytesToDisplay(Caption));
}
