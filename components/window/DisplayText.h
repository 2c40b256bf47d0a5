// Text at the widget boundary.
//
// Strings on links are bytes. Widgets show QString. Bytes that are valid UTF-8
// are shown as UTF-8; anything else is taken as Windows-1251 (files written by
// older tools), so every byte sequence shows as something readable. Text that
// comes back from a widget is UTF-8.
#pragma once

#include <string>
#include <string_view>

#include <QString>

QString BytesToDisplay(std::string_view bytes);
std::string DisplayToBytes(const QString& text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
