// The window components' widgets: InstallWindowViews plugs them into the
// components, so that a component made from then on, in a parent widget or
// as a form, shows itself. A program that shows windows calls it once,
// before it builds any component; one that never does (a run without a
// window) links none of this and maps no widget library.
#pragma once

#include <memory>

#include "hiODialog.h"

class TWinView;
class THIButton;
class THIEdit;
class THILabel;
class THIListBox;
class THIMainForm;
class THIWebBrowser;

void InstallWindowViews();

// The views, one maker a component.
std::unique_ptr<TWinView> MakeButtonView(THIButton& button);
std::unique_ptr<TWinView> MakeEditView(THIEdit& edit);
std::unique_ptr<TWinView> MakeFormView(THIMainForm& form);
std::unique_ptr<TWinView> MakeLabelView(THILabel& label);
std::unique_ptr<TWinView> MakeListBoxView(THIListBox& list);
std::unique_ptr<TWinView> MakeWebBrowserView(THIWebBrowser& browser);
std::unique_ptr<THIODialog::TView> MakeOpenDialog(THIODialog& dialog);
