#include "WindowViews.h"

#include <QApplication>
#include <QPalette>

#include "WinCodes.h"
#include "WinWidget.h"
#include "hiButton.h"
#include "hiEdit.h"
#include "hiLabel.h"
#include "hiListBox.h"
#include "hiMainForm.h"
#include "hiMessage.h"
#include "hiWebBrowser.h"

namespace {

// The owner of boxes and dialogs: the active form, else the first one.
void* CurrentOwnerWindow() {
  if (QApplication::instance() == nullptr) return nullptr;
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr) {
    for (size_t i = 0; THIMainForm* f = THIMainForm::FormAt(i); ++i)
      if (f->Control() == active) return active;
  }
  for (size_t i = 0; THIMainForm* f = THIMainForm::FormAt(i); ++i)
    if (f->Control() != nullptr) return f->Control();
  return nullptr;
}

// A component in another component's control takes that one's colour; in a
// plain widget, the widget's window colour.
uint32_t ParentColorOf(QWidget* parent) {
  if (const THIWin* owner = TWinWidget::FromWidget(parent)) return owner->Color;
  return QColorToColor(parent->palette().color(QPalette::Window));
}

}  // namespace

void InstallWindowViews() {
  WindowHooks.OwnerWindow = &CurrentOwnerWindow;
  THIWin::ParentColor = &ParentColorOf;
  THIButton::MakeView = &MakeButtonView;
  THIEdit::MakeView = &MakeEditView;
  THILabel::MakeView = &MakeLabelView;
  THIListBox::MakeView = &MakeListBoxView;
  THIMainForm::MakeView = &MakeFormView;
  THIWebBrowser::MakeView = &MakeWebBrowserView;
  THIODialog::MakeView = &MakeOpenDialog;
  THIMessage::ShowBoxHook = &THIMessage::ShowBox;
}
