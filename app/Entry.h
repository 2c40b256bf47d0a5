// The program entry, callable from tests: the command line, and the choice
// between the window, the author box and a batch run.
//
// dropminer itself runs on Qt Core alone: the command line, --help,
// --version and batch walks. The window and the author box are the window
// program's (lib/dropminer/dropminer-window, WindowEntry.cpp), which
// dropminer starts in its place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "BatchRun.h"
#include "DemoServer.h"
#include "Language.h"
#include "Options.h"

// The walk's pause in the demo, unless --interval says otherwise: short, so
// that rows appear at once.
constexpr int32_t kDemoIntervalMs = 300;
// "--list demo" with --demo names the bundled sample list.
inline constexpr const char* kDemoList = "demo";
// The window program, in the modules' folder.
inline constexpr const char* kWindowProgramName = "dropminer-window";

// Removes one pair of enclosing double quotes.
std::string StripQuotes(const std::string& arg);
// True for an http or https address with a host (a name, an address, or an
// IPv6 address in brackets), a port from 1 to 65535 if any, and a path that
// ends in "/npc/".
bool IsValidBaseUrl(const std::string& url);
// Why an address is not a valid base address; empty when it is one.
std::string BaseUrlProblem(const std::string& url);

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
  TBatchOptions Batch;                // Batch: the run's options
  std::optional<TLanguage> Language;  // --lang: the language asked for
  TNetCommand Net;                    // the network options, for the window and a batch run alike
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

// Registers the program's resources and the text-resource hook.
void InstallResources();

// The language of a run without a window: --lang, else the locale's.
TLanguage BatchLanguage(const TCommandLine& line);
// What needs no window: a usage error, --help, --version, and a batch run on
// the QCoreApplication (or QApplication) that must exist already; returns
// the exit code.
int RunOnCore(TCommandLine& line);
// The demo's page server, started; null, with the reason said on standard
// error, when it cannot start.
std::unique_ptr<TDemoServer> StartDemoServer();
// Where the window program lies, beside this program's folder.
std::string WindowProgramPath();
// Starts the window program in this process's place with the same
// arguments; returns only when it cannot, with the exit code.
int ExecWindowProgram(char** argv);
// dropminer's main: sets up the process for what the command line asks and
// runs it, or hands over to the window program.
int DropminerMain(int argc, char** argv);

// ---- the window program (WindowEntry.cpp)

// Registers the resources and font substitutes for a window.
void InstallWindowResources();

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

// The window program's main: sets up the process (platform, web view
// environment, window views, QApplication, resources) and runs what the
// command line asks.
int DropminerWindowMain(int argc, char** argv);
