// ModalDialog: runs a modal dialog so that nothing of it outlives it.
//
// A popup that a dialog opened (the name completer of a file dialog) can stay
// open after the dialog has closed: the completer forwards Enter to its line
// edit, the dialog accepts and hides, and the line edit still counts as the
// focus widget, so the completer keeps its popup. While a popup is open the
// application ignores the window system's activation of the owner window, so
// the owner is never made the active window again and its shortcuts stay dead.
#pragma once

class QDialog;

// Shows the dialog modally and returns its result. Every popup still open when
// the dialog hides is closed at that moment, before the owner window is
// activated again.
int RunModalDialog(QDialog& dialog);
