// The program entry, callable from tests: the command line, and the choice
// between the window, the author box and a batch run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "BatchRun.h"
#include "Language.h"
#include "Options.h"

// Removes one pair of enclosing double quotes.
std::string StripQuotes(const std::string& arg);
// True for an http or https address with a host whose path ends in "/npc/".
bool IsValidBaseUrl(const std::string& url);

// The NPC list an "--ids" text stands for: "200100-200150,200200" gives one
// "/ID" line per id, in the order given. False with the reason in error.
constexpr int64_t kMostIds = 1000000;
bool IdRangesList(const std::string& spec, std::string& list, std::string& error);

// What the command line asks for.
struct TCommandLine {
  enum class TAction { Window, AuthorBox, Help, Version, Batch, UsageError };
  TAction Action = TAction::Window;
  std::string Error;                  // UsageError: what is wrong
  std::string BaseUrl;                // the NPC page base address (not used with Demo)
  bool BaseUrlGiven = false;          // BaseUrl came from --base-url
  bool Demo = false;                  // against the built-in sample server
  std::optional<TLanguage> Language;  // --lang: the language asked for
  TBatchOptions Batch;                // Batch: the run's options
};

// Reads the arguments (without the program's own path). "/ih" as the first
// argument asks for the author box; any other first argument that is not one
// of the options below is passed over, as it always was.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string VersionText();
// True when the window has somewhere to show: an X or Wayland display, or a
// Qt platform chosen by the environment.
bool HasDisplay();
// The one line said when it has not.
std::string NoDisplayText();

// The base address from "--base-url URL" (or "--base-url=URL") in args, else
// the build-time default. Empty when the given address is not valid.
std::string BaseUrlFrom(const std::vector<std::string>& args);

// Registers the program's resources, the text-resource hook and font substitutes.
void InstallResources();

// Puts Qt's own texts (standard dialogs and buttons) into Russian with the
// translation found in folder. Without it they stay English; the answer
// says whether the translation was found. Installed once per process.
bool InstallQtTranslation(const QString& folder);
// Names the desktop entry the window belongs to and gives every window of
// the program its icon, also the author box, which has no main window.
// Needs the resources (InstallResources).
void IdentifyToDesktop();
// The folder Qt's translations are installed in.
QString QtTranslationsFolder();

// Runs the program with its arguments (without the program's own path) on the
// QApplication that must exist already; returns the exit code.
int RunDropminer(const std::vector<std::string>& args);

// Sets up the process (platform, web view environment, QApplication,
// resources) for what the command line asks and runs.
int DropminerMain(int argc, char** argv);
