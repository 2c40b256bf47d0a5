// The language of the program's own texts: Russian, the language they are
// written in, or English, from the translation compiled into the program.
//
// The language follows the locale: the first of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG that is set decides, English for a value that
// begins with "en", Russian for any other (the C locale included). "--lang
// ru|en" and, for the window, the setting "language" choose it instead.
//
// The SQL script's own texts (its header, failure and comment lines) are data:
// they stay as they are in every language.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

enum class TLanguage { Russian, English };

// The language the environment asks for.
TLanguage LanguageFromEnvironment();
// "ru" or "en"; none for anything else.
std::optional<TLanguage> LanguageNamed(const std::string& name);
const char* LanguageName(TLanguage language);

// Puts the program's texts (and Qt's own, for the dialogs' buttons) into the
// language; Russian needs no translation of the program's texts. Once per
// process, before the first text is made.
void InstallLanguage(TLanguage language);
TLanguage CurrentLanguage();

// A text of the program in the language installed, as UTF-8 bytes or as a
// QString. The context groups the texts of one part of the program.
std::string Tr(const char* context, const char* text);
QString TrQ(const char* context, const char* text);
// A translated text (TrQ) with %1, %2, ... replaced by args in order, as UTF-8 bytes.
std::string Fill(const QString& text, const std::vector<std::string>& args);
