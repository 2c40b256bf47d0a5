// The program entry, callable from tests.
#pragma once

#include <string>

#include <QString>
#include <vector>

// Removes one pair of enclosing double quotes.
std::string StripQuotes(const std::string& arg);
// True for an http or https address with a host whose path ends in "/npc/".
bool IsValidBaseUrl(const std::string& url);
// The base address from "--base-url URL" (or "--base-url=URL") in args, else
// the build-time default. Empty when the given address is not valid.
std::string BaseUrlFrom(const std::vector<std::string>& args);

// Registers the program's resources, the text-resource hook and font substitutes.
void InstallResources();

// Puts Qt's own texts (standard dialogs and buttons) into Russian with the
// translation found in folder. Without it they stay English; the answer
// says whether the translation was found. Installed once per process.
bool InstallQtTranslation(const QString& folder);
// The folder Qt's translations are installed in.
QString QtTranslationsFolder();

// Runs the program with its arguments (without the program's own path) on the
// QApplication that must exist already; returns the exit code.
int RunDropminer(const std::vector<std::string>& args);

// Sets up the process (web view environment, QApplication, resources) and runs.
int DropminerMain(int argc, char** argv);
