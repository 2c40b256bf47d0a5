// hiMessage: a modal message box, owned by the program's main window.
//
// The button set, icon and default button are kept as the Windows message-box
// style they stand for, and the box answers with the Windows result codes, so
// the numbers the schema sees are the usual ones.
#pragma once

#include <cstdint>
#include <string>

#include "Share.h"

class QWidget;

class THIMessage {
 public:
  // Style bits.
  static constexpr uint32_t MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                            MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5;
  static constexpr uint32_t MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
                            MB_ICONASTERISK = 0x40;
  static constexpr uint32_t MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
  // Result codes.
  static constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

  // ---- properties
  std::string Message;    // default of the Message point
  std::string Caption;    // default of the Caption point
  uint8_t Buttons = 0;    // 0 OK, 1 OK/Cancel, 2 Yes/No, 3 Yes/No/Cancel, 4 Retry/Cancel, 5 Abort/Retry/Ignore
  uint8_t Icon = 0;       // 0 none, 1 hand, 2 question, 3 exclamation, 4 asterisk
  uint8_t DefButton = 0;  // 0 first, 1 second, 2 third

  // ---- event points
  TPointLink onResult;  // Integer: the result code, before the button's event
  TPointLink onOK, onCancel, onAbort, onRetry, onIgnore, onYes, onNo;

  // ---- data points
  TPointLink dataMessage, dataCaption;

  // ---- methods
  // Shows the box and returns when it is closed.
  void doMessage(TData& d, uint16_t index);

  // The style for the property values: button set + icon + default button.
  static uint32_t StyleOf(uint8_t buttons, uint8_t icon, uint8_t defButton);
  // Shows a modal box for a style and returns the result code of the button
  // pressed (0 when the box closed without one). Text and caption are bytes;
  // CR LF, CR and LF each break the text. Defined with the widgets.
  static int ShowBox(QWidget* owner, const std::string& text, const std::string& caption, uint32_t style);
  // ShowBox, where the window views are installed.
  static int (*ShowBoxHook)(QWidget* owner, const std::string& text, const std::string& caption, uint32_t style);
};
