/*
 * Turns the property values into a message-box style, shows the box through ShowBoxHook and sends
 * its result code on as events. Without the hook doMessage does nothing; otherwise onResult fires
 * first, then the event of the button pressed.
 */
#include "hiMessage.h"

#include <iterator>

int (*THIMessage::ShowBoxHook)(QWidget* owner, const std::string& text, const std::string& caption,
                               uint32_t style) = nullptr;

namespace {

// Indexed by the Buttons value, whose order is not that of the codes: 2 gives MB_YESNO, 0x4.
constexpr uint32_t kButtonCodes[] = {THIMessage::MB_OK,          THIMessage::MB_OKCANCEL,
                                     THIMessage::MB_YESNO,       THIMessage::MB_YESNOCANCEL,
                                     THIMessage::MB_RETRYCANCEL, THIMessage::MB_ABORTRETRYIGNORE};
constexpr uint32_t kIconCodes[] = {0, THIMessage::MB_ICONHAND, THIMessage::MB_ICONQUESTION,
                                   THIMessage::MB_ICONEXCLAMATION, THIMessage::MB_ICONASTERISK};
constexpr uint32_t kDefButtonCodes[] = {THIMessage::MB_DEFBUTTON1, THIMessage::MB_DEFBUTTON2,
                                        THIMessage::MB_DEFBUTTON3};

}  // namespace

// A value past its table adds nothing. Buttons 3, Icon 2 and DefButton 1 give 0x3 + 0x20 + 0x100 =
// 0x123.
uint32_t THIMessage::StyleOf(uint8_t buttons, uint8_t icon, uint8_t defButton) {
  uint32_t style = 0;
  if (buttons < std::size(kButtonCodes)) style += kButtonCodes[buttons];
  if (icon < std::size(kIconCodes)) style += kIconCodes[icon];
  if (defButton < std::size(kDefButtonCodes)) style += kDefButtonCodes[defButton];
  return style;
}

void THIMessage::doMessage(TData& d, uint16_t) {
  if (ShowBoxHook == nullptr) return;  // no window, no box
  const std::string text = ReadTextPoint(d, dataMessage, Message);
  const std::string caption = ReadTextPoint(d, dataCaption, Caption);
  const int r = ShowBoxHook(static_cast<QWidget*>(OwnerWindow()), text, caption, StyleOf(Buttons, Icon, DefButton));
  FireInteger(onResult, r);
  // Indexed by result code, so 6 picks onYes; 0 has no event and fires onResult alone.
  const TPointLink* events[] = {nullptr, &onOK, &onCancel, &onAbort, &onRetry, &onIgnore, &onYes, &onNo};
  if (r >= IDOK && r <= IDNO) SetTailNull(d, *events[r]);
}
