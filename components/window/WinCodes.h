// The codes a window component speaks in, translated from and to Qt's:
// colours, virtual-key codes and the mouse's button and key-state codes.
//
// Colours are 32-bit values: with the top bit set the low byte names a system
// colour (0x0F button face, 0x05 window, ...), otherwise they are 0x00BBGGRR.
#pragma once

#include <cstdint>

#include <QColor>

QColor ColorToQColor(uint32_t color);
// The 0x00BBGGRR form of a plain colour.
uint32_t QColorToColor(const QColor& color);

// Windows virtual-key code of a Qt key (letters, digits, Enter 13, Escape 27,
// Tab 9, Backspace 8, arrows, F-keys, ...); 0 for keys without one.
int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Mouse buttons and modifier keys as the Windows key-state word.
uint32_t KeyStateWord(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The value onMouseMove reports for a key-state word.
int MouseMoveState(uint32_t word);
// 0 left, 1 right, 2 middle; -1 for other buttons, which fire nothing.
int MouseButtonCode(Qt::MouseButton button);
