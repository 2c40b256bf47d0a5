/*
 * Translates Qt's colours, keys and mouse state into Windows-style codes, and colour values back
 * into QColor, keeping no state between calls. A colour value goes either through the application
 * palette or through plain byte shifts, depending on its top bit. A key runs through a chain of
 * steps, from keypad digits and code ranges to the keypad signs, the general table and finally the
 * Cyrillic letters, and the first match wins, so the order of the steps matters. Mouse buttons and
 * modifiers are packed into one word, which MouseMoveState then reduces to the same 0, 1, 2
 * numbering that MouseButtonCode gives.
 */
#include "WinCodes.h"

#include <QGuiApplication>
#include <QPalette>

// ---------------------------------------------------------------- colours

namespace {

// Maps a system colour index to the palette role that stands in for it. The palette is fetched on
// every call, so a changed application palette shows in the next translation, while a QColor
// handed out earlier keeps its old value. Several indexes share a role, so the mapping cannot be
// reversed.
QColor SystemColor(unsigned index) {
  const QPalette pal = QGuiApplication::palette();
  switch (index) {
    case 0: return pal.color(QPalette::Button);           // scroll bar
    case 1: return pal.color(QPalette::Dark);             // desktop
    case 2: return pal.color(QPalette::Highlight);        // active caption
    case 3: return pal.color(QPalette::Mid);              // inactive caption
    case 4: return pal.color(QPalette::Window);           // menu
    case 5: return pal.color(QPalette::Base);             // window
    case 6: return pal.color(QPalette::Shadow);           // window frame
    case 7: return pal.color(QPalette::WindowText);       // menu text
    case 8: return pal.color(QPalette::Text);             // window text
    case 9: return pal.color(QPalette::HighlightedText);  // caption text
    case 10:
    case 11: return pal.color(QPalette::Button);  // borders
    case 12: return pal.color(QPalette::Mid);     // application work space
    case 13: return pal.color(QPalette::Highlight);
    case 14: return pal.color(QPalette::HighlightedText);
    case 15: return pal.color(QPalette::Button);                    // button face
    case 16: return pal.color(QPalette::Mid);                       // button shadow
    case 17: return pal.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return pal.color(QPalette::ButtonText);
    case 19: return pal.color(QPalette::Text);      // inactive caption text
    case 20: return pal.color(QPalette::Light);     // button highlight
    case 21: return pal.color(QPalette::Shadow);    // 3-D dark shadow
    case 22: return pal.color(QPalette::Midlight);  // 3-D light
    case 23: return pal.color(QPalette::ToolTipText);
    case 24: return pal.color(QPalette::ToolTipBase);
    case 26: return pal.color(QPalette::Link);  // hot-track
    case 27:
    case 28:
    case 29: return pal.color(QPalette::Highlight);  // caption gradients, menu highlight
    case 30: return pal.color(QPalette::Window);     // menu bar
    // Index 25 and everything above 30 end here, so an unknown index still yields a usable colour.
    default: return pal.color(QPalette::Button);
  }
}

}  // namespace

// The top bit decides the reading. 0x8000000F gives index 15, the button face; bits 8 to 30 are
// ignored there. 0x00FF8000 is a plain colour, with red 0x00 in the lowest byte, green 0x80 and
// blue 0xFF.
QColor ColorToQColor(uint32_t color) {
  if (color & 0x80000000u) return SystemColor(color & 0xFFu);
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// Alpha is dropped and the top bit stays clear, so a system colour sent through ColorToQColor and
// back returns as the plain colour it had at that moment, no longer tied to the palette.
uint32_t QColorToColor(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

// ---------------------------------------------------------------- keys

namespace {

// Cyrillic letters sit on the keys of the Latin letters and marks of the
// usual Russian layout; the virtual-key code is the key's, as on Windows.
int CyrillicKey(int qtKey) {
  struct Pair {
    char16_t letter;
    int vk;
  };
  // Capitals only, because Qt names a letter key by its uppercase character; a small letter finds
  // no entry. Values from 0xBA up are the codes of punctuation keys, the same ones the general
  // table in QtKeyToVirtualKey returns.
  static constexpr Pair kKeys[] = {
      {u'Й', 'Q'},  {u'Ц', 'W'},  {u'У', 'E'},  {u'К', 'R'},  {u'Е', 'T'},  {u'Н', 'Y'}, {u'Г', 'U'},
      {u'Ш', 'I'},  {u'Щ', 'O'},  {u'З', 'P'},  {u'Х', 0xDB}, {u'Ъ', 0xDD}, {u'Ф', 'A'}, {u'Ы', 'S'},
      {u'В', 'D'},  {u'А', 'F'},  {u'П', 'G'},  {u'Р', 'H'},  {u'О', 'J'},  {u'Л', 'K'}, {u'Д', 'L'},
      {u'Ж', 0xBA}, {u'Э', 0xDE}, {u'Я', 'Z'},  {u'Ч', 'X'},  {u'С', 'C'},  {u'М', 'V'}, {u'И', 'B'},
      {u'Т', 'N'},  {u'Ь', 'M'},  {u'Б', 0xBC}, {u'Ю', 0xBE}, {u'Ё', 0xC0},
  };
  for (const Pair& p : kKeys)
    if (p.letter == qtKey) return p.vk;
  // Last stop of the key translation: 0 tells the caller that the key has no code.
  return 0;
}

}  // namespace

int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Must come before the plain digit test, which would also match. A keypad 5 gives 0x65, the 5 of
  // the top row 0x35.
  if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  // The codes run in step with Qt's: F5 is 0x70 + 4 = 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  // Qt uses the same key values for these signs on the keypad and on the main keys, so they are
  // settled before the general table, where an asterisk means the 8 key and a plus 0xBB. Other
  // keypad keys, such as Enter and the arrows, fall through to that table.
  if (keypad) {
    switch (qtKey) {
      case Qt::Key_Asterisk: return 0x6A;
      case Qt::Key_Plus: return 0x6B;
      case Qt::Key_Minus: return 0x6D;
      case Qt::Key_Period:
      case Qt::Key_Comma: return 0x6E;
      case Qt::Key_Slash: return 0x6F;
      default: break;
    }
  }
  switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Meta: return 0x5B;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // shifted digits sit on the digit keys
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    // punctuation keys of the US layout
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    // A shifted and an unshifted sign of one key share a code, since the code names the key and
    // not the character.
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return CyrillicKey(qtKey);
  }
}

// ---------------------------------------------------------------- mouse

uint32_t KeyStateWord(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  // Each button or modifier has its own bit, so they combine freely: left button with Shift gives
  // 0x01 | 0x04 = 0x05.
  uint32_t w = 0;
  if (buttons & Qt::LeftButton) w |= 0x01;
  if (buttons & Qt::RightButton) w |= 0x02;
  if (modifiers & Qt::ShiftModifier) w |= 0x04;
  if (modifiers & Qt::ControlModifier) w |= 0x08;
  if (buttons & Qt::MiddleButton) w |= 0x10;
  if (buttons & Qt::XButton1) w |= 0x20;
  if (buttons & Qt::XButton2) w |= 0x40;
  return w;
}

// Compares the whole word, not single bits. Two buttons together, or one button with Shift or Ctrl
// held (0x05), give -1 just as no button does.
int MouseMoveState(uint32_t word) {
  switch (word) {
    case 0x01: return 0;
    case 0x02: return 1;
    case 0x10: return 2;
    default: return -1;
  }
}

int MouseButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return -1;
  }
}
