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

// The language the arguments ask for with "--lang ru|en" (or "--lang=..."),
// else the environment's: the one to say a usage error in, before the
// arguments are read.
TLanguage LanguageOfArguments(const std::vector<std::string>& args);
// The language "--lang ru|en" asks for among the arguments (the last one
// counts); none when it is not given or names neither.
std::optional<TLanguage> LanguageAsked(const std::vector<std::string>& args);

// Puts the program's texts (and Qt's own, for the dialogs' buttons) into the
// language; Russian needs no translation of the program's texts. The texts
// are translated from then on, also before a QCoreApplication exists; one
// made later gets the catalogue when this is called again. A later call may
// choose the other language.
void InstallLanguage(TLanguage language);
TLanguage CurrentLanguage();

// A text of the program in the language installed, as UTF-8 bytes or as a
// QString. The context groups the texts of one part of the program.
std::string Tr(const char* context, const char* text);
QString TrQ(const char* context, const char* text);
// A translated text (TrQ) with %1 ... %9 replaced by args, as UTF-8 bytes, in
// one pass: a "%2" that an argument brings in stays as it is.
std::string Fill(const QString& text, const std::vector<std::string>& args);
